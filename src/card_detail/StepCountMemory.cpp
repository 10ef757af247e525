#include "card_detail/StepCountMemory.h"

#include <QHash>

#include <ctime>
#include <mutex>

namespace tolvan {

namespace {

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
};

size_t qHash(const Identity& identity, size_t seed = 0) noexcept {
    return qHashMulti(seed, identity.device, identity.inode);
}

struct Entry {
    FileVersion folder;
    StepCountMemory::Kept kept;
};

std::mutex g_mutex;
QHash<Identity, Entry>& table() {
    static QHash<Identity, Entry> entries;
    return entries;
}

bool before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Whether the item cannot change again without its times moving. File systems stamp times from the coarse clock,
// so a time before the coarse moment of the read is over. A time without a fraction of a second may come from a
// file system that keeps whole seconds (or two): it must lie two seconds back.
bool isSettled(const FileVersion& item, const struct timespec& moment) {
    struct timespec latest = moment;
    if (item.changed.tv_nsec == 0 || item.modified.tv_nsec == 0)
        latest.tv_sec -= 2;
    return before(item.changed, latest) && before(item.modified, latest);
}

} // namespace

StepCountMemory::Moment StepCountMemory::now() {
    struct timespec moment {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &moment);
    return moment;
}

namespace {

// What is kept of the folder; the caller holds the lock.
const StepCountMemory::Kept* keptOf(const FileVersion& folder) {
    const auto found = table().constFind(Identity{folder.device, folder.inode});
    if (found == table().constEnd() || !(found->folder == folder))
        return nullptr;
    return &found->kept;
}

} // namespace

std::optional<StepCountMemory::Kept> StepCountMemory::recall(const FileVersion& folder) {
    std::lock_guard lock(g_mutex);
    if (const Kept* kept = keptOf(folder))
        return *kept;
    return std::nullopt;
}

void StepCountMemory::recall(std::span<const FileVersion* const> folders, std::span<std::optional<Kept>> kept) {
    std::lock_guard lock(g_mutex);
    for (size_t i = 0; i < folders.size() && i < kept.size(); ++i) {
        const Kept* found = folders[i] ? keptOf(*folders[i]) : nullptr;
        if (found)
            kept[i] = *found;
        else
            kept[i].reset();
    }
}

void StepCountMemory::remember(const FileVersion& folder, const FileVersion& workingFile,
                               const std::optional<CardTask::Steps>& steps, Moment moment) {
    std::lock_guard lock(g_mutex);
    const Identity identity{folder.device, folder.inode};
    if (!isSettled(folder, moment) || !isSettled(workingFile, moment)) {
        table().remove(identity);
        return;
    }
    if (table().size() >= capacity && !table().contains(identity))
        table().clear();
    table().insert(identity, Entry{folder, Kept{workingFile, steps}});
}

void StepCountMemory::forget() {
    std::lock_guard lock(g_mutex);
    table().clear();
}

} // namespace tolvan
