/*
 * Pins down how SendToFolderModel picks a destination: which candidate is selected, how a search
 * narrows the rows, what the titles and empty texts say, and when change signals fire. The tests
 * build their own models, most from the shared board kBoard plus a number of items, and drive them
 * through the setters, select and moveSelection. A write of the search reconciles the selection
 * with the rows still selectable, while canCommit depends on selection, search, phase and item
 * count together.
 */
#include "services/SendToFolderModel.h"

#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using Phase = SendToFolderModel::Phase;

DestinationCandidate card(const char* id, const QString& name, std::optional<QString> project = std::nullopt,
                          bool available = true) {
    return {QString::fromLatin1(id), name, std::move(project), available};
}

QStringList idsOf(const QList<DestinationCandidate>& candidates) {
    QStringList ids;
    for (const auto& c : candidates)
        ids.append(c.id);
    return ids;
}

// The order matters to the tests: r is the first available row, n the last one, and the
// unavailable u sits at index 3. The two spellings of cafe differ in accent and capital, and r and
// u share a project.
const QList<DestinationCandidate> kBoard{
    card("r", u"Report"_qs, u"Alpha"_qs),
    card("c", u"Caf\u00E9 Plans"_qs),
    card("n", u"cafe notes"_qs, u"Beta"_qs),
    card("u", u"Unreachable"_qs, u"Alpha"_qs, false),
};

TEST(SendToFolderModel, startsOnTheFirstAvailableCandidateOrNone) {
    SendToFolderModel model({card("a", u"A"_qs, {}, false), card("b", u"B"_qs), card("c", u"C"_qs)}, 1);
    EXPECT_EQ(model.selectedID(), u"b"_qs);
    EXPECT_EQ(model.mode(), SendToFolderModel::Mode::copy);
    EXPECT_EQ(model.phase(), Phase::picking);
    SendToFolderModel none({card("a", u"A"_qs, {}, false)}, 1);
    EXPECT_EQ(none.selectedID(), std::nullopt);
    EXPECT_FALSE(none.canCommit());
}

// The label becomes the end of the test's name, so it must be unique among the cases and hold no
// blanks or punctuation.
struct SearchCase {
    const char* label;
    QString search;
    QStringList visible;
};

class SendToFolderSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(SendToFolderSearch, matchesNameBlankProjectIgnoringCaseAndDiacritics) {
    SendToFolderModel model(kBoard, 1);
    model.setSearchText(GetParam().search);
    EXPECT_EQ(idsOf(model.visibleCandidates()), GetParam().visible);
    EXPECT_EQ(model.searchText(), GetParam().search); // untrimmed
}

// Name, blank and project are matched as one text, so "Report Alp" is found inside "Report Alpha".
// A search of blanks and tabs lists all four cards, the unavailable one included, whereas a line
// break stays part of the search and so finds nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SendToFolderSearch,
                         testing::Values(SearchCase{"blanksOnly", u"  \t "_qs, {u"r"_qs, u"c"_qs, u"n"_qs, u"u"_qs}},
                                         SearchCase{"acrossTheBlank", u"Report Alp"_qs, {u"r"_qs}},
                                         SearchCase{"projectOnly", u"beta"_qs, {u"n"_qs}},
                                         SearchCase{"unaccentedFindsAccented", u"cafe"_qs, {u"c"_qs, u"n"_qs}},
                                         SearchCase{
                                             "accentedCapitalsFindUnaccented", u"CAF\u00C9"_qs, {u"c"_qs, u"n"_qs}},
                                         SearchCase{"trimmedWord", u"  notes\t"_qs, {u"n"_qs}},
                                         SearchCase{"lineBreakIsNotTrimmed", u"notes\n"_qs, {}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SendToFolderModel, aSearchReconcilesTheSelectionAndExplainsEmptyLists) {
    SendToFolderModel model(kBoard, 2);
    model.select(u"n"_qs);
    // A search that trims to nothing hides no row, so the choice of n survives instead of falling
    // back to r.
    model.setSearchText(u"   "_qs);
    EXPECT_EQ(model.selectedID(), u"n"_qs);
    EXPECT_EQ(model.emptyText(), std::nullopt);

    model.setSearchText(u"alpha"_qs); // hides the selected card
    EXPECT_EQ(model.selectedID(), u"r"_qs);

    model.setSearchText(u"unreach"_qs); // only an unavailable card
    EXPECT_EQ(model.selectedID(), std::nullopt);
    EXPECT_EQ(model.emptyText(), u"No matching card's folder can be found right now."_qs);
    EXPECT_FALSE(model.canCommit());

    // The message quotes the search without its surrounding blanks, although searchText keeps
    // them.
    model.setSearchText(u" zzz "_qs);
    EXPECT_EQ(model.emptyText(), u"No card matches \u201Czzz\u201D."_qs);

    EXPECT_EQ(SendToFolderModel({}, 1).emptyText(), u"No cards yet. Add a folder to Tolvan first, then try again."_qs);
}

TEST(SendToFolderModel, reconcilesOnEveryWriteOfTheSearchEvenAnEqualOne) {
    SendToFolderModel model(kBoard, 1);
    // select would refuse u as unavailable, so the state to repair is set up through
    // setSelectedID.
    model.setSelectedID(u"u"_qs); // as a stale write would leave it
    QSignalSpy searchChanges(&model, &SendToFolderModel::searchTextChanged);
    // This equals the text a new model starts with, hence no signal, yet the write must still move
    // the selection from u to r.
    model.setSearchText(QString());
    EXPECT_EQ(searchChanges.count(), 0);
    EXPECT_EQ(model.selectedID(), u"r"_qs);
}

TEST(SendToFolderModel, arrowsMoveWithinTheSelectableRowsWithoutWrapping) {
    SendToFolderModel model(kBoard, 1);
    model.moveSelection(-1);
    EXPECT_EQ(model.selectedID(), u"r"_qs);
    model.moveSelection(+1);
    model.moveSelection(+1);
    EXPECT_EQ(model.selectedID(), u"n"_qs);
    model.moveSelection(+1); // the unavailable card is skipped; the last stays
    EXPECT_EQ(model.selectedID(), u"n"_qs);

    // With nothing selected, either direction lands on the first selectable row; stepping back
    // does not start from the end.
    for (const int offset : {+1, -1}) {
        model.setSelectedID(std::nullopt);
        model.moveSelection(offset);
        EXPECT_EQ(model.selectedID(), u"r"_qs) << offset;
    }
    model.setSearchText(u"unreach"_qs);
    model.moveSelection(+1);
    EXPECT_EQ(model.selectedID(), std::nullopt);
}

TEST(SendToFolderModel, aClickOnAnUnavailableOrUnknownRowChangesNothing) {
    SendToFolderModel model(kBoard, 1);
    QSignalSpy changes(&model, &SendToFolderModel::selectedIDChanged);
    model.select(u"u"_qs);
    model.select(u"nope"_qs);
    model.select(u"r"_qs); // already selected
    EXPECT_EQ(changes.count(), 0);
    model.setSearchText(u"beta"_qs);
    model.select(u"c"_qs); // hidden by the search, yet available
    EXPECT_EQ(model.selectedID(), u"c"_qs);
    EXPECT_FALSE(model.canCommit()); // the search hides it
}

TEST(SendToFolderModel, titlesCountTheItems) {
    SendToFolderModel two(kBoard, 2);
    EXPECT_EQ(two.commitTitle(), u"Copy 2 items"_qs);
    EXPECT_EQ(two.panelTitle(), u"Send 2 items to\u2026"_qs);
    two.setMode(SendToFolderModel::Mode::move);
    EXPECT_EQ(two.commitTitle(), u"Move 2 items to the Trash"_qs);
    EXPECT_TRUE(two.canCommit());
    // Selection and item count stay as they were; leaving the picking phase is by itself enough to
    // block a commit.
    two.setPhase(Phase::running);
    EXPECT_FALSE(two.canCommit());

    SendToFolderModel one(kBoard, 1);
    EXPECT_EQ(one.commitTitle(), u"Copy 1 item"_qs);
    SendToFolderModel none(kBoard, 0);
    EXPECT_EQ(none.commitTitle(), u"Copy 0 items"_qs);
    EXPECT_EQ(none.panelTitle(), u"Send 0 items to\u2026"_qs);
    EXPECT_FALSE(none.canCommit());
}

TEST(SendToFolderModel, fieldsTellOfChangesOnlyWhenTheyChange) {
    SendToFolderModel model(kBoard, 1);
    QSignalSpy candidates(&model, &SendToFolderModel::candidatesChanged);
    QSignalSpy lines(&model, &SendToFolderModel::reportLinesChanged);
    QSignalSpy summary(&model, &SendToFolderModel::reportSummaryChanged);
    QSignalSpy phase(&model, &SendToFolderModel::phaseChanged);
    model.setCandidates(kBoard);
    model.setReportLines({});
    model.setReportSummary(std::nullopt);
    model.setPhase(Phase::picking);
    // Counts cannot be negative, so a sum of zero proves that none of the four signals fired.
    EXPECT_EQ(candidates.count() + lines.count() + summary.count() + phase.count(), 0);
    const RelocationReport::Line line{u"a"_qs, u"/a"_qs, u"doc.on.doc"_qs, u"Copied as a"_qs, {}, {}};
    model.setReportLines({line, line});
    // Equal content in a newly built list is no change: the first write went from empty to two
    // lines and signalled, this one must not.
    model.setReportLines({line, line});
    EXPECT_EQ(lines.count(), 1);
    // A copy, because kBoard is const and shared. Just the availability of u differs, so that flag
    // alone has to count as a change.
    QList<DestinationCandidate> changed = kBoard;
    changed[3].isAvailable = true;
    model.setCandidates(changed);
    EXPECT_EQ(candidates.count(), 1);
}

} // namespace
} // namespace tolvan
