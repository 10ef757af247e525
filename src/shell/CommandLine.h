#pragma once

#include <QByteArray>

#include <optional>

namespace tolvan {

// What `tolvan` answers by itself from its arguments, before any window, display or running instance is reached:
// --help (-h) and --version on standard output with status 0, an unknown option with the usage on standard error
// and status 2. Everything else asks for the app: no options, Qt's own options (-platform, -display, -style, …), or
// a file-manager entry's request (`--add-to-board PATH…`, `--send-to-folder PATH…`, after which every argument is
// a path).
struct CommandLine {
    struct Answer {
        int status = 0;
        QByteArray standardOutput;
        QByteArray standardError;
        bool operator==(const Answer&) const = default;
    };

    // None when the app is to start.
    static std::optional<Answer> answer(int argc, const char* const* argv);
    // Writes the answer, if any, and gives its status; none when the app is to start.
    static std::optional<int> respond(int argc, const char* const* argv);

    static QByteArray usage();
    // "Tolvan <version>" and a line feed.
    static QByteArray versionLine();
};

} // namespace tolvan
