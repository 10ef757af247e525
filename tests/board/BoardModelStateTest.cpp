/*
 * Checks the state BoardModel keeps besides the loaded cards: filter, sorting, grouping, mode,
 * notice and selection, and the questions about what may be done with the selected card. View
 * settings travel both ways: the setters write them to the defaults, and makeModel builds a new
 * model that reads them back, which plays the part of a restart. A key that is absent stands for
 * its default value. The selection tests work on a small board loaded in SetUp, where moves and
 * archiving go by the status a card is heading for, before the store has it.
 */
#include "support/BoardModelFixture.h"

#include "folders/NewCardModel.h"

#include <QSignalSpy>

#include <vector>

namespace tolvan {
namespace {

using test::BoardModelFixture;

// Gives strings in the form in which the defaults hold them, both for storing and for comparing.
// The order counts in the comparison.
QVariantList texts(std::initializer_list<const char*> values) {
    QVariantList list;
    for (const char* value : values)
        list.push_back(QString::fromLatin1(value));
    return list;
}

// As a set it has no order. In the defaults the same four are sorted by their text: next, now,
// this_week, today.
const QSet<Priority> thisWeek{Priority::now, Priority::next, Priority::today, Priority::thisWeek};

class BoardModelStateTest : public BoardModelFixture {};

TEST_F(BoardModelStateTest, startsFromTheStoredViewSettingsAndWritesNothingThatIsDefault) {
    EXPECT_EQ(model->filter(), BoardFilter());
    EXPECT_FALSE(model->sortByPriority());
    EXPECT_FALSE(model->groupByProject());
    EXPECT_EQ(model->mode(), BoardMode::board);
    EXPECT_FALSE(model->errorMessage().has_value());
    // Not even an empty message has been assigned while the model was made, since that would count
    // as a write.
    EXPECT_EQ(model->errorMessageWrites(), 0);
    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_FALSE(model->loadChain().has_value());
    // Making a model must not leave keys behind, because a default written here could not be told
    // from a stored choice.
    for (const QString& key : {BoardViewSettings::prioritiesKey, BoardViewSettings::hiddenStatusesKey,
                               BoardViewSettings::sortByPriorityKey, BoardViewSettings::groupByProjectKey})
        EXPECT_FALSE(defaults.contains(key)) << key.toStdString();

    // The middle value is no known priority and is dropped. The other two come back sorted, so
    // today, someday, now turns into now, today.
    defaults.set(BoardViewSettings::prioritiesKey, texts({"today", "someday", "now"}));
    defaults.set(BoardViewSettings::hiddenStatusesKey, texts({"waiting"}));
    defaults.setBool(BoardViewSettings::sortByPriorityKey, true);
    makeModel();
    EXPECT_EQ(model->filter().priorities, (QSet<Priority>{Priority::today, Priority::now}));
    // The defaults name the hidden statuses while the filter holds the visible ones, so waiting
    // alone in the store means the other three here.
    EXPECT_EQ(model->filter().visibleStatuses,
              (QSet<CardStatus>{CardStatus::notStarted, CardStatus::inProgress, CardStatus::complete}));
    EXPECT_TRUE(model->sortByPriority());
    EXPECT_FALSE(model->groupByProject());
    // Written back in the settings' own form: known values only, sorted.
    EXPECT_EQ(defaults.arrayValue(BoardViewSettings::prioritiesKey), texts({"now", "today"}));
    EXPECT_FALSE(defaults.contains(BoardViewSettings::groupByProjectKey));
}

TEST_F(BoardModelStateTest, presetsToggleThePrioritiesAndPrioritySorting) {
    struct Step {
        const char* name;
        std::optional<QSet<Priority>> startFrom; // assigned to the filter before the press
        BoardPreset pressed;
        QSet<Priority> priorities;
        bool sorts;
        QVariantList stored;
    };
    // The steps share one model and each goes on from the state the last one left, unless
    // startFrom sets the priorities. Their order matters: the fourth step finds Later active only
    // because the third pressed it. This Week is the one preset that turns priority sorting on;
    // pressing an active preset again empties the priorities and leaves sorting off.
    const Step steps[] = {
        {"This Week on the default filter", std::nullopt, BoardPreset::thisWeek, thisWeek, true,
         texts({"next", "now", "this_week", "today"})},
        {"This Week again", std::nullopt, BoardPreset::thisWeek, {}, false, QVariantList()},
        {"Later", std::nullopt, BoardPreset::later, {Priority::later}, false, texts({"later"})},
        {"This Week while Later is active", std::nullopt, BoardPreset::thisWeek, thisWeek, true,
         texts({"next", "now", "this_week", "today"})},
        {"Later, then Later again", QSet<Priority>{Priority::later}, BoardPreset::later, {}, false, QVariantList()},
        {"Now, then Later",
         QSet<Priority>{Priority::now},
         BoardPreset::later,
         {Priority::later},
         false,
         texts({"later"})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.startFrom) {
            BoardFilter filter = model->filter();
            filter.priorities = *step.startFrom;
            model->setFilter(filter);
        }
        // Taken before the press, so that the whole filter can be compared afterwards with just
        // the priorities exchanged.
        BoardFilter before = model->filter();
        model->applyPreset(step.pressed);
        EXPECT_EQ(model->filter().priorities, step.priorities);
        EXPECT_EQ(model->sortByPriority(), step.sorts);
        EXPECT_EQ(defaults.arrayValue(BoardViewSettings::prioritiesKey), step.stored);
        // An absent key and a stored false both mean that sorting is off.
        EXPECT_EQ(defaults.boolValue(BoardViewSettings::sortByPriorityKey).value_or(false), step.sorts);
        // Nothing but the priorities changes in the filter.
        before.priorities = step.priorities;
        EXPECT_EQ(model->filter(), before);
    }
}

TEST_F(BoardModelStateTest, settersNotifyOnlyOnChangeAndStoreWhatOutlivesARestart) {
    QSignalSpy filterChanges(model.get(), &BoardModel::filterChanged);
    // Assigning an equal filter is no change: no signal, and no key written for it.
    model->setFilter(model->filter());
    EXPECT_EQ(filterChanges.count(), 0);
    EXPECT_FALSE(defaults.contains(BoardViewSettings::prioritiesKey));
    EXPECT_FALSE(defaults.contains(BoardViewSettings::hiddenStatusesKey));

    // Search text, project and tags are not stored; the visible statuses are.
    BoardFilter filter = model->filter();
    filter.searchText = u"report"_qs;
    filter.project = ProjectFilter::unassigned();
    model->setFilter(filter);
    EXPECT_EQ(filterChanges.count(), 1);
    EXPECT_FALSE(defaults.contains(BoardViewSettings::hiddenStatusesKey));
    // One visible status less is stored as one hidden status more. The priorities did not change,
    // so their key stays absent although the same call stored another part of the filter.
    filter.visibleStatuses.remove(CardStatus::complete);
    model->setFilter(filter);
    EXPECT_EQ(defaults.arrayValue(BoardViewSettings::hiddenStatusesKey), texts({"complete"}));
    EXPECT_FALSE(defaults.contains(BoardViewSettings::prioritiesKey));

    QSignalSpy grouping(model.get(), &BoardModel::groupByProjectChanged);
    model->setGroupByProject(false);
    EXPECT_EQ(grouping.count(), 0);
    EXPECT_FALSE(defaults.contains(BoardViewSettings::groupByProjectKey));
    model->setGroupByProject(true);
    EXPECT_EQ(grouping.count(), 1);
    EXPECT_EQ(defaults.boolValue(BoardViewSettings::groupByProjectKey), true);
    // The settings object gives the same answer as the raw key, so both look at one stored value.
    EXPECT_TRUE(viewSettings->groupByProject());

    // A restart finds the stored parts and starts the others from their defaults.
    makeModel();
    // Four statuses less the hidden one. The search text and the project were set before the
    // restart and are expected to be gone.
    EXPECT_EQ(model->filter().visibleStatuses.size(), 3);
    EXPECT_TRUE(model->filter().searchText.isEmpty());
    EXPECT_EQ(model->filter().project, ProjectFilter::any());
    EXPECT_TRUE(model->groupByProject());
}

TEST_F(BoardModelStateTest, theNoticeTellsObserversOnlyOfANewNotice) {
    QSignalSpy notices(model.get(), &BoardModel::noticeChanged);
    model->showNotice(u"1 card archived."_qs);
    model->showNotice(u"1 card archived."_qs);
    // The second call brings an equal notice and sends no signal.
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(model->notice(), (BoardModel::Notice{u"1 card archived."_qs, {}}));
    // The text is the same but the second part differs, and that alone makes it a new notice.
    model->setNotice(BoardModel::Notice{u"1 card archived."_qs, {u"A"_qs}});
    EXPECT_EQ(notices.count(), 2);
    // Taking the notice away is a change as well, the third.
    model->showNotice(std::nullopt);
    EXPECT_FALSE(model->notice().has_value());
    EXPECT_EQ(notices.count(), 3);
}

// Board for the selection tests: A and B are Not Started, C is Complete, and OLD is Complete but
// archived. B and C belong to project P, A to none.
class BoardSelectionTest : public BoardModelFixture {
protected:
    void SetUp() override {
        // Has to come first, since adding cards needs the store that the base class sets up.
        BoardModelFixture::SetUp();
        addCard(u"a"_qs, CardStatus::notStarted, 0);
        addCard(u"b"_qs, CardStatus::notStarted, 1);
        addCard(u"c"_qs, CardStatus::complete, 0);
        addCard(u"old"_qs, CardStatus::complete, 1);
        // Written straight to the store, so it has to happen before the load below, which is what
        // brings it into the model.
        execute(u"UPDATE cards SET archived_at = 100 WHERE id = 'OLD';"
                "INSERT INTO projects (id, name, color) VALUES ('P', 'Pilot', '#112233');"
                "UPDATE cards SET project_id = 'P' WHERE id IN ('B', 'C')"_qs);
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with a
        // board that did not load.
        ASSERT_TRUE(load());
    }
};

TEST_F(BoardSelectionTest, theModeDropsASelectionItDoesNotShow) {
    QSignalSpy selection(model.get(), &BoardModel::selectedCardIDChanged);
    model->setSelectedCardID(u"A"_qs);
    model->setMode(BoardMode::dueSoon);
    EXPECT_EQ(model->selectedCardID(), u"A"_qs); // due soon or not
    model->setMode(BoardMode::board);
    EXPECT_EQ(model->selectedCardID(), u"A"_qs);
    // A is not archived, so this mode has no place for it and the selection goes.
    model->setMode(BoardMode::archived);
    EXPECT_FALSE(model->selectedCardID().has_value());

    model->setSelectedCardID(u"OLD"_qs);
    model->setMode(BoardMode::archived); // the same mode still checks
    EXPECT_EQ(model->selectedCardID(), u"OLD"_qs);
    model->setMode(BoardMode::board);
    EXPECT_FALSE(model->selectedCardID().has_value());

    // No card has this id. Setting the selection accepts it all the same; the check comes with the
    // mode, even when the mode stays as it was.
    model->setSelectedCardID(u"NOBODY"_qs);
    model->setMode(BoardMode::board);
    EXPECT_FALSE(model->selectedCardID().has_value());
    // Three selections made and three dropped: A, OLD and NOBODY each account for two signals.
    EXPECT_EQ(selection.count(), 6);
}

TEST_F(BoardSelectionTest, aSelectionHiddenByTheFilterStaysButIsNotVisible) {
    model->setSelectedCardID(u"A"_qs);
    EXPECT_EQ(model->visibleSelectedCard()->id, u"A");
    BoardFilter filter = model->filter();
    filter.searchText = u"zzz"_qs;
    model->setFilter(filter);
    // A changed filter keeps the selected id, unlike a changed mode. Reordering goes by what is
    // visible and is refused while the card is hidden.
    EXPECT_EQ(model->selectedCardID(), u"A"_qs);
    EXPECT_FALSE(model->visibleSelectedCard().has_value());
    EXPECT_FALSE(model->canReorderSelection());

    model->setSelectedCardID(u"OLD"_qs); // archived cards are never on the board
    // Back to the default filter, so it is the archive and not the search text that keeps OLD off
    // the board.
    model->setFilter(BoardFilter());
    EXPECT_FALSE(model->visibleSelectedCard().has_value());
    EXPECT_TRUE(model->canUnarchiveSelection());
    // An attached sheet blocks the action although the selection has not changed.
    model->setHasAttachedSheet(true);
    EXPECT_FALSE(model->canUnarchiveSelection());
}

TEST_F(BoardSelectionTest, aGroupedBoardMovesOnlyWithinTheSelectedCardsRow) {
    model->setGroupByProject(true);
    model->setSelectedCardID(u"B"_qs);
    using Column = BoardGeometry::Column;
    // B is in project P, so the row has B in the first column and C in the last. The empty columns
    // stay in the geometry, and A is left out because it has no project.
    EXPECT_EQ(model->selectionGeometry(),
              (BoardGeometry{{Column{CardStatus::notStarted, {u"B"_qs}}, Column{CardStatus::inProgress, {}},
                              Column{CardStatus::waiting, {}}, Column{CardStatus::complete, {u"C"_qs}}}}));
    // A has no project and so stands in the row of unassigned cards, where the last column is
    // empty because C belongs to P.
    model->setSelectedCardID(u"A"_qs);
    EXPECT_EQ(model->selectionGeometry().columns.front().cardIDs, QList<QString>{u"A"_qs});
    EXPECT_TRUE(model->selectionGeometry().columns.back().cardIDs.isEmpty());
    model->setGroupByProject(false);
    // Without grouping the whole column counts again, in the stored order.
    EXPECT_EQ(model->selectionGeometry().columns.front().cardIDs, (QList<QString>{u"A"_qs, u"B"_qs}));
}

TEST_F(BoardSelectionTest, movesAndArchivingFollowTheOptimisticStatus) {
    // These are copies and keep the status they have now, whatever the model does later.
    const Card a = *model->activeCard(u"A"_qs);
    const Card c = *model->activeCard(u"C"_qs);
    EXPECT_TRUE(model->canMove(a, ArrowDirection::right));
    EXPECT_FALSE(model->canMove(a, ArrowDirection::left));
    // Down is no move between columns, so the answer is no although B stands below A.
    EXPECT_FALSE(model->canMove(a, ArrowDirection::down));
    EXPECT_TRUE(model->canMove(c, ArrowDirection::left));
    EXPECT_FALSE(model->canMove(c, ArrowDirection::right));

    model->setSelectedCardID(c.id);
    EXPECT_TRUE(model->canArchiveSelection());
    model->setHasAttachedSheet(true);
    EXPECT_FALSE(model->canArchiveSelection());
    model->setHasAttachedSheet(false);
    model->setSelectedCardID(a.id);
    // A is Not Started, and only a card in Complete can be archived.
    EXPECT_FALSE(model->canArchiveSelection());

    EXPECT_TRUE(model->canReorderSelection());
    // Sorting by priority decides the order itself, which leaves no place for reordering by hand.
    model->setSortByPriority(true);
    EXPECT_FALSE(model->canReorderSelection());
    model->setSortByPriority(false);

    // Being moved into the last column (three presses, none written yet), it cannot move right although its
    // stored status is still Not Started.
    std::vector<QCoro::Task<>> presses;
    // Three steps lead from Not Started over In Progress and Waiting to Complete. Each press has
    // to start from where the one before is heading; if it went by the stored status, all three
    // would aim at In Progress.
    for (int press = 0; press < 3; ++press)
        presses.push_back(model->moveToAdjacentColumn(ArrowDirection::right));
    ASSERT_EQ(model->activeCard(a.id)->status, CardStatus::notStarted);
    // The copy passed in still says Not Started, so the refusal can only come from the move under
    // way.
    EXPECT_FALSE(model->canMove(a, ArrowDirection::right));
    // Awaited only after the checks, because awaiting lets the writes finish. It also leaves
    // nothing running when the next part begins.
    for (QCoro::Task<>& press : presses)
        test::await(std::move(press));

    // Being moved out of Complete, it cannot be archived although its stored status is still Complete.
    model->setSelectedCardID(c.id);
    ASSERT_TRUE(model->canArchiveSelection());
    // Not awaited yet, so the two checks below see the card between the press and its write.
    auto leaving = model->moveToAdjacentColumn(ArrowDirection::left);
    ASSERT_EQ(model->activeCard(c.id)->status, CardStatus::complete);
    EXPECT_FALSE(model->canArchiveSelection());
    test::await(std::move(leaving));
}

// Each state is set alone and undone before the next, so every refusal has a single cause. The
// last check shows that nothing is left behind once all of them are undone.
TEST_F(BoardSelectionTest, aNewCardCanStartOnlyWhileNothingElseIsOpen) {
    EXPECT_TRUE(model->canStartNewCard());
    model->setManagingTaxonomy(true);
    EXPECT_FALSE(model->canStartNewCard());
    model->setManagingTaxonomy(false);
    model->setPendingFileDrops({PendingFileDrop{QUrl::fromLocalFile(u"/drop"_qs), {u"a.txt"_qs}}});
    EXPECT_FALSE(model->canStartNewCard());
    model->setPendingFileDrops({});
    model->setCreatingNewCard(true);
    EXPECT_FALSE(model->canStartNewCard());
    model->setCreatingNewCard(false);
    // The model takes ownership of the new card, and passing nullptr below gives it up again.
    model->setNewCard(std::make_unique<NewCardModel>(newCardLocation.get()));
    EXPECT_FALSE(model->canStartNewCard());
    model->setNewCard(nullptr);
    EXPECT_TRUE(model->canStartNewCard());
}

} // namespace
} // namespace tolvan
