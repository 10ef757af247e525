#pragma once

#include "base/DescribedError.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

namespace tolvan {

// Making a numbered task folder inside a card's folder, with its first "BRIEFING.md". A task folder is named by
// its number with at least two digits, a hyphen and a lower-case slug of the task's name ("03-write-the-report");
// its BRIEFING.md opens with the heading "# 03 <title>". Numbers already used by a directory are never given again,
// and a folder or file that exists is never replaced: the folder is made with mkdirat() and the briefing opened
// with O_CREAT | O_EXCL, both relative to a descriptor of their parent.
class NewTaskFolder {
public:
    NewTaskFolder() = delete;

    struct Created {
        QUrl url;     // the new task folder
        QString name; // number prefix, hyphen, slug
        std::int64_t number = 0;
        bool operator==(const Created&) const = default;
    };

    class Failure : public DescribedError {
    public:
        enum class Kind {
            packageExtension,      // extension
            couldNotCreate,        // reason
            couldNotWriteBriefing, // createdFolder, reason: the folder exists (and stays)
            nameUnusable,
            nameTooLong,
            folderUnavailable,
            folderInTrash,
            folderMissing,
            folderNotWritable,
            numbersExhausted,
        };

        static Failure packageExtension(QString extension);
        static Failure couldNotCreate(QString reason);
        static Failure couldNotWriteBriefing(QUrl createdFolder, QString reason);
        static Failure nameUnusable() { return Failure(Kind::nameUnusable); }
        static Failure nameTooLong() { return Failure(Kind::nameTooLong); }
        static Failure folderUnavailable() { return Failure(Kind::folderUnavailable); }
        static Failure folderInTrash() { return Failure(Kind::folderInTrash); }
        static Failure folderMissing() { return Failure(Kind::folderMissing); }
        static Failure folderNotWritable() { return Failure(Kind::folderNotWritable); }
        static Failure numbersExhausted() { return Failure(Kind::numbersExhausted); }

        Kind kind() const { return m_kind; }
        const QString& extension() const { return m_extension; }
        const QString& reason() const { return m_reason; }
        const QUrl& createdFolder() const { return m_createdFolder; }

        // The user's text (also description()).
        QString message() const { return description(); }

        bool operator==(const Failure& other) const {
            return m_kind == other.m_kind && m_extension == other.m_extension && m_reason == other.m_reason &&
                   m_createdFolder == other.m_createdFolder;
        }

    private:
        explicit Failure(Kind kind, QString extension = QString(), QString reason = QString(),
                         QUrl createdFolder = QUrl());
        static QString compose(Kind kind, const QString& extension, const QString& reason, const QUrl& createdFolder);

        Kind m_kind;
        QString m_extension;
        QString m_reason;
        QUrl m_createdFolder;
    };

    // Puts the bytes into the folder's "BRIEFING.md"; throws when it cannot.
    using BriefingWriter = std::function<void(const QByteArray& bytes, const QUrl& folder)>;

    static constexpr int slugLimit = 235;
    static constexpr int maximumAttempts = 100;

    // The slug of a typed task name ("  Write   the Report " gives "write-the-report"); throws packageExtension,
    // nameUnusable or nameTooLong.
    static QString slug(const QString& typedName);

    // Makes the next task folder in the card's folder and writes its BRIEFING.md with the writer. The caller holds
    // access to the card's folder. Blocks for the file-system work.
    static Created create(const QUrl& cardFolder, const QString& slug, const QString& title, const QString& briefing,
                          const BriefingWriter& writer);

    // The writer the card detail model passes: creates "BRIEFING.md" in the folder, never replacing a file that
    // is there; throws SystemError. Not atomic: a failed write leaves what was written.
    static void writeBriefing(const QByteArray& bytes, const QUrl& folder);

    // The smallest number above after that is not taken; nothing past the largest 64-bit integer.
    static std::optional<std::int64_t> nextFreeNumber(std::int64_t after, const QSet<std::int64_t>& taken);
    // The number with at least two digits ("01" … "09", "10", "100").
    static QString numberPrefix(std::int64_t number);
    // The first content of BRIEFING.md: the heading line, and the briefing after one blank line when there is one.
    static QString briefingText(std::int64_t number, const QString& title, const QString& briefing);

    // The caption under the name field of the New Task sheet.
    static QString preview(const std::optional<QString>& slug, const std::optional<std::int64_t>& number);
};

} // namespace tolvan
