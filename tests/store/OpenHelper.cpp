// A second (third, ...) process for the test of start-ups at the same moment.
//   tolvan_open_helper <path> <start>   prints "ready", waits until it can share the lock on the file <start> (the
//                                       test holds it exclusively until every helper is ready, so that all go at
//                                       once), then opens, configures and migrates the database at path as start-up
//                                       does; prints "migrated <version>" and exits 0, or prints the error, exits 1
#include "base/DescribedError.h"
#include "store/MigrationOutcome.h"
#include "store/SQLiteConnection.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const int start = ::open(QFile::encodeName(args.at(2)).constData(), O_RDONLY | O_CLOEXEC);
    if (start < 0)
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    if (::flock(start, LOCK_SH) != 0)
        return 2;
    try {
        auto connection = tolvan::SQLiteConnection::open(args.at(1), tolvan::SQLiteConnection::Access::readWrite);
        connection->configure();
        const tolvan::MigrationOutcome outcome = tolvan::Schema::migrate(*connection);
        std::printf("migrated %d\n", outcome.toVersion);
        return 0;
    } catch (const tolvan::DescribedError& e) {
        std::printf("%s\n", e.description().toUtf8().constData());
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
    }
    return 1;
}
