/*
 * Recognizes busy SQLite errors and spaces out retries.
 */
#include "store/BusyRetry.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace tolvan {

bool isBusy(const SQLiteError& error) {
    return (error.code() & 0xff) == SQLITE_BUSY;
}

void pauseBeforeRetry(int attempt) {
    // Attempts 0 to 5 wait 1 to 32 ms, later ones 50.
    const int milliseconds = std::min(1 << std::min(attempt, 6), 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace tolvan
