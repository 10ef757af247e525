/*
 * Watches a folder and its direct, non-hidden subfolders with inotify on a thread of its own, and
 * calls onChange at most once per batch of changes. The watches are set up before the thread
 * starts; from then on only that thread touches the watch maps. There, run collects events, take
 * turns them into changed paths and keeps the maps in step with subfolders that come and go, and
 * deliver lets batchPasses decide whether the batch matters. The thread shares ownership of State,
 * which therefore outlives a watcher released from inside its own callback.
 */
#include "folders/FolderWatcher.h"

#include "base/DirectoryListing.h"
#include "folders/FileStatus.h"
#include "folders/Paths.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <latch>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>

namespace tolvan {

namespace {

constexpr std::uint32_t kContentsMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr std::uint32_t kRootMask = kContentsMask | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kChildMask = kContentsMask | IN_ONLYDIR | IN_DONT_FOLLOW;
// A folder with more subfolders than this has the changes inside the others go unnoticed.
constexpr std::size_t kMaximumChildWatches = 4096;

bool isHidden(const QByteArray& name) {
    return name.startsWith('.');
}

bool hasIdentity(const QByteArray& path, const FolderWatcher::FileIdentity& identity) {
    FileStatus status;
    return FileStatus::read(path, FileStatus::Links::noFollow, status) == 0 &&
           static_cast<std::int64_t>(status.device) == identity.device && status.inode == identity.inode;
}

} // namespace

struct FolderWatcher::State {
    QByteArray root;
    FileIdentity rootIdentity;
    std::function<void()> onChange;
    std::chrono::milliseconds latency{};
    int inotifyFd = -1;
    int stopFd = -1;
    int rootWatch = -1;
    std::unordered_map<int, QByteArray> childByWatch;
    std::unordered_map<std::string, int> watchByChild;
    // Opened once the creating thread has stored the thread's handle: a callback that releases the watcher reads
    // that handle on the watcher thread.
    std::latch handleStored{1};

    // Runs when the last of watcher and thread lets go, so neither descriptor is closed while poll
    // may still be using it.
    ~State() {
        if (inotifyFd >= 0)
            ::close(inotifyFd);
        if (stopFd >= 0)
            ::close(stopFd);
    }

    void addChildWatch(const QByteArray& name) {
        if (isHidden(name) || childByWatch.size() >= kMaximumChildWatches)
            return;
        const int watch = ::inotify_add_watch(inotifyFd, paths::child(root, name).constData(), kChildMask);
        if (watch < 0)
            return;
        // inotify returns the existing number for a folder that is already watched, as when a
        // subfolder created during setup is both listed and reported. The name stored for that
        // number is dropped before the new one goes in.
        if (auto old = childByWatch.find(watch); old != childByWatch.end())
            watchByChild.erase(old->second.toStdString());
        childByWatch[watch] = name;
        watchByChild[name.toStdString()] = watch;
    }

    void removeChildWatch(const QByteArray& name) {
        const auto found = watchByChild.find(name.toStdString());
        if (found == watchByChild.end())
            return;
        ::inotify_rm_watch(inotifyFd, found->second);
        childByWatch.erase(found->second);
        watchByChild.erase(found);
    }

    void forgetWatch(int watch) {
        const auto found = childByWatch.find(watch);
        if (found == childByWatch.end())
            return;
        const auto byName = watchByChild.find(found->second.toStdString());
        // A subfolder deleted and made again can have its name mapped to a new watch before the
        // old one is forgotten. If "a" has gone from watch 3 to 5, forgetting 3 must leave the
        // entry for 5 in place.
        if (byName != watchByChild.end() && byName->second == watch)
            watchByChild.erase(byName);
        childByWatch.erase(found);
    }

    // Turns one inotify event into the changed path it stands for.
    void take(const inotify_event& event, QList<QByteArray>& batch) {
        // Tested before any lookup, because this event carries wd -1, which would equal rootWatch
        // once the root's watch is gone.
        if (event.mask & IN_Q_OVERFLOW) {
            batch.append(root); // events were lost: take it that the folder changed
            return;
        }
        const QByteArray name = event.len > 0 ? QByteArray(event.name) : QByteArray();
        if (event.wd == rootWatch) {
            if (event.mask & IN_IGNORED) {
                rootWatch = -1;
                return;
            }
            if (name.isEmpty()) {
                batch.append(root);
                return;
            }
            if (event.mask & IN_ISDIR) {
                // A watch follows the inode, not the name, so a folder moved away would go on
                // reporting changes under its old path. A deleted one needs no such step: the
                // kernel drops its watch and sends IN_IGNORED.
                if (event.mask & IN_MOVED_FROM)
                    removeChildWatch(name);
                if (event.mask & (IN_CREATE | IN_MOVED_TO))
                    addChildWatch(name);
            }
            batch.append(paths::child(root, name));
            return;
        }
        const auto child = childByWatch.find(event.wd);
        // Events still queued for a watch that was removed end here.
        if (child == childByWatch.end())
            return;
        if (event.mask & IN_IGNORED) {
            forgetWatch(event.wd);
            return;
        }
        const QByteArray childPath = paths::child(root, child->second);
        batch.append(name.isEmpty() ? childPath : paths::child(childPath, name));
    }

    void deliver(const QList<QByteArray>& batch) {
        if (!batchPasses(batch, rootIdentity))
            return;
        try {
            onChange();
        } catch (...) {
            // The receiver's failure is its own; the watcher keeps running.
        }
    }

    // Loops until stopFd becomes readable or poll fails. The first change sets the deadline and
    // later ones join the batch without moving it, so a steady stream of changes cannot postpone
    // delivery. With a latency of 200 ms, changes at 0, 50 and 150 ms give one delivery at about
    // 200 ms.
    void run() {
        using Clock = std::chrono::steady_clock;
        QList<QByteArray> batch;
        std::optional<Clock::time_point> deadline;
        alignas(inotify_event) char buffer[16 * 1024];
        while (true) {
            int timeout = -1;
            if (deadline) {
                // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and make
                // the loop spin until the deadline.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
                timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
            }
            pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout);
            if (ready < 0 && errno != EINTR)
                return;
            // Checked before the events, so a stop drops a batch that is still waiting.
            if (ready > 0 && fds[1].revents != 0)
                return;
            if (ready > 0 && (fds[0].revents & POLLIN)) {
                const ssize_t length = ::read(inotifyFd, buffer, sizeof buffer);
                for (ssize_t at = 0; length > 0 && at < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    take(*event, batch);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
                if (!batch.isEmpty() && !deadline)
                    deadline = Clock::now() + latency;
            }
            if (deadline && Clock::now() >= *deadline) {
                QList<QByteArray> paths;
                paths.swap(batch);
                deadline.reset();
                deliver(paths);
            }
        }
    }
};

// Returns at the first path that matters. With the root at /w, the paths /w/a and /w/a/x.txt pass,
// while /w/.a, /w/.a/x.txt and /w/a/b/c do not.
bool FolderWatcher::batchPasses(const QList<QByteArray>& changed, const FileIdentity& root) {
    for (const QByteArray& path : changed) {
        // The watched folder itself.
        if (hasIdentity(path, root))
            return true;
        if (isHidden(paths::lastComponent(path)))
            continue;
        // A direct child (also one that was just removed).
        const QByteArray parent = paths::parent(path);
        if (hasIdentity(parent, root))
            return true;
        // An entry directly inside a direct, non-hidden child, such as a file in a task folder.
        if (parent != "/" && !isHidden(paths::lastComponent(parent)) && hasIdentity(paths::parent(parent), root))
            return true;
    }
    return false;
}

std::unique_ptr<FolderWatcher> FolderWatcher::create(const QUrl& folder, std::function<void()> onChange,
                                                     std::chrono::milliseconds latency) {
    if (!folder.isLocalFile() || !onChange)
        return nullptr;
    const QByteArray given = QFile::encodeName(folder.toLocalFile());
    FileStatus status;
    if (FileStatus::read(given, FileStatus::Links::follow, status) != 0 || !status.isDirectory())
        return nullptr;
    // The changed paths are built from the real path, so that they can be compared with the folder by identity.
    char* real = ::realpath(given.constData(), nullptr);
    if (!real)
        return nullptr;
    auto state = std::make_shared<State>();
    state->root = real;
    std::free(real);
    state->rootIdentity = {static_cast<std::int64_t>(status.device), status.inode};
    state->onChange = std::move(onChange);
    state->latency = latency;
    state->inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state->stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state->inotifyFd < 0 || state->stopFd < 0)
        return nullptr;
    // The root is watched before it is listed, so a subfolder created in between is listed,
    // reported or both, but not missed.
    state->rootWatch = ::inotify_add_watch(state->inotifyFd, state->root.constData(), kRootMask);
    if (state->rootWatch < 0)
        return nullptr;
    if (DirectoryListing listing = DirectoryListing::open(state->root.constData()); listing.isOpen()) {
        while (const dirent* entry = listing.next()) {
            const QByteArray name(entry->d_name);
            if (isHidden(name))
                continue;
            bool isDirectory = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                FileStatus child;
                isDirectory =
                    FileStatus::read(paths::child(state->root, name), FileStatus::Links::noFollow, child) == 0 &&
                    child.isDirectory();
            }
            if (isDirectory)
                state->addChildWatch(name);
        }
    }
    try {
        return std::unique_ptr<FolderWatcher>(new FolderWatcher(std::move(state)));
    } catch (const std::system_error&) {
        return nullptr; // no thread to watch on
    }
}

FolderWatcher::FolderWatcher(std::shared_ptr<State> state)
    : m_state(std::move(state)) {
    // The thread captures the shared state and not the watcher, which a callback may destroy while
    // run is still on the stack.
    m_thread = std::thread([state = m_state] {
        ::pthread_setname_np(::pthread_self(), "folder-watcher");
        state->handleStored.wait();
        state->run();
    });
    m_state->handleStored.count_down();
}

// From another thread this waits for a callback in progress, so the caller must not hold a lock
// that onChange needs.
FolderWatcher::~FolderWatcher() {
    const std::uint64_t one = 1;
    // Nothing reads stopFd, so it stays readable after this write, and the thread sees the stop
    // even if it was not in poll at that moment.
    [[maybe_unused]] const ssize_t written = ::write(m_state->stopFd, &one, sizeof one);
    if (!m_thread.joinable())
        return;
    // Released from its own callback: the thread finishes by itself once the callback returns.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

} // namespace tolvan
