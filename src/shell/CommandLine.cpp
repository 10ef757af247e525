/*
 * Decides from the arguments alone whether the program prints something and exits or goes on to
 * start the app. The answer comes from one pass from left to right that stops at the first
 * argument that settles the matter, and is then written to the standard streams, its status going
 * back to the caller. The tables of Qt's option names keep those options from being refused as
 * unknown.
 */
#include "shell/CommandLine.h"

#include "platform/BundleInfo.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace tolvan {

namespace {

// The options Qt's application reads itself (as "-name" or "--name"), with or without a value after them.
constexpr std::string_view qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowtitle",
    "title",    "qwindowicon",        "icon",          "session", "display",         "name",     "visual",
    "style",    "stylesheet",
};
// These take no value, so the argument after one is examined in its own right.
constexpr std::string_view qtFlags[] = {"reverse", "testability", "sync", "nograb", "dograb", "widgetcount"};
// Written "-name=value".
constexpr std::string_view qtOptionsWithEquals[] = {"qmljsdebugger", "style", "stylesheet"};

template <std::size_t n> bool contains(const std::string_view (&names)[n], std::string_view name) {
    for (const std::string_view known : names) {
        if (known == name)
            return true;
    }
    return false;
}

} // namespace

QByteArray CommandLine::usage() {
    return QByteArrayLiteral("Usage: tolvan [OPTION]\n"
                             "   or: tolvan --add-to-board PATH\u2026\n"
                             "   or: tolvan --send-to-folder PATH\u2026\n"
                             "Opens the Tolvan work board, or hands the request to the Tolvan that runs already.\n"
                             "\n"
                             "  --add-to-board PATH\u2026    add the folders to the board as cards\n"
                             "  --send-to-folder PATH\u2026  copy or move the files into a card's folder, chosen in a "
                             "panel\n"
                             "  -h, --help              show this help and exit\n"
                             "  --version               show the version and exit\n"
                             "\n"
                             "Qt's own options (-platform, -display, -style, \u2026) are read as well.\n");
}

QByteArray CommandLine::versionLine() {
    return QByteArrayLiteral("Tolvan ") + BundleInfo::main().version().toUtf8() + '\n';
}

// Starts at 1 because argv[0] is the program's name. The first decisive argument wins: "--version
// --bogus" gives the version with status 0, "--bogus --version" gives status 2.
std::optional<CommandLine::Answer> CommandLine::answer(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // Tested before the help options, so that in "--add-to-board --help" the second word
        // counts as a path.
        if (argument == "--add-to-board" || argument == "--send-to-folder" || argument == "--")
            return std::nullopt; // the rest are paths
        if (argument == "--help" || argument == "-h")
            return Answer{0, usage(), {}};
        if (argument == "--version")
            return Answer{0, versionLine(), {}};
        // The size test comes first because front() needs a non-empty view; it also lets a lone
        // "-" pass.
        if (argument.size() < 2 || argument.front() != '-')
            continue; // not an option; the app does not read it
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        // "-style=fusion" is looked up as "style" and accepted, while "-platform=xcb" is refused,
        // since "platform" takes its value only as the next argument.
        if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
            if (contains(qtOptionsWithEquals, name.substr(0, equals)))
                continue;
        } else if (contains(qtFlags, name)) {
            continue;
        } else if (contains(qtOptionsWithValue, name)) {
            // Steps over the value, so one that begins with a dash is not judged as an option. If
            // the value is missing, the index passes argc and the loop simply ends.
            ++i;
            continue;
        }
        return Answer{2,
                      {},
                      QByteArrayLiteral("tolvan: unknown option \u2018") +
                          QByteArray(argument.data(), argument.size()) + QByteArrayLiteral("\u2019\n") + usage()};
    }
    return std::nullopt;
}

std::optional<int> CommandLine::respond(int argc, const char* const* argv) {
    const std::optional<Answer> answered = answer(argc, argv);
    if (!answered)
        return std::nullopt;
    std::fwrite(answered->standardOutput.constData(), 1, size_t(answered->standardOutput.size()), stdout);
    std::fwrite(answered->standardError.constData(), 1, size_t(answered->standardError.size()), stderr);
    // A null stream flushes every open output stream, so both texts are out before the caller gets
    // the status.
    std::fflush(nullptr);
    return answered->status;
}

} // namespace tolvan
