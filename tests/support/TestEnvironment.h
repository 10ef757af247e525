#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <QTest>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <type_traits>

// GoogleTest prints a QString as its text rather than as a list of UTF-16 units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tolvan::test {

// The temporary home of this test process (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME
// and XDG_RUNTIME_DIR all point inside it). Removed when the process ends.
QString homeDirectory();

// A fresh, empty directory inside the temporary home, unique per call.
QString makeTempDirectory(const QString& prefix = QStringLiteral("case"));

// Runs the event loop until the predicate holds or the time-out passes; returns whether it holds.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// Runs a task to completion on the event loop and returns its value or rethrows its exception. (QCoro's waitFor
// alone never returns when the task throws.)
template <typename T> T await(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    auto wrapper = [](QCoro::Task<T> t, std::exception_ptr& e, auto& v) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                v.emplace(true);
            } else {
                v.emplace(co_await std::move(t));
            }
        } catch (...) {
            e = std::current_exception();
        }
    };
    auto wrapped = wrapper(std::move(task), error, value);
    QCoro::waitFor(std::move(wrapped));
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}
template <typename T> T awaitOrThrow(QCoro::Task<T>&& task) { return await(std::move(task)); }

// The folder where view tests save screenshots ($TOLVAN_SCREENSHOT_DIR, else build/screenshots).
QString screenshotDirectory();

} // namespace tolvan::test

namespace tolvan::test::detail {
// Creates the application object; the widgets library replaces it with a QApplication.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);
} // namespace tolvan::test::detail
