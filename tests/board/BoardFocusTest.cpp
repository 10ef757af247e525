/*
 * Follows the start of focus on a card: the model picks a way to start, refuses archived cards,
 * switches to the card's desktop if asked, and hands over to the timer or the work coordinator.
 * Fakes play the desktops, the coordinator and the length prompt, so a test sets their answers and
 * then reads what they were asked. Two tests keep operations running side by side to look at the
 * moments between a write and the load after it, and await them all before they end. Outcomes
 * reach the user as an error or as a notice, and the tests tell the two apart.
 */
#include "support/BoardCommandsFixture.h"

#include "timing/FocusSettings.h"

namespace tolvan {
namespace {

using Arrival = StartFocus::Arrival;
using Notice = BoardModel::Notice;

class BoardFocusTest : public test::BoardCommandsFixture {
protected:
    void SetUp() override {
        BoardCommandsFixture::SetUp();
        // The base SetUp has to run first, since the coordinator is built on its timer.
        coordinator = std::make_unique<test::FakeWorkCoordinator>(*timer, workspaces);
        model->setWorkCoordinator(coordinator.get());
    }
    void TearDown() override {
        // The coordinator belongs to this class and is destroyed before the members of the base
        // class, so the model is detached from it first.
        model->setWorkCoordinator(nullptr);
        BoardCommandsFixture::TearDown();
    }
    void startFocus(StartFocus decision, const Card& card) { test::awaitOrThrow(model->startFocus(decision, card)); }

    std::unique_ptr<test::FakeWorkCoordinator> coordinator;
    test::FakeBudgetPrompt prompt;
};

TEST_F(BoardFocusTest, theLengthPromptDecidesTheTargetOrCancelsTheStart) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    model->setBudgetPrompt(&prompt);

    // An empty answer is the user's cancel. It is a choice and not a failure, so neither an error
    // nor a notice may follow.
    prompt.answer = std::nullopt;
    startFocus(StartFocus::start(), stored(card.id));
    EXPECT_EQ(prompt.asks, 1);
    EXPECT_FALSE(timer->openSession());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_EQ(model->notice(), std::nullopt);

    prompt.answer = 1500;
    startFocus(StartFocus::start(), stored(card.id));
    // The answer is kept as the new stored target as well as given to the session.
    EXPECT_EQ(focus->targetSeconds(), 1500);
    ASSERT_TRUE(timer->openSession());
    EXPECT_EQ(timer->openSession()->cardID, card.id);
    EXPECT_EQ(timer->openSession()->targetSeconds, 1500);
}

TEST_F(BoardFocusTest, withoutAPromptTheStoredTargetIsUsed) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    focus->setTargetSeconds(2700);
    startFocus(StartFocus::start(), stored(card.id));
    ASSERT_TRUE(timer->openSession());
    EXPECT_EQ(timer->openSession()->targetSeconds, 2700);
}

TEST_F(BoardFocusTest, aCardBeingArchivedIsRefused) {
    const Card card = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());

    // The archive's write is under way: the board's row is not archived yet.
    auto archiving = model->archive(stored(card.id));
    ASSERT_FALSE(stored(card.id).isArchived());
    auto starting = model->startFocus(StartFocus::start(), stored(card.id));
    // The refusal is there as soon as startFocus returns, before anything is awaited.
    EXPECT_EQ(model->errorMessage(), u"Unarchive this card to track time on it."_qs);
    EXPECT_FALSE(timer->openSession());
    // Both operations are run to their end, so the last check also covers a session that might
    // have opened late.
    test::awaitOrThrow(std::move(starting));
    test::awaitOrThrow(std::move(archiving));
    EXPECT_TRUE(stored(card.id).isArchived());
    EXPECT_FALSE(timer->openSession());
}

TEST_F(BoardFocusTest, whileAnArchiveWritesLoadFailedFocusOnTheCardIsRefused) {
    const Card card = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    // The archive writes, but the load after it fails at its first read: another row cannot be read.
    execute(u"PRAGMA ignore_check_constraints = ON;"
            "INSERT INTO cards (id, bookmark, display_path, display_name, status, priority, sort_order, is_missing, "
            "created_at, status_changed_at) VALUES ('BAD', x'00', '/bad', 'bad', 'bogus', 'now', 9, 0, 0, 0);"
            "PRAGMA ignore_check_constraints = OFF;"_qs);
    test::awaitOrThrow(model->archive(stored(card.id)));
    ASSERT_FALSE(stored(card.id).isArchived()) << "the failed load kept the board's earlier cards";
    // The database holds the archived card and the board's row still shows it active. The model
    // remembers the archive across this gap, so the row's own date is not enough to decide whether
    // a card may be timed.
    ASSERT_TRUE(model->countsAsArchived(stored(card.id))) << "its archive awaits a load";

    // Clears what the failed load reported, so the message checked below can come from the refusal
    // alone.
    model->dismissError();
    startFocus(StartFocus::start(), stored(card.id));
    EXPECT_EQ(model->errorMessage(), u"Unarchive this card to track time on it."_qs);
    EXPECT_FALSE(timer->openSession());

    // Another load that fails keeps it awaiting.
    EXPECT_FALSE(load());
    EXPECT_FALSE(stored(card.id).isArchived());
    EXPECT_TRUE(model->countsAsArchived(stored(card.id)));

    // The next successful load shows the card archived and empties the list; the refusal now comes from the row.
    execute(u"DELETE FROM cards WHERE id = 'BAD'"_qs);
    ASSERT_TRUE(load());
    EXPECT_TRUE(stored(card.id).isArchived());
    Card asShownBefore = stored(card.id);
    // The copy looks active, as a view that has not been refreshed would hold it. It still counts
    // as archived, because the model consults its own row for that card and not just the argument.
    asShownBefore.archivedAt.reset();
    EXPECT_TRUE(model->countsAsArchived(asShownBefore));

    // Returned to the board, nothing of the archive is left to count it as archived.
    test::awaitOrThrow(model->unarchive(stored(card.id)));
    EXPECT_FALSE(stored(card.id).isArchived());
    EXPECT_FALSE(model->countsAsArchived(stored(card.id)));
}

TEST_F(BoardFocusTest, aCardReturnedByUndoMayFocusUntilItIsArchivedAgain) {
    const Card card = addCard(u"Done"_qs, CardStatus::complete);
    ASSERT_TRUE(load());
    test::awaitOrThrow(model->archive(stored(card.id)));
    ASSERT_TRUE(stored(card.id).isArchived());
    Card returned = stored(card.id);
    // Without its date this copy says nothing about the archive, so the answers below show what
    // the model itself knows.
    returned.archivedAt.reset();
    EXPECT_TRUE(model->countsAsArchived(returned));

    // A load held at its file tags keeps the archived row on the board; Undo's load waits behind it.
    mirror->hold.emplace(model.get());
    // Taken before the reload, so the wait below reacts to a new reconcile and not to one left by
    // the earlier loads.
    const qsizetype reconciled = mirror->reconciles.size();
    auto held = model->reload();
    // Undo may start only once the load has reached its hold; otherwise it would be open which of
    // the two loads comes first.
    ASSERT_TRUE(test::waitUntil([&] { return mirror->reconciles.size() > reconciled; }));
    auto undoing = model->undoArchive();
    // Undo wrote the return; the board still holds the archived row until its load.
    ASSERT_TRUE(test::waitUntil([&] { return !model->countsAsArchived(returned); }));
    // The row still says archived while countsAsArchived has already answered no: a written return
    // outweighs a row that has not been loaded again.
    EXPECT_TRUE(stored(card.id).isArchived());

    // Archived again meanwhile.
    auto archivingAgain = model->archive(stored(card.id));
    // The card counts as archived again from the call on, without waiting for the write.
    EXPECT_TRUE(model->countsAsArchived(returned));
    auto starting = model->startFocus(StartFocus::start(), returned);
    EXPECT_EQ(model->errorMessage(), u"Unarchive this card to track time on it."_qs);
    EXPECT_FALSE(timer->openSession());

    // Undo's load is queued behind the held one, so awaiting it before this line would not come to
    // an end.
    mirror->hold->finish();
    test::awaitOrThrow(std::move(starting));
    EXPECT_TRUE(test::awaitOrThrow(std::move(held)));
    test::awaitOrThrow(std::move(undoing));
    test::awaitOrThrow(std::move(archivingAgain));
    EXPECT_TRUE(stored(card.id).isArchived());
    // The second archive came after the return and has to win, whichever load ran last.
    EXPECT_TRUE(model->countsAsArchived(returned));
    EXPECT_FALSE(timer->openSession());
}

TEST_F(BoardFocusTest, aDesktopThatCannotBeReachedStartsNothing) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    workspaces.bindings.insert(card.id, u"SPACE-3"_qs); // closed meanwhile
    startFocus(StartFocus::focus(Arrival::goToBoundDesktop()), stored(card.id));
    // Lets queued events run first, so that a folder shown late or a delayed start would be caught
    // by the checks for nothing having happened.
    QCoreApplication::processEvents();

    EXPECT_EQ(model->notice(),
              (Notice{u"Could not reach Plan's desktop, so its timer was not started. The desktop may have been "
                      "closed \u2014 assign the card to the desktop you want."_qs,
                      {}}));
    // The switch comes before the folder, the coordinator and the timer, so its failure leaves all
    // three untouched.
    EXPECT_TRUE(workspace.reveals.isEmpty());
    EXPECT_TRUE(coordinator->focusStarts.isEmpty());
    EXPECT_FALSE(timer->openSession());
}

TEST_F(BoardFocusTest, stayingHereOpensTheFolderAndStartsThroughTheCoordinator) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    focus->setTargetSeconds(1200);
    startFocus(StartFocus::focus(Arrival::stayHere(false)), stored(card.id));

    EXPECT_EQ(coordinator->focusStarts, (QList<test::FakeWorkCoordinator::FocusStart>{{card.id, 1200, false}}));
    // The folder may be shown after startFocus has finished, so this waits for it instead of
    // checking at once.
    ASSERT_TRUE(test::waitUntil([&] { return !workspace.reveals.isEmpty(); }));
    EXPECT_EQ(workspace.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(folderPath(u"Plan"_qs))}}));
}

TEST_F(BoardFocusTest, goingToTheBoundDesktopSwitchesFirst) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    workspaces.bindings.insert(card.id, u"SPACE-2"_qs);
    startFocus(StartFocus::focus(Arrival::goToBoundDesktop()), stored(card.id));
    // wentTo holds the request and current its effect, so both the call and the move are covered.
    EXPECT_EQ(workspaces.wentTo, QStringList{u"SPACE-2"_qs});
    EXPECT_EQ(workspaces.current, u"SPACE-2"_qs);
    EXPECT_EQ(coordinator->focusStarts.size(), 1);
}

// The steps build on each other. An unbound card stays here; bound to SPACE-1, the desktop on
// show, it is already there; a session on another card does not change that; its own session
// leaves nothing to start; and without desktops a plain timer start remains.
TEST_F(BoardFocusTest, theDecisionFollowsTheTimerAndTheDesktops) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    const Card other = addCard(u"Other"_qs, CardStatus::inProgress, 1);
    ASSERT_TRUE(load());
    EXPECT_EQ(model->startFocusDecision(stored(card.id)), StartFocus::focus(Arrival::stayHere(false)));
    workspaces.bindings.insert(card.id, u"SPACE-1"_qs);
    EXPECT_EQ(model->startFocusDecision(stored(card.id)), StartFocus::focus(Arrival::alreadyThere()));
    startSession(stored(other.id));
    EXPECT_EQ(model->startFocusDecision(stored(card.id)), StartFocus::focus(Arrival::alreadyThere()));
    startSession(stored(card.id));
    EXPECT_EQ(model->startFocusDecision(stored(card.id)), std::nullopt);
    workspaces.available = false;
    // The other card is asked about, because the first has the open session that gave nullopt just
    // above.
    EXPECT_EQ(model->startFocusDecision(stored(other.id)), StartFocus::start());
}

TEST_F(BoardFocusTest, assigningToTheDesktopShownSaysWhatHappened) {
    const Card plan = addCard(u"Plan"_qs, CardStatus::inProgress);
    const Card busy = addCard(u"Busy"_qs, CardStatus::inProgress, 1);
    Card old = makeCard(u"Old"_qs, CardStatus::complete, 2);
    // Being archived is what lets this card lose its desktop: "Plan" takes SPACE-1 from it below,
    // whereas "Busy" cannot take the same desktop from "Plan", which is still active.
    old.archivedAt = clock.now();
    storeCard(old);
    ASSERT_TRUE(load());

    workspaces.bindings.insert(old.id, u"SPACE-1"_qs);
    model->assignToCurrentDesktop(stored(plan.id));
    EXPECT_EQ(model->notice(), (Notice{u"Old was using this desktop and is no longer assigned to it."_qs, {}}));
    EXPECT_EQ(workspaces.bindings.value(plan.id), u"SPACE-1"_qs);

    model->assignToCurrentDesktop(stored(busy.id));
    EXPECT_EQ(model->notice(), (Notice{u"This desktop already has a card. Unassign it first."_qs, {}}));
    EXPECT_EQ(workspaces.bindings.value(plan.id), u"SPACE-1"_qs);

    // "Plan" already has this desktop, so nobody is displaced, and the refusal shown before must
    // not linger.
    model->assignToCurrentDesktop(stored(plan.id));
    EXPECT_EQ(model->notice(), std::nullopt) << "nothing displaced removes the notice";

    workspaces.current.reset();
    model->assignToCurrentDesktop(stored(busy.id));
    EXPECT_EQ(model->notice()->message, u"Tolvan could not tell which desktop this is, so it did not guess. Try "
                                        "again, or switch desktop and back."_qs);
    // current is still empty from the step before, yet the message changes: missing desktops are
    // reported ahead of an unknown current one.
    workspaces.available = false;
    model->assignToCurrentDesktop(stored(busy.id));
    EXPECT_EQ(model->notice()->message,
              u"Tolvan cannot see the window manager's desktops, so cards cannot be assigned to "
              "one. Timing by hand still works."_qs);
    EXPECT_EQ(model->errorMessage(), std::nullopt) << "desktop outcomes are notices, never errors";
}

TEST_F(BoardFocusTest, goingToACardsDesktopReportsTroubleAndAnotherDisplay) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    // The card has no desktop at all here and gets the same message as one whose desktop was
    // closed.
    test::awaitOrThrow(model->goToDesktop(stored(card.id)));
    EXPECT_EQ(model->notice(), (Notice{u"Could not switch to Plan's desktop. It may have been closed \u2014 assign "
                                       "it again from the desktop you want."_qs,
                                       {}}));

    // A notice is put up beforehand so that one left alone can be told from one that was cleared.
    model->showNotice(u"Earlier"_qs);
    workspaces.bindings.insert(card.id, u"SPACE-2"_qs);
    test::awaitOrThrow(model->goToDesktop(stored(card.id)));
    EXPECT_EQ(model->notice()->message, u"Earlier"_qs) << "a plain switch leaves the notice alone";

    // The card's desktop is the one shown on a second display: the switch answers yes, this display stays.
    workspaces.current = u"SPACE-1"_qs;
    workspaces.shownOnOtherDisplays.insert(u"SPACE-2"_qs);
    // The switch above had moved current to SPACE-2, so it was set back. With this flag off the
    // fake accepts the next switch without moving current, and that mismatch is what the model has
    // to notice.
    workspaces.switchMovesCurrent = false;
    test::awaitOrThrow(model->goToDesktop(stored(card.id)));
    EXPECT_EQ(model->notice(), (Notice{u"Plan's desktop is showing on another display."_qs, {}}));
}

TEST_F(BoardFocusTest, pruningKeepsTheBindingsOfKnownCardsAndAllWhenNoneAreLoaded) {
    workspaces.bindings = {{u"GONE"_qs, u"SPACE-1"_qs}, {u"PLAN"_qs, u"SPACE-2"_qs}};
    // With no card loaded, each binding would look like a leftover, and pruning by the empty list
    // would throw away both.
    model->pruneDesktopBindings();
    EXPECT_EQ(workspaces.bindings.size(), 2);
    addCard(u"Plan"_qs, CardStatus::inProgress);
    ASSERT_TRUE(load());
    model->pruneDesktopBindings();
    // "PLAN" is the id of the card added as "Plan", so its binding stays, and "GONE" matches no
    // card.
    EXPECT_EQ(workspaces.bindings, (QHash<QString, QString>{{u"PLAN"_qs, u"SPACE-2"_qs}}));
    EXPECT_EQ(workspaces.bindingReloads, 2);
}

} // namespace
} // namespace tolvan
