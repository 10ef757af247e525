/*
 * Covers what the board does with a card's folder on disk: showing it, copying a briefing about it
 * and asking where it has gone. Most of the trouble is made by removing, renaming or replacing the
 * folder after the load, so the command has to look at the disk again and not rely on what the
 * load found. The results are read from the card's row, its resolution, the error message and the
 * requests recorded by the fake file manager, clipboard and folder chooser.
 */
#include "support/BoardCommandsFixture.h"

#include "store/CardRepository.h"
#include "store/KeyFileRepository.h"
#include "store/LinkRepository.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace tolvan {
namespace {

class BoardFoldersTest : public test::BoardCommandsFixture {
protected:
    void openInFinder(const Card& card) { test::awaitOrThrow(model->openInFinder(card)); }
    void copyBriefing(const Card& card) { test::awaitOrThrow(model->copyBriefing(card)); }
    void locate(const Card& card) { test::awaitOrThrow(model->locate(card)); }
    // Puts a plain file where the card's folder was.
    void replaceFolderWithFile(const QString& name) {
        // The path then exists but is not a directory. The board calls that unreachable, which it
        // treats differently from a missing folder.
        QDir(folderPath(name)).removeRecursively();
        QFile file(folderPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static QString tail() {
        return u"If the file manager did not open it, right-click the card and choose Locate\u2026 to point at the "
               u"folder "
               "again."_qs;
    }
};

TEST_F(BoardFoldersTest, revealShowsTheFolderSelected) {
    const Card card = addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    openInFinder(stored(card.id));
    // The outer list has one entry for each call and the inner one the URLs of that call: here one
    // call with one folder.
    EXPECT_EQ(workspace.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(folderPath(u"Plan"_qs))}}));
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

// Where no file manager answers and no application opens folders (no opener installed), the board says so
// instead of doing nothing.
TEST_F(BoardFoldersTest, aFolderNothingCouldShowIsReported) {
    const Card card = addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    workspace.revealAnswer = false;
    openInFinder(stored(card.id));
    EXPECT_EQ(workspace.reveals.size(), 1);
    // The file manager's answer can arrive after the command has ended, so the message is waited
    // for.
    ASSERT_TRUE(test::waitUntil([&] { return model->errorMessage().has_value(); }));
    EXPECT_EQ(model->errorMessage(), u"\u201CPlan\u201D could not be opened. No file manager or application could be "
                                     u"started to show it."_qs);
}

TEST_F(BoardFoldersTest, aFolderWithoutALocationIsReportedAndNotShown) {
    Card unresolvable = makeCard(u"Lost"_qs);
    // These bytes cannot be resolved to a folder, so the card has no location, although its folder
    // may well exist.
    unresolvable.bookmark = QByteArray("not a bookmark");
    storeCard(unresolvable);
    const Card gone = addCard(u"Gone"_qs, CardStatus::notStarted, 1);
    ASSERT_TRUE(load());
    // Removed after the load, so the board learns of it only when openInFinder looks again.
    QDir(folderPath(u"Gone"_qs)).removeRecursively();

    openInFinder(stored(unresolvable.id));
    const CardResolution lost = model->resolutions().value(unresolvable.id);
    ASSERT_TRUE(lost.failure);
    // The reason is taken from the resolution, so the test fixes how the message is put together
    // and not the wording of the reason.
    EXPECT_EQ(model->errorMessage(), u"\u201CLost\u201D could not be opened. "_qs + *lost.failure);

    openInFinder(stored(gone.id));
    EXPECT_EQ(model->errorMessage(),
              u"\u201CGone\u201D could not be opened. The folder is no longer at this location."_qs);
    EXPECT_EQ(model->resolutions().value(gone.id).availability, CardResolution::Availability::missing);
    EXPECT_TRUE(workspace.reveals.isEmpty());
}

TEST_F(BoardFoldersTest, anUnreachableFolderIsShownAllTheSameAndExplained) {
    const Card card = addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    replaceFolderWithFile(u"Plan"_qs);

    openInFinder(stored(card.id));

    // Unlike a missing folder, an unreachable one is still handed to the file manager, and the
    // message explains what to do if that shows nothing.
    EXPECT_EQ(workspace.reveals.size(), 1);
    EXPECT_EQ(model->errorMessage(),
              u"Tolvan cannot reach \u201CPlan\u201D. A file is at this path, not a folder. "_qs + tail());
    EXPECT_EQ(model->resolutions().value(card.id).availability, CardResolution::Availability::unreachable);
}

TEST_F(BoardFoldersTest, aMovedFolderIsShownAtItsNewPlaceAndItsRowRewrittenWithoutAFullLoad) {
    const Card card = addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    // The stored path no longer leads anywhere after this, so the new one cannot come from the
    // card's displayPath.
    ASSERT_TRUE(QDir().rename(folderPath(u"Plan"_qs), folderPath(u"Plan 2026"_qs)));
    // Attached after the first load, so a count of zero means that the command itself started no
    // loading.
    QSignalSpy loading(model.get(), &BoardModel::isLoadingChanged);

    openInFinder(stored(card.id));

    EXPECT_EQ(workspace.reveals, (QList<QList<QUrl>>{{QUrl::fromLocalFile(folderPath(u"Plan 2026"_qs))}}));
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_EQ(stored(card.id).displayPath, folderPath(u"Plan 2026"_qs));
    EXPECT_EQ(stored(card.id).displayName, u"Plan 2026"_qs);
    EXPECT_EQ(model->resolutions().value(card.id).displayPath, folderPath(u"Plan 2026"_qs));
    EXPECT_EQ(loading.count(), 0);
    // Reads the database directly, because the board's copy alone would not show that the new path
    // was written.
    const auto row = test::awaitOrThrow(database->run(&CardRepository::card, card.id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->displayPath, folderPath(u"Plan 2026"_qs));
}

TEST_F(BoardFoldersTest, copyingABriefingPutsItOnTheClipboardAndMarksTheTime) {
    const Card card = addCard(u"Plan"_qs, CardStatus::inProgress);
    // The temporary QFile closes itself and leaves an empty file behind. With the directory made
    // next, this gives the "1 file(s), 1 folder(s)" expected below.
    QFile(folderPath(u"Plan"_qs) + u"/notes.md"_qs).open(QIODevice::WriteOnly);
    QDir().mkpath(folderPath(u"Plan"_qs) + u"/01-setup"_qs);
    // The item is stored as missing although notes.md is in the folder, and the briefing keeps
    // that mark. The link's note holds a Windows line break, which must come out as two indented
    // lines, "a" and "b".
    execute(u"INSERT INTO checklist_items (id, card_id, bookmark, display_name, is_done, is_missing, sort_order) "
            "VALUES ('K1', 'PLAN', x'00', 'notes.md', 0, 1, 0);"
            "INSERT INTO links (id, label, url, notes) VALUES ('L1', 'Spec', 'https://example.org/spec', 'a\r\nb');"
            "INSERT INTO card_links (card_id, link_id) VALUES ('PLAN', 'L1');"_qs);
    ASSERT_TRUE(load());

    copyBriefing(stored(card.id));

    ASSERT_EQ(pasteboard.written.size(), 1);
    const QString briefing = pasteboard.written.first();
    EXPECT_TRUE(briefing.startsWith(u"# Plan\n\n**Folder:** `"_qs + folderPath(u"Plan"_qs) +
                                    u"`\n**Status:** In Progress \u00B7 **Priority:** Later\n"_qs));
    EXPECT_TRUE(briefing.contains(u"## Key files\n_Picked out by hand as the ones that matter here._\n"
                                  "- notes.md  _(missing)_\n"_qs));
    EXPECT_TRUE(briefing.contains(u"- **Spec** \u2014 https://example.org/spec\n  a\n  b\n"_qs));
    EXPECT_TRUE(briefing.contains(u"## Folder contents\n1 file(s), 1 folder(s), top level only.\n"_qs));
    EXPECT_EQ(model->briefingCopiedAt(), clock.now());

    // Without a step of the clock, a second copy that failed to renew the time would go unnoticed.
    clock.advance(std::chrono::seconds(1));
    copyBriefing(stored(card.id));
    EXPECT_EQ(pasteboard.written.size(), 2);
    EXPECT_EQ(model->briefingCopiedAt(), clock.now());
}

TEST_F(BoardFoldersTest, anUnreachableFoldersBriefingIsCopiedWithItsContentsUnknown) {
    const Card card = addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    replaceFolderWithFile(u"Plan"_qs);

    copyBriefing(stored(card.id));

    ASSERT_EQ(pasteboard.written.size(), 1);
    // The folder's path is still given; just the section on its contents is replaced by a
    // sentence.
    EXPECT_TRUE(pasteboard.written.first().contains(u"**Folder:** `"_qs + folderPath(u"Plan"_qs) + u'`'));
    EXPECT_TRUE(pasteboard.written.first().contains(
        u"## Folder contents\n_Tolvan could not read the folder. Look for yourself._"_qs));
}

TEST_F(BoardFoldersTest, aFolderNameThatWouldBreakTheBriefingIsRefusedOnTheBoard) {
    // The briefing prints the path between backticks. This name's backtick would close that span
    // early, and its line break would turn "# Injected" into a heading.
    const Card card = addCard(u"Plan`\n# Injected"_qs);
    ASSERT_TRUE(load());

    copyBriefing(stored(card.id));

    // The refusal comes before the clipboard is touched, and no copy time is recorded either.
    EXPECT_TRUE(pasteboard.written.isEmpty());
    EXPECT_EQ(model->briefingCopiedAt(), std::nullopt);
    EXPECT_EQ(
        model->errorMessage(),
        u"This card's folder name holds a backtick, a line break, a control character, a hidden direction mark "
        "or an invisible character, so no briefing was copied. Rename the card's folder in the file manager, then copy "
        "again."_qs);
}

TEST_F(BoardFoldersTest, locateAsksForAnUnreachableFolderAgainInTheFolderAboveIt) {
    const Card card = addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    replaceFolderWithFile(u"Plan"_qs);
    // The folder was replaced after the load, so it takes this call to give the card the
    // unreachable resolution that needsLocating goes by.
    openInFinder(stored(card.id));
    ASSERT_TRUE(model->needsLocating(stored(card.id)));
    const QString chosen = test::makeTempDirectory(u"chosen"_qs);
    locateAnswer = QUrl::fromLocalFile(chosen);

    locate(stored(card.id));

    ASSERT_EQ(locateRequests.size(), 1);
    EXPECT_EQ(locateRequests[0].prompt, u"Locate"_qs);
    EXPECT_EQ(locateRequests[0].message, u"Choose \u201CPlan\u201D again. Tolvan can no longer read the folder, and "
                                         "picking it here is what restores access."_qs);
    // The chooser opens in the directory that holds the unreachable folder, since that is still
    // known to be the right place.
    EXPECT_EQ(locateRequests[0].directory, QUrl::fromLocalFile(cardRoot));
    EXPECT_EQ(stored(card.id).displayPath, chosen);
    EXPECT_FALSE(stored(card.id).isMissing);
    EXPECT_EQ(model->resolutions().value(card.id).availability, CardResolution::Availability::available);
    EXPECT_FALSE(model->needsLocating(stored(card.id)));
}

TEST_F(BoardFoldersTest, locateAsksForTheNewPlaceOfAMissingFolderAndACancelChangesNothing) {
    const Card card = addCard(u"Plan"_qs);
    // Removed before the load this time, so the load itself marks the row as missing.
    QDir(folderPath(u"Plan"_qs)).removeRecursively();
    ASSERT_TRUE(load());
    ASSERT_TRUE(stored(card.id).isMissing);
    EXPECT_TRUE(model->needsLocating(stored(card.id)));
    const Card before = stored(card.id);

    // No locateAnswer is set, which the chooser returns as a cancel.
    locate(before);

    ASSERT_EQ(locateRequests.size(), 1);
    EXPECT_EQ(locateRequests[0].message, u"Choose the new location of \u201CPlan\u201D."_qs);
    // A missing folder gives no place to start from, in contrast to the unreachable one above.
    EXPECT_EQ(locateRequests[0].directory, std::nullopt);
    EXPECT_EQ(stored(card.id), before);
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(BoardFoldersTest, aCardNeedsLocatingByItsRowOrItsLatestResolution) {
    const Card card = addCard(u"Plan"_qs);
    ASSERT_TRUE(load());
    EXPECT_FALSE(model->needsLocating(stored(card.id)));
    Card missingRow = stored(card.id);
    // Just the copy is changed. The board's resolution still says available, so the answer has to
    // come from the flag.
    missingRow.isMissing = true;
    EXPECT_TRUE(model->needsLocating(missingRow)) << "the row says missing, even with an available resolution";
}

} // namespace
} // namespace tolvan
