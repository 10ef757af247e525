#pragma once

#include <QString>

namespace tolvan {

// The app's private folder in the user's runtime directory, where the per-user locks and sockets live: the app's
// instance lock and socket, and the badge companion's lock.
class RuntimeFolder {
public:
    // "$XDG_RUNTIME_DIR/tolvan" when the runtime directory is set and absolute, else "/tmp/tolvan-<uid>". Made 0700
    // when missing; refused (empty) when it is not a folder owned by this user and private to them.
    static QString path();
};

// The lock that the badge companion `tolvan-finder-sync` holds while it runs, one companion per user:
// "finder-sync.lock" in the runtime folder, taken with flock.
class FinderSyncLock {
public:
    FinderSyncLock() = default;
    ~FinderSyncLock();
    FinderSyncLock(const FinderSyncLock&) = delete;
    FinderSyncLock& operator=(const FinderSyncLock&) = delete;

    static QString path();

    // Takes the lock for the life of this object; false when another holder has it or it cannot be opened.
    bool take();
    bool holds() const { return m_fd >= 0; }

    // Whether some process (or another object of this one) holds the lock now.
    static bool isHeld();

private:
    int m_fd = -1;
};

} // namespace tolvan
