/*
 * Holds the path of the temporary home and makes test folders in it. setHomeDirectory has to run
 * before makeTempDirectory, because the path is empty until then.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>

namespace tolvan::test {

namespace {
QString& homeStorage() {
    static QString path;
    return path;
}
} // namespace

void setHomeDirectory(const QString& path) { homeStorage() = path; }

QString homeDirectory() { return homeStorage(); }

QString makeTempDirectory(const QString& prefix) {
    static std::atomic<int> counter{0};
    // The counter is shared by all prefixes: "a" and then "b" give tmp/a-0 and tmp/b-1.
    const QString path = QDir(homeDirectory()).filePath(
        QStringLiteral("tmp/%1-%2").arg(prefix).arg(counter.fetch_add(1)));
    QDir().mkpath(path);
    // Resolves symbolic links, which needs the folder to exist already.
    return QDir(path).canonicalPath();
}

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs) {
    return QTest::qWaitFor(predicate, timeoutMs);
}

QString screenshotDirectory() {
    QString dir = qEnvironmentVariable("TOLVAN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir::current().filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace tolvan::test
