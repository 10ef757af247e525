// The switcher's two builds (the rows and shortlist; the Focus block, footer and on-desktop note) and the watches of
// what each pass read.
#include "switcher/WorkspaceSwitcherController.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "desktops/WorkCoordinator.h"
#include "desktops/WorkspaceModel.h"
#include "desktops/WorkspaceTimingSettings.h"
#include "switcher/SwitcherContent.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

#include <QSet>

#include <utility>

namespace tolvan {

namespace {

// The desktop-to-card map; should two cards name the same desktop, the first met wins.
QHash<QString, QString> cardBySpace(const QHash<QString, QString>& spaceByCard) {
    QHash<QString, QString> result;
    result.reserve(spaceByCard.size());
    // The walk follows the hash's own order, not the board's. With A and B both bound to s1, the
    // result has a single entry for s1, holding whichever card the walk met first.
    for (auto it = spaceByCard.cbegin(); it != spaceByCard.cend(); ++it)
        if (!result.contains(it.value()))
            result.insert(it.value(), it.key());
    return result;
}

} // namespace

// ---- Observation.

void WorkspaceSwitcherController::Watches::clear() {
    // Dropping a connection handle does not end its connection, so each one is disconnected before
    // the list is emptied.
    for (const QMetaObject::Connection& connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
}

// A loop pairs a build counter with the rebuild that raises it, and the generation is the
// counter's value in the pass that sets the watch. Watches work once: the first signal takes the
// whole set down, and the next pass puts it up again.
template <typename Sender, typename Signal>
void WorkspaceSwitcherController::watch(Watches& watches, const Sender* sender, Signal signal, const Loop& loop,
                                        std::int64_t generation) {
    // A change handler runs while the changed value is being stored: it only posts the rebuild, once for the
    // whole burst, and the rebuild gives up when a newer pass (or a newer panel) exists by then.
    watches.connections.append(connect(sender, signal, this, [this, &watches, loop, generation] {
        // This ends the sender's own connection along with its siblings, so later signals of the
        // same burst reach no handler of this set.
        watches.clear();
        // Suppose pass 4 set the watch. If pass 5 runs before this call does, the counter reads 5,
        // not 4, and the call does nothing, as pass 5 has already read the new values. The
        // controller may also be gone by then, hence the test of self.
        postCall(this, [self = Self(this), loop, generation] {
            if (self && (*self).*loop.builds == generation)
                ((*self).*loop.rebuild)();
        });
    }));
}

// The signals here must cover what rebuildRows reads. A value read there without its signal here
// would leave the rows stale until something else changed.
void WorkspaceSwitcherController::watchRows(std::int64_t generation) {
    // A rebuild can also be called directly while the old watches still stand; without this they
    // would pile up.
    m_rowWatches.clear();
    const Loop rows{&WorkspaceSwitcherController::m_rowBuilds, &WorkspaceSwitcherController::rebuildRows};
    watch(m_rowWatches, &m_workspaces, &WorkspaceModel::displaysChanged, rows, generation);
    watch(m_rowWatches, &m_workspaces, &WorkspaceModel::currentSpaceUUIDChanged, rows, generation);
    watch(m_rowWatches, &m_workspaces, &WorkspaceModel::boundSpaceByCardChanged, rows, generation);
    watch(m_rowWatches, &m_board, &BoardModel::cardsChanged, rows, generation);
    watch(m_rowWatches, &m_board, &BoardModel::projectsChanged, rows, generation);
    watch(m_rowWatches, &m_board.timer(), &TimerModel::openSessionChanged, rows, generation);
    watch(m_rowWatches, &m_board.timer().focus(), &FocusSettings::showsCardNameInFocusPanelChanged, rows, generation);
}

void WorkspaceSwitcherController::watchStatus(std::int64_t generation) {
    m_statusWatches.clear();
    const Loop status{&WorkspaceSwitcherController::m_statusBuilds, &WorkspaceSwitcherController::rebuildStatus};
    const TimerModel& timer = m_board.timer();
    watch(m_statusWatches, &timer, &TimerModel::openSessionChanged, status, generation);
    // Elapsed time is watched here and not in watchRows, so a running timer refreshes the Focus
    // block without rebuilding the rows.
    watch(m_statusWatches, &timer, &TimerModel::elapsedChanged, status, generation);
    watch(m_statusWatches, &timer, &TimerModel::focusCardNameChanged, status, generation);
    watch(m_statusWatches, &m_board, &BoardModel::cardsChanged, status, generation);
    watch(m_statusWatches, &timer.focus(), &FocusSettings::showsCardNameInFocusPanelChanged, status, generation);
    watch(m_statusWatches, &m_workspaces, &WorkspaceModel::boundSpaceByCardChanged, status, generation);
    if (m_coordinator) {
        // What the timing status and the pause read of the coordinator (the open session is watched above).
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::hereChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::pendingCloseChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::isPausedChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::isOpenBlockedChanged, status, generation);
        watch(m_statusWatches, m_coordinator, &WorkCoordinator::isInputUnavailableChanged, status, generation);
    }
}
// ---- The builds.

void WorkspaceSwitcherController::rebuildRows() {
    // Without a state the pass ends before it sets watches, so the loop stops here and needs a
    // direct call to start again.
    if (!m_state)
        return;
    // The counter rises first, which makes rebuilds still posted by earlier passes stale. The
    // watches then go up before the values are read, so a change during the pass is noticed.
    ++m_rowBuilds;
    watchRows(m_rowBuilds);
    const QStringList spaces = m_workspaces.allSpaceUUIDs();
    const QHash<QString, QString> bySpace = cardBySpace(m_workspaces.boundSpaceByCard());
    const QList<Card> active = m_board.activeCards();
    const std::optional<TimeSession> focus = m_board.timer().focusSession();
    const std::optional<QString> focusCardID = focus ? std::optional<QString>(focus->cardID) : std::nullopt;
    const bool shows = showsNames();
    // With desktops s1 and s2, and cards A bound to s1 and B to s9, this holds A alone: a binding
    // to a desktop outside the list does not count.
    QSet<QString> listedCards;
    for (const QString& space : spaces)
        if (const auto found = bySpace.constFind(space); found != bySpace.cend())
            listedCards.insert(found.value());
    QList<WorkspaceRow> rows = SwitcherContent::rows(spaces, m_workspaces.currentSpaceUUID(), bySpace, active,
                                                     m_board.projects(), focusCardID, shows);
    QList<ShortlistRow> shortlist = SwitcherContent::shortlist(active, listedCards, focusCardID, shows);

    // On the first pass this is empty, and an empty optional does not equal true, so a search is
    // cleared only when names go from shown to hidden.
    const std::optional<bool> previous = m_lastShowsNames;
    m_lastShowsNames = shows;
    if (previous == true && !shows && !m_state->query().isEmpty()) {
        m_state->setQuery(QString());
        post(QStringLiteral("Search cleared: card names were hidden."));
    }
    // The index must be taken while the old rows are in place; reconcileSelection then learns
    // where the selection stood before the lists were replaced.
    const std::optional<qsizetype> selectedIndex = m_state->selectedRowIndex();
    m_state->setRows(std::move(rows));
    m_state->setCards(std::move(shortlist));
    m_state->reconcileSelection(selectedIndex);
    // An open rename is tested again on each pass that gets here, so it ends as soon as its
    // desktop, its card or the names go away, not first on commit.
    if (const std::optional<CardRenameDraft>& draft = m_state->renameDraft()) {
        if (const std::optional<QString> reason = renameCancelReason(*draft)) {
            m_state->setRenameDraft(std::nullopt);
            post(reason);
        }
    }
}

void WorkspaceSwitcherController::rebuildStatus() {
    if (!m_state)
        return;
    ++m_statusBuilds;
    watchStatus(m_statusBuilds);
    const TimerModel& timer = m_board.timer();
    const std::optional<TimeSession> focus = timer.focusSession();
    const bool shows = showsNames();
    m_state->setTimer(SwitcherContent::timerBlock(focus ? std::optional<QString>(focus->cardID) : std::nullopt,
                                                  m_board.cards(), timer.focusCardName(), timer.elapsed(), shows));
    // With no coordinator the status is 9, the footer is told it is not paused, and the note below
    // stays off.
    const int status = m_coordinator ? m_coordinator->timingStatus() : 9;
    m_state->setFooter(SwitcherContent::footer(shows, status, m_coordinator && m_coordinator->isPaused()));
    // All the conditions must hold, and a key that was never written counts as not acknowledged.
    // No watch covers this setting, so acknowledgeOnDesktopNote calls the rebuild itself.
    const bool note = m_coordinator && status != 3 && !m_workspaces.boundSpaceByCard().isEmpty() && m_timingSettings &&
                      !m_timingSettings->defaults().boolValue(noteAcknowledgedKey).value_or(false);
    m_state->setShowsOnDesktopNote(note);
}

} // namespace tolvan
