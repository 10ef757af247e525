/*
 * Checks the Finder companion against a real SQLite store and settings file, with a recording
 * controller taking the badge calls. The fixture creates an empty card table where the container
 * resolves to; a test adds rows, constructs the extension, which reads the store at once, and
 * compares the recorded badges and watched folders. Later row changes reach the controller through
 * reload, called directly or brought on by a change notice. Because construction already badges,
 * tests of later behaviour call clear first. The last test covers the colour, path and image
 * helpers, which need no store.
 */
#include "finder_extension/TolvanFinderSyncExtension.h"

#include "RecordingBadgeController.h"
#include "platform/Defaults.h"
#include "store/AppGroupContainer.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "store/TolvanSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tolvan {
namespace {

using namespace Qt::StringLiterals;
using Badges = QList<QPair<QString, QUrl>>;

QUrl folderURL(const QString& path) {
    return QUrl::fromLocalFile(path.endsWith(u'/') ? path : path + u'/');
}

// A store of the app's as the companion reads it: the card rows with their path, status and missing flag.
class FinderSyncExtensionTest : public testing::Test {
protected:
    // The old container has to go before the database is opened, since CREATE TABLE fails if cards
    // already exists. The connection stays open for the test, which can then change rows while an
    // extension is running.
    void SetUp() override {
        container = AppGroupContainer::resolve();
        QDir(container.path()).removeRecursively();
        QDir().mkpath(container.path());
        databasePath = QDir(container.path()).filePath(u"Tolvan.sqlite"_s);
        store = SQLiteConnection::open(databasePath, SQLiteConnection::Access::readWrite);
        store->execute(
            u"CREATE TABLE cards (id TEXT PRIMARY KEY, display_path TEXT, status TEXT, is_missing INTEGER)"_s);
        settingsPath = TolvanSettings::suitePath(container);
        // Without a stored showBadgesInFinder, badges count as switched on; most tests here rely
        // on that and write no setting.
        QFile::remove(settingsPath);
    }

    // The status is stored unchecked, so a test can write a value that names no badge. A path of
    // nullopt stands for a card that has none.
    void addCard(const QString& id, const std::optional<QString>& path, const QString& status, int missing = 0) {
        store
            ->prepare(u"INSERT INTO cards VALUES (?, ?, ?, ?)"_s,
                      {SQLiteValue::text(id), SQLiteValue::optionalText(path), SQLiteValue::text(status),
                       SQLiteValue::integer(missing)})
            .step();
    }
    void execute(const QString& sql) { store->execute(sql); }
    // Changes the settings file alone; a running extension is then told to reload by the test.
    void setBadgesShown(bool shown) { Defaults(settingsPath).setBool(u"showBadgesInFinder"_s, shown); }

    AppGroupContainer container;
    QString databasePath;
    QString settingsPath;
    std::shared_ptr<SQLiteConnection> store;
    test::RecordingBadgeController controller;
};

TEST_F(FinderSyncExtensionTest, startsByRegisteringTheFourBadgesAndBadgingEveryTrackedFolder) {
    addCard(u"A"_s, u"/work/Plans/"_s, u"in_progress"_s);
    addCard(u"B"_s, u"/work/Notes"_s, u"complete"_s);
    const TolvanFinderSyncExtension extension(controller);
    EXPECT_EQ(extension.databasePath(), databasePath);
    EXPECT_TRUE(extension.isObserving());
    ASSERT_EQ(controller.images.size(), 4);
    const QStringList identifiers{u"not_started"_s, u"in_progress"_s, u"waiting"_s, u"complete"_s};
    const QStringList labels{u"Not Started"_s, u"In Progress"_s, u"Waiting on Others"_s, u"Complete"_s};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(controller.images[i].identifier, identifiers[i]);
        EXPECT_EQ(controller.images[i].label, labels[i]);
    }
    // The drawn symbol has to carry the status colour, with no #000 left as a whole attribute
    // value.
    EXPECT_TRUE(controller.images[1].svg.contains("fill=\"#2a78d6\"")) << controller.images[1].svg.toStdString();
    EXPECT_FALSE(controller.images[1].svg.contains("#000\""));

    // The trailing "/" is not part of the key; the watched folder is the parent.
    EXPECT_EQ(extension.statusByPath().value(u"/work/Plans"_s), CardStatus::inProgress);
    // Plans and Notes share the parent /work, which is therefore watched once, not twice.
    EXPECT_EQ(controller.directories, (QList<QUrl>{folderURL(u"/work"_s)}));
    EXPECT_EQ(controller.badges,
              (Badges{{u"in_progress"_s, folderURL(u"/work/Plans"_s)}, {u"complete"_s, folderURL(u"/work/Notes"_s)}}));
}

// The companion finds the app's places: an earlier build's folder, with the shared settings inside it, is brought to
// them by whichever of the two starts first.
TEST_F(FinderSyncExtensionTest, anEarlierBuildsFolderIsFoundAtTheAppsPlace) {
    addCard(u"A"_s, u"/work/Plans"_s, u"in_progress"_s);
    // The fixture gives up its connection first, because SQLite should not have a database open
    // while its file is being moved.
    store.reset();
    // The earlier folder is a sibling of the container, named by the bare identifier.
    const QString earlier = QFileInfo(container.path()).absolutePath() + u'/' + container.identifier;
    QDir(earlier).removeRecursively();
    ASSERT_TRUE(QDir().rename(container.path(), earlier));
    // Badges are switched off inside the earlier folder, so an empty map after the start shows
    // that this setting came along with it.
    ASSERT_TRUE(Defaults(earlier + u"/Library/Preferences/"_s + container.identifier + u".json"_s)
                    .setBool(u"showBadgesInFinder"_s, false));
    const TolvanFinderSyncExtension extension(controller);
    EXPECT_EQ(extension.databasePath(), databasePath);
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_TRUE(QFileInfo(settingsPath).isFile());
    EXPECT_TRUE(extension.statusByPath().isEmpty()) << "the shared settings (badges off) were not found";
    setBadgesShown(true);
    // Construction badges the one card and the reload finds nothing changed, so a single badge
    // call is expected in all.
    TolvanFinderSyncExtension(controller).reload();
    EXPECT_EQ(controller.badges.size(), 1) << "the store was not found";
    QFile::remove(settingsPath);
}

TEST_F(FinderSyncExtensionTest, aRequestFindsTheFolderWithOrWithoutItsTrailingSlash) {
    addCard(u"A"_s, u"/work/Plans/"_s, u"waiting"_s);
    TolvanFinderSyncExtension extension(controller);
    controller.clear();
    // All three spellings reduce to the key /work/Plans, yet the answer must carry the URL as it
    // was asked for, not the normalized one.
    for (const QString& url : {u"file:///work/Plans"_s, u"file:///work/Plans/"_s, u"file:///work/x/../Plans"_s}) {
        SCOPED_TRACE(url.toStdString());
        controller.clear();
        extension.requestBadgeIdentifier(QUrl(url));
        EXPECT_EQ(controller.badges, (Badges{{u"waiting"_s, QUrl(url)}}));
    }
    controller.clear();
    // An untracked folder gets no call at all, not a call with an empty identifier.
    extension.requestBadgeIdentifier(QUrl(u"file:///work/Other"_s));
    EXPECT_TRUE(controller.badges.isEmpty());
}

TEST_F(FinderSyncExtensionTest, rowsThatNameNoBadgeAreSkippedAndTheLastRowOfAPathDecides) {
    addCard(u"A"_s, u"/work/Plans"_s, u"in_progress"_s);
    addCard(u"W"_s, u"/work/Waiting"_s, u"Waiting"_s); // not a stored value
    addCard(u"N"_s, std::nullopt, u"complete"_s);
    addCard(u"M"_s, u"/work/Gone"_s, u"complete"_s, 1);
    addCard(u"B"_s, u"/work/Shared"_s, u"waiting"_s);
    // With its slash removed this is the same key as card B's path, so complete replaces waiting
    // and the map ends with two entries, Plans and Shared.
    addCard(u"C"_s, u"/work/Shared/"_s, u"complete"_s);
    const TolvanFinderSyncExtension extension(controller);
    EXPECT_EQ(extension.statusByPath(), (QHash<QString, CardStatus>{{u"/work/Plans"_s, CardStatus::inProgress},
                                                                    {u"/work/Shared"_s, CardStatus::complete}}));
}

TEST_F(FinderSyncExtensionTest, aReloadBadgesOnlyWhatChangedAndClearsWhatWentAway) {
    addCard(u"A"_s, u"/work/Plans"_s, u"in_progress"_s);
    addCard(u"B"_s, u"/work/Notes"_s, u"waiting"_s);
    TolvanFinderSyncExtension extension(controller);

    controller.clear();
    extension.reload();
    EXPECT_TRUE(controller.badges.isEmpty()); // an unchanged map makes no badge call
    // The watched folders are assigned on every reload, even when the list is the same, which lets
    // the count stand for the number of reloads.
    EXPECT_EQ(controller.directoryAssignments, 1);

    execute(u"UPDATE cards SET is_missing = 1 WHERE id = 'A'"_s);
    execute(u"UPDATE cards SET status = 'complete' WHERE id = 'B'"_s);
    extension.reload();
    // Changed badges come first, then the cleared ones. A folder that left the map is cleared by
    // an empty identifier, as the controller has no separate call for removal.
    EXPECT_EQ(controller.badges,
              (Badges{{u"complete"_s, folderURL(u"/work/Notes"_s)}, {QString(), folderURL(u"/work/Plans"_s)}}));
}

TEST_F(FinderSyncExtensionTest, badgesSwitchedOffWatchNothingAndForgetTheMapSwitchedOnBadgeAfresh) {
    addCard(u"A"_s, u"/work/Plans"_s, u"in_progress"_s);
    TolvanFinderSyncExtension extension(controller);
    controller.clear();

    setBadgesShown(false);
    extension.reload();
    // Switching off assigns an empty watch list once and sends no clearing call for Plans.
    EXPECT_TRUE(controller.directories.isEmpty());
    EXPECT_EQ(controller.directoryAssignments, 1);
    EXPECT_TRUE(controller.badges.isEmpty());
    EXPECT_TRUE(extension.statusByPath().isEmpty());
    extension.requestBadgeIdentifier(QUrl(u"file:///work/Plans"_s));
    EXPECT_TRUE(controller.badges.isEmpty());

    // The status is still in_progress. It is badged again because the map was emptied; had it been
    // kept, the reload would have found no difference and made no call.
    setBadgesShown(true);
    extension.reload();
    EXPECT_EQ(controller.badges, (Badges{{u"in_progress"_s, folderURL(u"/work/Plans"_s)}}));
}

TEST_F(FinderSyncExtensionTest, aMissingDatabaseIsCreatedEmptyAndPrivateAndBadgesNothing) {
    store.reset();
    QFile::remove(databasePath);
    const TolvanFinderSyncExtension extension(controller);
    EXPECT_TRUE(extension.statusByPath().isEmpty());
    EXPECT_TRUE(controller.badges.isEmpty());
    EXPECT_TRUE(controller.directories.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(databasePath).constData(), &st), 0);
    // The file exists but holds no bytes: SQLite writes no header until something is stored, and
    // the companion creates no tables of its own.
    EXPECT_EQ(st.st_size, 0);
    // The mask drops the file type bits, leaving read and write for the owner and nothing for
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FinderSyncExtensionTest, aChangeNoticeReloadsOnceForABurst) {
    addCard(u"A"_s, u"/work/Plans"_s, u"in_progress"_s);
    const TolvanFinderSyncExtension extension(controller);
    controller.clear();
    execute(u"UPDATE cards SET status = 'complete'"_s);
    const DatabaseChangeNotifier notifier = DatabaseChangeNotifier::forAppGroup(container.identifier);
    for (int i = 0; i < 5; ++i)
        notifier.post();
    ASSERT_TRUE(test::waitUntil([&] { return !controller.badges.isEmpty(); }));
    // Waits on after the first badge call, so that reloads still pending from the five notices
    // would be counted as well.
    QTest::qWait(200);
    // A second reload is allowed, for notices that arrive after the first has begun, but not one
    // for each of the five. It adds no badge, since the map is unchanged by then.
    EXPECT_LE(controller.directoryAssignments, 2);
    EXPECT_EQ(controller.badges, (Badges{{u"complete"_s, folderURL(u"/work/Plans"_s)}}));
}

TEST(FinderSyncBadgeTexts, coloursPathsAndTheDrawnCircle) {
    // Surrounding white space and one leading # are accepted and the digits come back in lower
    // case. A second # or a count of five digits gives no colour.
    EXPECT_EQ(TolvanFinderSyncExtension::badgeColor(u" #1BAF7A\n"_s), u"#1baf7a"_s);
    EXPECT_EQ(TolvanFinderSyncExtension::badgeColor(u"##1BAF7A"_s), std::nullopt);
    EXPECT_EQ(TolvanFinderSyncExtension::badgeColor(u"1BAF7"_s), std::nullopt);
    // The root keeps its slash, as removing it would leave an empty key. Elsewhere trailing
    // slashes and dot segments go and percent escapes are decoded, so b%20c becomes "b c".
    EXPECT_EQ(TolvanFinderSyncExtension::normalizedPath(QUrl(u"file:///"_s)), u"/"_s);
    EXPECT_EQ(TolvanFinderSyncExtension::normalizedPath(QUrl(u"file:///a//"_s)), u"/a"_s);
    EXPECT_EQ(TolvanFinderSyncExtension::normalizedPath(QUrl(u"file:///a/b%20c/./"_s)), u"/a/b c"_s);
    // Neither the symbol nor the colour can be used, so the image falls back to a plain grey
    // circle. With centre 7 and radius 6 it keeps a margin of 1 inside the 14 by 14 box.
    TolvanFinderSyncExtension::Badge missing{CardStatus::waiting, u"waiting"_s, u"Waiting on Others"_s,
                                             u"no.such.symbol"_s, u"not a colour"_s};
    EXPECT_EQ(TolvanFinderSyncExtension::badgeImage(missing),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"14\" height=\"14\" viewBox=\"0 0 14 14\">"
              "<ellipse cx=\"7\" cy=\"7\" rx=\"6\" ry=\"6\" fill=\"#8E8E93\"/></svg>\n");
}

} // namespace
} // namespace tolvan
