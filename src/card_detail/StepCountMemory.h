#pragma once

#include "card_detail/CardTask.h"

#include <ctime>
#include <optional>

#include <sys/stat.h>

namespace tolvan {

// The step counts of working files already read, so that an unchanged file is not read again at the next listing.
// A count is kept under the file's identity (device and inode) with its size and its modification and change
// times; it is used only while all of them are still the same.
//
// A file whose change time is not yet in the past when it is read could still change within the same tick of the
// file system's clock without its times moving; such a count is not kept. Shared by every thread; bounded.
class StepCountMemory {
public:
    StepCountMemory() = delete;

    // The moment a read starts, taken before the file's status is read.
    using Moment = struct timespec;
    static Moment now();

    // The steps counted for the file with this status (links not followed), or nothing when no count of this very
    // version of the file is kept. The outer optional tells whether a count is kept; the inner one is the count.
    static std::optional<std::optional<CardTask::Steps>> recall(const struct stat& status);

    // Keeps the steps counted for the file whose status, taken through its open descriptor before the read, is
    // given; the moment is the one taken before that status.
    static void remember(const struct stat& status, const std::optional<CardTask::Steps>& steps, Moment moment);

    static void forget();

    // How many counts are kept at most; the memory starts afresh when it is full.
    static constexpr int capacity = 16384;
};

} // namespace tolvan
