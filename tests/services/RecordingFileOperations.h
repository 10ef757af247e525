#pragma once

#include "platform/Trash.h"
#include "services/RelocationError.h"
#include "services/RelocationFileOperations.h"

#include <QFile>
#include <QStringList>

#include <functional>

namespace tolvan::test {

// A trash that answers as told: the system's trash, no path for a trashed item, or a failure.
class ScriptedTrash final : public Trash {
public:
    enum class Answer { system, noPath, fail };
    Answer answer = Answer::system;
    std::optional<QString> moveToTrash(const QString& path) override {
        switch (answer) {
        case Answer::system:
            return Trash::system().moveToTrash(path);
        case Answer::noPath:
            // The item really disappears, so the caller sees a successful trashing that cannot say
            // where the item went. QFile::remove() does not delete folders, so this answer suits
            // files only.
            if (!QFile::remove(path))
                throw TrashError(u"could not remove"_qs);
            return std::nullopt;
        case Answer::fail:
            break;
        }
        throw TrashError(u"The Trash is not available."_qs);
    }
};

// The system's file work with a record of every call and hooks that run before a call or replace it.
class RecordingFileOperations final : public RelocationFileOperations {
public:
    explicit RecordingFileOperations(Trash& trash)
        : m_system(trash) {}

    // Entries read "verb name" in call order. They are added before the work starts, so a call
    // that throws is listed too.
    QStringList calls;
    std::function<void(const QUrl& from, const QUrl& to)> beforeCopy;
    std::function<void(const QUrl& from, const QUrl& to)> beforeMove;
    // Returning nullopt lets the real size through, so a test can falsify one item and leave the
    // others alone.
    std::function<std::optional<std::int64_t>(const QUrl&)> sizeOverride;
    bool failRemoval = false;

    void downloadIfNeeded(const QUrl& item) override {
        calls.append(u"download "_qs + item.fileName());
        m_system.downloadIfNeeded(item);
    }
    std::int64_t byteSize(const QUrl& item) override {
        calls.append(u"size "_qs + item.fileName());
        if (sizeOverride) {
            if (const std::optional<std::int64_t> size = sizeOverride(item))
                return *size;
        }
        return m_system.byteSize(item);
    }
    void coordinatedRead(const QUrl& item, const Action& action) override {
        calls.append(u"read "_qs + item.fileName());
        // Calls made inside the action are listed after this "read" entry.
        m_system.coordinatedRead(item, action);
    }
    void coordinatedDeletion(const QUrl& item, const Action& action) override {
        calls.append(u"delete "_qs + item.fileName());
        m_system.coordinatedDeletion(item, action);
    }
    SourceIdentity copyItem(const QUrl& from, const QUrl& to) override {
        calls.append(u"copy "_qs + from.fileName());
        if (beforeCopy)
            beforeCopy(from, to);
        return m_system.copyItem(from, to);
    }
    void moveItem(const QUrl& from, const QUrl& to) override {
        // Notes the new name, whereas copyItem() notes the source's.
        calls.append(u"rename "_qs + to.fileName());
        if (beforeMove)
            beforeMove(from, to);
        m_system.moveItem(from, to);
    }
    std::optional<QUrl> trashItem(const QUrl& item, const SourceIdentity& copied) override {
        calls.append(u"trash "_qs + item.fileName());
        return m_system.trashItem(item, copied);
    }
    void removeStagingEntry(const QUrl& item) override {
        calls.append(u"remove "_qs + item.fileName());
        // The attempt is already listed, but the entry stays on disk.
        if (failRemoval)
            throw RelocationError::posix(EBUSY);
        m_system.removeStagingEntry(item);
    }
    QList<QUrl> staleStagingEntries(const QUrl& folder) override {
        calls.append(u"sweep "_qs + folder.fileName());
        return m_system.staleStagingEntries(folder);
    }

private:
    SystemRelocationFileOperations m_system;
};

} // namespace tolvan::test
