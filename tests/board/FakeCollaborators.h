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
};

class FakeWorkspaces final : public WorkspaceProviding {
public:
    std::optional<QString> currentSpaceUUID() const override { return current; }
    std::optional<QString> current = QStringLiteral("SPACE-1");
};

class FakeWorkCoordinator final : public WorkCoordinating {
public:
    FakeWorkCoordinator(const TimerModel& timer, const WorkspaceProviding& workspaces)
        : m_timer(timer)
        , m_workspaces(workspaces) {}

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

private:
    const TimerModel& m_timer;
    const WorkspaceProviding& m_workspaces;
};

} // namespace tolvan::test
