/*
 * Checks the rules behind the card detail pane as plain functions and values, without building its
 * views. Most tests pass in a draft, count or width and compare the text, flag or optional that
 * comes back. The settings tests also work with stored state: they write through one Defaults
 * object and read through another on the same JSON path, so there the order of writing and
 * constructing matters.
 */
#include "card_detail_views/CardDetailHeader.h"
#include "card_detail_views/DetailPaneSettings.h"
#include "card_detail_views/GoalEditing.h"
#include "card_detail_views/LinkDraft.h"
#include "card_detail_views/PaneLayout.h"
#include "card_detail_views/PaneSummary.h"
#include "card_detail_views/TagCommit.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

TEST(CardDetailHeaderTest, theBriefingButtonSaysCopiedForTwoAndAHalfSecondsAfterTheCopy) {
    // A fixed instant; the present time is passed in as an offset from it, so the result does not
    // hang on the clock.
    const QDateTime copied = QDateTime::fromSecsSinceEpoch(1780000000, Qt::UTC);
    struct Case {
        const char* name;
        std::optional<QDateTime> copiedAt;
        qint64 afterMs;
        CardDetailHeader::BriefingFace face;
    };
    // The face also carries the time left: 2499 ms after the copy, 2500 - 2499 leaves 1 ms. The
    // end is exclusive, so at 2500 the plain face is back, and a copy that lies in the future
    // gives the plain face as well.
    const Case cases[] = {
        {"never copied", std::nullopt, 0, {}},
        {"just copied", copied, 0, {true, 2500ms}},
        {"a moment before the end", copied, 2499, {true, 1ms}},
        {"at the end", copied, 2500, {}},
        {"a copy stamped later than now", copied, -10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardDetailHeader::briefingFace(c.copiedAt, copied.addMSecs(c.afterMs)), c.face) << c.name;
}

TEST(CardDetailHeaderTest, theNewFilesLineCountsInPlainDigits) {
    // Zero gives no text at all, not a line saying "0".
    EXPECT_EQ(CardDetailHeader::newFilesText(0), std::nullopt);
    EXPECT_EQ(CardDetailHeader::newFilesText(1), u"1 new file since you last opened this"_qs);
    EXPECT_EQ(CardDetailHeader::newFilesText(12), u"12 new files since you last opened this"_qs);
    EXPECT_EQ(CardDetailHeader::newFilesText(12345), u"12345 new files since you last opened this"_qs);
}

TEST(CardDetailHeaderTest, leavingTheTitleWritesOnlyAChangedTrimmedTitle) {
    using Commit = std::optional<std::optional<QString>>;
    // Commit has two levels. An empty outer optional means write nothing; a filled one holds the
    // title to write, and an empty inner optional clears it. So std::nullopt and
    // std::optional<QString>() in the table are opposite outcomes.
    struct Case {
        const char* name;
        QString draft;
        std::optional<QString> title;
        Commit commit;
    };
    // The trimmed draft is what gets compared: blanks over an existing title clear it, but on a
    // card without a title there is nothing to clear and nothing is written.
    const Case cases[] = {
        {"typed for a card without a title", u"  Q3 plan  "_qs, std::nullopt, std::optional<QString>(u"Q3 plan"_qs)},
        {"only blanks on a card without a title", u"   "_qs, std::nullopt, std::nullopt},
        {"unchanged", u"Q3 plan"_qs, u"Q3 plan"_qs, std::nullopt},
        {"changed only in surrounding blanks", u"\tQ3 plan \n"_qs, u"Q3 plan"_qs, std::nullopt},
        {"cleared", QString(), u"Q3 plan"_qs, std::optional<QString>()},
        {"blanks over a title", u"  "_qs, u"Q3 plan"_qs, std::optional<QString>()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardDetailHeader::titleToCommit(c.draft, c.title), c.commit) << c.name;
}

TEST(PaneLayoutTest, thePaneIsRegularFrom360Points) {
    EXPECT_EQ(paneLayoutForWidth(359), PaneLayout::narrow);
    // The width must not be rounded before the comparison: 359.9 would become 360 and count as
    // regular.
    EXPECT_EQ(paneLayoutForWidth(359.9), PaneLayout::narrow);
    EXPECT_EQ(paneLayoutForWidth(360), PaneLayout::regular);
    EXPECT_EQ(paneLayoutForWidth(480), PaneLayout::regular);
}

// GoogleTest makes a new fixture object for each test, so the directory is requested anew each
// time.
class DetailPaneSettingsTest : public testing::Test {
protected:
    // Each call makes another Defaults on the same file, so a value seen through a second one was
    // not merely held in the first.
    Defaults suite() const { return Defaults(m_dir + u"/defaults.json"_qs); }
    const QString m_dir = test::makeTempDirectory(u"pane-settings"_qs);
};

TEST_F(DetailPaneSettingsTest, withNothingStoredOnlyTimeIsOpen) {
    const DetailPaneSettings settings(suite());
    for (const auto section : DetailPaneSettings::sections)
        EXPECT_EQ(settings.isFolded(section), section != DetailPaneSettings::Section::time)
            << DetailPaneSettings::rawValue(section).toStdString();
    // The key is a fixed prefix plus the section's raw value; changing either would lose the folds
    // already stored.
    EXPECT_EQ(DetailPaneSettings::defaultsKey(DetailPaneSettings::Section::keyFiles), u"detailPaneFolded.keyFiles"_qs);
    EXPECT_EQ(DetailPaneSettings::section(u"links"_qs), DetailPaneSettings::Section::links);
    // Names are matched with regard to case.
    EXPECT_EQ(DetailPaneSettings::section(u"Links"_qs), std::nullopt);
}

TEST_F(DetailPaneSettingsTest, storedFlagsHoldInASettingsObjectMadeLaterAndATextCountsAsNone) {
    Defaults stored = suite();
    // Both flags are the reverse of the defaults, so the checks below can pass only if the stored
    // values are read. They have to be written before the settings object is made.
    stored.setBool(u"detailPaneFolded.time"_qs, true);
    stored.setBool(u"detailPaneFolded.links"_qs, false);
    // The text "false" is not a boolean, so the default holds and the section stays folded;
    // converting the text would open it.
    stored.setString(u"detailPaneFolded.folder"_qs, u"false"_qs);
    const DetailPaneSettings settings(suite());
    EXPECT_TRUE(settings.isFolded(DetailPaneSettings::Section::time));
    EXPECT_FALSE(settings.isFolded(DetailPaneSettings::Section::links));
    EXPECT_TRUE(settings.isFolded(DetailPaneSettings::Section::folder));
}

TEST_F(DetailPaneSettingsTest, everyChangeIsWrittenThroughAndAnUnchangedValueToo) {
    DetailPaneSettings settings(suite());
    // The spy must be connected before the first change, or that signal goes uncounted.
    QSignalSpy changes(&settings, &DetailPaneSettings::foldedChanged);
    settings.setFolded(false, DetailPaneSettings::Section::desktop);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(suite().boolValue(u"detailPaneFolded.desktop"_qs), false);
    // Time is open by default; folding it "open" again still writes the key.
    EXPECT_FALSE(suite().contains(u"detailPaneFolded.time"_qs));
    settings.setFolded(false, DetailPaneSettings::Section::time);
    // Still 1: the signal reports a changed value, not a write.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(suite().boolValue(u"detailPaneFolded.time"_qs), false);
    // The defaults are read only when the object is made.
    Defaults other = suite();
    other.setBool(u"detailPaneFolded.desktop"_qs, true);
    EXPECT_FALSE(settings.isFolded(DetailPaneSettings::Section::desktop));
    EXPECT_TRUE(DetailPaneSettings(suite()).isFolded(DetailPaneSettings::Section::desktop));
}

// ---- The panes' texts and the editors' rules.

TEST(PaneSummaryTest, countsReadNoneOneOrTheNumberInPlainDigits) {
    // The caller supplies both noun forms, and for zero neither is used.
    EXPECT_EQ(paneCountSummary(0, u"link"_qs, u"links"_qs), u"None"_qs);
    EXPECT_EQ(paneCountSummary(1, u"file"_qs, u"files"_qs), u"1 file"_qs);
    EXPECT_EQ(paneCountSummary(3, u"link"_qs, u"links"_qs), u"3 links"_qs);
    EXPECT_EQ(paneCountSummary(12, u"item"_qs, u"items"_qs), u"12 items"_qs);
    EXPECT_EQ(paneCountSummary(12345, u"item"_qs, u"items"_qs), u"12345 items"_qs);
}

TEST(TagCommitTest, aTrimmedNameIsAddedAndTheFieldStaysOpenWhileBlanksCloseIt) {
    // The second member says whether the field stays open for another tag; it is false whenever no
    // name remains.
    EXPECT_EQ(commitNewTag(u"  urgent  "_qs), (TagCommit{u"urgent"_qs, true}));
    EXPECT_EQ(commitNewTag(u"   "_qs), (TagCommit{std::nullopt, false}));
    EXPECT_EQ(commitNewTag(u"\n\n"_qs), (TagCommit{std::nullopt, false}));
    EXPECT_EQ(commitNewTag(QString()), (TagCommit{std::nullopt, false}));
    EXPECT_FALSE(canAddTag(u" \t "_qs));
    // commitNewTag trims line breaks and this check does not, so a true result here does not mean
    // that a tag will come out of the commit.
    EXPECT_TRUE(canAddTag(u"\n"_qs)) << "line breaks are not trimmed for the button";
    EXPECT_TRUE(canAddTag(u" a "_qs));
}

TEST(GoalEditingTest, saveIsAvailableOnceTheTrimmedDraftDiffersAndTheStoredGoalIsTrimmed) {
    struct Case {
        QString draft;
        // Has to arrive already trimmed; the draft is the side that varies in its outer blanks.
        QString originalTrimmed;
        bool enabled;
    };
    // Clearing an existing goal is a change that can be saved, while blanks over an empty goal are
    // not.
    const Case cases[] = {
        {u"Ship v2"_qs, u"Ship v2"_qs, false},   {u"Ship v2 "_qs, u"Ship v2"_qs, false},
        {u"Ship v2\n"_qs, u"Ship v2"_qs, false}, {QString(), u"Ship v2"_qs, true},
        {u"   "_qs, QString(), false},           {u"x"_qs, QString(), true},
        {u"Ship v3"_qs, u"Ship v2"_qs, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markdownSaveEnabled(c.draft, c.originalTrimmed), c.enabled) << c.draft.toStdString();
    EXPECT_EQ(goalToStore(u"\n  Ship v2\n\n"_qs), std::optional<QString>(u"Ship v2"_qs));
    // A blank goal is stored as no value, not as an empty string.
    EXPECT_EQ(goalToStore(u" \n\t\n "_qs), std::nullopt);
    EXPECT_EQ(goalToStore(QString()), std::nullopt);

    Card titled;
    titled.displayName = u"Acme"_qs;
    titled.title = u"Q3 plan"_qs;
    EXPECT_EQ(goalSheetTitle(titled), u"Goal \u2014 Q3 plan"_qs);
    // A blank title counts as missing, so the heading falls back to the display name.
    titled.title = u" \t "_qs;
    EXPECT_EQ(goalSheetTitle(titled), u"Goal \u2014 Acme"_qs);
}

TEST(LinkEditorRulesTest, theCounterCountsScalarValuesAndMarksNotesOverTheLimit) {
    EXPECT_EQ(LinkEditorRules::counterText(QString()), u"0 / 2000"_qs);
    // One emoji outside the basic plane is two UTF-16 units but one scalar value; a flag is two scalar values.
    EXPECT_EQ(LinkEditorRules::notesLength(u"\U0001F600"_qs), 1);
    EXPECT_EQ(LinkEditorRules::notesLength(u"\U0001F1F8\U0001F1EA"_qs), 2);
    // 2000 scalar values but 3000 bytes in UTF-8, since é takes two. This shows that bytes are not
    // what is counted, and that the limit itself is still allowed.
    const QString atLimit = QString(1000, QChar(u'a')) + QString(1000, QChar(u'é'));
    EXPECT_EQ(LinkEditorRules::counterText(atLimit), u"2000 / 2000"_qs);
    EXPECT_FALSE(LinkEditorRules::isOverLimit(atLimit));
    // 1999 emoji: 3998 UTF-16 units, still within the limit.
    QString emoji;
    for (int i = 0; i < 1999; ++i)
        emoji += u"\U0001F600"_qs;
    EXPECT_FALSE(LinkEditorRules::isOverLimit(emoji));
    EXPECT_EQ(LinkEditorRules::counterText(atLimit + u"x"_qs), u"2001 / 2000 — too long to save"_qs);

    LinkDraft fresh = LinkDraft::fresh();
    // True only if the id has no lower-case letters; its 36 characters are the length of a UUID
    // with hyphens and no braces.
    EXPECT_EQ(fresh.id, fresh.id.toUpper());
    EXPECT_EQ(fresh.id.size(), 36);
    EXPECT_EQ(LinkEditorRules::title(fresh), u"New Link"_qs);
    EXPECT_EQ(fresh.savedNotes(), std::nullopt);
    const LinkDraft existing = LinkDraft::of(Link{u"L"_qs, u"Spec"_qs, u"https://example.org"_qs, std::nullopt});
    EXPECT_EQ(LinkEditorRules::title(existing), u"Edit Link"_qs);
    // A link without notes gives the draft an empty text.
    EXPECT_EQ(existing.notes, QString());
    // Unlike a goal, notes are not trimmed: blanks are saved as typed, and the untouched draft
    // above gave no value.
    fresh.notes = u"  \n"_qs;
    EXPECT_EQ(fresh.savedNotes(), u"  \n"_qs);
}

} // namespace
} // namespace tolvan
