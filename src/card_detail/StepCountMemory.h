#pragma once

#include "card_detail/CardTask.h"
#include "folders/FileVersion.h"

#include <ctime>
#include <optional>
#include <span>

namespace tolvan {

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
