#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <QTest>

#include <functional>
#include <memory>

namespace tolvan::test {

// The temporary home of this test process (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME
// and XDG_RUNTIME_DIR all point inside it). Removed when the process ends.
QString homeDirectory();

// A fresh, empty directory inside the temporary home, unique per call.
QString makeTempDirectory(const QString& prefix = QStringLiteral("case"));

// Runs the event loop until the predicate holds or the time-out passes; returns whether it holds.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// Runs a task to completion on the event loop and returns its value (rethrows its exception).
template <typename T> T await(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }
inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

// The folder where view tests save screenshots ($TOLVAN_SCREENSHOT_DIR, else build/screenshots).
QString screenshotDirectory();

} // namespace tolvan::test

namespace tolvan::test::detail {
// Creates the application object; the widgets library replaces it with a QApplication.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);
} // namespace tolvan::test::detail
