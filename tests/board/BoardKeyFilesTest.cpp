/*
 * Takes dropped files through the model's pending drops: the model asks a folder picker about each
 * drop, makes or finds the card of the folder picked, and writes the dropped names found there as
 * key files. The tests set the pending drops, queue the picker's answers, await
 * choosePendingDropFolders and then read the stored cards and key files. The run ends with a
 * reload, so an error or notice checked afterwards has to have outlasted it.
 */
#include "BoardOperationsFixture.h"

#include <QDir>
#include <QSignalSpy>

namespace tolvan {
namespace {

using test::BoardOperationsFixture;

// Stands in for the folder panel with scripted answers. The list of panels keeps growing over a
// test, so a count taken after a second run includes the first.
class BoardKeyFilesTest : public BoardOperationsFixture {
protected:
    // Answers every panel with the folder the test names (none: cancel) and records the panels.
    void answerPanels(QList<std::optional<QUrl>> answers) {
        // Replaces answers left from an earlier call. Each panel takes one from the front, and a
        // panel beyond the last answer counts as cancelled, so an unexpected one cannot hold up
        // the test.
        m_answers = std::move(answers);
        model->setDropFolderPicker([this](BoardModel::DropFolderPanel panel) -> QCoro::Task<std::optional<QUrl>> {
            panels.append(panel);
            co_return m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
        });
    }
    PendingFileDrop reportsDrop() {
        // The files are put on disk too, so that picking the same folder finds every name in the
        // drop.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            makeFile(QStringLiteral("Reports"), QString::fromLatin1(name));
        return PendingFileDrop{makeFolder(QStringLiteral("Reports")), {"a.txt", "b.txt", "c.txt"}};
    }
    // Joins name and sort order so that one list comparison checks both: a.txt in first place
    // reads a.txt@0.
    QStringList keyFileNames(const QString& cardID) {
        QStringList names;
        for (const ChecklistItem& item : keyFiles(cardID))
            names.append(item.displayName + u'@' + QString::number(item.sortOrder));
        return names;
    }

    QList<BoardModel::DropFolderPanel> panels;

private:
    QList<std::optional<QUrl>> m_answers;
};

TEST_F(BoardKeyFilesTest, thePickedFolderBecomesACardWithTheDroppedFilesAsKeyFiles) {
    ASSERT_TRUE(load());
    const PendingFileDrop drop = reportsDrop();
    model->setPendingFileDrops({drop});
    answerPanels({drop.folder});
    test::await(model->choosePendingDropFolders());

    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.front().prompt, QStringLiteral("Add"));
    EXPECT_EQ(panels.front().message,
              QStringLiteral("Add “Reports” to the board. 3 dropped file(s) will be added to its key files."));
    EXPECT_EQ(panels.front().directory, drop.folder);
    EXPECT_TRUE(model->pendingFileDrops().isEmpty());
    const QList<Card> cards = storedCards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(keyFileNames(cards.front().id), (QStringList{"a.txt@0", "b.txt@1", "c.txt@2"}));
    EXPECT_FALSE(model->errorMessage().has_value());
    // Read from the model and not from the store, so the board has taken in the new rows as well.
    EXPECT_EQ(model->checklistProgress().value(cards.front().id).total, 3);

    // The folder again: no second card; the files are added once more after the existing ones.
    model->setPendingFileDrops({PendingFileDrop{drop.folder, {"a.txt"}}});
    answerPanels({drop.folder});
    test::await(model->choosePendingDropFolders());
    EXPECT_EQ(storedCards().size(), 1);
    // A name that is already there is not merged. The highest order so far is 2, so the second
    // a.txt gets 3.
    EXPECT_EQ(keyFileNames(cards.front().id), (QStringList{"a.txt@0", "b.txt@1", "c.txt@2", "a.txt@3"}));
}

TEST_F(BoardKeyFilesTest, filesMissingFromThePickedFolderAndNamesThatAreNotOneComponentArePassedOver) {
    ASSERT_TRUE(load());
    const PendingFileDrop drop = reportsDrop();
    makeFile(QStringLiteral("Other"), QStringLiteral("b.txt"));
    // Lies in the picked folder but was not dropped, so it must not become a key file.
    makeFile(QStringLiteral("Other"), QStringLiteral("secret.txt"));
    // The first name leads to a file that exists, yet it is a path and not a plain name. c.txt is
    // not in Other. That leaves b.txt, which gets order 0 because names passed over use up no
    // number.
    model->setPendingFileDrops({PendingFileDrop{drop.folder, {"../Reports/a.txt", "b.txt", "c.txt", ".."}}});
    answerPanels({makeFolder(QStringLiteral("Other"))});
    test::await(model->choosePendingDropFolders());
    const QList<Card> cards = storedCards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.front().displayName, QStringLiteral("Other"));
    EXPECT_EQ(keyFileNames(cards.front().id), (QStringList{"b.txt@0"}));
    EXPECT_FALSE(model->errorMessage().has_value());
}

TEST_F(BoardKeyFilesTest, aCancelledPanelDiscardsItsRecordAndTheOthersAreStillOffered) {
    ASSERT_TRUE(load());
    makeFile(QStringLiteral("First"), QStringLiteral("one.txt"));
    makeFile(QStringLiteral("Second"), QStringLiteral("two.txt"));
    const PendingFileDrop first{makeFolder(QStringLiteral("First")), {"one.txt"}};
    const PendingFileDrop second{makeFolder(QStringLiteral("Second")), {"two.txt"}};
    model->setPendingFileDrops({first, second});
    // The answers go out in the order of the drops: the first panel is cancelled, the second gets
    // its folder.
    answerPanels({std::nullopt, second.folder});
    test::await(model->choosePendingDropFolders());
    EXPECT_EQ(panels.size(), 2);
    ASSERT_EQ(storedCards().size(), 1);
    EXPECT_EQ(storedCards().front().displayName, QStringLiteral("Second"));
    EXPECT_TRUE(model->pendingFileDrops().isEmpty());

    // Nothing pending: no panel, one reload.
    QSignalSpy loads(model.get(), &BoardModel::isLoadingChanged);
    test::await(model->choosePendingDropFolders());
    EXPECT_EQ(panels.size(), 2);
    // A load changes the flag twice, on and off, so two signals mean one load.
    EXPECT_EQ(loads.count(), 2);
}

TEST_F(BoardKeyFilesTest, filesAddedToAnArchivedCardSaySo) {
    const Card archived = addArchivedCard(QStringLiteral("Reports"));
    ASSERT_TRUE(load());
    const PendingFileDrop drop = reportsDrop();
    model->setPendingFileDrops({drop});
    answerPanels({drop.folder});
    test::await(model->choosePendingDropFolders());
    // The archived card is counted here, so one card means the drop went to it and made no second
    // one.
    EXPECT_EQ(storedCards().size(), 1);
    EXPECT_EQ(keyFiles(archived.id).size(), 3);
    ASSERT_TRUE(model->notice().has_value());
    EXPECT_EQ(model->notice()->message, QStringLiteral("Added to an archived card. It is under Archived."));
}

TEST_F(BoardKeyFilesTest, aKeyFileThatCouldNotBeWrittenIsStillReportedAfterTheFinalReload) {
    ASSERT_TRUE(load());
    const PendingFileDrop drop = reportsDrop();
    // Refuses one insert out of three, so the test can see that the files before and after it are
    // still written.
    execute(QStringLiteral("CREATE TRIGGER refuse_key_files BEFORE INSERT ON checklist_items "
                           "WHEN NEW.display_name = 'b.txt' BEGIN SELECT RAISE(ABORT, 'key file refused'); END"));
    model->setPendingFileDrops({drop});
    answerPanels({drop.folder});
    test::await(model->choosePendingDropFolders());
    // A load clears errors written before it was requested, so the message has to come through the
    // closing reload.
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("b.txt: ")));
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("key file refused")));
    // c.txt moves up to order 1: the refused file leaves no gap in the numbers.
    EXPECT_EQ(keyFileNames(storedCards().front().id), (QStringList{"a.txt@0", "c.txt@1"}));
    EXPECT_FALSE(model->notice().has_value());
}

TEST_F(BoardKeyFilesTest, aFolderThatCannotBeAddedWritesNoKeyFileAndItsFailureStays) {
    ASSERT_TRUE(load());
    const PendingFileDrop drop = reportsDrop();
    model->setPendingFileDrops({drop});
    // This folder is never created, so no bookmark can be made for it. Without a card there is
    // nothing to attach key files to, although the dropped files themselves exist.
    answerPanels({QUrl::fromLocalFile(folderPath(QStringLiteral("gone")))});
    test::await(model->choosePendingDropFolders());
    EXPECT_TRUE(storedCards().isEmpty());
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("gone: Could not bookmark ")));
}

} // namespace
} // namespace tolvan
