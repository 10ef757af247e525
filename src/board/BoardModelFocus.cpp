// Starting focus on a card from the board (its length, the archived test, the trip to its desktop, the folder and
// the timer), and the board's desktop commands.
#include "board/BoardModel.h"

#include "base/PostedTask.h"
#include "base/RequestGuard.h"
#include "board/BoardCommandTexts.h"
#include "board/FocusBudgetAsking.h"
#include "board/WorkCoordinating.h"
#include "board/WorkspaceProviding.h"
#include "timing/FocusSettings.h"
#include "timing/TimerModel.h"

namespace tolvan {

// Settles the length in seconds: without a prompt the current setting is used, with one the picked
// length becomes the new setting. Nothing means that no length was picked or the guard failed, and
// startFocus then stops without a message.
QCoro::Task<std::optional<qint64>> BoardModel::chooseFocusTarget() {
    const RequestGuard guard(this);
    if (!m_budgetPrompt)
        co_return m_timer.focus().targetSeconds();
    auto asking = m_budgetPrompt->ask();
    const std::optional<qint64> picked = co_await std::move(asking);
    if (!guard || !picked)
        co_return std::nullopt;
    m_timer.focus().setTargetSeconds(*picked);
    co_return picked;
}

// Tells whether focus must be refused, also while the picture lags behind the store. Signs of
// archiving come first: the card itself, an archive whose load failed, one still running. After
// them the picture decides, unless a newer unarchive overrules it.
bool BoardModel::countsAsArchived(const Card& card) const {
    if (card.isArchived() || m_archivedAwaitingReload.contains(card.id))
        return true;
    for (const QSet<QString>& archiving : m_archivesInFlight)
        if (archiving.contains(card.id))
            return true;
    const Card* stored = m_picture.card(card.id);
    if (!stored || !stored->isArchived())
        return false;
    // An unarchive holds while no archive has followed it: noted 1 and still 1 means the card is
    // back, though the picture has it archived; noted 1 and now 2 means it was archived again.
    const auto returned = m_returnedAwaitingReload.constFind(card.id);
    return returned == m_returnedAwaitingReload.constEnd() || *returned != m_archiveWrites.value(card.id, 0);
}

QCoro::Task<> BoardModel::startFocus(StartFocus decision, Card card) {
    const RequestGuard guard(this);
    auto choosing = chooseFocusTarget();
    const std::optional<qint64> target = co_await std::move(choosing);
    if (!guard || !target)
        co_return;
    // Tested after the length is chosen, since the card can be archived while the prompt is open.
    if (countsAsArchived(card)) {
        setErrorMessage(BoardCommandTexts::unarchiveToTrackTime());
        co_return;
    }
    if (decision.isStart()) {
        auto starting = m_timer.start(card, *target, false);
        co_await std::move(starting);
        co_return;
    }
    // Past the plain start, the decision has to carry an arrival, as it is read without a test.
    auto going = goToFocusDesktop(*decision.arrival(), card);
    const bool arrived = co_await std::move(going);
    if (!guard || !arrived)
        co_return;
    // The folder opens on a later turn while the timer starts.
    postTask(this, [self = QPointer<BoardModel>(this), card]() -> QCoro::Task<> {
        // The board may be gone by the time the posted turn runs.
        if (!self)
            co_return;
        auto opening = self->openInFinder(card);
        co_await std::move(opening);
    });
    if (!m_workCoordinator)
        co_return;
    auto starting = m_workCoordinator->startFocus(card, *target, false);
    co_await std::move(starting);
}

// False stands for a failed switch, which has shown its notice, and for a failed guard; startFocus
// starts no timer in either case.
QCoro::Task<bool> BoardModel::goToFocusDesktop(StartFocus::Arrival arrival, Card card) {
    const RequestGuard guard(this);
    if (arrival.kind == StartFocus::Arrival::Kind::stayHere)
        co_return true;
    auto going = m_workspaces.goToDesktop(card.id);
    const bool switched = co_await std::move(going);
    if (!guard)
        co_return false;
    if (switched)
        co_return true;
    showNotice(BoardCommandTexts::couldNotReachDesktop(card.displayName));
    co_return false;
}

std::optional<StartFocus> BoardModel::startFocusDecision(const Card& card) const {
    // Stays at none when no focus session exists, even if the timer runs on a card in some other
    // way.
    FocusRelation relation = FocusRelation::none;
    if (m_timer.focusSession())
        relation = m_timer.isRunning(card.id) ? FocusRelation::thisCard : FocusRelation::otherCard;
    return StartFocus::from(m_workspaces.workspaceState(card.id), relation);
}

void BoardModel::assignToCurrentDesktop(const Card& card) {
    QSet<QString> active;
    for (const Card& c : activeCards())
        active.insert(c.id);
    const DesktopAssignment outcome = m_workspaces.assignToCurrentDesktop(card.id, active);
    switch (outcome.kind) {
    case DesktopAssignment::Kind::unavailable:
        showNotice(BoardCommandTexts::desktopsUnavailable());
        return;
    case DesktopAssignment::Kind::noCurrentDesktop:
        showNotice(BoardCommandTexts::currentDesktopUnknown());
        return;
    case DesktopAssignment::Kind::occupied:
        showNotice(BoardCommandTexts::desktopOccupied());
        return;
    case DesktopAssignment::Kind::assigned:
        break;
    }
    // Names come from cards the picture knows, while the count covers all displaced ones: three
    // displaced with one unknown gives 3 and two names.
    QStringList names;
    for (const QString& id : outcome.displacedCardIDs)
        if (const Card* displaced = m_picture.card(id))
            names.append(displaced->displayName);
    showNotice(BoardCommandTexts::desktopsDisplaced(outcome.displacedCardIDs.size(), names));
}

QCoro::Task<> BoardModel::goToDesktop(Card card) {
    const RequestGuard guard(this);
    auto going = m_workspaces.goToDesktop(card.id);
    const bool switched = co_await std::move(going);
    if (!guard)
        co_return;
    if (!switched) {
        showNotice(BoardCommandTexts::couldNotSwitchToDesktop(card.displayName));
        co_return;
    }
    // A switch can succeed with the desktop showing on another display, where the user may not
    // notice it.
    const auto bound = m_workspaces.boundSpaceByCard().constFind(card.id);
    if (bound != m_workspaces.boundSpaceByCard().constEnd() && m_workspaces.isCurrentOnOtherDisplay(*bound))
        showNotice(BoardCommandTexts::desktopOnAnotherDisplay(card.displayName));
}

// Built from all of cards(), unlike the set in assignToCurrentDesktop, which holds the active
// cards alone.
void BoardModel::pruneDesktopBindings() {
    QSet<QString> known;
    for (const Card& card : cards())
        known.insert(card.id);
    m_workspaces.unbindCards(known);
    m_workspaces.reloadBindings();
}

} // namespace tolvan
