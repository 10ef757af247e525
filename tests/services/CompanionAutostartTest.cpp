/*
 * Checks when CompanionAutostart::keepInStep writes, renews or removes the user's copy of an
 * installed autostart entry. Places carries the paths it works with, so a case stays within the
 * temporary directory that SetUp makes. The copy is wanted while the switch is on and no
 * configuration directory covers the installed entry. It carries a marker line that the user's own
 * entry lacks. Calls within a case build on the files that earlier calls left.
 */
#include "services/CompanionAutostart.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolvan {
namespace {

const QByteArray installedEntry = "[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tolvan Badges\n"
                                  "Exec=tolvan-finder-sync\n"
                                  "TryExec=tolvan-finder-sync\n"
                                  "NoDisplay=true\n"
                                  "X-GNOME-Autostart-enabled=true\n";

// Returns void because ASSERT_TRUE leaves the function by a plain return.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file reads as empty, so cases that expect no file ask QFileInfo::exists instead.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An install under a prefix of the test's own, its entry in "<prefix>/etc/xdg/autostart", and the user's autostart
// folder.
class CompanionAutostartTest : public testing::Test {
protected:
    void SetUp() override {
        root = test::makeTempDirectory(u"autostart"_qs);
        places.installedEntry = root + u"/prefix/etc/xdg/autostart/io.quorvast.Tolvan.FinderSync.desktop"_qs;
        // This directory is not the prefix's own etc/xdg, so no session reads the installed entry
        // and a copy is needed from the start.
        places.configDirectories = {root + u"/etc/xdg"_qs};
        places.userEntry = root + u"/config/autostart/io.quorvast.Tolvan.FinderSync.desktop"_qs;
        places.companion = root + u"/prefix/bin/tolvan-finder-sync"_qs;
        write(places.installedEntry, installedEntry);
    }
    QByteArray expectedCopy() const {
        QByteArray copy = installedEntry;
        copy.replace("[Desktop Entry]\n", "[Desktop Entry]\nX-Tolvan-Copy-Of=" + places.installedEntry.toUtf8() + "\n");
        // The replacement also hits the TryExec line, whose end is the same text, so both keys get
        // the full path.
        copy.replace("Exec=tolvan-finder-sync", "Exec=" + places.companion.toUtf8());
        return copy;
    }

    QString root;
    CompanionAutostart::Places places;
};

TEST_F(CompanionAutostartTest, aPrefixNoSessionReadsGetsTheUsersCopyWhileTheBadgesAreOn) {
    EXPECT_TRUE(CompanionAutostart::keepInStep(true, places));
    EXPECT_EQ(read(places.userEntry), expectedCopy());
    // Again: nothing changes.
    EXPECT_TRUE(CompanionAutostart::keepInStep(true, places));
    EXPECT_EQ(read(places.userEntry), expectedCopy());
    EXPECT_TRUE(CompanionAutostart::keepInStep(false, places));
    EXPECT_FALSE(QFileInfo::exists(places.userEntry));
}

TEST_F(CompanionAutostartTest, aCopyFollowsTheInstalledEntryAndAMovedPrefix) {
    ASSERT_TRUE(CompanionAutostart::keepInStep(true, places));
    // The space in the new path is what makes the quotes around Exec necessary; the first copy had
    // none.
    places.companion = root + u"/other prefix/bin/tolvan-finder-sync"_qs;
    ASSERT_TRUE(CompanionAutostart::keepInStep(true, places));
    const QByteArray copy = read(places.userEntry);
    EXPECT_TRUE(copy.contains("\nExec=\"" + places.companion.toUtf8() + "\"\n")) << copy.constData();
    // Renewing the copy must not stack a second marker on the first.
    EXPECT_EQ(copy.count("X-Tolvan-Copy-Of="), 1);
}

TEST_F(CompanionAutostartTest, whereASessionReadsTheInstalledEntryTheCopyGoes) {
    ASSERT_TRUE(CompanionAutostart::keepInStep(true, places));
    // The installed entry now lies in a directory that sessions read, which makes the copy
    // superfluous. The closing slash must not keep the two paths from matching.
    places.configDirectories.append(root + u"/prefix/etc/xdg/"_qs);
    EXPECT_TRUE(CompanionAutostart::keepInStep(true, places));
    EXPECT_FALSE(QFileInfo::exists(places.userEntry));
}

// The program of a build has no installed entry beside it: it neither writes a copy nor removes an install's,
// which only the badge switch takes away.
TEST_F(CompanionAutostartTest, aProgramWithoutAnInstalledEntryLeavesAnInstallsCopyToTheSwitch) {
    ASSERT_TRUE(CompanionAutostart::keepInStep(true, places));
    // The build shares the user's entry and the configuration directories with the install; its
    // own installed entry is never created.
    CompanionAutostart::Places build = places;
    build.installedEntry = root + u"/build/etc/xdg/autostart/io.quorvast.Tolvan.FinderSync.desktop"_qs;
    build.companion = root + u"/build/src/shell/tolvan-finder-sync"_qs;
    EXPECT_TRUE(CompanionAutostart::keepInStep(true, build));
    // Still the install's companion path, not the build's.
    EXPECT_EQ(read(places.userEntry), expectedCopy());
    EXPECT_TRUE(CompanionAutostart::keepInStep(false, build));
    EXPECT_FALSE(QFileInfo::exists(places.userEntry));
    // The copy is gone and the build has nothing to copy from, so switching on makes none.
    EXPECT_TRUE(CompanionAutostart::keepInStep(true, build));
    EXPECT_FALSE(QFileInfo::exists(places.userEntry));
}

TEST_F(CompanionAutostartTest, theUsersOwnEntryIsNeverTouched) {
    const QByteArray own = "[Desktop Entry]\nType=Application\nExec=tolvan-finder-sync\nHidden=true\n";
    // Off must not delete the entry, and on must not undo the Hidden=true the user put there. It
    // is written anew for each round, so neither depends on the other.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        write(places.userEntry, own);
        EXPECT_TRUE(CompanionAutostart::keepInStep(on, places));
        EXPECT_EQ(read(places.userEntry), own);
    }
}

} // namespace
} // namespace tolvan
