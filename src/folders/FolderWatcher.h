#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace tolvan {

// Tells the owner when a folder's visible contents changed: an entry of the folder, or an entry directly inside
// one of its subfolders (a task folder, say), was created, removed, renamed or written. Hidden entries (names
// beginning with ".") and anything two or more levels down are ignored.
//
// The watcher reads inotify on a thread of its own and hands on changes in batches: the first change opens a
// batch, changes within the latency join it, and the batch then calls `onChange` at most once, on that thread
// (never the main thread: the receiver hops to the main thread itself before it touches a model). Only changes
// from after the watcher was created are reported. Destroying the watcher stops it: once the destructor has
// returned, `onChange` is not running and will never run again.
class FolderWatcher final {
public:
    static constexpr std::chrono::milliseconds defaultLatency{500};

    // A running watcher, or nothing when the folder cannot be watched (absent, not a folder, or no watch could be
    // set up).
    static std::unique_ptr<FolderWatcher> create(const QUrl& folder, std::function<void()> onChange,
                                                 std::chrono::milliseconds latency = defaultLatency);
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // The identity of the watched folder.
    struct FileIdentity {
        std::int64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    // The filter applied to one batch of changed paths (native bytes): true as soon as one path is the watched
    // folder itself, a direct non-hidden child of it, or a non-hidden entry directly inside a non-hidden child.
    static bool batchPasses(const QList<QByteArray>& changed, const FileIdentity& root);

    struct State;

private:
    FolderWatcher(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace tolvan
