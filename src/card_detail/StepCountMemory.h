#pragma once

#include "card_detail/CardTask.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>

#include <sys/stat.h>

namespace tolvan {

// What the reader of task folders learns of one file-system item: identity, type, size and times.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;
    std::int64_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    static FileVersion of(const struct stat& status);
    static FileVersion of(const struct statx& status);

    bool isDirectory() const { return S_ISDIR(mode); }
    bool isRegularFile() const { return S_ISREG(mode); }
    bool sameItem(const FileVersion& other) const { return device == other.device && inode == other.inode; }
    // The same item, unchanged: identity, type, size and both times equal.
    bool operator==(const FileVersion& other) const {
        return sameItem(other) && ((mode ^ other.mode) & S_IFMT) == 0 && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// The step counts of task folders already read, so that an unchanged task is not read again at the next listing.
// A count is kept under the task folder's identity with the folder's times and the working file's identity, size
// and times. While the folder's times stay the same, no entry of it was added, removed or renamed, so its
// BRIEFING.md is still the regular file it was; while the working file's stay the same, so are its steps.
//
// An item whose times are not yet in the past when it is read could change again within the same tick of the file
// system's clock without its times moving: no count is kept then. Shared by every thread; bounded.
class StepCountMemory {
public:
    StepCountMemory() = delete;

    // The moment a read starts, taken before the first status is read.
    using Moment = struct timespec;
    static Moment now();

    struct Kept {
        FileVersion workingFile;
        std::optional<CardTask::Steps> steps;
    };

    // What was counted in the task folder, when the folder is unchanged since.
    static std::optional<Kept> recall(const FileVersion& folder);
    // The same for several task folders under one lock: kept[i] is what recall(*folders[i]) gives, and nothing where
    // folders[i] is null. Both spans have the same size.
    static void recall(std::span<const FileVersion* const> folders, std::span<std::optional<Kept>> kept);

    // Keeps the count of a task folder whose BRIEFING.md was found a regular file after the folder's status was
    // read, and whose working file had the given status before it was read.
    static void remember(const FileVersion& folder, const FileVersion& workingFile,
                         const std::optional<CardTask::Steps>& steps, Moment moment);

    static void forget();

    // How many task folders are kept at most; the memory starts afresh when it is full.
    static constexpr int capacity = 16384;
};

} // namespace tolvan
