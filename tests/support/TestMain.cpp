// The main of every test executable: a private home and XDG directories, then the application, then the tests.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tolvan::test {
// Declared here because the header does not offer it to the tests; TestEnvironment.cpp defines it.
void setHomeDirectory(const QString& path);
}

// The environment is complete before the application object exists, so nothing created with it
// sees the real home. The temporary home is declared before the application and therefore outlives
// it.
int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tolvan-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = QDir(home.path()).canonicalPath();
    const auto sub = [&](const char* name) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        return path.toLocal8Bit();
    };
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", sub(".config"));
    qputenv("XDG_DATA_HOME", sub(".local/share"));
    qputenv("XDG_CACHE_HOME", sub(".cache"));
    qputenv("XDG_STATE_HOME", sub(".local/state"));
    // The XDG specification wants the runtime directory open to its owner only, hence mode 0700.
    const QByteArray runtime = sub("run");
    ::chmod(runtime.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime);
    qunsetenv("TOLVAN_APP_GROUP");
    tolvan::test::setHomeDirectory(root);

    ::testing::InitGoogleTest(&argc, argv);
    // Comes after GoogleTest has taken its own flags out of the arguments.
    auto app = tolvan::test::detail::makeApplication(argc, argv);
    return RUN_ALL_TESTS();
}
