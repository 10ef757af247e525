/*
 * Tests the logic behind the filter chips and the Filter menu without any widgets. Both are
 * computed from one FilterInputs value that holds the filter, the mode, the sorting and the known
 * projects and tags. Pressing a chip or a menu item does not change that value: clearing,
 * clearingAll and choosing return a FilterChange, whose first part is the new filter and whose
 * second part is the new sorting, each left empty when it stays as it is. The tests therefore
 * build inputs, ask for the chips or entries and compare the change that would follow.
 */
#include "board_views/FilterChips.h"
#include "board_views/FilterMenuItems.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Holds the parts of a chip that the tests compare, so that whole rows can be written as literals
// in the expectations.
struct ChipLine {
    QString id;
    QString label;
    std::optional<QString> colorHex;
    bool operator==(const ChipLine&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it in failure messages. It
// has to stay in the namespace of ChipLine, or the output falls back to raw bytes.
void PrintTo(const ChipLine& line, std::ostream* out) {
    *out << line.id.toStdString() << " \"" << line.label.toStdString() << "\""
         << (line.colorHex ? " " + line.colorHex->toStdString() : std::string());
}

QList<ChipLine> lines(const QList<FilterChip>& chips) {
    QList<ChipLine> result;
    for (const FilterChip& chip : chips)
        result.append(ChipLine{chip.id, chip.label, chip.colorHex});
    return result;
}

class FilterChipsTest : public testing::Test {
protected:
    // Two projects and three tags in the board's order (by name); t9 was deleted but the filter still names it.
    FilterInputs inputs() const {
        FilterInputs in;
        in.projects = {Project{u"p1"_qs, u"Acme"_qs, u"#2A78D6"_qs}, Project{u"p2"_qs, u"Beta"_qs, u"#EB6834"_qs}};
        in.tags = {Tag{u"t1"_qs, u"client"_qs, u"#1BAF7A"_qs}, Tag{u"t2"_qs, u"design"_qs, u"#EDA100"_qs},
                   Tag{u"t3"_qs, u"urgent"_qs, u"#E34948"_qs}};
        return in;
    }
    // No project, priorities later and now (turned on in that order), tags t2 and a deleted one, two columns shown,
    // sorting on.
    FilterInputs busy() const {
        FilterInputs in = inputs();
        in.filter.project = ProjectFilter::unassigned();
        in.filter.priorities = {Priority::later, Priority::now};
        // The set holds a tag that is no longer known, which must give neither a chip nor a count.
        in.filter.tagIDs = {u"t9"_qs, u"t2"_qs};
        in.filter.visibleStatuses = {CardStatus::notStarted, CardStatus::waiting};
        // Set so that the tests notice if the search text ever gets a chip; the six expected chips
        // do not include one.
        in.filter.searchText = u"report"_qs;
        in.sortByPriority = true;
        return in;
    }
};

TEST_F(FilterChipsTest, aBusyFilterGivesSixChipsInTheirFixedOrderAndTheMenuCountsThem) {
    const QList<FilterChip> chips = filterChips(busy());
    // The priorities come out as Now before Later although they were given the other way round,
    // because the order is fixed and not taken from the set.
    EXPECT_EQ(lines(chips), (QList<ChipLine>{{u"project"_qs, u"No Project"_qs, std::nullopt},
                                             {u"priority-now"_qs, u"Priority: Now"_qs, std::nullopt},
                                             {u"priority-later"_qs, u"Priority: Later"_qs, std::nullopt},
                                             {u"tag-t2"_qs, u"design"_qs, std::nullopt},
                                             {u"columns"_qs, u"2 columns hidden"_qs, std::nullopt},
                                             {u"sort"_qs, u"Sorted by priority"_qs, std::nullopt}}));
    EXPECT_EQ(filterMenuAccessibleValue(chips.size()), u"6 active"_qs);
}

TEST_F(FilterChipsTest, theArchivedModeShowsOnlyTheProjectAndTagChips) {
    FilterInputs in = busy();
    in.mode = BoardMode::archived;
    EXPECT_EQ(lines(filterChips(in)), (QList<ChipLine>{{u"project"_qs, u"No Project"_qs, std::nullopt},
                                                       {u"tag-t2"_qs, u"design"_qs, std::nullopt}}));
    // The priorities, the hidden columns and the sorting of the busy filter are still set after
    // this.
    in.filter.project = ProjectFilter::any();
    in.filter.tagIDs.clear();
    EXPECT_TRUE(filterChips(in).isEmpty()) << "priorities, columns and sorting alone show nothing there";
    EXPECT_EQ(filterMenuAccessibleValue(0), u"None active"_qs);
}

TEST_F(FilterChipsTest, aProjectChipNamesItsProjectWithItsDotOrSaysProjectWhenTheProjectIsGone) {
    FilterInputs in = inputs();
    in.filter.project = ProjectFilter::project(u"p2"_qs);
    EXPECT_EQ(lines(filterChips(in)), (QList<ChipLine>{{u"project"_qs, u"Beta"_qs, u"#EB6834"_qs}}));
    // A project that is not among the known ones still limits the board, so its chip stays, with a
    // general label and no colour.
    in.filter.project = ProjectFilter::project(u"gone"_qs);
    EXPECT_EQ(lines(filterChips(in)), (QList<ChipLine>{{u"project"_qs, u"Project"_qs, std::nullopt}}));
    // The chip can be cleared even though its project is gone; otherwise the user could not get
    // rid of that filter.
    EXPECT_EQ(clearing(filterChips(in).first(), in).filter->project, ProjectFilter::any());
}

TEST_F(FilterChipsTest, tagChipsFollowTheBoardsTagOrderAndCarryNoDot) {
    FilterInputs in = inputs();
    // A QSet has no dependable order, so the chips have to take theirs from the list of tags,
    // which puts t1 before t3.
    in.filter.tagIDs = {u"t3"_qs, u"t1"_qs};
    EXPECT_EQ(lines(filterChips(in)), (QList<ChipLine>{{u"tag-t1"_qs, u"client"_qs, std::nullopt},
                                                       {u"tag-t3"_qs, u"urgent"_qs, std::nullopt}}));
}

TEST_F(FilterChipsTest, theHiddenColumnsChipCountsWhatIsHidden) {
    struct Case {
        QSet<CardStatus> visible;
        QString label;
    };
    // There are four columns and the label counts those missing from the set: three shown gives 1
    // hidden, in the singular, and an empty set gives 4.
    for (const Case& c : {Case{{CardStatus::notStarted, CardStatus::inProgress, CardStatus::waiting}, u"1 column hidden"_qs},
                          Case{{CardStatus::notStarted, CardStatus::complete}, u"2 columns hidden"_qs},
                          Case{{CardStatus::waiting}, u"3 columns hidden"_qs}, Case{{}, u"4 columns hidden"_qs}}) {
        FilterInputs in = inputs();
        in.filter.visibleStatuses = c.visible;
        const QList<FilterChip> chips = filterChips(in);
        ASSERT_EQ(chips.size(), 1);
        EXPECT_EQ(chips.first().label, c.label);
        // Clearing brings back all four columns at once, however many were hidden.
        EXPECT_EQ(clearing(chips.first(), in).filter->visibleStatuses, BoardFilter::allStatuses());
    }
}

TEST_F(FilterChipsTest, eachChipClearsItsOwnFilterAndNothingElse) {
    const FilterInputs in = busy();
    const QList<FilterChip> chips = filterChips(in);
    ASSERT_EQ(chips.size(), 6);

    // Starts from the full filter before each check, so a chip that also touched another part
    // would make the comparison fail.
    BoardFilter expected = in.filter;
    expected.project = ProjectFilter::any();
    EXPECT_EQ(clearing(chips[0], in), (FilterChange{expected, std::nullopt}));
    expected = in.filter;
    expected.priorities = {Priority::later};
    EXPECT_EQ(clearing(chips[1], in), (FilterChange{expected, std::nullopt}));
    expected = in.filter;
    // Removing the chip for t2 leaves the unknown tag t9 in the filter, because a chip takes out
    // its own id and nothing more.
    expected.tagIDs = {u"t9"_qs};
    EXPECT_EQ(clearing(chips[3], in), (FilterChange{expected, std::nullopt}));
    EXPECT_EQ(clearing(chips[5], in), (FilterChange{std::nullopt, false})) << "the sort chip leaves the filter alone";
}

TEST_F(FilterChipsTest, clearAllStartsAfreshOnTheBoardButKeepsWhatTheArchiveDoesNotShow) {
    FilterInputs in = busy();
    // The board gets a default filter and the sorting is explicitly turned off, so both parts of
    // the change are filled.
    EXPECT_EQ(clearingAll(in), (FilterChange{BoardFilter(), false}));

    in.mode = BoardMode::archived;
    in.filter.archivedOnly = true;
    // The archive clears the project, the tags and the search text. The priorities, the columns
    // and the archivedOnly flag stay, and the empty second part leaves the sorting alone.
    BoardFilter kept = in.filter;
    kept.project = ProjectFilter::any();
    kept.tagIDs.clear();
    kept.searchText.clear();
    EXPECT_EQ(clearingAll(in), (FilterChange{kept, std::nullopt}));
}

// ---- The Filter menu.

QStringList outline(const QList<FilterMenuEntry>& entries) {
    QStringList result;
    for (const FilterMenuEntry& entry : entries) {
        switch (entry.kind) {
        case FilterMenuEntry::Kind::section:
            result.append(u"## "_qs + entry.title);
            break;
        case FilterMenuEntry::Kind::separator:
            result.append(u"--"_qs);
            break;
        case FilterMenuEntry::Kind::item:
            result.append((entry.checkable ? (entry.checked ? u"[x] "_qs : u"[ ] "_qs) : QString()) + entry.title);
            break;
        }
    }
    return result;
}

TEST_F(FilterChipsTest, theMenuListsEverySectionOnTheBoardAndOnlyProjectsAndTagsInTheArchive) {
    FilterInputs in = busy();
    // Without project and tag filters two items would look different: All Projects would be
    // checked in place of No Project, and design would be unchecked.
    EXPECT_EQ(outline(filterMenuEntries(in)),
              (QStringList{u"## Project"_qs, u"[ ] All Projects"_qs, u"[x] No Project"_qs, u"--"_qs, u"[ ] Acme"_qs,
                           u"[ ] Beta"_qs, u"--"_qs, u"## Priority"_qs, u"[x] Now"_qs, u"[ ] Next"_qs, u"[ ] Today"_qs,
                           u"[ ] This Week"_qs, u"[x] Later"_qs, u"[x] Sort columns by priority"_qs, u"--"_qs,
                           u"## Tags"_qs, u"[ ] client"_qs, u"[x] design"_qs, u"[ ] urgent"_qs, u"--"_qs,
                           u"## Columns"_qs, u"[x] Not Started"_qs, u"[ ] In Progress"_qs,
                           u"[x] Waiting on Others"_qs, u"[ ] Complete"_qs, u"--"_qs,
                           u"Manage Projects & Tags…"_qs}));
    in.mode = BoardMode::archived;
    // Emptying both lists also shows the fallbacks: a plain line replaces the tags, and with no
    // projects to list the two separators around them meet.
    in.tags.clear();
    in.projects.clear();
    EXPECT_EQ(outline(filterMenuEntries(in)),
              (QStringList{u"## Project"_qs, u"[ ] All Projects"_qs, u"[x] No Project"_qs, u"--"_qs, u"--"_qs,
                           u"## Tags"_qs, u"No tags yet"_qs, u"--"_qs, u"Manage Projects & Tags…"_qs}));
}

TEST_F(FilterChipsTest, menuItemsCarryTheirSymbolsAndTagMarksTheirColour) {
    const QList<FilterMenuEntry> entries = filterMenuEntries(busy());
    QStringList symbols;
    // Entries without a symbol are skipped, which covers the projects, the headings and the
    // separators.
    for (const FilterMenuEntry& entry : entries) {
        if (!entry.symbol.isEmpty())
            symbols.append(entry.title + u' ' + entry.symbol + (entry.symbolColorHex ? u' ' + *entry.symbolColorHex : QString()));
    }
    // The tags share one circle and differ by colour, while priorities and columns have a symbol
    // each and no colour of their own.
    EXPECT_EQ(symbols, (QStringList{u"Now flag.fill"_qs, u"Next flag"_qs, u"Today sun.max"_qs, u"This Week calendar"_qs,
                                    u"Later flag.slash"_qs, u"client circle.fill #1BAF7A"_qs,
                                    u"design circle.fill #EDA100"_qs, u"urgent circle.fill #E34948"_qs,
                                    u"Not Started circle.dotted"_qs, u"In Progress circle.lefthalf.filled"_qs,
                                    u"Waiting on Others hourglass"_qs, u"Complete checkmark.circle.fill"_qs}));
}

// Returns a reference into the given list, so it must not be kept longer than that list. A missing
// title throws, which fails the test with the title in the message.
const FilterMenuEntry& entryTitled(const QList<FilterMenuEntry>& entries, const QString& title) {
    for (const FilterMenuEntry& entry : entries) {
        if (entry.title == title)
            return entry;
    }
    throw std::runtime_error("no entry " + title.toStdString());
}

TEST_F(FilterChipsTest, choosingAnItemTogglesItsPartOfTheFilterButTheLastColumnStays) {
    FilterInputs in = inputs();
    QList<FilterMenuEntry> entries = filterMenuEntries(in);
    EXPECT_EQ(choosing(entryTitled(entries, u"Beta"_qs), in)->filter->project, ProjectFilter::project(u"p2"_qs));
    EXPECT_EQ(choosing(entryTitled(entries, u"All Projects"_qs), in)->filter, in.filter)
        << "choosing the current choice assigns the same value";
    // No priority was set before, so choosing Today adds it; further down the same item takes it
    // out again.
    EXPECT_EQ(choosing(entryTitled(entries, u"Today"_qs), in)->filter->priorities, QSet<Priority>{Priority::today});
    EXPECT_EQ(choosing(entryTitled(entries, u"urgent"_qs), in)->filter->tagIDs, QSet<QString>{u"t3"_qs});
    EXPECT_EQ(choosing(entryTitled(entries, u"Sort columns by priority"_qs), in), (FilterChange{std::nullopt, true}));
    // This entry opens a sheet instead of filtering, so there is no change to apply.
    EXPECT_EQ(choosing(entryTitled(entries, u"Manage Projects & Tags…"_qs), in), std::nullopt);

    in.filter.priorities = {Priority::today};
    in.filter.tagIDs = {u"t3"_qs};
    in.filter.visibleStatuses = {CardStatus::waiting, CardStatus::complete};
    // Entries describe the filter they were built from, so they are built again after it has been
    // changed.
    entries = filterMenuEntries(in);
    EXPECT_TRUE(choosing(entryTitled(entries, u"Today"_qs), in)->filter->priorities.isEmpty());
    EXPECT_TRUE(choosing(entryTitled(entries, u"urgent"_qs), in)->filter->tagIDs.isEmpty());
    // Two columns are shown, so one of them may still be hidden.
    EXPECT_EQ(choosing(entryTitled(entries, u"Complete"_qs), in)->filter->visibleStatuses,
              QSet<CardStatus>{CardStatus::waiting});
    // In Progress was hidden, so choosing it adds a third column to the two that are shown.
    EXPECT_EQ(choosing(entryTitled(entries, u"In Progress"_qs), in)->filter->visibleStatuses.size(), 3);

    in.filter.visibleStatuses = {CardStatus::waiting};
    // Hiding the one column left would empty the board, so the choice gives no change at all. The
    // temporary list lives until the end of the statement, which keeps the entry valid during the
    // call.
    EXPECT_EQ(choosing(entryTitled(filterMenuEntries(in), u"Waiting on Others"_qs), in), std::nullopt);
}

TEST_F(FilterChipsTest, allFivePrioritiesCountFiveFiltersAndSortingOneMore) {
    FilterInputs in = inputs();
    for (Priority priority : allPriorities())
        in.filter.priorities.insert(priority);
    // Each priority counts for itself even when all five are chosen and nothing is left out by
    // them.
    EXPECT_EQ(filterChips(in).size(), 5);
    in.sortByPriority = true;
    EXPECT_EQ(filterChips(in).size(), 6);
    // Unlike the archive, the due soon mode keeps the chips for priorities and sorting.
    in.mode = BoardMode::dueSoon;
    EXPECT_EQ(filterChips(in).size(), 6);
}

} // namespace
} // namespace tolvan
