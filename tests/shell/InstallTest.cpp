// What `cmake --install` puts under a prefix, and the .desktop file that task bars and menus read.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace tolvan {
namespace {

struct ProcessRun {
    int exitCode = -1;
    QString output;
};

ProcessRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix = new QString(test::makeTempDirectory(u"prefix"_qs));
        installed = new ProcessRun(run(QStringLiteral(TOLVAN_CMAKE),
                                       {u"--install"_qs, QStringLiteral(TOLVAN_BUILD_DIR), u"--prefix"_qs, *prefix}));
    }
    static void TearDownTestSuite() {
        delete prefix;
        delete installed;
    }
    static QString* prefix;
    static ProcessRun* installed;

    static QString desktopFile() { return *prefix + u"/share/applications/io.quorvast.Tolvan.desktop"_qs; }
    static QString autostartFile() { return *prefix + u"/etc/xdg/autostart/io.quorvast.Tolvan.FinderSync.desktop"_qs; }
};
QString* InstallTest::prefix = nullptr;
ProcessRun* InstallTest::installed = nullptr;

TEST_F(InstallTest, putsTheProgramsTheirDesktopFilesAndTheIconAndNothingElse) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    QStringList files;
    QDirIterator walk(*prefix, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(QDir(*prefix).relativeFilePath(walk.next()));
    files.sort();
    EXPECT_EQ(files, (QStringList{u"bin/tolvan"_qs, u"bin/tolvan-finder-sync"_qs,
                                  u"etc/xdg/autostart/io.quorvast.Tolvan.FinderSync.desktop"_qs,
                                  u"share/applications/io.quorvast.Tolvan.desktop"_qs,
                                  u"share/icons/hicolor/scalable/apps/io.quorvast.Tolvan.svg"_qs}));
    EXPECT_TRUE(QFileInfo(*prefix + u"/bin/tolvan"_qs).isExecutable());
    EXPECT_TRUE(QFileInfo(*prefix + u"/bin/tolvan-finder-sync"_qs).isExecutable());
    // The installed icon is the drawing itself.
    QFile icon(*prefix + u"/share/icons/hicolor/scalable/apps/io.quorvast.Tolvan.svg"_qs);
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_TRUE(icon.readAll().contains("<svg"));
}

TEST_F(InstallTest, theDesktopFileStartsTheProgramWithTheIconAndWindowClassItsWindowsCarry) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    QSettings entry(desktopFile(), QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_qs);
    EXPECT_EQ(entry.value(u"Type"_qs).toString(), u"Application"_qs);
    EXPECT_EQ(entry.value(u"Name"_qs).toString(), u"Tolvan"_qs);
    EXPECT_EQ(entry.value(u"Exec"_qs).toString(), u"tolvan"_qs);
    // The icon installed beside it; the class the windows carry (the application's name) and the desktop file
    // name the app announces (io.quorvast.Tolvan), so task bars group the windows under this entry.
    EXPECT_EQ(entry.value(u"Icon"_qs).toString(), u"io.quorvast.Tolvan"_qs);
    EXPECT_EQ(entry.value(u"StartupWMClass"_qs).toString(), u"Tolvan"_qs);
}

TEST_F(InstallTest, theBadgeCompanionStartsAtLoginFromTheSystemAutostartFolderOutOfMenus) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    QSettings entry(autostartFile(), QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_qs);
    EXPECT_EQ(entry.value(u"Type"_qs).toString(), u"Application"_qs);
    EXPECT_EQ(entry.value(u"Exec"_qs).toString(), u"tolvan-finder-sync"_qs);
    EXPECT_EQ(entry.value(u"NoDisplay"_qs).toString(), u"true"_qs);
    EXPECT_FALSE(entry.value(u"Hidden"_qs).toBool());
}

TEST_F(InstallTest, desktopFileValidateAcceptsBothDesktopFiles) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    const QString validate = QStandardPaths::findExecutable(u"desktop-file-validate"_qs);
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps installs desktop-file-utils)";
    for (const QString& file : {desktopFile(), autostartFile()}) {
        const ProcessRun checked = run(validate, {file});
        EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
        EXPECT_EQ(checked.output.trimmed(), QString()) << "hints or warnings: " << checked.output.toStdString();
    }
}

} // namespace
} // namespace tolvan
