/*
 * Checks how FinderIntegration opens a desktop's keyboard settings, starts the companion and tells
 * from a lock whether it runs, and how that lock behaves. A recording launcher takes the place of
 * starting programs, and a virtual clock moves only when a case advances it. Cases play the
 * companion by taking FinderSyncLock themselves. The lock and the user's autostart entry are at
 * paths the cases share, so both must be gone after each: the locks end with their objects, the
 * entry in TearDown.
 */
#include "services/FinderIntegration.h"

#include "base/VirtualClock.h"
#include "platform/RuntimeFolder.h"
#include "support/RecordingLauncher.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <memory>

namespace tolvan {
namespace {

using namespace Qt::StringLiterals;
using Start = test::RecordingLauncher::Start;

class FinderIntegrationTest : public testing::Test {
protected:
    void TearDown() override { QFile::remove(FinderIntegration::userAutostartPath()); }

    // The desktop may be a list separated by colons, as in "ubuntu:GNOME". The object uses the
    // fixture's launcher and clock and must not outlive them.
    std::unique_ptr<FinderIntegration> make(const QString& desktop) {
        return std::make_unique<FinderIntegration>(launcher, clock, desktop, u"/opt/tolvan/tolvan-finder-sync"_s);
    }

    void writeUserEntry(const QByteArray& text) {
        QDir().mkpath(QFileInfo(FinderIntegration::userAutostartPath()).path());
        QFile file(FinderIntegration::userAutostartPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray userEntry() {
        QFile file(FinderIntegration::userAutostartPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::RecordingLauncher launcher;
    VirtualClock clock;
};

TEST_F(FinderIntegrationTest, theKeyboardSettingsOfTheDesktopAreOpenedElseItsSettingsProgram) {
    struct Case {
        const char* name;
        QString desktop;
        QStringList refused;
        // Holds the refused attempts too, in order: in the Xfce case the first program is refused
        // and the second follows it.
        QList<Start> expected;
    };
    const Start kdeKeys{u"systemsettings"_s, {u"kcm_keys"_s}};
    const Start kdeSettings{u"systemsettings"_s, {}};
    const Case cases[] = {
        {"KDE", u"KDE"_s, {}, {kdeKeys}},
        {"KDE without the keys module", u"KDE"_s, {u"systemsettings"_s}, {kdeKeys, kdeSettings}},
        {"GNOME after a distribution's name", u"ubuntu:GNOME"_s, {}, {{u"gnome-control-center"_s, {u"keyboard"_s}}}},
        {"Xfce",
         u"XFCE"_s,
         {u"xfce4-keyboard-settings"_s},
         {{u"xfce4-keyboard-settings"_s, {}}, {u"xfce4-settings-manager"_s, {}}}},
        {"a desktop without known settings", u"openbox"_s, {}, {}},
        {"no desktop", QString(), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The launcher is shared by all rounds, so what the last one recorded has to go first.
        launcher.starts.clear();
        launcher.refused = c.refused;
        const auto integration = make(c.desktop);
        QSignalSpy changes(integration.get(), &FinderIntegration::isExtensionEnabledChanged);
        integration->openServicesSettings();
        EXPECT_EQ(launcher.starts, c.expected);
        EXPECT_EQ(changes.count(), 0);
        EXPECT_TRUE(integration->servicesSettingsAvailable());
    }
}

TEST_F(FinderIntegrationTest, turningOnStartsAStoppedCompanionAndReadsItOn) {
    FinderSyncLock companionLock; // what the companion takes when it starts
    // The lock is taken during the start itself. The clock stands still in this case, so turning
    // on must find the lock without a wait.
    launcher.onStart = [&](const QString&) { ASSERT_TRUE(companionLock.take()); };
    const auto integration = make(u"KDE"_s);
    EXPECT_FALSE(integration->isExtensionEnabled());
    QSignalSpy changes(integration.get(), &FinderIntegration::isExtensionEnabledChanged);

    test::await(integration->turnOnExtension());
    EXPECT_EQ(launcher.starts, (QList<Start>{{u"/opt/tolvan/tolvan-finder-sync"_s, {}}}));
    EXPECT_TRUE(integration->isExtensionEnabled());
    EXPECT_EQ(changes.count(), 1);

    // Running already: nothing more is started.
    test::await(integration->turnOnExtension());
    EXPECT_EQ(launcher.starts.size(), 1);
    // A new object has seen no start, so it can only know from the lock.
    EXPECT_TRUE(make(u"KDE"_s)->isExtensionEnabled());
}

TEST_F(FinderIntegrationTest, aCompanionThatNeverTakesItsLockReadsOff) {
    const auto integration = make(u"KDE"_s);
    bool done = false;
    // The lambda captures nothing and takes references as parameters: the closure is gone at the
    // end of this statement, while the coroutine is still suspended. Parameters live in the
    // coroutine's frame, captures would not.
    auto turningOn = [](FinderIntegration& i, bool& finished) -> QCoro::Task<> {
        auto turning = i.turnOnExtension();
        co_await std::move(turning);
        finished = true;
    }(*integration, done);
    // It looks for the lock every 100 ms for a while, then gives up.
    for (int step = 0; step < 100 && !done; ++step) {
        clock.advance(std::chrono::milliseconds(100));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(done);
    // Looking for the lock again and again must not start the program again.
    EXPECT_EQ(launcher.starts.size(), 1);
    EXPECT_FALSE(integration->isExtensionEnabled());
}

TEST_F(FinderIntegrationTest, turningOnSetsBackAUserCopyThatHidesTheAutostartEntry) {
    // Both keys of the first group hide the entry and have to be turned round. The Hidden=true in
    // the action's group is there to show that other groups are left alone.
    writeUserEntry("[Desktop Entry]\nType=Application\nExec=tolvan-finder-sync\nHidden=true\n"
                   "X-GNOME-Autostart-enabled=false\n\n[Desktop Action x]\nHidden=true\n");
    FinderSyncLock running; // the companion runs: nothing is started, the entry is still set back
    ASSERT_TRUE(running.take());
    test::await(make(u"KDE"_s)->turnOnExtension());
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_EQ(userEntry(), "[Desktop Entry]\nType=Application\nExec=tolvan-finder-sync\nHidden=false\n"
                           "X-GNOME-Autostart-enabled=true\n\n[Desktop Action x]\nHidden=true\n");

    // An entry that does not hide it is left as it is; without one, none is made.
    const QByteArray visible = "[Desktop Entry]\nType=Application\nExec=tolvan-finder-sync --x\n";
    writeUserEntry(visible);
    // True also when there is nothing to set back, be it a visible entry or, further down, no file
    // at all.
    EXPECT_TRUE(FinderIntegration::unhideUserAutostartEntry());
    EXPECT_EQ(userEntry(), visible);
    QFile::remove(FinderIntegration::userAutostartPath());
    EXPECT_TRUE(FinderIntegration::unhideUserAutostartEntry());
    EXPECT_FALSE(QFile::exists(FinderIntegration::userAutostartPath()));
}

TEST(FinderSyncLockTest, oneHolderAtATimeAndTheLockIsBesideTheInstanceLock) {
    EXPECT_EQ(FinderSyncLock::path(), RuntimeFolder::path() + u"/finder-sync.lock"_s);
    EXPECT_FALSE(FinderSyncLock::isHeld());
    {
        // The block ends the holder's life, and with it the lock. Both locks are in one process,
        // so holding it must keep out a second object here too, not just another program.
        FinderSyncLock first;
        ASSERT_TRUE(first.take());
        EXPECT_TRUE(FinderSyncLock::isHeld());
        FinderSyncLock second;
        EXPECT_FALSE(second.take());
    }
    EXPECT_FALSE(FinderSyncLock::isHeld());
}

} // namespace
} // namespace tolvan
