#include "card_detail/StepCountMemory.h"

#include <QHash>

#include <mutex>

namespace tolvan {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

size_t qHash(const Identity& identity, size_t seed = 0) noexcept {
    return qHashMulti(seed, static_cast<quint64>(identity.device), static_cast<quint64>(identity.inode));
}

struct Version {
    off_t size = 0;
    struct timespec modified {};
    struct timespec changed {};

    static Version of(const struct stat& st) { return Version{st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const Version& other) const {
        return size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
               changed.tv_nsec == other.changed.tv_nsec;
    }
};

struct Kept {
    Version version;
    std::optional<CardTask::Steps> steps;
};

std::mutex g_mutex;
QHash<Identity, Kept>& kept() {
    static QHash<Identity, Kept> table;
    return table;
}

bool before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether the file cannot change again without its change time moving. File systems stamp times from the coarse
// clock, so a time before the coarse moment of the read is already over. A time without a fraction of a second
// may come from a file system that keeps whole seconds (or two): it must lie two seconds back.
bool isSettled(const struct stat& st, const struct timespec& moment) {
    struct timespec latest = moment;
    if (st.st_ctim.tv_nsec == 0 || st.st_mtim.tv_nsec == 0)
        latest.tv_sec -= 2;
    return before(st.st_ctim, latest) && before(st.st_mtim, latest);
}

} // namespace

StepCountMemory::Moment StepCountMemory::now() {
    struct timespec moment {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &moment);
    return moment;
}

std::optional<std::optional<CardTask::Steps>> StepCountMemory::recall(const struct stat& status) {
    std::lock_guard lock(g_mutex);
    const auto found = kept().constFind(Identity{status.st_dev, status.st_ino});
    if (found == kept().constEnd() || !(found->version == Version::of(status)))
        return std::nullopt;
    return found->steps;
}

void StepCountMemory::remember(const struct stat& status, const std::optional<CardTask::Steps>& steps, Moment moment) {
    std::lock_guard lock(g_mutex);
    const Identity identity{status.st_dev, status.st_ino};
    if (!isSettled(status, moment)) {
        kept().remove(identity);
        return;
    }
    if (kept().size() >= capacity && !kept().contains(identity))
        kept().clear();
    kept().insert(identity, Kept{Version::of(status), steps});
}

void StepCountMemory::forget() {
    std::lock_guard lock(g_mutex);
    kept().clear();
}

} // namespace tolvan
