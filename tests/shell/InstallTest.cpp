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

// Installs the build once into a temporary prefix and checks what lies there: the list of files,
// the program's library path and the entries that desktops and file managers read. Outside
// programs go through one helper that returns the exit code with the output, so that a failing
// check can print what the program said. The fixture's tests share the prefix and the result of
// the installation and start by asserting that it succeeded, as their other checks mean nothing
// without it. One test stands apart from the fixture and asks make and Ninja what they would
// build, without building it.
struct ProcessRun {
    int exitCode = -1;
    QString output;
};

ProcessRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Errors and ordinary output come in one text, so the messages of the assertions show both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False when the program could not be started or has not ended after two minutes. Both give
    // exit code -1 and no output, as the defaults of ProcessRun say.
    if (!process.waitForFinished(120000))
        return {};
    // A crash also counts as -1, but keeps the output written until then.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

class InstallTest : public testing::Test {
protected:
    // Runs once before the first test of the suite. The prefix has to be made first, since the
    // install command names it. A failure is only stored here; the tests report it.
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

    // Where the libraries the program loads when first needed go, under the prefix (lib/tolvan).
    static QString moduleFolder() { return QStringLiteral(TOLVAN_MODULE_INSTALL_DIR); }
    // Put together at each call, because the prefix does not exist before SetUpTestSuite has run.
    static QString desktopFile() { return *prefix + u"/share/applications/io.quorvast.Tolvan.desktop"_qs; }
    static QString autostartFile() { return *prefix + u"/etc/xdg/autostart/io.quorvast.Tolvan.FinderSync.desktop"_qs; }
};
// Null outside the time between SetUpTestSuite and TearDownTestSuite, so nothing may use them
// while static objects are being set up.
QString* InstallTest::prefix = nullptr;
ProcessRun* InstallTest::installed = nullptr;

TEST_F(InstallTest, putsTheProgramsTheirDesktopFilesAndTheIconAndNothingElse) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    QStringList files;
    // Hidden and system entries are included so that a stray dot file or a dangling link shows up
    // as well.
    QDirIterator walk(*prefix, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(QDir(*prefix).relativeFilePath(walk.next()));
    // The walk promises no order, and where the module folder sorts depends on its configured
    // name, so both lists are sorted before they are compared.
    files.sort();
    QStringList expected{u"bin/tolvan"_qs,
                         u"bin/tolvan-finder-sync"_qs,
                         u"etc/xdg/autostart/io.quorvast.Tolvan.FinderSync.desktop"_qs,
                         moduleFolder() + u"/libtolvan_analytics_charts.so"_qs,
                         moduleFolder() + u"/libtolvan_https_fetch.so"_qs,
                         u"share/applications/io.quorvast.Tolvan.AddToBoard.desktop"_qs,
                         u"share/applications/io.quorvast.Tolvan.SendToCard.desktop"_qs,
                         u"share/applications/io.quorvast.Tolvan.desktop"_qs,
                         u"share/icons/hicolor/scalable/apps/io.quorvast.Tolvan.svg"_qs,
                         u"share/kio/servicemenus/io.quorvast.Tolvan.servicemenu.desktop"_qs,
                         u"share/nemo/actions/tolvan-add-to-board.nemo_action"_qs,
                         u"share/nemo/actions/tolvan-send-to-card.nemo_action"_qs};
    expected.sort();
    // Equality works in both directions: a file that is missing fails, and so does one too many. A
    // newly installed file has to be added to the list above.
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(QFileInfo(*prefix + u"/bin/tolvan"_qs).isExecutable());
    EXPECT_TRUE(QFileInfo(*prefix + u"/bin/tolvan-finder-sync"_qs).isExecutable());
    // The installed icon is the drawing itself.
    QFile icon(*prefix + u"/share/icons/hicolor/scalable/apps/io.quorvast.Tolvan.svg"_qs);
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    EXPECT_TRUE(icon.readAll().contains("<svg"));
}

TEST_F(InstallTest, theInstalledProgramFindsItsLibrariesBesideItAndNothingOfTheBuild) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    // The dynamic section holds the folders the loader searches, under RUNPATH or the older RPATH.
    const ProcessRun dynamic = run(u"readelf"_qs, {u"-d"_qs, *prefix + u"/bin/tolvan"_qs});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.output.toStdString();
    QStringList runPath;
    for (const QString& line : dynamic.output.split(u'\n')) {
        if (line.contains(u"(RUNPATH)"_qs) || line.contains(u"(RPATH)"_qs))
            runPath.append(line.section(u'[', 1).section(u']', 0, 0).split(u':'));
    }
    // Exactly one entry, so a folder of the build left beside the right one fails here.
    ASSERT_EQ(runPath.size(), 1) << dynamic.output.toStdString();
    ASSERT_TRUE(runPath[0].startsWith(u"$ORIGIN/"_qs)) << runPath[0].toStdString();
    // $ORIGIN stands for the folder of the program itself, here bin. "$ORIGIN/" has 8 characters,
    // so mid(8) leaves "../lib/tolvan", and cleanPath turns <prefix>/bin/../lib/tolvan into
    // <prefix>/lib/tolvan.
    const QString folder = QDir::cleanPath(*prefix + u"/bin/"_qs + runPath[0].mid(8));
    EXPECT_EQ(folder, QDir::cleanPath(*prefix + u"/"_qs + moduleFolder()));
    EXPECT_TRUE(QFileInfo::exists(folder + u"/libtolvan_analytics_charts.so"_qs));
    EXPECT_TRUE(QFileInfo::exists(folder + u"/libtolvan_https_fetch.so"_qs));
}

TEST_F(InstallTest, theDesktopFileStartsTheProgramWithTheIconAndWindowClassItsWindowsCarry) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    // The desktop file has the shape of an INI file. A file that is missing would read as empty
    // values and fail at the first comparison.
    QSettings entry(desktopFile(), QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_qs);
    EXPECT_EQ(entry.value(u"Type"_qs).toString(), u"Application"_qs);
    EXPECT_EQ(entry.value(u"Name"_qs).toString(), u"Tolvan"_qs);
    // A bare name, which the desktop looks up in PATH, so the entry holds for whatever prefix is
    // used.
    EXPECT_EQ(entry.value(u"Exec"_qs).toString(), u"tolvan"_qs);
    // The icon installed beside it; the class the windows carry (the application's name) and the desktop file
    // name the app announces (io.quorvast.Tolvan), so task bars group the windows under this entry.
    EXPECT_EQ(entry.value(u"Icon"_qs).toString(), u"io.quorvast.Tolvan"_qs);
    EXPECT_EQ(entry.value(u"StartupWMClass"_qs).toString(), u"Tolvan"_qs);
}

// `make run` builds the one target of what the app needs: the program, the modules it loads and the badge
// companion, and nothing of the tests or benchmarks.
TEST(MakeRun, buildsTheAppAloneNotTheTestsOrBenchmarks) {
    const QString makefile = QStringLiteral(TOLVAN_SOURCE_DIR "/Makefile");
    // With -n make prints the commands and runs none. BUILD_DIR on the command line overrides the
    // makefile's own value, so the folder in the expected text is fixed.
    const ProcessRun dry = run(u"make"_qs, {u"-n"_qs, u"-f"_qs, makefile, u"run"_qs, u"BUILD_DIR=build"_qs});
    ASSERT_EQ(dry.exitCode, 0) << dry.output.toStdString();
    EXPECT_TRUE(dry.output.contains(u"cmake --build build -j"_qs)) << dry.output.toStdString();
    // Checks each build command in the output, not just the first: one without the target at its
    // end would build more than the app.
    for (const QString& line : dry.output.split(u'\n')) {
        if (line.contains(u"cmake --build"_qs)) {
            EXPECT_TRUE(line.endsWith(u" --target tolvan_app"_qs)) << line.toStdString();
        }
    }
    // The part above holds for any generator; what follows needs Ninja's own files.
    if (!QFileInfo::exists(QStringLiteral(TOLVAN_BUILD_DIR "/build.ninja")))
        GTEST_SKIP() << "the build is not a Ninja build";
    const auto ninja = [](const QString& tool) {
        return run(u"ninja"_qs, {u"-C"_qs, QStringLiteral(TOLVAN_BUILD_DIR), u"-t"_qs, tool, u"tolvan_app"_qs});
    };
    // The query lists the direct neighbours of the target, indented, hence the trimming before
    // whole lines are compared.
    const ProcessRun direct = ninja(u"query"_qs);
    ASSERT_EQ(direct.exitCode, 0) << direct.output.toStdString();
    QStringList wanted;
    for (const QString& line : direct.output.split(u'\n'))
        wanted.append(line.trimmed());
    for (const QString& needed :
         {u"src/shell/tolvan"_qs, u"src/shell/tolvan-finder-sync"_qs,
          u"src/lib/tolvan/libtolvan_analytics_charts.so"_qs, u"src/lib/tolvan/libtolvan_https_fetch.so"_qs})
        EXPECT_TRUE(wanted.contains(needed)) << needed.toStdString();
    // Unlike the query, this follows the dependencies all the way down, so a test source pulled in
    // through another target is found too. The paths are relative to the build folder.
    const ProcessRun inputs = ninja(u"inputs"_qs);
    ASSERT_EQ(inputs.exitCode, 0) << inputs.output.toStdString();
    for (const QString& input : inputs.output.split(u'\n', Qt::SkipEmptyParts))
        EXPECT_FALSE(input.startsWith(u"tests/"_qs) || input.startsWith(u"bench/"_qs)) << input.toStdString();
}

TEST_F(InstallTest, theBadgeCompanionStartsAtLoginFromTheSystemAutostartFolderOutOfMenus) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    QSettings entry(autostartFile(), QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_qs);
    EXPECT_EQ(entry.value(u"Type"_qs).toString(), u"Application"_qs);
    EXPECT_EQ(entry.value(u"Exec"_qs).toString(), u"tolvan-finder-sync"_qs);
    // Keeps the entry out of menus without stopping the autostart.
    EXPECT_EQ(entry.value(u"NoDisplay"_qs).toString(), u"true"_qs);
    // Hidden=true would mean that the entry counts as deleted, and the companion would not start.
    // A missing key reads as false.
    EXPECT_FALSE(entry.value(u"Hidden"_qs).toBool());
}

TEST_F(InstallTest, desktopFileValidateAcceptsBothDesktopFiles) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    const QString validate = QStandardPaths::findExecutable(u"desktop-file-validate"_qs);
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/install-deps installs desktop-file-utils)";
    // Covers four files: the program, the autostart entry and the two entries for file managers.
    for (const QString& file :
         {desktopFile(), autostartFile(), *prefix + u"/share/applications/io.quorvast.Tolvan.AddToBoard.desktop"_qs,
          *prefix + u"/share/applications/io.quorvast.Tolvan.SendToCard.desktop"_qs}) {
        const ProcessRun checked = run(validate, {file});
        EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
        // Hints and warnings leave the exit code at 0, so the output has to be empty as well.
        EXPECT_EQ(checked.output.trimmed(), QString()) << "hints or warnings: " << checked.output.toStdString();
    }
}

TEST_F(InstallTest, theFileManagerEntriesCallTheTwoEntriesOfTheProgram) {
    ASSERT_EQ(installed->exitCode, 0) << installed->output.toStdString();
    // One row for each entry to check: the file, the group within it, and the two lines that group
    // must hold.
    struct Entry {
        QString file;
        QString group;
        QString name;
        QString exec;
    };
    const QString apps = *prefix + u"/share/applications/"_qs;
    const QString kde = *prefix + u"/share/kio/servicemenus/io.quorvast.Tolvan.servicemenu.desktop"_qs;
    const QString nemo = *prefix + u"/share/nemo/actions/"_qs;
    // The same two commands appear for three readers: plain desktop entries, the KDE service menu
    // and Nemo's actions. The KDE file holds both commands in groups of their own; the others have
    // one file each.
    for (const Entry& e : {
             Entry{apps + u"io.quorvast.Tolvan.AddToBoard.desktop"_qs, u"Desktop Entry"_qs, u"Add to Tolvan Board"_qs,
                   u"tolvan --add-to-board %F"_qs},
             Entry{apps + u"io.quorvast.Tolvan.SendToCard.desktop"_qs, u"Desktop Entry"_qs,
                   u"Send to Tolvan Card\u2026"_qs, u"tolvan --send-to-folder %F"_qs},
             Entry{kde, u"Desktop Action addToTolvanBoard"_qs, u"Add to Tolvan Board"_qs,
                   u"tolvan --add-to-board %F"_qs},
             Entry{kde, u"Desktop Action sendToTolvanCard"_qs, u"Send to Tolvan Card\u2026"_qs,
                   u"tolvan --send-to-folder %F"_qs},
             Entry{nemo + u"tolvan-add-to-board.nemo_action"_qs, u"Nemo Action"_qs, u"Add to Tolvan Board"_qs,
                   u"tolvan --add-to-board %F"_qs},
             Entry{nemo + u"tolvan-send-to-card.nemo_action"_qs, u"Nemo Action"_qs, u"Send to Tolvan Card\u2026"_qs,
                   u"tolvan --send-to-folder %F"_qs},
         }) {
        QFile file(e.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << e.file.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype group = text.indexOf(u'[' + e.group + u']');
        ASSERT_GE(group, 0) << e.file.toStdString();
        // Cuts the text at the next group header, so a line of the other action in the same file
        // cannot satisfy the check. The group's own header is no cut, as the text now starts at
        // its bracket with no line break before it.
        const QString section = text.mid(group).section(u"\n["_qs, 0, 0);
        // The line breaks on both sides make it a whole line: "GenericName=" does not match, nor
        // does a longer name that starts the same way.
        EXPECT_TRUE(section.contains(u"\nName="_qs + e.name + u'\n')) << e.file.toStdString();
        EXPECT_TRUE(section.contains(u"\nExec="_qs + e.exec + u'\n')) << e.file.toStdString();
    }
    QFile add(apps + u"io.quorvast.Tolvan.AddToBoard.desktop"_qs);
    ASSERT_TRUE(add.open(QIODevice::ReadOnly));
    const QByteArray entry = add.readAll();
    EXPECT_TRUE(entry.contains("\nNoDisplay=true\n"));
    // Folders are the one type offered, so a file manager has no reason to propose the entry for
    // other files.
    EXPECT_TRUE(entry.contains("\nMimeType=inode/directory;\n"));
}

} // namespace
} // namespace tolvan
