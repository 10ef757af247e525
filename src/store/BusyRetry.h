#pragma once

#include "store/SQLiteError.h"

#include <chrono>

namespace tolvan {

// How long one step of configuring or migrating waits for another process, as long as the busy time-out.
inline constexpr std::chrono::milliseconds busyRetryBound{5000};

// Whether SQLite refused the step because another connection holds a lock (SQLITE_BUSY and its extended codes).
bool isBusy(const SQLiteError& error);

// Sleeps before the next try of a busy step: a few milliseconds at first, longer as the tries go on.
void pauseBeforeRetry(int attempt);

// Runs step, and runs it again while it fails busy, until busyRetryBound has passed since the first try; then the
// last error is thrown. SQLite calls no busy handler for some locks (changing the journal mode of a new file, or a
// read lock that must become a write lock while another process writes): a step that takes one of those fails at
// once although the busy time-out is set, so the steps of opening a database that may be opened by another process
// at the same moment go through here. A step must leave nothing half done when it throws.
template <typename F> auto retryWhileBusy(F&& step) {
    const auto deadline = std::chrono::steady_clock::now() + busyRetryBound;
    for (int attempt = 0;; ++attempt) {
        try {
            return step();
        } catch (const SQLiteError& error) {
            if (!isBusy(error) || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        pauseBeforeRetry(attempt);
    }
}

} // namespace tolvan
