// The badge companion's reload of a board of 2,000 cards when nothing changed (the reload that follows every write
// of the app), against its floor: opening a read-only connection to the same file, reading "PRAGMA user_version"
// and stepping the same SELECT, reading its three columns, with the bare SQLite interface.
//
// The closing ratio is the median of paired rounds (PairedRatio.h).
#include "PairedRatio.h"

#include "finder_extension/BadgeController.h"
#include "finder_extension/TolvanFinderSyncExtension.h"
#include "store/AppGroupContainer.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kCards = 2000;
// An even number, so the floor and the reload each go first in 100 rounds.
constexpr int kRounds = 200;

// Counts the calls, draws nothing.
class CountingController final : public tolvan::BadgeController {
public:
    void setBadgeImage(const QByteArray&, const QString&, const QString&) override {}
    // The count is never reset. It covers the first reload and all later ones, which lets the
    // benchmark notice a single extra call.
    void setBadgeIdentifier(const QString&, const QUrl&) override { ++badgeCalls; }
    void setDirectoryURLs(const QList<QUrl>& list) override { directories = list.size(); }
    int badgeCalls = 0;
    qsizetype directories = 0;
};

// The extension keeps company with the controller passed to it, so the controller is declared
// before it and destroyed after it. The temporary folder is declared first and is therefore
// removed last.
struct Companion {
    QTemporaryDir home{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    QString path;
    CountingController controller;
    std::unique_ptr<tolvan::TolvanFinderSyncExtension> extension;

    Companion() {
        // The variables must be set before the container is resolved and the extension made, so
        // that paths taken from them lie in the temporary folder and not in the user's own.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
        const tolvan::AppGroupContainer container = tolvan::AppGroupContainer::resolve();
        // SQLite creates a missing file but not the folders above it.
        QDir().mkpath(container.path());
        path = QDir(container.path()).filePath(QStringLiteral("Tolvan.sqlite"));
        auto store = tolvan::SQLiteConnection::open(path, tolvan::SQLiteConnection::Access::readWrite);
        // The journal mode is stored in the file, so the connections opened later use WAL too.
        store->execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        store->execute(QStringLiteral("CREATE TABLE cards (id TEXT PRIMARY KEY, bookmark BLOB, display_path TEXT, "
                                      "display_name TEXT, status TEXT, is_missing INTEGER, title TEXT)"));
        store->execute(QStringLiteral("BEGIN"));
        const char* statuses[] = {"not_started", "in_progress", "waiting", "complete"};
        // Card 23 lies in "Client 3/Card folder 23"; the paths are only text, no folder is made.
        // Every fiftieth card is marked missing, 40 of the 2,000. The insert names no columns, so
        // its values must follow the order of the CREATE TABLE above.
        for (int i = 0; i < kCards; ++i) {
            const QString folder = QStringLiteral("/home/someone/Projects/Client %1/Card folder %2").arg(i % 20).arg(i);
            store
                ->prepare(QStringLiteral("INSERT INTO cards VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {tolvan::SQLiteValue::text(QStringLiteral("ID-%1").arg(i)),
                           tolvan::SQLiteValue::blob(QByteArray(160, 'b')), tolvan::SQLiteValue::text(folder),
                           tolvan::SQLiteValue::text(QStringLiteral("Card folder %1").arg(i)),
                           tolvan::SQLiteValue::text(QString::fromLatin1(statuses[i % 4])),
                           tolvan::SQLiteValue::integer(i % 50 == 0 ? 1 : 0),
                           tolvan::SQLiteValue::text(QStringLiteral("A title for card %1").arg(i))})
                .step();
        }
        store->execute(QStringLiteral("COMMIT"));
        // Made only after the commit, so that its first read finds all the cards.
        extension = std::make_unique<tolvan::TolvanFinderSyncExtension>(controller);
    }
};

Companion& companion() {
    static Companion instance;
    return instance;
}

// Opens and closes its own connection on every call, so the cost of opening is part of the floor.
// The path is held in a named array because the pointer given to SQLite must outlive the call.
void bareRead() {
    sqlite3* db = nullptr;
    const QByteArray file = companion().path.toUtf8();
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Waits up to five seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    sqlite3_step(statement);
    benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT display_path, status, is_missing FROM cards", -1, &statement, nullptr);
    std::int64_t sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
        // The path's length and the missing flag go into a sum that is handed to DoNotOptimize, so
        // the reads cannot be dropped.
        sum += sqlite3_column_bytes(statement, 0) + sqlite3_column_int64(statement, 2);
    }
    benchmark::DoNotOptimize(sum);
    // Finalized before the close; with a statement still open, sqlite3_close_v2 would leave the
    // connection alive and each round would add another.
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
}

void companionReload() {
    companion().extension->reload();
}

void BM_BareRead(benchmark::State& state) {
    for (auto _ : state)
        bareRead();
}

void BM_CompanionReload(benchmark::State& state) {
    for (auto _ : state)
        companionReload();
    // The first reload badges each card that is not missing: 2,000 - 2,000 / 50 = 1,960 calls. Any
    // call made by a later reload lifts the count above that and marks the run as an error. The
    // check stands after the loop, outside the timing.
    if (companion().controller.badgeCalls != kCards - kCards / 50)
        state.SkipWithError("an unchanged reload made badge calls");
}

} // namespace

BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CompanionReload)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    companion(); // the file and the first reload (which badges every folder) before anything is timed
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The bare read is passed first, as the floor, so the ratio is the reload's time over the bare
    // read's. With 200 rounds each median is the mean of the two middle values.
    const auto result = tolvan::bench::pairedRatio(kRounds, bareRead, companionReload);
    tolvan::bench::report("badges-reload", "bare open and SELECT", "reload()", kRounds, result);
    return 0;
}
