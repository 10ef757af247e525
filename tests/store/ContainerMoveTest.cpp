/*
 * Tests that settle moves an earlier build's data folder to "<data>/Tolvan" and its settings to
 * the config folder without loss, also when renames fail or the process dies between steps. The
 * fixture builds the old layout in temporary folders and later reads the store, download and
 * settings back from the expected place. Tests steer the move through the System value they pass:
 * renameNoReplace can fail for chosen paths, and afterStep reports finished steps in order.
 * XDG_CONFIG_HOME is process-wide, so SetUp and TearDown have to run in pairs.
 */
#include "store/ContainerMove.h"
#include "base/Text.h"
#include "platform/BundleInfo.h"
#include "platform/Defaults.h"
#include "store/CardRepository.h"
#include "store/TimeSessionRepository.h"
#include "store/TolvanSettings.h"
#include "support/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvan {
namespace {

using Step = ContainerMove::Step;

// The real rename, except that the paths a test names fail with its errno (another file system, say).
ContainerMove::System failing(std::function<bool(const QString& from)> fails, int error) {
    ContainerMove::System system = ContainerMove::system();
    // The init capture copies the real rename before the assignment replaces it, so the fallback
    // calls the original and not this wrapper itself.
    system.renameNoReplace = [fails = std::move(fails), error, real = system.renameNoReplace](const char* from,
                                                                                              const char* to) {
        // A match fails the way rename(2) does, with -1 and errno, and leaves the disk untouched.
        if (fails(QFile::decodeName(from))) {
            errno = error;
            return -1;
        }
        return real(from, to);
    };
    return system;
}

// An earlier build's data folder ("<data>/<identifier>") with a store of one card and one session, a download and
// the shared settings inside it, and the config folder of this test.
class ContainerMoveTest : public testing::Test {
protected:
    void SetUp() override {
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        data = test::makeTempDirectory(u"data"_qs);
        config = test::makeTempDirectory(u"config"_qs);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        identifier = BundleInfo::builtInAppGroupIdentifier();
        earlier = data + u'/' + identifier;
        container = AppGroupContainer::resolve(identifier, data, u"/unused"_qs);
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_savedConfig); }

    // downloadsAtNewPlace: the update download is where earlier builds kept downloads, "<data>/Tolvan/Updates".
    void leaveEarlierFolder(bool downloadsAtNewPlace = false) {
        // A failed ASSERT in here ends only this helper; the calling test goes on.
        const QString downloads = (downloadsAtNewPlace ? data + u"/Tolvan"_qs : earlier) + u"/Updates"_qs;
        ASSERT_TRUE(QDir().mkpath(earlier));
        ASSERT_TRUE(QDir().mkpath(downloads));
        {
            // The block drops the connection before a test moves the folder, so this helper does
            // not hold the store open meanwhile.
            auto connection = test::openStoreFile(earlier + u"/Tolvan.sqlite"_qs);
            const QDateTime made = QDateTime::fromSecsSinceEpoch(1'700'000'000);
            const Card card(cardID, QByteArray("bookmark"), u"/cards/Write"_qs, u"Write"_qs, CardStatus::inProgress,
                            Priority::today, std::nullopt, std::nullopt, 1.0, false, made, made);
            CardRepository::insertCard(*connection, card);
            TimeSessionRepository::insertSession(
                *connection,
                TimeSession(sessionID, cardID, made.addSecs(60), made.addSecs(600), TimeSession::Source::manual));
        }
        QFile download(downloads + u"/Tolvan-1.0.tar.gz"_qs);
        ASSERT_TRUE(download.open(QIODevice::WriteOnly));
        download.write("archive");
        download.close();
        // Pointing a copy at the earlier folder makes earlierSuitePath give the settings file
        // inside it; container itself keeps the new place.
        AppGroupContainer old = container;
        old.url = QUrl::fromLocalFile(earlier);
        ASSERT_TRUE(Defaults(TolvanSettings::earlierSuitePath(old)).setBool(u"showBadgesInFinder"_qs, false));
    }

    // Everything the earlier folder held is in the folder at path, and the settings are in the config folder.
    void expectNothingLostAt(const QString& path) {
        auto connection = test::openStoreFile(path + u"/Tolvan.sqlite"_qs);
        const QList<Card> cards = CardRepository::cards(*connection);
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards.front().id, cardID);
        const QList<TimeSession> sessions = TimeSessionRepository::allSessions(*connection);
        ASSERT_EQ(sessions.size(), 1);
        EXPECT_EQ(sessions.front().id, sessionID);
        QFile download(path + u"/Updates/Tolvan-1.0.tar.gz"_qs);
        ASSERT_TRUE(download.open(QIODevice::ReadOnly));
        EXPECT_EQ(download.readAll(), "archive");
        expectSettingsInTheConfigFolder();
        EXPECT_FALSE(QFileInfo::exists(path + u"/Library"_qs));
    }
    void expectSettingsInTheConfigFolder() {
        const QString suite = config + u"/Tolvan/io.quorvast.Tolvan.shared.json"_qs;
        EXPECT_EQ(TolvanSettings::suitePath(container), suite);
        EXPECT_FALSE(TolvanSettings::forContainer(container)->showBadgesInFinder()) << "the settings were lost";
        // Hidden files are listed as well, so a partial copy left beside the settings file fails
        // the comparison.
        const QStringList strays = QDir(config + u"/Tolvan"_qs).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(strays, QStringList{u"io.quorvast.Tolvan.shared.json"_qs});
    }

    QString data, config, identifier, earlier;
    AppGroupContainer container;
    // Made once per test object, so cases that call SetUp again get new folders but keep the same
    // IDs.
    const QString cardID = text::newIdentifier();
    const QString sessionID = text::newIdentifier();

private:
    QByteArray m_savedConfig;
};

TEST_F(ContainerMoveTest, aFreshStartIsAtTheAppsOwnFolderAndMakesNothing) {
    EXPECT_EQ(container.path(), data + u"/Tolvan"_qs);
    const AppGroupContainer settled = ContainerMove::settle(container, data, ContainerMove::system());
    EXPECT_EQ(settled, container);
    EXPECT_TRUE(QDir(data).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ContainerMoveTest, anEarlierFolderIsRenamedWholeAndItsSettingsGoToTheConfigFolder) {
    leaveEarlierFolder();
    std::vector<Step> steps;
    ContainerMove::System system = ContainerMove::system();
    system.afterStep = [&](Step step) { steps.push_back(step); };
    const AppGroupContainer settled = ContainerMove::settle(container, data, system);
    EXPECT_EQ(settled, container);
    EXPECT_TRUE(settled.placeNote.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(earlier));
    expectNothingLostAt(data + u"/Tolvan"_qs);
    // Here the settings move by rename, so settingsCopied and earlierSettingsRemoved are absent;
    // those belong to the copy made when that rename fails.
    EXPECT_EQ(steps, (std::vector<Step>{Step::folderRenamed, Step::settingsPlaced, Step::earlierFoldersRemoved}));
    // The next start finds everything in place.
    EXPECT_EQ(ContainerMove::settle(container, data, ContainerMove::system()), container);
}

// Earlier builds kept update downloads in "<data>/Tolvan/Updates": the new place holding only them does not stop
// the move.
TEST_F(ContainerMoveTest, updateDownloadsAtTheNewPlaceJoinTheFolderAsItMoves) {
    leaveEarlierFolder(true);
    std::vector<Step> steps;
    ContainerMove::System system = ContainerMove::system();
    system.afterStep = [&](Step step) { steps.push_back(step); };
    const AppGroupContainer settled = ContainerMove::settle(container, data, system);
    EXPECT_EQ(settled, container);
    EXPECT_FALSE(QFileInfo::exists(earlier));
    expectNothingLostAt(data + u"/Tolvan"_qs);
    // The order matters: moving the downloads into the earlier folder empties the new place, which
    // can then be removed, and only then is the name free for a rename that refuses to replace.
    EXPECT_EQ(steps, (std::vector<Step>{Step::downloadsJoinedEarlierFolder, Step::emptyNewPlaceRemoved,
                                        Step::folderRenamed, Step::settingsPlaced, Step::earlierFoldersRemoved}));
}

// A folder that cannot be moved is used where it is, and says why; its settings still go to the config folder.
TEST_F(ContainerMoveTest, aFolderThatCannotBeMovedIsUsedWhereItIs) {
    struct Case {
        const char* name;
        bool newPlaceTaken;
        int folderError; // 0: the real rename
        bool settingsAcrossFileSystems;
        QString reason; // after the quoted new place
    };
    // %1 becomes the quoted new place. The first two reasons end in the system's text for the
    // errno, in glibc's English wording.
    const Case cases[] = {
        {"anotherFileSystem", false, EXDEV, true, u"it could not be moved to %1: Invalid cross-device link."_qs},
        {"refused", false, EACCES, false, u"it could not be moved to %1: Permission denied."_qs},
        {"newPlaceTaken", true, 0, false, u"%1 exists already, so it was not moved there."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown comes first to put the original XDG_CONFIG_HOME back; otherwise SetUp would
        // save the previous case's folder as the value to restore. The framework's own TearDown
        // closes the last case.
        TearDown();
        SetUp();
        const QString target = u"\u201C"_qs + data + u"/Tolvan\u201D"_qs;
        leaveEarlierFolder();
        if (c.newPlaceTaken) {
            // Something else than update downloads is there.
            ASSERT_TRUE(QDir().mkpath(data + u"/Tolvan/Updates"_qs));
            // Updates alone would join the earlier folder and the move would go on; this second
            // folder is what makes the place count as taken.
            ASSERT_TRUE(QDir().mkpath(data + u"/Tolvan/Other"_qs));
        }
        const QString folder = earlier;
        const auto fails = [&](const QString& from) {
            return (c.folderError != 0 && from == folder) || (c.settingsAcrossFileSystems && from.endsWith(u".json"));
        };
        // One errno serves both kinds of failure: "anotherFileSystem" gives EXDEV to folder and
        // settings, "refused" gives EACCES to the folder alone, and in "newPlaceTaken" the
        // predicate matches nothing, so its EXDEV is never set.
        const AppGroupContainer settled =
            ContainerMove::settle(container, data, failing(fails, c.folderError != 0 ? c.folderError : EXDEV));
        EXPECT_EQ(settled.path(), earlier);
        EXPECT_EQ(settled.placeNote,
                  u"The data folder of an earlier version is used where it is: "_qs + c.reason.arg(target));
        expectNothingLostAt(earlier);
        // And so on the next start, which says so again.
        const AppGroupContainer again =
            ContainerMove::settle(container, data, failing(fails, c.folderError != 0 ? c.folderError : EXDEV));
        EXPECT_EQ(again, settled);
        expectNothingLostAt(earlier);
    }
}

TEST_F(ContainerMoveTest, anEarlierSettingsFileUnlikeThePlacedOneIsLeftAlone) {
    leaveEarlierFolder();
    // The placed file exists before the move and holds another key than the earlier one, so the
    // two differ. Settling must neither overwrite nor merge them: both keep their own values.
    ASSERT_TRUE(Defaults(TolvanSettings::suitePath(container)).setBool(u"mirrorStatusToFinderTags"_qs, true));
    const AppGroupContainer settled = ContainerMove::settle(container, data, ContainerMove::system());
    EXPECT_EQ(settled, container);
    AppGroupContainer moved = container;
    EXPECT_TRUE(QFileInfo(TolvanSettings::earlierSuitePath(moved)).isFile()) << "the earlier settings were removed";
    EXPECT_EQ(Defaults(TolvanSettings::suitePath(container)).boolValue(u"mirrorStatusToFinderTags"_qs), true);
    EXPECT_EQ(Defaults(TolvanSettings::earlierSuitePath(moved)).boolValue(u"showBadgesInFinder"_qs), false);
}

// The process is killed (SIGKILL) right after each step, on one file system and with the config folder on
// another; the next start takes up what it left and loses nothing.
TEST_F(ContainerMoveTest, aKillAfterAnyStepLosesNothing) {
    struct Case {
        const char* name;
        Step killedAfter;
        bool settingsAcrossFileSystems;
        bool downloadsAtNewPlace = false;
    };
    // The first two steps need downloads at the new place, and settingsCopied and
    // earlierSettingsRemoved need the failing settings rename. A row with the wrong flags ends in
    // "the step never came".
    const Case cases[] = {
        {"downloadsJoinedEarlierFolder", Step::downloadsJoinedEarlierFolder, false, true},
        {"emptyNewPlaceRemoved", Step::emptyNewPlaceRemoved, false, true},
        {"folderRenamed", Step::folderRenamed, false},
        {"settingsPlaced", Step::settingsPlaced, false},
        {"earlierFoldersRemoved", Step::earlierFoldersRemoved, false},
        {"acrossFolderRenamed", Step::folderRenamed, true},
        {"acrossSettingsCopied", Step::settingsCopied, true},
        {"acrossSettingsPlaced", Step::settingsPlaced, true},
        {"acrossEarlierSettingsRemoved", Step::earlierSettingsRemoved, true},
        {"acrossEarlierFoldersRemoved", Step::earlierFoldersRemoved, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        leaveEarlierFolder(c.downloadsAtNewPlace);
        const bool across = c.settingsAcrossFileSystems;
        // A factory, because the child adds its killing hook to one System while the parent
        // settles with another that has the same rename failures but no hook.
        const auto system = [across] {
            return failing([across](const QString& from) { return across && from.endsWith(u".json"); }, EXDEV);
        };
        // fork copies unwritten stdio buffers, so without this flush the child could print the
        // parent's pending output a second time.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ContainerMove::System killed = system();
            killed.afterStep = [&c](Step step) {
                // SIGKILL cannot be caught, so no destructor or exit handler tidies up; the disk
                // stays as the step left it.
                if (step == c.killedAfter)
                    ::raise(SIGKILL);
            };
            // Coming back from this call means the step never came. _exit then reports status 0
            // and keeps the child from running the remaining tests.
            ContainerMove::settle(container, data, killed);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step never came";
        // The child worked on its own copy of memory, so only the disk carries over to this call,
        // as at a real restart.
        const AppGroupContainer settled = ContainerMove::settle(container, data, system());
        EXPECT_EQ(settled, container);
        EXPECT_FALSE(QFileInfo::exists(earlier));
        expectNothingLostAt(data + u"/Tolvan"_qs);
    }
}

} // namespace
} // namespace tolvan
