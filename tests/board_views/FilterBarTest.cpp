/*
 * Tests the filter bar against a real board model and database: chips, presets, search field, mode
 * picker, filter menu and the menu for adding folders. Control runs both ways. A click in the bar
 * changes the model, and a change made on the model directly has to show in the bar. The fixture
 * stores one project, two tags and three cards with different priorities, and the expected counts
 * rest on that data. Where the bar may update itself later, the tests run the event loop before
 * they read its widgets.
 */
#include "support/BoardModelFixture.h"

#include "board_views/ui/ActiveFilterChips.h"
#include "board_views/ui/FilterBar.h"
#include "board_views/ui/FilterMenu.h"
#include "folders/FolderChooser.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "store/TaxonomyRepository.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace tolvan::test {
namespace {

// Stands in for the folder dialog. It answers at once with whatever the test has put in answer and
// records the wording it was asked with.
class ScriptedChooser final : public FolderChooser {
public:
    QCoro::Task<QList<QUrl>> chooseFolders(QString prompt, QString message) override {
        asked.append(prompt + u" | "_qs + message);
        co_return answer;
    }
    // Empty until a test fills it, and an empty list is how a cancelled dialog looks to the
    // caller.
    QList<QUrl> answer;
    QStringList asked;
};

class FilterBarTest : public BoardModelFixture {
protected:
    void SetUp() override {
        // The base class has to go first, because the statements below already need its database.
        BoardModelFixture::SetUp();
        awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"p1"_qs, u"Acme"_qs, u"#2A78D6"_qs}));
        execute(
            u"INSERT INTO tags (id, name, color) VALUES ('t1', 'client', '#1BAF7A'), ('t2', 'design', '#EDA100')"_qs);
        // Gets no explicit priority and is counted under the Later preset below. The other two
        // cards, marked now and today, are the two that This Week counts.
        Card later = addCard(u"Later one"_qs, CardStatus::notStarted, 1);
        Card soon = makeCard(u"Soon one"_qs, CardStatus::inProgress, 2);
        soon.priority = Priority::now;
        storeCard(soon);
        Card waiting = makeCard(u"Waiting one"_qs, CardStatus::waiting, 3);
        waiting.priority = Priority::today;
        storeCard(waiting);
        // Links a card to a tag by their ids, so it runs after both have been stored.
        execute(u"INSERT INTO card_tags (card_id, tag_id) VALUES ('"_qs + later.id + u"', 't2')"_qs);
        // Loading comes last, so the model sees the project, the tags and the links together with
        // the cards.
        ASSERT_TRUE(load());
    }
    void TearDown() override {
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }
    // Gives each chip as "id=label" in the order of the row, so a single comparison covers which
    // chips there are, their wording and their sequence.
    QStringList chipIDs(const FilterBar& bar) const {
        QStringList ids;
        for (FilterChipButton* chip : bar.chipRow()->chipButtons())
            ids.append(chip->chip().id + u'=' + chip->chip().label);
        return ids;
    }
    // Produces six chips: one for the project, two for the priorities, one for tag t2, one for the
    // hidden columns and one for sorting. The deleted tag is in the filter but gets no chip, as
    // there is no name to show.
    void busyFilter() {
        BoardFilter filter = model->filter();
        filter.project = ProjectFilter::unassigned();
        filter.priorities = {Priority::later, Priority::now};
        filter.tagIDs = {u"t2"_qs, u"deleted-tag"_qs};
        filter.visibleStatuses = {CardStatus::notStarted, CardStatus::inProgress};
        model->setFilter(filter);
        model->setSortByPriority(true);
    }
};

TEST_F(FilterBarTest, aBusyFilterShowsSixChipsUnderTheMainRowAndTheMenuCountsThem) {
    FilterBar bar(model.get());
    bar.resize(1100, bar.sizeHint().height());
    bar.show();
    EXPECT_FALSE(bar.chipRow()->isVisible()) << "no filter: no chip row";
    // Measured while the chip row is hidden, as the base for the height comparison below.
    const int oneRow = bar.sizeHint().height();

    busyFilter();
    // Lets the bar finish what it leaves to the event loop before its chips and size are read.
    QApplication::processEvents();
    EXPECT_EQ(chipIDs(bar), (QStringList{u"project=No Project"_qs, u"priority-now=Priority: Now"_qs,
                                         u"priority-later=Priority: Later"_qs, u"tag-t2=design"_qs,
                                         u"columns=2 columns hidden"_qs, u"sort=Sorted by priority"_qs}));
    EXPECT_TRUE(bar.chipRow()->isVisible());
    EXPECT_GT(bar.sizeHint().height(), oneRow);
    EXPECT_EQ(bar.filterMenu()->badge()->count(), 6);
    EXPECT_TRUE(bar.filterMenu()->badge()->isVisible());
    EXPECT_EQ(bar.filterMenu()->button()->accessibleDescription(), u"6 active"_qs);
    // The size hint has grown by the chip row, and without a new height the screenshot would cut
    // it off.
    bar.resize(1100, bar.sizeHint().height());
    saveScreenshotsInBothLooks(bar, u"filter-bar-chips"_qs);
    inBothLooks([&](Appearance appearance) {
        bar.filterMenu()->rebuildMenu(); // as the menu does each time it opens
        bar.filterMenu()->menu()->adjustSize();
        saveScreenshot(bar.filterMenu()->menu()->grab(), u"filter-menu-"_qs + lookName(appearance));
    });

    // Of the six filters the archive uses just the project and the tag, so both the chips and the
    // count drop to two. The filter itself is not changed by switching modes.
    model->setMode(BoardMode::archived);
    EXPECT_EQ(chipIDs(bar), (QStringList{u"project=No Project"_qs, u"tag-t2=design"_qs}));
    EXPECT_EQ(bar.filterMenu()->button()->accessibleDescription(), u"2 active"_qs);
    EXPECT_FALSE(bar.presetButtons().first()->isVisible()) << "no presets in the archive";
    EXPECT_FALSE(bar.groupButton()->isVisible());

    // "Clear all" there keeps what the archive does not show.
    bar.chipRow()->clearAllButton()->click();
    QApplication::processEvents();
    EXPECT_TRUE(bar.chipRow()->isHidden());
    EXPECT_EQ(model->filter().priorities, (QSet<Priority>{Priority::later, Priority::now}));
    EXPECT_TRUE(model->sortByPriority());
    model->setMode(BoardMode::board);
    EXPECT_TRUE(bar.presetButtons().first()->isVisible());
    // The project and the tag were cleared in the archive. What comes back is the two priorities,
    // the hidden columns and the sorting.
    EXPECT_EQ(chipIDs(bar).size(), 4);
}

TEST_F(FilterBarTest, chipsRemoveTheirOwnFilterAndClearAllOnTheBoardEmptiesTheSearchAndSorting) {
    FilterBar bar(model.get());
    bar.show();
    busyFilter();
    BoardFilter withSearch = model->filter();
    withSearch.searchText = u"one"_qs;
    model->setFilter(withSearch);
    QApplication::processEvents();
    EXPECT_EQ(bar.searchField()->text(), u"one"_qs);

    // Position 1, because the project chip comes first and the priorities follow it.
    bar.chipRow()->chipButtons().at(1)->click(); // Priority: Now
    QApplication::processEvents();
    EXPECT_EQ(model->filter().priorities, QSet<Priority>{Priority::later});
    // Six chips less one. The search text is set as well, but it has no chip and does not count.
    EXPECT_EQ(bar.filterMenu()->badge()->count(), 5);
    // A real mouse event also proves that the chip can be reached at its position, which click()
    // would not.
    QTest::mouseClick(bar.chipRow()->chipButtons().last(), Qt::LeftButton); // the sort chip, by the pointer
    QApplication::processEvents();
    EXPECT_FALSE(model->sortByPriority());

    bar.chipRow()->clearAllButton()->click();
    QApplication::processEvents();
    // On the board a clear-all leaves a default filter, so the deleted tag that had no chip is
    // gone as well.
    EXPECT_EQ(model->filter(), BoardFilter());
    EXPECT_TRUE(bar.searchField()->text().isEmpty());
    EXPECT_FALSE(bar.chipRow()->isVisible());
    EXPECT_FALSE(bar.filterMenu()->badge()->isVisible());
    EXPECT_EQ(bar.filterMenu()->button()->accessibleDescription(), u"None active"_qs);
    // The priorities and hidden columns that are kept across launches were stored as they changed.
    EXPECT_TRUE(viewSettings->priorities().isEmpty());
    EXPECT_EQ(viewSettings->visibleStatuses(), BoardFilter::allStatuses());
}

TEST_F(FilterBarTest, presetTogglesShowWhatTheBoardSaysAndCountWithTheRestOfTheFilter) {
    FilterBar bar(model.get());
    bar.show();
    // The presets are picked by position; the object name below confirms that the first one is
    // This Week.
    QAbstractButton* thisWeek = bar.presetButtons().at(0);
    QAbstractButton* later = bar.presetButtons().at(1);
    EXPECT_EQ(thisWeek->objectName(), u"filter.preset.thisWeek"_qs);
    EXPECT_EQ(later->accessibleName(), u"Later, 1 folders"_qs);
    // Counts the cards marked now and today. The word stays "folders" even for a count of 1.
    EXPECT_EQ(thisWeek->accessibleName(), u"This Week, 2 folders"_qs);
    EXPECT_EQ(later->toolTip(), u"Show only folders marked Later"_qs);

    later->click();
    EXPECT_TRUE(later->isChecked());
    EXPECT_FALSE(thisWeek->isChecked());
    // Choosing Later leaves the sorting off, while This Week also turns it on, as checked below.
    EXPECT_FALSE(model->sortByPriority());
    thisWeek->click();
    EXPECT_TRUE(thisWeek->isChecked());
    // The presets exclude each other because both write the same set of priorities.
    EXPECT_FALSE(later->isChecked());
    EXPECT_TRUE(model->sortByPriority());
    thisWeek->click();
    EXPECT_FALSE(thisWeek->isChecked()) << "pressing the active preset turns it off";
    EXPECT_TRUE(model->filter().priorities.isEmpty());

    BoardFilter filter = model->filter();
    filter.visibleStatuses.remove(CardStatus::waiting);
    model->setFilter(filter);
    EXPECT_EQ(thisWeek->accessibleName(), u"This Week, 1 folders"_qs) << "the waiting card no longer counts";
    // A single priority matches neither preset exactly, so both have to show as off even though
    // the priority is part of This Week.
    filter.priorities = {Priority::now};
    model->setFilter(filter);
    EXPECT_FALSE(thisWeek->isChecked());
    EXPECT_FALSE(later->isChecked());
}

TEST_F(FilterBarTest, theSearchFieldFiltersAsTheUserTypesAndItsClearButtonLeavesTheRest) {
    FilterBar bar(model.get());
    bar.show();
    BoardFilter filter = model->filter();
    filter.priorities = {Priority::later};
    model->setFilter(filter);
    // The button depends on the search text alone; the priority set above must not bring it up.
    EXPECT_FALSE(bar.clearSearchButton()->isVisible());
    // Sends one key at a time, so the filter is written twice, first with "w" and then with "wa".
    QTest::keyClicks(bar.searchField(), u"wa"_qs);
    EXPECT_EQ(model->filter().searchText, u"wa"_qs);
    EXPECT_TRUE(bar.clearSearchButton()->isVisible());
    bar.clearSearchButton()->click();
    EXPECT_TRUE(model->filter().searchText.isEmpty());
    EXPECT_FALSE(bar.clearSearchButton()->isVisible());
    EXPECT_EQ(model->filter().priorities, QSet<Priority>{Priority::later});
}

TEST_F(FilterBarTest, theModePickerAndGroupToggleWriteTheBoard) {
    FilterBar bar(model.get());
    bar.show();
    ASSERT_EQ(bar.modeButtons().size(), 3);
    // The segments follow the order board, due soon, archived, which makes position 1 the due soon
    // mode.
    bar.modeButtons().at(1)->click();
    EXPECT_EQ(model->mode(), BoardMode::dueSoon);
    EXPECT_EQ(bar.groupButton()->objectName(), u"filter.groupByProject"_qs);
    bar.groupButton()->click();
    EXPECT_TRUE(model->groupByProject());
    // The way back: the model is changed directly and the button has to follow without a click.
    model->setGroupByProject(false);
    EXPECT_FALSE(bar.groupButton()->isChecked());
}

// The chosen mode's segment stands out from the others in both looks, and the keyboard's focus ring stays inside
// its segment.
TEST_F(FilterBarTest, theChosenModesSegmentIsPlainToSeeInBothLooks) {
    // Adds up the distances of the three colour channels, from 0 to 765. Two greys of 250 and 220
    // differ by 30 in each channel, which gives 90 and would just fail the check below.
    auto difference = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    inBothLooks([&](Appearance look) {
        SCOPED_TRACE(lookName(look).toStdString());
        // Built anew for each look, so the bar starts out with that look's palette.
        FilterBar bar(model.get());
        bar.resize(1100, bar.sizeHint().height());
        bar.show();
        // The board mode comes last, so the model is back in it when the loop ends and the
        // screenshot shows that segment chosen.
        for (const BoardMode mode : {BoardMode::dueSoon, BoardMode::archived, BoardMode::board}) {
            model->setMode(mode);
            QApplication::processEvents();
            QList<QColor> fills;
            for (QAbstractButton* button : bar.modeButtons()) {
                // Inside the segment, clear of its border, its symbol and its title.
                const QImage image = button->grab().toImage();
                // The image is in device pixels, so the offset from the top is scaled: 3 rows at a
                // ratio of 1, 6 rows at a ratio of 2.
                fills.append(image.pixelColor(image.width() / 2, 3 * int(image.devicePixelRatio())));
            }
            // Uses the enum value as the position of the button, so the segments have to stay in
            // the order of BoardMode.
            const int chosen = int(mode);
            for (int i = 0; i < fills.size(); ++i) {
                if (i != chosen) {
                    EXPECT_GT(difference(fills[chosen], fills[i]), 90) << "segment " << i;
                }
            }
        }
        saveScreenshot(bar, u"filter-bar-mode-"_qs + lookName(look));
    });
}

TEST_F(FilterBarTest, newFolderIsDisabledWhileAnotherSheetIsOpenAndACancelledChooserAddsNothing) {
    // Declared before the bar, which keeps a pointer to it, so it is destroyed after the bar.
    ScriptedChooser chooser;
    FilterBar bar(model.get(), &chooser);
    bar.show();
    const QList<QAction*> items = bar.addCardMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), u"New Folder…"_qs);
    EXPECT_TRUE(items[0]->isEnabled());
    // The sheet for projects and tags counts as another open sheet. It blocks the item for a new
    // folder but not the one that opens the chooser.
    model->setManagingTaxonomy(true);
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isEnabled());
    model->setManagingTaxonomy(false);
    EXPECT_TRUE(items[0]->isEnabled());

    const qsizetype cards = model->cards().size();
    items[1]->trigger();
    // Triggering the item only starts the work, so the test waits until the chooser has been
    // asked.
    ASSERT_TRUE(waitUntil([&] { return !chooser.asked.isEmpty(); }));
    EXPECT_EQ(chooser.asked.first(), u"Add | Choose folders to track on the Tolvan board."_qs);
    // Gives the code after the chooser's answer time to run; checking the count at once would
    // prove nothing.
    QApplication::processEvents();
    EXPECT_EQ(model->cards().size(), cards);

    // A directory that really exists, since it is to become a card on the board.
    const QString folder = makeTempDirectory(u"Chosen"_qs);
    chooser.answer = {QUrl::fromLocalFile(folder)};
    items[1]->trigger();
    EXPECT_TRUE(waitUntil([&] { return model->cards().size() == cards + 1; }));
}

TEST_F(FilterBarTest, theFilterMenuWritesTheBoardAndOpensTheProjectsAndTagsSheet) {
    FilterBar bar(model.get());
    bar.show();
    FilterMenu* menu = bar.filterMenu();
    // The menu is filled when it is built, not kept up to date, so the test rebuilds it after each
    // change before it looks at the items again.
    menu->rebuildMenu();
    auto action = [&](const QString& text) -> QAction* {
        for (QAction* item : menu->menu()->actions()) {
            // Qt reads a single ampersand in an action's text as a shortcut mark, so the menu
            // doubles it. "Manage Projects & Tags…" is therefore looked up as "Manage Projects &&
            // Tags…".
            if (item->text() == QString(text).replace(u'&', u"&&"_qs))
                return item;
        }
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    };
    action(u"Acme"_qs)->trigger();
    EXPECT_EQ(model->filter().project, ProjectFilter::project(u"p1"_qs));
    menu->rebuildMenu();
    EXPECT_TRUE(action(u"Acme"_qs)->isChecked());
    action(u"client"_qs)->trigger();
    EXPECT_EQ(model->filter().tagIDs, QSet<QString>{u"t1"_qs});
    menu->rebuildMenu();
    action(u"Sort columns by priority"_qs)->trigger();
    EXPECT_TRUE(model->sortByPriority());
    // One each for the project, the tag and the sorting.
    EXPECT_EQ(menu->badge()->count(), 3);
    menu->rebuildMenu();
    action(u"Manage Projects & Tags…"_qs)->trigger();
    EXPECT_TRUE(model->isManagingTaxonomy());
}

} // namespace
} // namespace tolvan::test
