/*
 * Checks how the root folder for new cards is suggested, chosen, persisted, replaced and
 * revalidated. The fixture keeps one defaults store per test, and settings() builds a fresh object
 * over it, so a test can seed keys first or read back what an earlier object wrote. Picking goes
 * through a stub chooser that records its start folder and returns a canned answer, so no panel
 * opens. Bookmarks, symlinks and renames use real folders from the fixture, while injected faults
 * stand in for access errors and hold a background check at a known point. Keys must be written
 * before settings() is called for the new object to see them.
 */
#include "folders/NewCardLocationSettings.h"
#include "folders/FileSystemFaults.h"
#include "folders/SecurityScopedBookmark.h"

#include "FolderFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

#include <cerrno>

#include <unistd.h>

namespace tolvan {
namespace {

using Failure = NewCardFolder::Failure;
using RootChoice = NewCardLocationSettings::RootChoice;

// Taking the value by copy keeps it in the coroutine frame, so the answer does not depend on the
// caller's variable staying alive.
QCoro::Task<std::optional<QUrl>> answer(std::optional<QUrl> chosen) {
    co_return chosen;
}

class NewCardLocationSettingsTest : public test::FolderFixture {
protected:
    // The base set-up comes first because the store's file location is asked of the fixture.
    void SetUp() override {
        FolderFixture::SetUp();
        m_defaults.emplace(path(QStringLiteral("defaults.json")));
    }

    // Settings whose chooser answers with the given folder (nothing: cancelled) and records where it started.
    std::unique_ptr<NewCardLocationSettings> settings(std::optional<QUrl> chosen = std::nullopt) {
        // The lambda captures this, so the returned object must not run its chooser after the
        // fixture is gone. The answer is captured by value: repeated choices on one object get the
        // same folder.
        return std::make_unique<NewCardLocationSettings>(*m_defaults, [this, chosen](std::optional<QUrl> startIn) {
            m_startedIn.append(startIn);
            return answer(chosen);
        });
    }

    // Reads the store rather than the settings object, so tests can tell what was persisted from
    // what is held in memory.
    std::optional<QByteArray> storedBookmark() const {
        return m_defaults->dataValue(NewCardLocationSettings::rootBookmarkKey);
    }
    std::optional<QString> storedPath() const {
        return m_defaults->stringValue(NewCardLocationSettings::rootDisplayPathKey);
    }

    std::optional<Defaults> m_defaults;
    // Gains one entry per chooser call, so its length also shows how often the user was asked. An
    // inner nullopt means no start folder was given.
    QList<std::optional<QUrl>> m_startedIn;
};

TEST(NewCardLocationSuggestion, ProposesTheParentHoldingMostCards) {
    struct Case {
        const char* label;
        QStringList paths;
        std::optional<QString> expected;
    };
    // Cards are counted per parent: in the third case Work holds Alpha and Beta, two against one
    // for Notes. The tie cases give /a and /b two cards each and differ in input order, which
    // shows that the order of the list does not decide. In the last case .Trash would win two to
    // one if its cards counted.
    const QList<Case> cases = {
        {"nothing", {}, std::nullopt},
        {"only unusable paths",
         {QString(), QStringLiteral("/"), QStringLiteral("/Users/a/.Trash/Old"),
          QStringLiteral("/Volumes/X/.Trashes/501/Y")},
         std::nullopt},
        {"the parent with most cards",
         {QStringLiteral("/Users/a/Work/Alpha"), QStringLiteral("/Users/a/Notes/Gamma"),
          QStringLiteral("/Users/a/Work/Beta")},
         QStringLiteral("/Users/a/Work")},
        {"a tie goes to the path that sorts first",
         {QStringLiteral("/b/One"), QStringLiteral("/b/Two"), QStringLiteral("/a/One"), QStringLiteral("/a/Two")},
         QStringLiteral("/a")},
        {"the same tie in the other order",
         {QStringLiteral("/a/Two"), QStringLiteral("/a/One"), QStringLiteral("/b/Two"), QStringLiteral("/b/One")},
         QStringLiteral("/a")},
        {"a card under the root folder", {QStringLiteral("/Alpha")}, QStringLiteral("/")},
        {"a trailing slash is no extra level", {QStringLiteral("/x/Card/")}, QStringLiteral("/x")},
        {"trashed cards do not count",
         {QStringLiteral("/u/.Trash/A"), QStringLiteral("/u/.Trash/B"), QStringLiteral("/u/Work/C")},
         QStringLiteral("/u/Work")},
    };
    for (const Case& c : cases) {
        // The optional is spelled out because a bare QUrl and std::nullopt share no common type
        // for the conditional operator.
        const std::optional<QUrl> expected =
            c.expected ? std::optional<QUrl>(QUrl::fromLocalFile(*c.expected)) : std::nullopt;
        EXPECT_EQ(NewCardLocationSettings::suggestedRoot(c.paths), expected) << c.label;
    }
}

TEST_F(NewCardLocationSettingsTest, LoadsTheStoredRoot) {
    EXPECT_EQ(settings()->rootBookmark(), std::nullopt);
    EXPECT_EQ(settings()->rootName(), std::nullopt);

    m_defaults->setData(NewCardLocationSettings::rootBookmarkKey, "bytes");
    m_defaults->setString(NewCardLocationSettings::rootDisplayPathKey, QStringLiteral("/Users/a/Cards"));
    // A new object is built because the values are read from the store at construction. The bytes
    // are not a real bookmark yet come back unchanged, so loading does not resolve them. The name
    // has no key of its own and is the last component of the path: /Users/a/Cards gives Cards.
    auto loaded = settings();
    EXPECT_EQ(loaded->rootBookmark(), QByteArray("bytes"));
    EXPECT_EQ(loaded->rootDisplayPath(), QStringLiteral("/Users/a/Cards"));
    EXPECT_EQ(loaded->rootName(), QStringLiteral("Cards"));

    // Values of another type read as absent.
    m_defaults->setString(NewCardLocationSettings::rootBookmarkKey, QStringLiteral("text"));
    m_defaults->setInteger(NewCardLocationSettings::rootDisplayPathKey, 4);
    EXPECT_EQ(settings()->rootBookmark(), std::nullopt);
    EXPECT_EQ(settings()->rootDisplayPath(), std::nullopt);
}

TEST_F(NewCardLocationSettingsTest, ChoosingARootStoresItsBookmarkAndPath) {
    const QString cards = makeFolder(QStringLiteral("Cards"));
    auto location = settings(QUrl::fromLocalFile(cards));
    // Attached after construction, so the count covers just the choice itself.
    QSignalSpy bookmarkSpy(location.get(), &NewCardLocationSettings::rootBookmarkChanged);

    const QUrl start = url(QStringLiteral("Start"));
    EXPECT_EQ(test::await(location->chooseRoot(start)), RootChoice::chosen());

    EXPECT_EQ(m_startedIn, QList<std::optional<QUrl>>{start});
    ASSERT_TRUE(location->rootBookmark().has_value());
    // Bookmark bytes are opaque, so the check resolves them and compares the folder they lead to.
    EXPECT_EQ(SecurityScopedBookmark::resolve(*location->rootBookmark()).url, QUrl::fromLocalFile(cards));
    EXPECT_EQ(location->rootDisplayPath(), cards);
    EXPECT_EQ(location->rootName(), QStringLiteral("Cards"));
    EXPECT_EQ(storedBookmark(), location->rootBookmark());
    EXPECT_EQ(storedPath(), cards);
    EXPECT_EQ(bookmarkSpy.count(), 1);
}

TEST_F(NewCardLocationSettingsTest, AFolderReachedThroughALinkIsStoredAsItsTarget) {
    const QString target = makeFolder(QStringLiteral("Real/Cards"));
    const QString link = path(QStringLiteral("Shortcut"));
    // Asserted, because without the link the remaining checks would say nothing about link
    // handling.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    auto location = settings(QUrl::fromLocalFile(link));

    EXPECT_EQ(test::await(location->chooseRoot()), RootChoice::chosen());
    EXPECT_EQ(storedPath(), target);
    EXPECT_EQ(SecurityScopedBookmark::resolve(*storedBookmark()).url, QUrl::fromLocalFile(target));
}

TEST_F(NewCardLocationSettingsTest, RefusedOrCancelledChoicesChangeNothing) {
    m_defaults->setData(NewCardLocationSettings::rootBookmarkKey, "old");
    m_defaults->setString(NewCardLocationSettings::rootDisplayPathKey, QStringLiteral("/old/Cards"));

    // The temporary settings object lives until the end of the full expression, so it outlasts the
    // awaited task.
    EXPECT_EQ(test::await(settings(std::nullopt)->chooseRoot()), RootChoice::cancelled());

    const QString trashed = makeFolder(QStringLiteral("x/.Trash/Bin"));
    EXPECT_EQ(test::await(settings(QUrl::fromLocalFile(trashed))->chooseRoot()),
              RootChoice::failed(Failure::rootInTrash(), QStringLiteral("Bin")));

    // The trash rule must look at the link's target, since the link's own path has no trash
    // component. The failure still carries the name the user picked, Looks Fine, not Bin.
    const QString linkIntoTrash = path(QStringLiteral("Looks Fine"));
    ASSERT_EQ(::symlink(QFile::encodeName(trashed).constData(), QFile::encodeName(linkIntoTrash).constData()), 0);
    EXPECT_EQ(test::await(settings(QUrl::fromLocalFile(linkIntoTrash))->chooseRoot()),
              RootChoice::failed(Failure::rootInTrash(), QStringLiteral("Looks Fine")));

    const QString unreadable = makeFolder(QStringLiteral("Locked"));
    {
        const QByteArray native = QFile::encodeName(unreadable);
        // The hook returns an errno value to inject, or 0 to let the call through. Matching the
        // exact native path limits the fault to this folder, and the enclosing block ends it
        // before the stored values are checked.
        ScopedFileSystemFault fault([&](const QByteArray& p) { return p == native ? EACCES : 0; });
        EXPECT_EQ(test::await(settings(QUrl::fromLocalFile(unreadable))->chooseRoot()),
                  RootChoice::failed(Failure::rootUnavailable(), QStringLiteral("Locked")));
    }

    EXPECT_EQ(storedBookmark(), QByteArray("old"));
    EXPECT_EQ(storedPath(), QStringLiteral("/old/Cards"));
}

// The third argument of replaceRoot is the bookmark the caller started from. The update applies
// only if that is still the current one.
TEST_F(NewCardLocationSettingsTest, ReplacementIsACompareAndSet) {
    m_defaults->setData(NewCardLocationSettings::rootBookmarkKey, "current");
    m_defaults->setString(NewCardLocationSettings::rootDisplayPathKey, QStringLiteral("/a/Cards"));
    auto location = settings();
    QSignalSpy bookmarkSpy(location.get(), &NewCardLocationSettings::rootBookmarkChanged);
    QSignalSpy pathSpy(location.get(), &NewCardLocationSettings::rootDisplayPathChanged);

    // Read before another root was chosen: dropped.
    location->replaceRoot(QByteArray("late"), QStringLiteral("/late"), QByteArray("earlier"));
    // An absent expected bookmark means "there was no root", not "skip the comparison", so it
    // fails to match here.
    location->replaceRoot(QByteArray("late"), QStringLiteral("/late"), std::nullopt);
    EXPECT_EQ(location->rootBookmark(), QByteArray("current"));
    EXPECT_EQ(location->rootDisplayPath(), QStringLiteral("/a/Cards"));
    EXPECT_EQ(storedBookmark(), QByteArray("current"));
    EXPECT_EQ(storedPath(), QStringLiteral("/a/Cards"));

    // No new bookmark: only the path.
    location->replaceRoot(std::nullopt, QStringLiteral("/a/Renamed"), QByteArray("current"));
    EXPECT_EQ(location->rootBookmark(), QByteArray("current"));
    EXPECT_EQ(location->rootDisplayPath(), QStringLiteral("/a/Renamed"));
    EXPECT_EQ(storedPath(), QStringLiteral("/a/Renamed"));

    // The path-only update left the bookmark as "current", so that is still the value to expect.
    location->replaceRoot(QByteArray("fresh"), QStringLiteral("/a/Moved"), QByteArray("current"));
    EXPECT_EQ(location->rootBookmark(), QByteArray("fresh"));
    EXPECT_EQ(storedBookmark(), QByteArray("fresh"));
    EXPECT_EQ(storedPath(), QStringLiteral("/a/Moved"));

    // One bookmark change, to "fresh", and two path changes, to /a/Renamed and /a/Moved. The two
    // dropped calls emitted nothing.
    EXPECT_EQ(bookmarkSpy.count(), 1);
    EXPECT_EQ(pathSpy.count(), 2);

    // With no root at all, an absent expected bookmark matches.
    m_defaults->remove(NewCardLocationSettings::rootBookmarkKey);
    auto empty = settings();
    empty->replaceRoot(std::nullopt, QStringLiteral("/p"), std::nullopt);
    EXPECT_EQ(empty->rootDisplayPath(), QStringLiteral("/p"));
}

TEST_F(NewCardLocationSettingsTest, EqualValuesDoNotNotify) {
    auto location = settings();
    QSignalSpy pathSpy(location.get(), &NewCardLocationSettings::rootDisplayPathChanged);
    QSignalSpy bookmarkSpy(location.get(), &NewCardLocationSettings::rootBookmarkChanged);
    location->setRootDisplayPath(QStringLiteral("/a"));
    location->setRootDisplayPath(QStringLiteral("/a"));
    location->setRootBookmark(QByteArray("b"));
    location->setRootBookmark(QByteArray("b"));
    location->setRootBookmark(std::nullopt);
    location->setRootBookmark(std::nullopt);
    // The path goes from absent to /a once. The bookmark goes from absent to "b" and back to
    // absent, which makes two; each repeated call adds none.
    EXPECT_EQ(pathSpy.count(), 1);
    EXPECT_EQ(bookmarkSpy.count(), 2);
}

TEST_F(NewCardLocationSettingsTest, ValidatingWithoutARootIsImmediate) {
    auto location = settings();
    auto check = location->validateRoot();
    // Readiness is checked before awaiting, as awaiting would hide a trip through the event loop.
    EXPECT_TRUE(check.isReady());
    EXPECT_EQ(test::await(std::move(check)), std::nullopt);
}

TEST_F(NewCardLocationSettingsTest, ValidatingFollowsARenamedRoot) {
    const QString cards = makeFolder(QStringLiteral("Cards"));
    auto location = settings(QUrl::fromLocalFile(cards));
    ASSERT_EQ(test::await(location->chooseRoot()), RootChoice::chosen());
    // Copied, because validation may replace the bookmark held by the object.
    const QByteArray original = *location->rootBookmark();

    EXPECT_EQ(test::await(location->validateRoot()), std::nullopt);
    EXPECT_EQ(location->rootBookmark(), original);

    // Renames the folder on disk without telling the settings object, so the new path can only be
    // learned through the bookmark.
    move(QStringLiteral("Cards"), QStringLiteral("Boards"));
    EXPECT_EQ(test::await(location->validateRoot()), std::nullopt);
    EXPECT_EQ(location->rootDisplayPath(), path(QStringLiteral("Boards")));
    EXPECT_EQ(location->rootName(), QStringLiteral("Boards"));
    EXPECT_NE(location->rootBookmark(), original);
    EXPECT_EQ(storedPath(), path(QStringLiteral("Boards")));
    // No refreshed data means the bookmark written back is itself up to date, and the next check
    // has nothing to renew.
    EXPECT_EQ(SecurityScopedBookmark::resolve(*storedBookmark()).refreshedData, std::nullopt);
}

TEST_F(NewCardLocationSettingsTest, ValidatingReportsAnUnusableRootAndKeepsIt) {
    const QString trashed = makeFolder(QStringLiteral("v/.Trashes/Cards"));
    // Written straight into the store, because chooseRoot refuses a folder in the trash.
    const QByteArray trashedBookmark = SecurityScopedBookmark::create(QUrl::fromLocalFile(trashed));
    m_defaults->setData(NewCardLocationSettings::rootBookmarkKey, trashedBookmark);
    m_defaults->setString(NewCardLocationSettings::rootDisplayPathKey, QStringLiteral("/before"));
    EXPECT_EQ(test::await(settings()->validateRoot()), Failure::rootInTrash());
    // The bookmark resolves to a folder elsewhere, yet the old path stays: a failed check writes
    // nothing back.
    EXPECT_EQ(storedPath(), QStringLiteral("/before"));

    m_defaults->setData(NewCardLocationSettings::rootBookmarkKey, "garbage");
    auto location = settings();
    EXPECT_EQ(test::await(location->validateRoot()), Failure::rootUnavailable());
    EXPECT_EQ(location->rootBookmark(), QByteArray("garbage"));
    EXPECT_EQ(location->rootDisplayPath(), QStringLiteral("/before"));
}

TEST_F(NewCardLocationSettingsTest, ALateCheckNeverOverwritesARootChosenMeanwhile) {
    const QString first = makeFolder(QStringLiteral("First"));
    const QString second = makeFolder(QStringLiteral("Second"));
    auto location = settings(QUrl::fromLocalFile(first));
    ASSERT_EQ(test::await(location->chooseRoot()), RootChoice::chosen());
    move(QStringLiteral("First"), QStringLiteral("First Renamed")); // the check would refresh it

    // The background resolution waits until the user has chosen another root.
    QSemaphore chosenMeanwhile;
    // Lets just the first background call wait. There is a single release, so a second acquire
    // would block forever.
    std::atomic<bool> held{false};
    QThread* const mainThread = QThread::currentThread();
    // Calls on the main thread must pass straight through, since that same thread issues the
    // release. The fault is declared after the semaphore and the flag it refers to, so it is
    // destroyed before them.
    ScopedFileSystemFault fault([&](const QByteArray&) {
        if (QThread::currentThread() != mainThread && !held.exchange(true))
            chosenMeanwhile.acquire();
        return 0;
    });
    // The task starts running here, not at the await, so it works from the first root's bookmark.
    auto check = location->validateRoot();
    const QByteArray secondBookmark = SecurityScopedBookmark::create(QUrl::fromLocalFile(second));
    // Passing the current bookmark makes this replacement match. The pending check then finds that
    // its own starting bookmark is outdated.
    location->replaceRoot(secondBookmark, second, location->rootBookmark());
    // The semaphore keeps the permit, so this works even if the background thread has not reached
    // its acquire yet.
    chosenMeanwhile.release();

    EXPECT_EQ(test::await(std::move(check)), std::nullopt);
    // Proves that the hook was reached off the main thread; otherwise the test could pass without
    // the two updates ever overlapping.
    EXPECT_TRUE(held.load());
    EXPECT_EQ(location->rootBookmark(), secondBookmark);
    EXPECT_EQ(location->rootDisplayPath(), second);
    EXPECT_EQ(storedPath(), second);
}

TEST(NewCardLocationPanel, AsksForOneFolderWithItsTexts) {
    const auto request = NewCardLocationSettings::panelRequest(QUrl::fromLocalFile(QStringLiteral("/Users/a/Work")));
    EXPECT_TRUE(request.canChooseDirectories);
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_TRUE(request.canCreateDirectories);
    EXPECT_FALSE(request.allowsMultipleSelection);
    EXPECT_EQ(request.prompt, QStringLiteral("Choose"));
    EXPECT_EQ(request.message, QStringLiteral("Choose where new cards go. Each new card gets its own empty folder "
                                              "here. You can change this in Settings."));
    EXPECT_EQ(request.directory, QUrl::fromLocalFile(QStringLiteral("/Users/a/Work")));
    // Without a suggestion the directory stays unset instead of becoming an empty URL.
    EXPECT_EQ(NewCardLocationSettings::panelRequest(std::nullopt).directory, std::nullopt);
}

} // namespace
} // namespace tolvan
