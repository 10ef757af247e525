#include "folders/NewCardModel.h"
#include "folders/FileSystemFaults.h"
#include "folders/SecurityScopedBookmark.h"

#include "FolderFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

namespace tolvan {
namespace {

using Failure = NewCardFolder::Failure;
using Plan = NewCardModel::FolderPlan;

// Read as text in these tests: the last component gives the new folder's name, "Report 2", and the
// one before it gives the root's name, "Cards".
const QUrl createdFolder = QUrl::fromLocalFile(QStringLiteral("/Users/a/Cards/Report 2"));

// A message depends on the failure plus three inputs, so the rows vary these separately. A missing
// root name reads as "that folder" in place of the quoted name.
TEST(NewCardTexts, FailureMessages) {
    struct Case {
        const char* label;
        Failure failure;
        // Without a name, couldNotCreate and namesExhausted cannot quote one, so both fall back to
        // the nameUnusable text and the reason they carry is dropped.
        std::optional<QString> typedName;
        std::optional<QString> rootName;
        // Adds the pointer to Settings to the root failures: " in Settings" where another location
        // is already offered, or a whole sentence for rootUnavailable. The couldNotBookmark row
        // passes false and still expects the pointer, while couldNotCreate and nameUnusable pass
        // true and show none.
        bool settingsPointer;
        QString text;
    };
    const QString cards = QStringLiteral("Cards");
    const QString report = QStringLiteral("Report");
    // Reasons are trimmed and closed with a full stop unless they already end a sentence: " No
    // space left on device \n" becomes "No space left on device.", while "Why?" and "Busy!" keep
    // their own mark.
    const QList<Case> cases = {
        {"could not create", Failure::couldNotCreate(QStringLiteral(" No space left on device \n")), report, cards,
         false,
         QStringLiteral(
             "Could not create \u201CReport\u201D in \u201CCards\u201D. No space left on device. Try another "
             "name.")},
        {"could not create, reason ends in a question mark", Failure::couldNotCreate(QStringLiteral("Why?")), report,
         std::nullopt, true,
         QStringLiteral("Could not create \u201CReport\u201D in that folder. Why? Try another name.")},
        {"could not create, empty reason", Failure::couldNotCreate(QStringLiteral("  ")), report, cards, false,
         QStringLiteral("Could not create \u201CReport\u201D in \u201CCards\u201D. . Try another name.")},
        {"could not create, no name", Failure::couldNotCreate(QStringLiteral("x")), std::nullopt, cards, false,
         QStringLiteral("That name cannot be used for a folder. Try another name.")},
        {"could not bookmark, whatever the pointer", Failure::couldNotBookmark(createdFolder, QStringLiteral("Busy!")),
         report, cards, false,
         QStringLiteral("\u201CReport 2\u201D was created in \u201CCards\u201D but could not be added to the board: "
                        "Busy! The folder is still there \u2014 Add Folder\u2026 adds it. If this keeps happening, "
                        "choose another location for new cards in Settings.")},
        {"root in the Trash", Failure::rootInTrash(), report, cards, false,
         QStringLiteral("\u201CCards\u201D is in the Trash. Put it back, or choose another location.")},
        {"root in the Trash, no root name, Settings", Failure::rootInTrash(), report, std::nullopt, true,
         QStringLiteral("That folder is in the Trash. Put it back, or choose another location in Settings.")},
        {"root unavailable", Failure::rootUnavailable(), report, cards, false,
         QStringLiteral("Tolvan cannot reach \u201CCards\u201D. Its disk may not be connected, or it may have been "
                        "deleted.")},
        {"root unavailable, no root name, Settings", Failure::rootUnavailable(), std::nullopt, std::nullopt, true,
         QStringLiteral("Tolvan cannot reach that folder. Its disk may not be connected, or it may have been deleted. "
                        "Choose another location in Settings.")},
        {"root missing", Failure::rootMissing(), report, cards, false,
         QStringLiteral("\u201CCards\u201D is no longer there. Choose another location.")},
        {"root missing, no root name, Settings", Failure::rootMissing(), report, std::nullopt, true,
         QStringLiteral("That folder is no longer there. Choose another location in Settings.")},
        {"root not writable", Failure::rootNotWritable(), report, cards, false,
         QStringLiteral("Tolvan cannot add folders to \u201CCards\u201D. Choose it again to restore access, or choose "
                        "another location.")},
        {"root not writable, no root name, Settings", Failure::rootNotWritable(), report, std::nullopt, true,
         QStringLiteral("Tolvan cannot add folders to that folder. Choose it again to restore access, or choose "
                        "another location in Settings.")},
        {"name unusable", Failure::nameUnusable(), report, cards, true,
         QStringLiteral("That name cannot be used for a folder. Try another name.")},
        {"names exhausted", Failure::namesExhausted(), report, cards, false,
         QStringLiteral("\u201CReport\u201D through \u201CReport 999\u201D are all taken in \u201CCards\u201D. Try "
                        "another name.")},
        {"names exhausted, no root name", Failure::namesExhausted(), report, std::nullopt, false,
         QStringLiteral("\u201CReport\u201D through \u201CReport 999\u201D are all taken in that folder. Try another "
                        "name.")},
        {"names exhausted, no name", Failure::namesExhausted(), std::nullopt, cards, false,
         QStringLiteral("That name cannot be used for a folder. Try another name.")},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the label tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(c.failure.message(c.typedName, c.rootName, c.settingsPointer), c.text) << c.label;
}

// Only the created folder's URL is passed, so both the folder's and the root's names have to come
// from its path. The hint about Settings depends on the last argument here, unlike in the bookmark
// failure, which has the same wording otherwise.
TEST(NewCardTexts, RegistrationFailures) {
    EXPECT_EQ(
        NewCardFolder::registrationFailureMessage(createdFolder, QStringLiteral("the database is locked"), false),
        QStringLiteral("\u201CReport 2\u201D was created in \u201CCards\u201D but could not be added to the board: "
                       "the database is locked. The folder is still there \u2014 Add Folder\u2026 adds it."));
    EXPECT_EQ(
        NewCardFolder::registrationFailureMessage(createdFolder, QStringLiteral("Locked."), true),
        QStringLiteral("\u201CReport 2\u201D was created in \u201CCards\u201D but could not be added to the board: "
                       "Locked. The folder is still there \u2014 Add Folder\u2026 adds it. If this keeps "
                       "happening, choose another location for new cards in Settings."));
}

// A notice is due only when the folder got another name than the one asked for, so number 1 with
// the bare name gives nullopt.
TEST(NewCardTexts, RenameNotices) {
    NewCardFolder::Created created{
        QUrl::fromLocalFile(QStringLiteral("/Users/a/Cards/Report")), "b",         1, QStringLiteral("Report"), false,
        QUrl::fromLocalFile(QStringLiteral("/Users/a/Cards")),        std::nullopt};
    EXPECT_EQ(created.renameNotice(), std::nullopt);

    // The URL and the number describe the same result and have to change together: "Report 2" goes
    // with number 2.
    created.url = createdFolder;
    created.number = 2;
    EXPECT_EQ(created.renameNotice(),
              QStringLiteral("There is already a \u201CReport\u201D in \u201CCards\u201D, so the new folder is called "
                             "\u201CReport 2\u201D."));
    // The same new name can have another cause. With this flag set, the notice blames a card that
    // uses the bare name instead of an existing folder.
    created.bareNameHeldByACard = true;
    EXPECT_EQ(created.renameNotice(),
              QStringLiteral("A card on the board already uses \u201CReport\u201D in \u201CCards\u201D, so the new "
                             "folder is called \u201CReport 2\u201D."));
}

// Either name can be missing on its own, which makes four previews. Without a folder name the text
// speaks of "a new folder", and without a root name of "that folder".
TEST(NewCardTexts, PreviewsAndNameProblems) {
    EXPECT_EQ(NewCardModel::previewText(QStringLiteral("Report"), QStringLiteral("Cards")),
              QStringLiteral("Creates the folder \u201CReport\u201D in \u201CCards\u201D."));
    EXPECT_EQ(NewCardModel::previewText(QStringLiteral("Report"), std::nullopt),
              QStringLiteral("Creates the folder \u201CReport\u201D in that folder."));
    EXPECT_EQ(NewCardModel::previewText(std::nullopt, QStringLiteral("Cards")),
              QStringLiteral("Creates a new folder in \u201CCards\u201D."));
    EXPECT_EQ(NewCardModel::previewText(std::nullopt, std::nullopt),
              QStringLiteral("Creates a new folder in that folder."));

    // A plan that leads to a folder has no problem text. The other two kinds of plan explain what
    // to change in the name.
    EXPECT_EQ(NewCardModel::nameProblemText(Plan::folder(QStringLiteral("Report"))), std::nullopt);
    EXPECT_EQ(NewCardModel::nameProblemText(Plan::packageExtension(QStringLiteral("app"))),
              QStringLiteral("A name ending in \u201C.app\u201D makes the folder a package, shown as a file, "
                             "not a folder. Change or remove \u201C.app\u201D."));
    EXPECT_EQ(NewCardModel::nameProblemText(Plan::unusable()),
              QStringLiteral("A folder cannot be named only dots, spaces, \u201C/\u201D or \u201C:\u201D."));
}

// The rows cover cleaning first and judging second: only what is left after cleaning decides
// between a folder, a package and an unusable name.
TEST(NewCardPlans, FollowTheFirstStepsOfCreation) {
    struct Case {
        QString typed;
        Plan plan;
    };
    // Outer blanks and dots go, and "/" and ":" are removed wherever they stand, so "a/b:c"
    // becomes "abc" and "/:/" leaves nothing. A long name is cut rather than refused: 300
    // characters become 255. U+200B and U+3164 have no visible shape, so a name made of them
    // counts as empty. The blank after "photoslibrary" is dropped before the extension is read.
    const QList<Case> cases = {
        {QStringLiteral("  Report  "), Plan::folder(QStringLiteral("Report"))},
        {QStringLiteral("..Report.."), Plan::folder(QStringLiteral("Report"))},
        {QStringLiteral("a/b:c"), Plan::folder(QStringLiteral("abc"))},
        {QString(300, u'x'), Plan::folder(QString(255, u'x'))},
        {QStringLiteral(" . . "), Plan::unusable()},
        {QStringLiteral("/:/"), Plan::unusable()},
        {QStringLiteral("\u200B\u3164"), Plan::unusable()},
        {QString(), Plan::unusable()},
        {QStringLiteral("Tool.app"), Plan::packageExtension(QStringLiteral("app"))},
        {QStringLiteral("Pictures.photoslibrary "), Plan::packageExtension(QStringLiteral("photoslibrary"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewCardModel::plannedFolderName(c.typed), c.plan) << c.typed.toStdString();
}

// Replaces the folder picker with a task that finishes with a given answer. The parameter is taken
// by value so that the coroutine frame owns its copy; a reference could outlive what it refers to.
QCoro::Task<std::optional<QUrl>> answer(std::optional<QUrl> chosen) {
    co_return chosen;
}

// Gives each test a real "Cards" folder, settings that hold a bookmark to it, and a model on top.
// Tests reach the settings through m_location to change the root without the model being told.
class NewCardModelTest : public test::FolderFixture {
protected:
    void SetUp() override {
        FolderFixture::SetUp();
        m_cards = makeFolder(QStringLiteral("Cards"));
        m_defaults.emplace(path(QStringLiteral("defaults.json")));
        // The bookmark and the display path are stored before the settings and the model are
        // built, because the model is expected to know the name "Cards" straight after
        // construction, with no root check run.
        m_defaults->setData(NewCardLocationSettings::rootBookmarkKey,
                            SecurityScopedBookmark::create(QUrl::fromLocalFile(m_cards)));
        m_defaults->setString(NewCardLocationSettings::rootDisplayPathKey, m_cards);
        // The lambda reads m_picked when it is called, not when it is made, so a test can change
        // the answer between two calls. Its own argument is ignored.
        m_location = std::make_unique<NewCardLocationSettings>(
            *m_defaults, [this](std::optional<QUrl>) { return answer(m_picked); });
        m_model = std::make_unique<NewCardModel>(m_location.get());
    }

    // The order of these members matters. They are destroyed in reverse, so the model goes before
    // the location it points to, and the location before the defaults it was built on.
    std::optional<Defaults> m_defaults;
    QString m_cards;
    // The folder the picker returns; nullopt stands for no choice.
    std::optional<QUrl> m_picked;
    std::unique_ptr<NewCardLocationSettings> m_location;
    std::unique_ptr<NewCardModel> m_model;
};

// An empty name already plans as unusable, yet no problem is set, so a new model does not open
// with an error.
TEST_F(NewCardModelTest, StartsEmptyWithTheRootName) {
    EXPECT_EQ(m_model->location(), m_location.get());
    EXPECT_EQ(m_model->typedName(), QString());
    EXPECT_EQ(m_model->problem(), std::nullopt);
    EXPECT_EQ(m_model->pickedRootName(), std::nullopt);
    EXPECT_EQ(m_model->rootName(), QStringLiteral("Cards"));
    EXPECT_EQ(m_model->plannedFolderName(), Plan::unusable());
}

// A problem with the name is out of date once the name changes. A problem with the root is not,
// since typing does nothing to the root.
TEST_F(NewCardModelTest, TypingClearsOnlyNameProblems) {
    QSignalSpy problemSpy(m_model.get(), &NewCardModel::problemChanged);
    m_model->setTypedName(QStringLiteral("Report"));
    EXPECT_EQ(m_model->plannedFolderName(), Plan::folder(QStringLiteral("Report")));

    m_model->setProblem(Failure::rootMissing());
    m_model->setTypedName(QStringLiteral("Report 1"));
    EXPECT_EQ(m_model->problem(), Failure::rootMissing());

    // Each round sets one kind of name problem, sets the unchanged text, then appends an "x". Only
    // the last step may clear the problem.
    for (const Failure& nameProblem :
         {Failure::namesExhausted(), Failure::nameUnusable(), Failure::couldNotCreate(QStringLiteral("x"))}) {
        m_model->setProblem(nameProblem);
        m_model->setTypedName(m_model->typedName()); // the same text clears nothing
        EXPECT_EQ(m_model->problem(), nameProblem);
        m_model->setTypedName(m_model->typedName() + u'x');
        EXPECT_EQ(m_model->problem(), std::nullopt);
    }
    // One signal comes from setting rootMissing and two from each of the three rounds, one to set
    // and one to clear: 1 + 3 * 2 = 7. Typing with no problem set, or with a root problem, adds
    // none.
    EXPECT_EQ(problemSpy.count(), 7);
}

TEST_F(NewCardModelTest, SettersNotifyOnlyOnChange) {
    QSignalSpy problemSpy(m_model.get(), &NewCardModel::problemChanged);
    QSignalSpy rootSpy(m_model.get(), &NewCardModel::rootNameChanged);
    QSignalSpy pickedSpy(m_model.get(), &NewCardModel::pickedRootNameChanged);
    QSignalSpy typedSpy(m_model.get(), &NewCardModel::typedNameChanged);
    // Failures compare by their reason as well as their kind, so the second "a" is silent and "b"
    // is a change, which makes two signals.
    m_model->setProblem(Failure::couldNotCreate(QStringLiteral("a")));
    m_model->setProblem(Failure::couldNotCreate(QStringLiteral("a")));
    m_model->setProblem(Failure::couldNotCreate(QStringLiteral("b")));
    // The model already starts with "Cards", so this call is silent and only the first nullopt
    // counts.
    m_model->setRootName(QStringLiteral("Cards"));
    m_model->setRootName(std::nullopt);
    m_model->setRootName(std::nullopt);
    m_model->setPickedRootName(QStringLiteral("X"));
    m_model->setPickedRootName(QStringLiteral("X"));
    // The typed name starts empty, so setting an empty one is no change.
    m_model->setTypedName(QString());
    EXPECT_EQ(problemSpy.count(), 2);
    EXPECT_EQ(rootSpy.count(), 1);
    EXPECT_EQ(pickedSpy.count(), 1);
    EXPECT_EQ(typedSpy.count(), 0);
}

TEST_F(NewCardModelTest, ProblemTextsUseThePlannedNameAndThePickedRoot) {
    // The message quotes the cleaned name, "Report", because that is the folder that would have
    // been made.
    m_model->setTypedName(QStringLiteral(" ..Report "));
    EXPECT_EQ(
        m_model->problemText(Failure::namesExhausted()),
        QStringLiteral("\u201CReport\u201D through \u201CReport 999\u201D are all taken in \u201CCards\u201D. Try "
                       "another name."));
    // A picked name takes precedence over the root's own: the text now names "Old Stuff" although
    // rootName is still "Cards".
    m_model->setPickedRootName(QStringLiteral("Old Stuff"));
    EXPECT_EQ(m_model->problemText(Failure::rootInTrash()),
              QStringLiteral("\u201COld Stuff\u201D is in the Trash. Put it back, or choose another location."));

    // A package name plans no folder, so there is no name to quote and the text falls back to the
    // general one, without the reason "x".
    m_model->setTypedName(QStringLiteral("Tool.app"));
    EXPECT_EQ(m_model->problemText(Failure::couldNotCreate(QStringLiteral("x"))),
              QStringLiteral("That name cannot be used for a folder. Try another name."));
}

TEST_F(NewCardModelTest, ASuccessfulRootCheckClearsRootProblems) {
    // The model starts with values that are all wrong, so each expectation below can hold only if
    // the check changed something.
    m_model->setRootName(std::nullopt);
    m_model->setProblem(Failure::rootMissing());
    m_model->setPickedRootName(QStringLiteral("Elsewhere"));
    // The bookmark follows the folder to its new name, so the check succeeds and brings back
    // "Boards", although the stored display path still ends in "Cards".
    move(QStringLiteral("Cards"), QStringLiteral("Boards"));

    test::await(m_model->validateRoot());

    EXPECT_EQ(m_model->rootName(), QStringLiteral("Boards"));
    EXPECT_EQ(m_model->problem(), std::nullopt);
    EXPECT_EQ(m_model->pickedRootName(), std::nullopt);

    // A name problem stays.
    m_model->setProblem(Failure::namesExhausted());
    // The picked name belongs to the problem on show. A successful check clears it together with a
    // root problem, but leaves both alone when the problem is about the name.
    m_model->setPickedRootName(QStringLiteral("Kept"));
    test::await(m_model->validateRoot());
    EXPECT_EQ(m_model->problem(), Failure::namesExhausted());
    EXPECT_EQ(m_model->pickedRootName(), QStringLiteral("Kept"));
}

TEST_F(NewCardModelTest, AFailedRootCheckShowsItsProblem) {
    // Bytes that are no bookmark cannot be resolved, which is reported as an unreachable root and
    // not as a missing one.
    m_location->setRootBookmark(QByteArray("garbage"));
    m_model->setPickedRootName(QStringLiteral("Elsewhere"));
    test::await(m_model->validateRoot());
    EXPECT_EQ(m_model->problem(), Failure::rootUnavailable());
    // Were the picked name kept, the text below would blame "Elsewhere" for a failure of the root
    // itself.
    EXPECT_EQ(m_model->pickedRootName(), std::nullopt);
    EXPECT_EQ(m_model->problemText(*m_model->problem()),
              QStringLiteral("Tolvan cannot reach \u201CCards\u201D. Its disk may not be connected, or it may have "
                             "been deleted."));
}

TEST_F(NewCardModelTest, ACancelledOrReplacedCheckChangesNothing) {
    // This root would give rootInTrash, so a check that wrongly applied its result would leave a
    // visible trace.
    const QString trashed = makeFolder(QStringLiteral("x/.Trash/Cards"));
    m_location->setRootBookmark(SecurityScopedBookmark::create(QUrl::fromLocalFile(trashed)));
    // Background resolutions wait until the checks below have been started.
    QSemaphore started;
    QThread* const mainThread = QThread::currentThread();
    // Holds file system calls on other threads until the semaphore has a permit. Each call hands
    // its permit back, so one release opens the gate for all of them. The main thread has to pass,
    // since it would otherwise wait for a release that only it can make. Returning 0 injects no
    // error.
    ScopedFileSystemFault gate([&](const QByteArray&) {
        if (QThread::currentThread() != mainThread) {
            started.acquire();
            started.release();
        }
        return 0;
    });

    CancelToken cancel;
    // The order is the point: the check is cancelled while its background work is held, and only
    // then let through, so its result arrives too late to count.
    auto cancelled = m_model->validateRoot(cancel);
    cancel.cancel();
    started.release();
    test::await(std::move(cancelled));
    EXPECT_EQ(m_model->problem(), std::nullopt);

    // An older check of the trashed root, then a newer one of a root that does not resolve: only the newer counts,
    // whichever finishes first.
    started.acquire();
    QSignalSpy problemSpy(m_model.get(), &NewCardModel::problemChanged);
    auto replaced = m_model->validateRoot();
    m_location->setRootBookmark(QByteArray("garbage"));
    auto newer = m_model->validateRoot();
    started.release();
    // Both checks are awaited before looking, so the older one has had its chance to overwrite the
    // newer result.
    test::await(std::move(replaced));
    test::await(std::move(newer));
    EXPECT_EQ(m_model->problem(), Failure::rootUnavailable());
    // A rootInTrash from the older check would have added a second signal, even if the newer
    // result had then replaced it.
    EXPECT_EQ(problemSpy.count(), 1);
}

TEST_F(NewCardModelTest, ChoosingAnotherLocation) {
    m_model->setProblem(Failure::rootMissing());
    m_model->setPickedRootName(QStringLiteral("Before"));

    // Choosing nothing leaves the model as it was, including the problem on show and the picked
    // name.
    m_picked = std::nullopt;
    test::await(m_model->chooseAnotherLocation());
    EXPECT_EQ(m_model->problem(), Failure::rootMissing());
    EXPECT_EQ(m_model->pickedRootName(), QStringLiteral("Before"));

    // A refused pick replaces the problem and leaves its name in pickedRootName, so the message
    // speaks of "Bin" and not of the current root "Cards".
    m_picked = QUrl::fromLocalFile(makeFolder(QStringLiteral("x/.Trash/Bin")));
    test::await(m_model->chooseAnotherLocation());
    EXPECT_EQ(m_model->problem(), Failure::rootInTrash());
    EXPECT_EQ(m_model->pickedRootName(), QStringLiteral("Bin"));
    EXPECT_EQ(m_model->problemText(*m_model->problem()),
              QStringLiteral("\u201CBin\u201D is in the Trash. Put it back, or choose another location."));

    const QString fresh = makeFolder(QStringLiteral("Fresh"));
    // An accepted pick clears the problem and the picked name and is stored in the settings at
    // once. The model's rootName lags behind until validateRoot runs.
    m_picked = QUrl::fromLocalFile(fresh);
    test::await(m_model->chooseAnotherLocation());
    EXPECT_EQ(m_model->problem(), std::nullopt);
    EXPECT_EQ(m_model->pickedRootName(), std::nullopt);
    EXPECT_EQ(m_model->rootName(), QStringLiteral("Cards")); // follows at the next root check
    EXPECT_EQ(m_location->rootDisplayPath(), fresh);
    test::await(m_model->validateRoot());
    EXPECT_EQ(m_model->rootName(), QStringLiteral("Fresh"));
}

} // namespace
} // namespace tolvan
