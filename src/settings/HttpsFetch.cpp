/*
 * Passes each fetch on to a function found by name in a separate library, which is loaded when the
 * first fetch asks for it.
 */
#include "settings/HttpsFetch.h"

#include "platform/AppModule.h"

#include <QtDebug>

namespace tolvan {

namespace {

// The transport's entry point, loaded at the first fetch.
HttpsFetchTransport transport() {
    // The static is set once, so a failed load is remembered as null: the warning is logged once
    // and later fetches fail without another attempt.
    static const HttpsFetchTransport entry = []() {
        QString failure;
        auto* get = reinterpret_cast<HttpsFetchTransport>(
            AppModule::entryPoint(httpsFetchTransportFileName, httpsFetchTransportName, &failure));
        if (!get)
            qWarning("Nothing can be fetched over https: %s", qUtf8Printable(failure));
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
