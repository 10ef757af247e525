/*
 * Checks the way from asking for a new card to the stored and selected card: a root folder is
 * chosen if none is set, a sheet takes the name, a creator makes the folder, and the model adds
 * the card or reports the failure. In nearly all tests a scripted creator stands in for the real
 * one, so a test decides what it returns, what it throws and when it finishes. A test has to set
 * the script's answer before it calls createNewCardFolder. Holding the creator back lets a test
 * close the sheet, press again or change the root while a creation is under way.
 */
#include "BoardOperationsFixture.h"

#include "base/Completion.h"
#include "folders/NewCardModel.h"
#include "folders/SecurityScopedBookmark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tolvan {
namespace {

using test::BoardOperationsFixture;

// A creator that the test answers: it records its inputs, waits until released when held, then returns the
// folder it was told to or throws the failure it was given.
struct ScriptedCreator {
    struct Call {
        QString typedName;
        QByteArray rootBookmark;
        QSet<QString> cardPaths;
    };
    QList<Call> calls;
    // Must be set before a call that is not meant to fail, because the creator dereferences it
    // unchecked.
    std::optional<NewCardFolder::Created> created;
    std::optional<NewCardFolder::Failure> failure;
    // When set, a call waits here until the test calls finish(). It stays set after that, so a
    // test that needs another wait emplaces a new one.
    std::optional<Completion<>> hold;

    // The lambda keeps a pointer to this object, so the object must stay in place for as long as
    // the creator can be called. The closure must also outlive a held call, because a coroutine
    // reads its captures from the closure and not from its own frame. The parameters are taken by
    // value and so do live in the frame across the wait.
    BoardModel::NewCardCreator creator() {
        return [this](QString name, QByteArray root, QSet<QString> paths) -> QCoro::Task<NewCardFolder::Created> {
            // Recorded before the wait, so a call that is still held is counted as well.
            calls.append(Call{name, root, paths});
            if (hold) {
                // The copy lives in the coroutine's frame, so the wait does not depend on what
                // happens to the member meanwhile. Finishing the member releases the copy too.
                const Completion<> waiting = *hold;
                co_await waiting;
            }
            // Looked at after the wait, so a test may still set it during the hold. A failure wins
            // over a result that is set as well.
            if (failure)
                throw *failure;
            // Copied and not moved out, because a test may read created again afterwards, as the
            // check of the rename notice does.
            NewCardFolder::Created result = *created;
            co_return result;
        };
    }
};

class BoardNewCardTest : public BoardOperationsFixture {
protected:
    // The base goes first, because building the model uses the database, settings and timer that
    // belong to it. No root is set here, so a test starts without one until it calls setRoot.
    void SetUp() override {
        BoardOperationsFixture::SetUp();
        root = test::makeTempDirectory(QStringLiteral("root"));
        makeModelWithCreator(script.creator());
    }
    void setRoot() {
        newCardLocation->setRootBookmark(SecurityScopedBookmark::create(QUrl::fromLocalFile(root)));
        newCardLocation->setRootDisplayPath(root);
    }
    // What a creation of the folder name under the root gives back; the folder is made.
    NewCardFolder::Created createdFolder(const QString& name, int number = 1) {
        const QString path = root + u'/' + name;
        // Made before the bookmark is created from its URL, so that the bookmark refers to an
        // existing folder.
        QDir().mkpath(path);
        NewCardFolder::Created created;
        created.url = QUrl::fromLocalFile(path);
        created.bookmark = SecurityScopedBookmark::create(created.url);
        created.number = number;
        // Fixed, whatever name is passed: a folder "Plans 2" with number 2 therefore counts as the
        // numbered form of a requested "Plans".
        created.requestedName = QStringLiteral("Plans");
        created.rootURL = QUrl::fromLocalFile(root);
        return created;
    }
    // Opens the sheet with the name typed.
    void openSheet(const QString& typed) {
        // Sets the root on each call, which replaces any bookmark that an earlier step of the test
        // has left in the settings.
        setRoot();
        test::await(model->startNewCard());
        // A failed ASSERT leaves just this helper, and the calling test goes on; the return keeps
        // the next line from using a null sheet.
        ASSERT_NE(model->newCard(), nullptr);
        model->newCard()->setTypedName(typed);
    }
    // Replaces the root chooser of the location settings with one that picks this folder.
    void pickRootWith(const QString& picked) {
        // The model was built with a reference to the present settings object, so it is destroyed
        // before that object is replaced.
        model.reset();
        newCardLocation = std::make_unique<NewCardLocationSettings>(
            defaults, [picked](std::optional<QUrl>) -> QCoro::Task<std::optional<QUrl>> {
                co_return QUrl::fromLocalFile(picked);
            });
        makeModelWithCreator(script.creator());
    }

    QString root;
    ScriptedCreator script;
};

TEST_F(BoardNewCardTest, withoutARootTheChooserComesFirst) {
    ASSERT_TRUE(load());
    test::await(model->startNewCard()); // the fixture's chooser cancels
    EXPECT_EQ(model->newCard(), nullptr);
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_FALSE(newCardLocation->rootBookmark().has_value());

    // The path has a .Trash component, which is what the refusal is about. The error must name the
    // chosen folder by its last component, "Roots".
    const QString inTrash = cardRoot + QStringLiteral("/.Trash/Roots");
    QDir().mkpath(inTrash);
    pickRootWith(inTrash);
    test::await(model->startNewCard());
    EXPECT_EQ(model->newCard(), nullptr);
    EXPECT_EQ(model->errorMessage(),
              NewCardFolder::Failure::rootInTrash().message(std::nullopt, QStringLiteral("Roots"), true));

    // The refused choice leaves nothing behind that blocks a new request: a usable folder now
    // leads straight to the sheet, with an empty name.
    pickRootWith(root);
    test::await(model->startNewCard());
    ASSERT_NE(model->newCard(), nullptr);
    EXPECT_EQ(model->newCard()->typedName(), QString());
    EXPECT_EQ(model->newCard()->rootName(), QFileInfo(root).fileName());
}

// The root chooser is itself a sheet of the board window: the window still counts it as attached when its answer
// arrives, and the sheet opens all the same, in the same request.
TEST_F(BoardNewCardTest, aRootChosenInThePanelGoesOnToTheSheetAtOnce) {
    // The chooser needs the model, and the model can be built only once the settings that hold the
    // chooser exist. The lambda therefore captures this pointer by reference, and it is filled in
    // before startNewCard runs the chooser.
    BoardModel* current = nullptr;
    model.reset();
    newCardLocation = std::make_unique<NewCardLocationSettings>(
        defaults, [this, &current](std::optional<QUrl>) -> QCoro::Task<std::optional<QUrl>> {
            current->setHasAttachedSheet(true); // the panel shows, attached to the window
            co_return QUrl::fromLocalFile(root);
        });
    makeModelWithCreator(script.creator());
    current = model.get();
    ASSERT_TRUE(load());
    test::await(model->startNewCard());
    ASSERT_NE(model->newCard(), nullptr);
    EXPECT_EQ(model->newCard()->rootName(), QFileInfo(root).fileName());
}

TEST_F(BoardNewCardTest, nothingOpensWhileAnotherSheetOrPendingFilesWait) {
    setRoot();
    model->setHasAttachedSheet(true);
    test::await(model->startNewCard());
    EXPECT_EQ(model->newCard(), nullptr);
    // Cleared first, so that the pending files alone have to stop the second request.
    model->setHasAttachedSheet(false);
    model->setPendingFileDrops({PendingFileDrop{QUrl::fromLocalFile(root), {"a"}}});
    test::await(model->startNewCard());
    EXPECT_EQ(model->newCard(), nullptr);
}

TEST_F(BoardNewCardTest, aCreatedFolderClosesTheSheetAndBecomesTheSelectedCard) {
    addCard(QStringLiteral("existing"));
    ASSERT_TRUE(load());
    // Starts in the archive to show that a created card brings the board back, where it can be
    // seen.
    model->setMode(BoardMode::archived);
    openSheet(QStringLiteral("Plans"));
    script.created = createdFolder(QStringLiteral("Plans"));
    test::await(model->createNewCardFolder());

    ASSERT_EQ(script.calls.size(), 1);
    EXPECT_EQ(script.calls.front().typedName, QStringLiteral("Plans"));
    EXPECT_EQ(script.calls.front().rootBookmark, *newCardLocation->rootBookmark());
    // The creator is given the folder paths of the cards already on the board, here the one of
    // "existing".
    EXPECT_EQ(script.calls.front().cardPaths, QSet<QString>{folderPath(QStringLiteral("existing"))});
    EXPECT_EQ(model->newCard(), nullptr);
    EXPECT_FALSE(model->isCreatingNewCard());
    EXPECT_EQ(model->mode(), BoardMode::board);
    ASSERT_TRUE(model->selectedCard().has_value());
    EXPECT_EQ(model->selectedCard()->displayName, QStringLiteral("Plans"));
    EXPECT_EQ(model->selectedCard()->status, CardStatus::notStarted);
    EXPECT_FALSE(model->notice().has_value());
}

TEST_F(BoardNewCardTest, aNumberedFolderStartsTheNoticeWithTheRenameAndAHiddenCardFollows) {
    ASSERT_TRUE(load());
    BoardFilter filter = model->filter();
    // A new card lands in Not Started, so hiding that status hides it from the moment it is added.
    filter.visibleStatuses.remove(CardStatus::notStarted);
    model->setFilter(filter);
    openSheet(QStringLiteral("Plans"));
    script.created = createdFolder(QStringLiteral("Plans 2"), 2);
    test::await(model->createNewCardFolder());
    ASSERT_TRUE(model->notice().has_value());
    EXPECT_EQ(model->notice()->message, *script.created->renameNotice() +
                                            QStringLiteral(" “Plans 2” was added, but the current filter hides it."));
}

TEST_F(BoardNewCardTest, theSheetClosedDuringTheCreationStillGetsItsCardAndCreateTwiceCreatesOnce) {
    ASSERT_TRUE(load());
    openSheet(QStringLiteral("Plans"));
    script.created = createdFolder(QStringLiteral("Plans"));
    // From here on a creation stops inside the creator until finish(), which leaves time to check
    // the flags and close the sheet.
    script.hold.emplace(QCoreApplication::instance());
    auto creating = model->createNewCardFolder();
    EXPECT_TRUE(model->isCreatingNewCard());
    EXPECT_FALSE(model->canStartNewCard());
    // It has to return without reaching the creator. Otherwise it would wait on the same hold,
    // which is released only further down.
    test::await(model->createNewCardFolder()); // a second press
    model->setNewCard(nullptr);                // Close
    script.hold->finish();
    test::await(std::move(creating));
    EXPECT_EQ(script.calls.size(), 1);
    EXPECT_EQ(storedCards().size(), 1);
    EXPECT_EQ(model->selectedCard()->displayName, QStringLiteral("Plans"));
    EXPECT_FALSE(model->isCreatingNewCard());
}

TEST_F(BoardNewCardTest, failuresGoToTheOpenSheetOrElseToTheBoard) {
    ASSERT_TRUE(load());
    openSheet(QStringLiteral("Plans"));
    script.failure = NewCardFolder::Failure::namesExhausted();
    test::await(model->createNewCardFolder());
    ASSERT_NE(model->newCard(), nullptr);
    EXPECT_EQ(model->newCard()->problem(), NewCardFolder::Failure::namesExhausted());
    EXPECT_FALSE(model->errorMessage().has_value());

    // Read while the sheet is open, because the sheet is gone when the expected message is put
    // together.
    const std::optional<QString> rootName = model->newCard()->rootName();
    script.hold.emplace(QCoreApplication::instance());
    auto creating = model->createNewCardFolder();
    model->setNewCard(nullptr);
    script.hold->finish();
    test::await(std::move(creating));
    // With no sheet left to show the problem, the board's own error carries it. The prefix names
    // the folder, since the typed name is no longer in view.
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("Could not create “Plans”. ") +
                  NewCardFolder::Failure::namesExhausted().message(QStringLiteral("Plans"), rootName, true));
    EXPECT_FALSE(model->isCreatingNewCard());
    EXPECT_TRUE(storedCards().isEmpty());
}

TEST_F(BoardNewCardTest, aFolderWithoutBookmarkClosesTheSheetAndSaysTheFolderStays) {
    ASSERT_TRUE(load());
    openSheet(QStringLiteral("Plans"));
    const QUrl made = QUrl::fromLocalFile(root + QStringLiteral("/Plans"));
    // Unlike the failure above, this one comes after the folder was made. Keeping the sheet open
    // would invite a second creation, so the error goes to the board although the sheet was open.
    script.failure = NewCardFolder::Failure::couldNotBookmark(made, QStringLiteral("no bookmark"));
    test::await(model->createNewCardFolder());
    EXPECT_EQ(model->newCard(), nullptr);
    EXPECT_EQ(model->errorMessage(),
              NewCardFolder::registrationFailureMessage(made, QStringLiteral("no bookmark"), true));
}

TEST_F(BoardNewCardTest, anUnusableNameOrAMissingRootCreatesNothing) {
    ASSERT_TRUE(load());
    // A name of blanks is turned down before the creator is called, and the sheet stays open, as
    // its use below requires.
    openSheet(QStringLiteral("   "));
    test::await(model->createNewCardFolder());
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_FALSE(model->isCreatingNewCard());

    model->newCard()->setTypedName(QStringLiteral("Plans"));
    // The root disappears after the sheet has opened, so the check has to happen again at
    // creation.
    newCardLocation->setRootBookmark(std::nullopt);
    test::await(model->createNewCardFolder());
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(model->newCard()->problem(), NewCardFolder::Failure::rootUnavailable());
    EXPECT_FALSE(model->isCreatingNewCard());
}

TEST_F(BoardNewCardTest, aRenewedRootBookmarkIsStoredUnlessTheRootChangedMeanwhile) {
    ASSERT_TRUE(load());
    openSheet(QStringLiteral("Plans"));
    script.created = createdFolder(QStringLiteral("Plans"));
    script.created->refreshedRootBookmark = QByteArray("renewed");
    test::await(model->createNewCardFolder());
    EXPECT_EQ(newCardLocation->rootBookmark(), QByteArray("renewed"));

    // Puts a real bookmark of the root back in place of "renewed", so the second creation starts
    // from a known value.
    openSheet(QStringLiteral("Plans"));
    script.created = createdFolder(QStringLiteral("Plans 2"), 2);
    script.created->refreshedRootBookmark = QByteArray("renewed again");
    script.hold.emplace(QCoreApplication::instance());
    auto creating = model->createNewCardFolder();
    // The root changes while the creation is held. The renewal belongs to the earlier root, and
    // storing it would undo the new choice.
    newCardLocation->setRootBookmark(QByteArray("chosen meanwhile"));
    script.hold->finish();
    test::await(std::move(creating));
    EXPECT_EQ(newCardLocation->rootBookmark(), QByteArray("chosen meanwhile"));
}

TEST_F(BoardNewCardTest, theAppsCreatorMakesTheFolderOffTheMainThread) {
    makeModelWithCreator(BoardModel::folderCreatorInBackground());
    ASSERT_TRUE(load());
    openSheet(QStringLiteral("Plans"));
    test::await(model->createNewCardFolder());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/Plans")).isDir());
    ASSERT_TRUE(model->selectedCard().has_value());
    EXPECT_EQ(model->selectedCard()->displayPath, root + QStringLiteral("/Plans"));
    // The streamed text is evaluated only if the check fails, so the optional is not dereferenced
    // while it is empty.
    EXPECT_FALSE(model->errorMessage().has_value()) << model->errorMessage()->toStdString();
}

} // namespace
} // namespace tolvan
