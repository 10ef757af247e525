/*
 * Keeps one process-wide replacement for file owners, immutable attributes and the process's
 * account. install swaps both globals under the mutex before it sets g_active, and readers test
 * that flag first, so they take no lock while nothing is installed.
 */
#include "folders/FileAttributeFaults.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace tolvan {

namespace {

std::atomic<bool> g_active{false};
std::mutex g_mutex;
std::shared_ptr<const FileAttributeFaults::Function> g_function;
std::optional<unsigned> g_processUser;

} // namespace

void FileAttributeFaults::install(Function function, std::optional<unsigned> processUser) {
    std::lock_guard lock(g_mutex);
    g_function = function ? std::make_shared<const Function>(std::move(function)) : nullptr;
    g_processUser = processUser;
    g_active.store(g_function != nullptr || processUser.has_value(), std::memory_order_release);
}

void FileAttributeFaults::clear() {
    install(nullptr);
}

FileAttributeFaults::Forced FileAttributeFaults::forced(const QByteArray& nativePath) {
    if (!g_active.load(std::memory_order_acquire))
        return {};
    // The shared pointer keeps the function alive if install replaces it meanwhile, and calling it
    // outside the lock lets it use this class without a deadlock.
    std::shared_ptr<const Function> function;
    {
        std::lock_guard lock(g_mutex);
        function = g_function;
    }
    return function ? (*function)(nativePath) : Forced{};
}

unsigned FileAttributeFaults::processUser() {
    if (g_active.load(std::memory_order_acquire)) {
        std::lock_guard lock(g_mutex);
        if (g_processUser)
            return *g_processUser;
    }
    static const unsigned user = ::geteuid(); // the app never changes the account it runs as
    return user;
}

} // namespace tolvan
