#include "settings/HttpsFetch.h"

#include <QtDebug>

#include <dlfcn.h>

namespace tolvan {

namespace {

// The transport's entry point, loaded at the first fetch and kept for the process's life; found through the
// program's run path like the app's other modules.
HttpsFetchTransport transport() {
    static const HttpsFetchTransport entry = []() -> HttpsFetchTransport {
        void* library = ::dlopen(httpsFetchTransportFileName, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qWarning("Nothing can be fetched over https: %s", ::dlerror());
            return nullptr;
        }
        auto* get = reinterpret_cast<HttpsFetchTransport>(::dlsym(library, httpsFetchTransportName));
        if (!get)
            qWarning("Nothing can be fetched over https: %s", ::dlerror());
        return get;
    }();
    return entry;
}

} // namespace

QCoro::Task<HttpsFetch::Result> HttpsFetch::get(QUrl url, QString expectedHost, Limits limits) {
    const HttpsFetchTransport get = transport();
    if (!get)
        co_return Result{};
    co_return co_await get(std::move(url), std::move(expectedHost), limits);
}

} // namespace tolvan
