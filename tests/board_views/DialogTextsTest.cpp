/*
 * Checks the wording of three confirmation dialogs: adding dropped folders, archiving completed
 * cards in bulk and removing one card. Each text comes from a free function that returns a
 * ConfirmationTexts, so the tests pass plain values in and compare strings without opening a
 * dialog.
 */
#include "board_views/DialogTexts.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace tolvan {
namespace {

PendingFileDrop dropIn(const QString& folder) {
    PendingFileDrop drop;
    drop.folder = QUrl::fromLocalFile(folder);
    return drop;
}

TEST(DialogTextsTest, droppedFilesNameTheirOneFolderOrCountThem) {
    EXPECT_EQ(droppedFilesConfirmation({dropIn(u"/home/me/Clients/Acme"_qs)}).title,
              u"Add \u201CAcme\u201D to the board?"_qs);
    // The trailing slash makes the last path component empty, so a title built from the plain file
    // name would quote nothing. Both spellings have to give Acme.
    EXPECT_EQ(droppedFilesConfirmation({dropIn(u"/home/me/Clients/Acme/"_qs)}).title,
              u"Add \u201CAcme\u201D to the board?"_qs);
    EXPECT_EQ(droppedFilesConfirmation({dropIn(u"/a"_qs), dropIn(u"/b"_qs), dropIn(u"/c"_qs)}).title,
              u"Add 3 folders to the board?"_qs);
    // No drops means an empty title, not a count of 0 folders.
    EXPECT_EQ(droppedFilesConfirmation({}).title, QString());
    const ConfirmationTexts texts = droppedFilesConfirmation({dropIn(u"/a"_qs)});
    EXPECT_EQ(texts.confirmButton, u"Choose Folder\u2026"_qs);
    EXPECT_TRUE(texts.message.contains(u"\n\nChoose the folder yourself, so Tolvan adds the one you mean."_qs));
}

TEST(DialogTextsTest, bulkArchiveSingularAndPlural) {
    const ConfirmationTexts one = bulkArchiveConfirmation(1);
    EXPECT_EQ(one.title, u"Archive 1 completed card?"_qs);
    EXPECT_EQ(one.confirmButton, u"Archive 1 Card"_qs);
    EXPECT_EQ(one.message, u"It leaves the board and stays under Archived. Time and completion history are kept."_qs);
    const ConfirmationTexts four = bulkArchiveConfirmation(4);
    EXPECT_EQ(four.title, u"Archive 4 completed cards?"_qs);
    EXPECT_EQ(four.confirmButton, u"Archive 4 Cards"_qs);
    // The plural changes the pronoun as well as the noun, from "It leaves" to "They leave".
    EXPECT_TRUE(four.message.startsWith(u"They leave the board"_qs));
}

TEST(DialogTextsTest, removalNamesTheFolderNotTheTitleAndReturnCancels) {
    Card card;
    // The two names differ on purpose, so the expected title can match just one of them.
    card.displayName = u"Reports"_qs;
    card.title = u"Quarterly"_qs;
    const ConfirmationTexts texts = removalConfirmation(card);
    EXPECT_EQ(texts.title, u"Remove \u201CReports\u201D from the board?"_qs);
    EXPECT_EQ(texts.confirmButton, u"Remove"_qs);
    EXPECT_EQ(texts.message, u"The folder stays exactly where it is. Tolvan only stops tracking it."_qs);
    EXPECT_TRUE(texts.cancelIsDefault);
}

} // namespace
} // namespace tolvan
