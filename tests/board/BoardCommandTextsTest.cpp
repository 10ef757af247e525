/*
 * Pins the exact wording of the board's confirmations, notices and error texts. The functions are
 * called directly with plain values, with no model or store involved, and their results are
 * compared with literal text. The inputs are chosen where the wording changes: one or several
 * cards, a reason that is given, missing or blank, and names that are known or not.
 */
#include "board/BoardCommandTexts.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tolvan {
namespace {

namespace texts = BoardCommandTexts;

// One and three are tested because the noun, the pronoun and the verb all change with the number:
// "It leaves" for one card, "They leave" for three.
TEST(BoardCommandTextsTest, archiveConfirmationForOneAndForThreeCards) {
    EXPECT_EQ(texts::archiveConfirmation(1),
              (texts::ArchiveConfirmation{
                  QStringLiteral("Archive 1 completed card?"),
                  QStringLiteral("It leaves the board and stays under Archived. Time and completion history are kept."),
                  QStringLiteral("Archive 1 Card"), QStringLiteral("Cancel")}));
    EXPECT_EQ(texts::archiveConfirmation(3),
              (texts::ArchiveConfirmation{QStringLiteral("Archive 3 completed cards?"),
                                          QStringLiteral("They leave the board and stay under Archived. Time and "
                                                         "completion history are kept."),
                                          QStringLiteral("Archive 3 Cards"), QStringLiteral("Cancel")}));
}

TEST(BoardCommandTextsTest, archiveNoticesCountTheCardsAndTheSkippedOne) {
    EXPECT_EQ(texts::archiveNotice(1, false), QStringLiteral("1 card archived."));
    // The number counts archived cards without the skipped one, so three chosen cards with one
    // stuck give 2 and true. The flag carries no number, which is why the text speaks of 1
    // skipped.
    EXPECT_EQ(texts::archiveNotice(2, true),
              QStringLiteral("2 cards archived. 1 skipped because its timer could not be stopped."));
    EXPECT_EQ(texts::archiveNotice(12, false), QStringLiteral("12 cards archived."));
    EXPECT_EQ(texts::timerNotStopped(), QStringLiteral("Card not archived because its timer could not be stopped."));
}

TEST(BoardCommandTextsTest, removeConfirmationNamesTheFolder) {
    // The name stands between the typographic quotes U+201C and U+201D; straight quotes would fail
    // the comparison.
    EXPECT_EQ(texts::removeConfirmation(QStringLiteral("Budget")),
              (texts::RemoveConfirmation{
                  QStringLiteral("Remove \u201CBudget\u201D from the board?"),
                  QStringLiteral("The folder stays exactly where it is. Tolvan only stops tracking it."),
                  QStringLiteral("Remove"), QStringLiteral("Cancel")}));
}

TEST(BoardCommandTextsTest, revealTextsWithAndWithoutAFailureHaveSingleSpaces) {
    EXPECT_EQ(texts::folderCouldNotBeOpened(QStringLiteral("Budget"), std::nullopt),
              QStringLiteral("\u201CBudget\u201D could not be opened. The folder could not be found."));
    EXPECT_EQ(texts::folderCouldNotBeOpened(QStringLiteral("Budget"), QStringLiteral("This folder is in the Trash.")),
              QStringLiteral("\u201CBudget\u201D could not be opened. This folder is in the Trash."));
    // A reason made only of blanks counts as no reason, so the default sentence about the missing
    // folder takes its place.
    EXPECT_EQ(texts::folderCouldNotBeOpened(QStringLiteral("Budget"), QStringLiteral("  ")),
              QStringLiteral("\u201CBudget\u201D could not be opened. The folder could not be found."));

    const QString tail =
        QStringLiteral("If the file manager did not open it, right-click the card and choose Locate\u2026 to "
                       "point at the folder again.");
    // Unlike folderCouldNotBeOpened(), this text has no default reason: without one, the advice
    // follows the first sentence directly.
    EXPECT_EQ(texts::folderUnreachable(QStringLiteral("Budget"), std::nullopt),
              QStringLiteral("Tolvan cannot reach \u201CBudget\u201D. ") + tail);
    // The optional does hold a value here, but an empty one. It must read the same as no reason,
    // without an extra blank.
    EXPECT_EQ(texts::folderUnreachable(QStringLiteral("Budget"), QString()),
              QStringLiteral("Tolvan cannot reach \u201CBudget\u201D. ") + tail);
    // The reason ends in a blank of its own, which must not add to the one that separates it from
    // the advice.
    EXPECT_EQ(texts::folderUnreachable(QStringLiteral("Budget"),
                                       QStringLiteral("The folder is no longer at this location. ")),
              QStringLiteral("Tolvan cannot reach \u201CBudget\u201D. The folder is no longer at this location. ") +
                  tail);
    // Looks at the joints between the sentences for any double blank, whatever the wording, and
    // prints the text that has one.
    for (const QString& text : {texts::folderUnreachable(QStringLiteral("B"), std::nullopt),
                                texts::folderUnreachable(QStringLiteral("B"), QStringLiteral("Gone. ")),
                                texts::folderCouldNotBeOpened(QStringLiteral("B"), QStringLiteral("Gone."))})
        EXPECT_FALSE(text.contains(QStringLiteral("  "))) << text.toStdString();
}

TEST(BoardCommandTextsTest, locateAndDesktopTexts) {
    // The two requests differ in purpose: this one asks for the same folder again to regain
    // access, the next one for the place the folder has moved to.
    EXPECT_EQ(texts::locateAgainMessage(QStringLiteral("Budget")),
              QStringLiteral("Choose \u201CBudget\u201D again. Tolvan can no longer read the folder, and picking it "
                             "here is what restores access."));
    EXPECT_EQ(texts::locateNewPlaceMessage(QStringLiteral("Budget")),
              QStringLiteral("Choose the new location of \u201CBudget\u201D."));
    EXPECT_EQ(
        texts::couldNotReachDesktop(QStringLiteral("Budget")),
        QStringLiteral("Could not reach Budget's desktop, so its timer was not started. The desktop may have been "
                       "closed \u2014 assign the card to the desktop you want."));
    EXPECT_EQ(texts::couldNotSwitchToDesktop(QStringLiteral("Budget")),
              QStringLiteral("Could not switch to Budget's desktop. It may have been closed \u2014 assign it again "
                             "from the desktop you want."));
    EXPECT_EQ(texts::desktopOnAnotherDisplay(QStringLiteral("Budget")),
              QStringLiteral("Budget's desktop is showing on another display."));
    // The first argument is the number of displaced cards and the list holds names for them. Zero
    // gives no text, and one card without a name becomes "Another card".
    EXPECT_EQ(texts::desktopsDisplaced(0, {}), std::nullopt);
    EXPECT_EQ(texts::desktopsDisplaced(1, {}),
              QStringLiteral("Another card was using this desktop and is no longer assigned to it."));
    // The wording follows the names and not the first argument: two displaced cards with one name
    // give a sentence about Budget alone.
    EXPECT_EQ(texts::desktopsDisplaced(2, {QStringLiteral("Budget")}),
              QStringLiteral("Budget was using this desktop and is no longer assigned to it."));
    // Likewise three displaced cards with the names A and B are announced as 2 cards.
    EXPECT_EQ(texts::desktopsDisplaced(3, {QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("2 cards were using this desktop and are no longer assigned to it."));
}

} // namespace
} // namespace tolvan
