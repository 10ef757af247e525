#pragma once

// Recording stand-ins for what the board asks of the subsystems built after it: the file-tag mirror, the desktops,
// and the work coordinator.

#include "base/Completion.h"
#include "board/FinderTagMirroring.h"
#include "board/WorkCoordinating.h"
#include "board/WorkspaceProviding.h"
#include "store/Database.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace tolvan::test {

class FakeTagMirror final : public FinderTagMirroring {
public:
    struct Reconcile {
        QList<Card> cards;
        CardResolution::Map resolutions;
        bool force = false;
    };
    struct Switch {
        bool enabled = false;
        QList<Card> cards;
        CardResolution::Map resolutions;
    };

    QCoro::Task<bool> reconcile(QList<Card> cards, CardResolution::Map resolutions, bool force) override;
    QCoro::Task<> setEnabled(bool enabled, QList<Card> cards, CardResolution::Map resolutions) override;

    // When set, a reconcile waits for it before it answers.
    std::optional<Completion<>> hold;
    // When set, a reconcile stores this tag in every card's row through the database and answers true.
    std::optional<QString> tagToStore;
    std::shared_ptr<Database> database;

    QList<Reconcile> reconciles;
    QList<Switch> switches;

    // ---- Card commands.
    struct TagWrite {
        std::optional<QString> newTag;
        std::optional<QString> replacing;
        QUrl folder;
        bool operator==(const TagWrite&) const = default;
    };
    QCoro::Task<> writeTag(std::optional<QString> newTag, std::optional<QString> replacing, QUrl folder) override;
    // When set, a tag write throws this text after recording itself.
    std::optional<QString> tagWriteFailure;
    QList<TagWrite> tagWrites;
};

class FakeWorkspaces final : public WorkspaceProviding {
public:
    const ChangeSignal& changes() const override { return changeSignal; }
    ChangeSignal changeSignal;

    std::optional<QString> currentSpaceUUID() const override { return current; }
    std::optional<QString> current = QStringLiteral("SPACE-1");
    QStringList allSpaceUUIDs() const override {
        QStringList all(spaces.cbegin(), spaces.cend());
        all.sort();
        return all;
    }

    // ---- Card commands: a binding store of card id to desktop, and desktops that exist.
    WorkspaceState workspaceState(const QString& cardID) const override;
    QHash<QString, QString> boundSpaceByCard() const override { return bindings; }
    bool isCurrentOnOtherDisplay(const QString& spaceUUID) const override {
        return spaceUUID != current && shownOnOtherDisplays.contains(spaceUUID);
    }
    DesktopAssignment assignToCurrentDesktop(const QString& cardID, const QSet<QString>& activeCardIDs) override;
    QCoro::Task<bool> goToDesktop(QString cardID) override;
    void unbind(const QString& cardID) override { bindings.remove(cardID); }
    void unbindCards(const QSet<QString>& keptCardIDs) override;
    void reloadBindings() override { ++bindingReloads; }

    bool available = true;
    QSet<QString> spaces{QStringLiteral("SPACE-1"), QStringLiteral("SPACE-2")};
    QSet<QString> shownOnOtherDisplays;
    QHash<QString, QString> bindings;
    // Whether a switch to another desktop succeeds (it becomes the current one).
    bool switchSucceeds = true;
    // Whether a successful switch makes the card's desktop the current one (not so when it shows on another
    // display).
    bool switchMovesCurrent = true;
    QStringList wentTo;
    int bindingReloads = 0;
};

class FakeWorkCoordinator final : public WorkCoordinating {
public:
    FakeWorkCoordinator(const TimerModel& timer, const WorkspaceProviding& workspaces)
        : m_timer(timer)
        , m_workspaces(workspaces) {}

    const ChangeSignal& changes() const override { return changeSignal; }
    ChangeSignal changeSignal;
    bool isPaused() const override { return paused; }
    bool paused = false;
    const TimerModel& timer() const override { return m_timer; }
    const WorkspaceProviding& workspaces() const override { return m_workspaces; }
    void boardReloaded(QDateTime at, std::optional<QString> currentSpaceUUID) override {
        events.push_back({std::move(at), std::move(currentSpaceUUID)});
    }

    struct Event {
        QDateTime at;
        std::optional<QString> spaceUUID;
        bool operator==(const Event&) const = default;
    };
    QList<Event> events;

    // ---- Card commands.
    QCoro::Task<> startFocus(Card card, qint64 targetSeconds, bool useStoredTarget) override {
        focusStarts.push_back({card.id, targetSeconds, useStoredTarget});
        co_return;
    }
    struct FocusStart {
        QString cardID;
        qint64 targetSeconds = 0;
        bool useStoredTarget = false;
        bool operator==(const FocusStart&) const = default;
    };
    QList<FocusStart> focusStarts;

private:
    const TimerModel& m_timer;
    const WorkspaceProviding& m_workspaces;
};

} // namespace tolvan::test
