// What `tolvan` answers by itself: --help, --version and an unknown option, with no display and no instance.
#include "shell/CommandLine.h"
#include "platform/BundleInfo.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

#include <vector>

namespace tolvan {
namespace {

// Puts the program's name in front, as main receives it, so the cases list only what follows. The
// vector is a copy, which leaves the case unchanged. No null pointer ends the array; its length is
// given by the count alone.
std::optional<CommandLine::Answer> answerTo(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "tolvan");
    return CommandLine::answer(int(arguments.size()), arguments.data());
}

TEST(CommandLine, answersHelpVersionAndUnknownOptionsAndLeavesEverythingElseToTheApp) {
    // An answer holds the exit status, then the text for standard output, then the text for
    // standard error.
    const CommandLine::Answer help{0, CommandLine::usage(), {}};
    const CommandLine::Answer version{0, "Tolvan " + BundleInfo::main().version().toUtf8() + "\n", {}};
    // An unknown option gives status 2 and leaves standard output empty; the complaint and the
    // usage both go to standard error.
    const auto unknown = [](const QByteArray& option) {
        return CommandLine::Answer{2, {}, "tolvan: unknown option \u2018" + option + "\u2019\n" + CommandLine::usage()};
    };
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        std::optional<CommandLine::Answer> answer; // none: the app starts
    };
    // The rows fix how far the options are read. In "-platform xcb --nope" the Qt option takes
    // "xcb" as its value, so "--nope" is the next option and is refused. After "-qwindowtitle" the
    // word "--help" is a value, and after "--add-to-board" or "--" it is no longer an option, so
    // the app starts.
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"help", {"--help"}, help},
        {"shortHelp", {"-h"}, help},
        {"version", {"--version"}, version},
        {"unknownLong", {"--frobnicate"}, unknown("--frobnicate")},
        {"unknownShort", {"-x"}, unknown("-x")},
        {"unknownAfterQtOption", {"-platform", "xcb", "--nope"}, unknown("--nope")},
        {"addToBoard", {"--add-to-board", "/a", "/b"}, std::nullopt},
        {"sendToFolder", {"--send-to-folder", "/a"}, std::nullopt},
        {"pathsThatLookLikeOptions", {"--add-to-board", "--help", "-x"}, std::nullopt},
        {"qtOptionWithValue", {"-platform", "offscreen"}, std::nullopt},
        {"qtOptionWithTwoDashes", {"--style", "Fusion"}, std::nullopt},
        {"qtValueThatLooksLikeAnOption", {"-qwindowtitle", "--help"}, std::nullopt},
        {"qtFlag", {"-reverse"}, std::nullopt},
        {"qtOptionWithEquals", {"-style=Fusion"}, std::nullopt},
        {"sessionRestore", {"-session", "1234abc"}, std::nullopt},
        {"notAnOption", {"/some/folder"}, std::nullopt},
        {"aLoneDash", {"-"}, std::nullopt},
        {"endOfOptions", {"--", "--help"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(answerTo(c.arguments), c.answer);
    }
}

TEST(CommandLine, theUsageNamesEveryOption) {
    const QByteArray usage = CommandLine::usage();
    // The two path options are looked for together with their argument, so the usage must show
    // that they take paths.
    for (const char* option : {"--add-to-board PATH\u2026", "--send-to-folder PATH\u2026", "--help", "--version"})
        EXPECT_TRUE(usage.contains(option)) << option;
}

// The built program, with no display, a home of its own and no XDG variables but an empty runtime folder: each
// answer comes within a second, and nothing is made anywhere (no lock or socket of an instance, no data, no
// settings).
TEST(CommandLineProcess, answersWithoutADisplayOrAnInstanceWithinASecond) {
    struct Case {
        const char* name;
        QStringList arguments;
        int status;
        QByteArray standardOutput;
        QByteArray standardError;
    };
    const QByteArray version = "Tolvan " + BundleInfo::main().version().toUtf8() + "\n";
    const Case cases[] = {
        {"help", {u"--help"_qs}, 0, CommandLine::usage(), {}},
        {"version", {u"--version"_qs}, 0, version, {}},
        {"unknown", {u"--bogus"_qs}, 2, {}, "tolvan: unknown option \u2018--bogus\u2019\n" + CommandLine::usage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so that something made by one run cannot be counted in
        // another.
        const QString home = test::makeTempDirectory(u"cli-home"_qs);
        ASSERT_TRUE(QDir().mkpath(home + u"/run"_qs));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // keys() returns a list of its own, so removing variables while going through it is fine.
        for (const QString& name : environment.keys()) {
            if (name.startsWith(u"XDG_") || name == u"DISPLAY" || name == u"WAYLAND_DISPLAY" ||
                name == u"QT_QPA_PLATFORM" || name == u"DBUS_SESSION_BUS_ADDRESS")
                environment.remove(name);
        }
        environment.insert(u"HOME"_qs, home);
        // Set after the loop, which removes every variable starting with XDG_, this one included.
        environment.insert(u"XDG_RUNTIME_DIR"_qs, home + u"/run"_qs);
        QProcess tolvan;
        tolvan.setProcessEnvironment(environment);
        QElapsedTimer timer;
        // Started before the process, so the measured time includes starting it. The 5 seconds
        // below only bound a hang; the requirement is the one second.
        timer.start();
        tolvan.start(QStringLiteral(TOLVAN_APP), c.arguments);
        ASSERT_TRUE(tolvan.waitForFinished(5000));
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_EQ(tolvan.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tolvan.exitCode(), c.status);
        EXPECT_EQ(tolvan.readAllStandardOutput(), c.standardOutput);
        EXPECT_EQ(tolvan.readAllStandardError(), c.standardError);
        QStringList made;
        // Hidden finds names starting with a dot, and System finds sockets, which a plain listing
        // would leave out.
        for (QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            made.append(it.next());
        // The one entry allowed is the runtime folder that the test made itself, and it must still
        // be empty.
        EXPECT_EQ(made, QStringList{home + u"/run"_qs});
    }
}

} // namespace
} // namespace tolvan
