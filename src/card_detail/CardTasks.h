#pragma once

#include "card_detail/CardTask.h"
#include "folders/FolderEntry.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace tolvan {

// Which top-level entries of a card's folder are tasks, and the steps in each task's working file.
//
// A task folder is a direct child of the card folder that is listed as a directory, whose name starts with an ASCII
// digit, that is a real folder (no symbolic link, no package) and that holds a regular file "BRIEFING.md". Beside it
// the working file "tolvan.md" holds one markdown checkbox line per step.
//
// Nothing here throws or writes: a failure gives the negative answer (false, or nothing). Every file call goes
// through the FileSystemFaults seam, and every operation may run on any thread.
class CardTasks {
public:
    CardTasks() = delete;

    // The largest working file that is read.
    static constexpr std::int64_t workingFileLimit = 262144;
    static constexpr const char* workingFileName = "tolvan.md";
    static constexpr const char* briefingFileName = "BRIEFING.md";

    // An open fenced code block while steps are counted.
    struct Fence {
        QChar mark;       // a backtick or a tilde
        qsizetype length; // how many marks opened it, at least 3
        QStringView rest; // the rest of the opening line after the marks (a view into the line given)
        bool operator==(const Fence& other) const {
            return mark == other.mark && length == other.length && rest == other.rest;
        }
    };

    struct StepCount {
        std::int64_t done = 0;
        std::int64_t total = 0;
        bool operator==(const StepCount&) const = default;
    };

    // The task folders among the card folder's entries, each with its steps, ordered by number and then by name in
    // the file manager's order (stable).
    static QList<CardTask> readTasks(const QList<FolderEntry>& entries);

    // The leading number of a folder name (see TaskFolderNumber).
    static std::optional<std::int64_t> leadingNumber(QStringView name);
    // The task number when the entry is a task folder.
    static std::optional<std::int64_t> taskNumber(const FolderEntry& entry);
    // A real directory, not a symbolic link and not a package.
    static bool isPlainFolder(const QUrl& url);

    // The text of a working file: a regular file of at most workingFileLimit bytes, opened without following a
    // link and without blocking, read in one call and decoded as UTF-8 (invalid sequences become U+FFFD).
    static std::optional<QString> readWorkingFile(const QUrl& url);

    static StepCount countSteps(QStringView text);
    static std::optional<Fence> parseFence(QStringView line);
    // True for a ticked step, false for an open one, nothing for any other line.
    static std::optional<bool> stepMark(QStringView line);

    // Step counts are kept per working file (its identity, size and change times), so a file that has not changed
    // since it was counted is not read again. Tests and benchmarks empty the memory to read everything afresh.
    static void forgetStepCounts();
};

} // namespace tolvan
