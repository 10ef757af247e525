/*
 * Holds the process-wide fault function behind a mutex, with an atomic flag beside it so that
 * calls return without locking while none is installed.
 */
#include "folders/FileSystemFaults.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace tolvan {

namespace {
std::atomic<bool> g_active{false};
std::mutex g_mutex;
std::shared_ptr<const FileSystemFaults::Function> g_function;
} // namespace

void FileSystemFaults::install(Function function) {
    std::lock_guard lock(g_mutex);
    g_function = function ? std::make_shared<const Function>(std::move(function)) : nullptr;
    g_active.store(g_function != nullptr, std::memory_order_release);
}

void FileSystemFaults::clear() {
    install(nullptr);
}

bool FileSystemFaults::isActive() {
    return g_active.load(std::memory_order_acquire);
}

int FileSystemFaults::forcedErrno(const QByteArray& nativePath) {
    if (!g_active.load(std::memory_order_acquire))
        return 0;
    // The pointer is copied under the lock and called outside it, so the function may itself call
    // install or clear, and it stays alive if another thread replaces it meanwhile.
    std::shared_ptr<const Function> function;
    {
        std::lock_guard lock(g_mutex);
        function = g_function;
    }
    return function ? (*function)(nativePath) : 0;
}

} // namespace tolvan
