/*
 * These tests work the status, priority, project and deadline rows of a card and compare the
 * menus' texts with the stored row. The rows show the card value they were last given and do not
 * fetch it themselves, so stored() closes the circle after each choice: it waits for the write,
 * reloads the board, hands the new value to the rows and returns the database row. Menu helpers
 * click a menu open first and then read or trigger its entries. Time comes from the test clock,
 * which makes status changes and deadlines exact.
 */
#include "support/BoardModelFixture.h"

#include "base/Calendar.h"
#include "base/DateTexts.h"
#include "card_detail_views/ui/CardPropertyRows.h"
#include "card_detail_views/ui/PaneButton.h"
#include "card_detail_views/ui/PanePick.h"
#include "look/ui/ThemedLabel.h"
#include "store/CardRepository.h"
#include "store/TaxonomyRepository.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace tolvan::test {
namespace {

class CardPropertyRowsTest : public BoardModelFixture {
protected:
    // The rows are built on the fixture's model and clock, so they are destroyed before the
    // fixture takes those down.
    void TearDown() override {
        rows.reset();
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    CardPropertyRows& show(const Card& card) {
        rows = std::make_unique<CardPropertyRows>(*model, clock);
        rows->resize(380, 140);
        rows->setCard(card);
        rows->show();
        QApplication::processEvents();
        return *rows;
    }
    // The board's value of the card.
    Card current(const Card& card) const {
        // A card the board does not hold is returned as it was passed in, so the rows still get a
        // value to show.
        for (const Card& shown : model->cards())
            if (shown.id == card.id)
                return shown;
        return card;
    }
    // The stored card once the board has taken its writes.
    Card stored(const Card& card) {
        QTest::qWait(30);
        EXPECT_TRUE(load());
        rows->setCard(current(card));
        QApplication::processEvents();
        // Expects the card to exist in the store, since the result is dereferenced without a
        // check; no test here deletes its card.
        return *awaitOrThrow(database->run(&CardRepository::card, card.id));
    }
    // Opens the menu and chooses the entry of that text.
    static void choose(PaneMenu* menu, const QString& text) {
        menu->click();
        ASSERT_TRUE(menu->menu());
        // The comparison is with the action's raw text, in which a literal ampersand is doubled:
        // the project "Q&A" has to be asked for as "Q&&A". No match fails the test.
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == text) {
                action->trigger();
                menu->menu()->hide();
                return;
            }
        }
        FAIL() << "no entry " << text.toStdString();
    }
    // Clicking first lets the entries be read from the open menu, so the marks belong to the card
    // shown now. Hiding it again leaves no popup open for the next step.
    static QStringList checked(PaneMenu* menu) {
        menu->click();
        QStringList names;
        for (QAction* action : menu->menu()->actions())
            if (action->isChecked())
                names.append(action->text());
        menu->menu()->hide();
        return names;
    }

    std::unique_ptr<CardPropertyRows> rows;
};

TEST_F(CardPropertyRowsTest, onlyAnotherStatusIsWrittenAndItGoesToTheTopOfItsColumn) {
    const Card first = addCard(u"First"_qs, CardStatus::inProgress, 0);
    const Card card = addCard(u"Acme"_qs, CardStatus::notStarted, 5);
    ASSERT_TRUE(load());
    CardPropertyRows& view = show(card);
    EXPECT_EQ(view.statusMenu()->pickText(), u"Not Started"_qs);
    EXPECT_EQ(checked(view.statusMenu()), QStringList{u"Not Started"_qs});

    const QDateTime changedAt = stored(card).statusChangedAt;
    // Five minutes have to pass before the same status is chosen; on an unmoved clock a needless
    // write would store the same time and go unnoticed.
    clock.advance(std::chrono::minutes(5));
    choose(view.statusMenu(), u"Not Started"_qs);
    EXPECT_EQ(stored(card).statusChangedAt, changedAt) << "the same status writes nothing";

    choose(view.statusMenu(), u"In Progress"_qs);
    const Card moved = stored(card);
    EXPECT_EQ(moved.status, CardStatus::inProgress);
    // The top of a column is the lowest sort order. The other card sits there with 0, so the moved
    // one, which had 5 in its old column, needs a value below that.
    EXPECT_LT(moved.sortOrder, stored(first).sortOrder) << "at the top of the column";
    EXPECT_EQ(view.statusMenu()->pickText(), u"In Progress"_qs);
}

TEST_F(CardPropertyRowsTest, aWaitingCardShowsWaitingInANarrowPaneAndSaysItInFull) {
    const Card card = addCard(u"Acme"_qs, CardStatus::waiting);
    ASSERT_TRUE(load());
    CardPropertyRows& view = show(card);
    EXPECT_EQ(view.statusMenu()->pickText(), u"Waiting on Others"_qs);
    // Only the visible text is shortened. The accessible description keeps the full status, so a
    // screen reader loses nothing in a narrow pane.
    view.setPaneLayout(PaneLayout::narrow);
    EXPECT_EQ(view.statusMenu()->pickText(), u"Waiting"_qs);
    EXPECT_EQ(view.statusMenu()->accessibleName(), u"Status"_qs);
    EXPECT_EQ(view.statusMenu()->accessibleDescription(), u"Waiting on Others"_qs);
    view.setPaneLayout(PaneLayout::regular);
    EXPECT_EQ(view.statusMenu()->pickText(), u"Waiting on Others"_qs);
}

TEST_F(CardPropertyRowsTest, aPriorityOrProjectIsWrittenAgainWhenUnchangedAndNewProjectOpensTheSheet) {
    const Card card = addCard(u"Acme"_qs);
    const Project project{u"7A3B1C2D-0000-4000-8000-000000000001"_qs, u"Q&A"_qs, u"#2A78D6"_qs};
    awaitOrThrow(database->run(&TaxonomyRepository::insertProject, project));
    ASSERT_TRUE(load());
    CardPropertyRows& view = show(current(card));
    EXPECT_EQ(view.projectMenu()->pickText(), u"None"_qs);
    EXPECT_FALSE(view.projectMenu()->hasLeading());
    EXPECT_EQ(checked(view.projectMenu()), QStringList{u"None"_qs});

    // The store holds another priority than the board shows: choosing the shown one writes it again.
    execute(u"UPDATE cards SET priority = 'now' WHERE id = '%1'"_qs.arg(card.id));
    // The board has not been reloaded since the SQL, so its menu still marks the old priority.
    // Were the choice skipped as unchanged, the store would keep 'now'; unlike a status, a
    // priority is therefore written every time.
    choose(view.priorityMenu(), title(card.priority));
    EXPECT_EQ(stored(card).priority, card.priority) << "an unchanged priority is written";

    choose(view.projectMenu(), u"Q&&A"_qs);
    EXPECT_EQ(stored(card).projectID, project.id);
    EXPECT_EQ(view.projectMenu()->pickText(), u"Q&A"_qs);
    EXPECT_TRUE(view.projectMenu()->hasLeading());

    choose(view.projectMenu(), u"New Project\u2026"_qs);
    EXPECT_TRUE(model->isManagingTaxonomy());
    // The entry only opens the sheet: the card keeps the project it had.
    EXPECT_EQ(stored(card).projectID, project.id);
}

TEST_F(CardPropertyRowsTest, aProjectIdThatMatchesNoProjectShowsNoneWithNothingChecked) {
    Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    // A value of the card whose project the board no longer holds.
    card.projectID = u"gone"_qs;
    // The value goes to the rows directly, since the board's own copy has no such project id.
    // "None" is shown but not checked, because the card does have an id.
    CardPropertyRows& view = show(card);
    EXPECT_EQ(view.projectMenu()->pickText(), u"None"_qs);
    EXPECT_FALSE(view.projectMenu()->hasLeading());
    EXPECT_TRUE(checked(view.projectMenu()).isEmpty());
}

TEST_F(CardPropertyRowsTest, aDeadlineIsAddedAWeekOnAndPickedInAPopoverThatStaysOpen) {
    const auto berlin = Calendar::inZone(u"Europe/Berlin"_qs);
    ASSERT_TRUE(berlin);
    // Noon UTC on 1 June plus seven days is noon UTC on 8 June, 1780920000. Berlin is on summer
    // time on both days, so the week is exactly 7 × 86400 seconds.
    EXPECT_EQ(CardPropertyRows::deadlineInAWeek(QDateTime::fromString(u"2026-06-01T12:00:00Z"_qs, Qt::ISODate), *berlin)
                  .toSecsSinceEpoch(),
              1780920000);

    const Card card = addCard(u"Acme"_qs);
    ASSERT_TRUE(load());
    CardPropertyRows& view = show(card);
    EXPECT_TRUE(view.addDeadlineButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.deadlineButton()->isVisibleTo(&view));
    view.addDeadlineButton()->click();
    Card withDeadline = stored(card);
    ASSERT_TRUE(withDeadline.deadline);
    EXPECT_EQ(withDeadline.deadline->toSecsSinceEpoch(), clock.now().addDays(7).toSecsSinceEpoch());
    EXPECT_FALSE(view.isPickingDeadline()) << "adding does not open the popover";
    EXPECT_TRUE(view.deadlineButton()->isVisibleTo(&view));
    EXPECT_EQ(view.deadlineButton()->accessibleName(), u"Deadline"_qs);
    EXPECT_EQ(view.deadlineButton()->pickText(), DateTexts::current().mediumDate(*withDeadline.deadline));
    EXPECT_EQ(view.deadlineButton()->accessibleDescription(), DateTexts::current().longDate(*withDeadline.deadline));

    view.deadlineButton()->click();
    ASSERT_TRUE(view.isPickingDeadline());
    QCalendarWidget* calendar = view.deadlineCalendar();
    ASSERT_TRUE(calendar);
    const QDate first = withDeadline.deadline->date();
    // Each turn writes a date, reloads the board and gives the rows a new card value while the
    // popover is open. It has to survive that, and only the date may change: the time of day comes
    // from the existing deadline, not from the calendar.
    for (int day = 1; day <= 3; ++day) {
        calendar->setSelectedDate(first.addDays(day));
        const Card picked = stored(card);
        EXPECT_EQ(picked.deadline->date(), first.addDays(day));
        EXPECT_EQ(picked.deadline->time(), withDeadline.deadline->time()) << "the time of day stays";
        ASSERT_TRUE(view.isPickingDeadline()) << "picking keeps the popover open";
    }
    rows->grab().save(screenshotDirectory() + u"/card-detail-property-rows-light.png"_qs);
    view.deadlinePopover()->grab().save(screenshotDirectory() + u"/card-detail-deadline-popover-light.png"_qs);
    QApplication::setPalette(boardPalette(Appearance::dark));
    QApplication::processEvents();
    rows->grab().save(screenshotDirectory() + u"/card-detail-property-rows-dark.png"_qs);
    view.deadlinePopover()->grab().save(screenshotDirectory() + u"/card-detail-deadline-popover-dark.png"_qs);

    view.deadlinePopover()->findChild<QPushButton*>(u"clearDeadlineButton"_qs)->click();
    // Clearing, unlike picking, closes the popover, and the row goes back to offering the add
    // button.
    EXPECT_FALSE(view.isPickingDeadline());
    EXPECT_FALSE(stored(card).deadline);
    EXPECT_TRUE(view.addDeadlineButton()->isVisibleTo(&view));
}

} // namespace
} // namespace tolvan::test
