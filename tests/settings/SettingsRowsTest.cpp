/*
 * Pins the texts and small value types behind the settings window: session lengths, the card
 * folder, the update row, the section order, the tag switch and the badge helper. The functions
 * take plain values and return what is to be shown, so most tests are tables of inputs and
 * expected results. The stale-check date is the exception to this independence, because its
 * formatter is created once per process and keeps the locale it was made with.
 */
#include "settings/SettingsRows.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace tolvan;
using namespace tolvan::SettingsRows;

namespace {

using Value = UpdateRow::Value;

// Passed to updateRow as its date formatter, so the expected sentences do not touch the shared
// formatter behind staleDateText, which a later test needs to be the first to use.
QString dayAndMonth(const QDateTime& instant) {
    return instant.toString(u"d MMMM"_qs);
}

} // namespace

TEST(SettingsRowsTest, sessionLengthsAreLabelledByTheirDurationTextIncludingAnOffStepTarget) {
    // The lengths are in seconds. 1530 / 60 is 25.5, and the half minute is dropped from the
    // label, so two choices read alike and are told apart by their seconds only.
    const QList<LengthChoice> choices = lengthChoices({300, 1500, 1530, 1800, 3600});
    ASSERT_EQ(choices.size(), 5);
    EXPECT_EQ(choices[0], (LengthChoice{300, u"5m"_qs}));
    EXPECT_EQ(choices[1], (LengthChoice{1500, u"25m"_qs}));
    // 1530 s reads like the step below it; the choice keeps its own seconds.
    EXPECT_EQ(choices[2], (LengthChoice{1530, u"25m"_qs}));
    EXPECT_EQ(choices[4], (LengthChoice{3600, u"1h"_qs}));
}

TEST(SettingsRowsTest, theNewCardFolderLosesOneTrailingSlashExceptTheRoot) {
    // Only one slash goes, so a doubled one leaves one behind. The root stays as it is, since
    // removing its slash would leave no path, and a folder never chosen gives a prompt in place of
    // a path.
    const struct {
        std::optional<QString> stored;
        QString shown;
    } cases[] = {
        {u"/data/Cards/"_qs, u"/data/Cards"_qs},
        {u"/data/Cards"_qs, u"/data/Cards"_qs},
        {u"/data/Cards//"_qs, u"/data/Cards/"_qs},
        {u"/"_qs, u"/"_qs},
        {std::nullopt, u"Not chosen yet — New Card… asks the first time"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(newCardsFolderText(c.stored), c.shown) << c.stored.value_or(u"(none)"_qs).toStdString();
}

TEST(SettingsRowsTest, theUpdateRowFollowsTheVerdictAndAStaleLastCheck) {
    const QDateTime now = QDateTime::fromString(u"2026-03-20T12:00:00Z"_qs, Qt::ISODate);
    EXPECT_FALSE(staleSince(std::nullopt, now));
    // The limit is a week, 7 * 24 = 168 hours, and it is inclusive: 167 hours is not stale, 168
    // is. The result is the time of the last check itself, which the row then shows as its date;
    // no last check at all is not stale.
    EXPECT_FALSE(staleSince(now.addSecs(-167 * 3600), now));
    EXPECT_EQ(staleSince(now.addSecs(-168 * 3600), now), now.addSecs(-168 * 3600));

    // A stale date is passed here and yet the row says up to date: an answer from the check
    // outranks an old last check. Staleness matters only while there is no answer.
    EXPECT_EQ(updateRow(Appcast::Verdict::upToDate(), now, u"1.4"_qs, dayAndMonth),
              (UpdateRow{u"Tolvan 1.4"_qs, Value::upToDate}));
    EXPECT_EQ(updateRow(Appcast::Verdict::updateAvailable({58, u"1.5"_qs}), std::nullopt, u"1.4"_qs, dayAndMonth),
              (UpdateRow{u"Tolvan 1.5 is available.\nYou have 1.4."_qs, Value::download}));
    // While the check runs, and once it has ended without an answer: then it says so and offers to check again.
    const QString stale = u"Tolvan hasn't been able to check for updates since 13 March."_qs;
    // fresh is the row without a stale date, week the row with one. Within each column the two
    // cases share text and value or differ in the value alone, and the last field is true only
    // after a check that ended without an answer.
    const struct {
        const char* name;
        std::optional<Appcast::Verdict> verdict;
        UpdateRow fresh;
        UpdateRow week;
    } cases[] = {
        {"running", std::nullopt, {u"Tolvan ?"_qs, Value::checking, false}, {stale, Value::downloadLatest, false}},
        {"failed",
         Appcast::Verdict::unknown(),
         {u"Tolvan ?"_qs, Value::failed, true},
         {stale, Value::downloadLatest, true}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.name);
        // With no known version, runningVersion gives the question mark seen in the fresh rows.
        EXPECT_EQ(updateRow(one.verdict, std::nullopt, runningVersion(std::nullopt), dayAndMonth), one.fresh);
        // 168 hours before 20 March, 12:00, is 13 March, 12:00, the date in the stale sentence.
        EXPECT_EQ(updateRow(one.verdict, staleSince(now.addSecs(-168 * 3600), now), u"?"_qs, dayAndMonth), one.week);
    }
    EXPECT_EQ(updateValueText(Value::failed), u"Could not tell (offline, or the feed did not parse)"_qs);
    EXPECT_EQ(updateRetryTitle(), u"Try Again"_qs);
    EXPECT_EQ(updateValueText(Value::checking), u"Checking…"_qs);
    EXPECT_EQ(updateValueText(Value::upToDate), u"Up to date"_qs);
    EXPECT_EQ(updateValueText(Value::download), u"Download"_qs);
    EXPECT_EQ(updateValueText(Value::downloadLatest), u"Download the latest version"_qs);
    // The page is the feed's address without its last path part.
    EXPECT_EQ(downloadPage(QUrl(u"https://updates.example.org/appcast.xml"_qs)),
              QUrl(u"https://updates.example.org/"_qs));
}

TEST(SettingsRowsTest, theStaleDateIsTheLocalesDayAndMonth) {
    // The formatter is made on first use from ICU's default locale.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale before = icu::Locale::getDefault();
    // Has to come before the first call of staleDateText in the process, since that call fixes the
    // formatter's locale for good.
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    const QDateTime noon = QDateTime::fromString(u"2026-03-13T12:00:00Z"_qs, Qt::ISODate);
    EXPECT_EQ(staleDateText(noon), u"March 13"_qs);
    // Restores ICU's process-wide default for later tests, and at the same time sets up the check
    // below.
    icu::Locale::setDefault(before, status);
    EXPECT_EQ(staleDateText(noon), u"March 13"_qs); // made once: the later locale does not change it
}

TEST(SettingsRowsTest, thePlaceholderStandsForTheFinderSectionAndTheOtherSectionsComeInOrder) {
    using S = Section;
    // The first argument decides whether startingUp or finder fills the fourth place. The third
    // adds workspaceShortcuts even when the first is false, and updates closes the list in every
    // case here.
    EXPECT_EQ(sections(false, false, false),
              (QList<S>{S::appearance, S::focus, S::newCards, S::startingUp, S::updates}));
    EXPECT_EQ(sections(true, false, false), (QList<S>{S::appearance, S::focus, S::newCards, S::finder, S::updates}));
    EXPECT_EQ(sections(true, true, true), (QList<S>{S::appearance, S::focus, S::newCards, S::finder, S::desktops,
                                                    S::workspaceShortcuts, S::updates}));
    // Shortcuts made before the graph (or kept while it goes) stand below the placeholder.
    EXPECT_EQ(sections(false, false, true),
              (QList<S>{S::appearance, S::focus, S::newCards, S::startingUp, S::workspaceShortcuts, S::updates}));
}

TEST(SettingsRowsTest, theTagSwitchShowsTheMirrorAndIsHeldWhileItsRunLasts) {
    // The first field repeats the mirror's state and the last repeats whether a run is going on.
    // The middle one is the reverse of the last, so the switch cannot be used during a run but
    // still shows its state.
    EXPECT_EQ(tagSwitch(false, false), (TagSwitch{false, true, false}));
    EXPECT_EQ(tagSwitch(true, false), (TagSwitch{true, true, false}));
    EXPECT_EQ(tagSwitch(true, true), (TagSwitch{true, false, true}));
    EXPECT_EQ(tagSwitch(false, true), (TagSwitch{false, false, true}));
    EXPECT_EQ(tagSwitchNote(), u"Writes a tag like “Tolvan: Waiting” to each tracked folder. Turning it off removes "
                               u"the tags it added and leaves your own untouched."_qs);
}

TEST(SettingsRowsTest, theExtensionRowSaysWhetherTheCompanionRunsAndOffersItsButton) {
    // One flag decides the symbol, the text, the note and the button together, so both values are
    // checked in full and a mixed row would fail.
    const ExtensionStatus on = extensionStatus(true);
    EXPECT_TRUE(on.isOn);
    EXPECT_EQ(on.symbol, u"checkmark.circle.fill"_qs);
    EXPECT_EQ(on.text, u"Badge helper is on"_qs);
    EXPECT_EQ(on.note, u"If badges still do not appear, close the file manager's windows and open them again — it "
                       u"reads a folder's badges when it shows the folder."_qs);
    EXPECT_EQ(on.button, u"Manage…"_qs);
    const ExtensionStatus off = extensionStatus(false);
    EXPECT_FALSE(off.isOn);
    EXPECT_EQ(off.symbol, u"exclamationmark.circle.fill"_qs);
    EXPECT_EQ(off.text, u"Badge helper is off — badges will not appear"_qs);
    EXPECT_EQ(off.note, u"Badging runs in a separate helper, tolvan-finder-sync, that starts at login. Turn it on to "
                        u"start it now and at every login."_qs);
    EXPECT_EQ(off.button, u"Turn On…"_qs);
}

TEST(SettingsRowsTest, desktopNamesOfEarlierVersionsAreOfferedForReviewWhileAnyIsStored) {
    const struct {
        // Counts of stored labels, colours and choices. One count above zero in any of the three
        // is enough to show the offer; the first case, with none, is the only one that hides it.
        qsizetype labels, colors, chosen;
        bool shown;
    } cases[] = {{0, 0, 0, false}, {1, 0, 0, true}, {0, 2, 0, true}, {0, 0, 1, true}, {3, 3, 3, true}};
    for (const auto& c : cases)
        EXPECT_EQ(showsLegacyDesktopNames(c.labels, c.colors, c.chosen), c.shown)
            << c.labels << " " << c.colors << " " << c.chosen;
}
