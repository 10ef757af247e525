// Reading and decoding every card through Database (one job on the executor, the first read of a board load),
// against its floor: a bare prepare/step loop over the same SELECT on the same file and connection, reading every
// column without building anything.
//
// The table comes from Google Benchmark. The closing ratio is the median of paired rounds (PairedRatio.h).
#include "PairedRatio.h"

#include "store/Card.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/SQLiteConnection.h"
#include "support/DatabaseFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCards = 10000;
constexpr int kRounds = 100;

const QByteArray kSelect =
    (QStringLiteral("SELECT ") + tolvan::cardColumns() + QStringLiteral(" FROM cards ORDER BY sort_order")).toUtf8();

struct Store {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    QString path = root.filePath(QStringLiteral("Tolvan.sqlite"));
    std::unique_ptr<tolvan::Database> database;

    Store() {
        auto connection = tolvan::test::openStoreFile(path);
        fill(*connection);
        database = std::make_unique<tolvan::Database>(std::move(connection), path, std::nullopt);
    }

    // Cards as a board holds them: every status and priority, some with project, deadline, title and goal.
    static void fill(tolvan::SQLiteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        connection.execute(QStringLiteral("INSERT INTO projects (id, name, color) VALUES ('P', 'Home', '#336699')"));
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
        for (int i = 0; i < kCards; ++i) {
            const auto status = tolvan::allCardStatuses()[std::size_t(i % 4)];
            const QString folder = QStringLiteral("Card folder %1").arg(i);
            tolvan::Card card(QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')),
                              QByteArray(160, char('a' + i % 26)),
                              QStringLiteral("/home/someone/Projects/Client %1/").arg(i % 20) + folder, folder, status,
                              tolvan::allPriorities()[std::size_t(i % 5)],
                              i % 3 == 0 ? std::optional<QString>(QStringLiteral("P")) : std::nullopt,
                              i % 4 == 0 ? std::optional<QDateTime>(created.addDays(i % 60)) : std::nullopt, double(i),
                              false, created, created.addSecs(i));
            if (i % 2 == 0)
                card.title = QStringLiteral("A title for card %1").arg(i);
            if (i % 5 == 0)
                card.goal = QStringLiteral("Deliver the report with the figures of quarter %1").arg(i % 4 + 1);
            card.lastSeenFileCount = i % 30;
            card.finderTag = QStringLiteral("Tolvan: ") + tolvan::title(status);
            tolvan::CardRepository::insertCard(connection, card);
        }
        connection.execute(QStringLiteral("COMMIT"));
    }
};

Store& store() {
    static Store instance;
    return instance;
}

// One pass of the floor over a handle: the rows stepped and every column read, nothing built; the number of rows.
int bareLoop(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, kSelect.constData(), -1, &statement, nullptr);
    std::int64_t sum = 0;
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column : {0, 2, 3, 4, 5, 6, 13, 14, 15}) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            sum += sqlite3_column_bytes(statement, column);
        }
        benchmark::DoNotOptimize(sqlite3_column_blob(statement, 1));
        sum += sqlite3_column_bytes(statement, 1);
        for (int column : {7, 9, 10, 11, 12, 16})
            sum += sqlite3_column_int64(statement, column);
        benchmark::DoNotOptimize(sqlite3_column_double(statement, 8));
        ++rows;
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(sum);
    return rows;
}

// One read of the floor on the executor's own thread and connection, so that it differs from ours only in what
// the rows become; false when it did not see every card.
bool bareRead() {
    const int rows =
        QCoro::waitFor(store().database->run([](tolvan::SQLiteConnection& c) { return bareLoop(c.handle()); }));
    return rows == kCards;
}

// One read of ours, including handing the list back to this thread and letting it go, as a reload does.
bool databaseRead() {
    const QList<tolvan::Card> cards = QCoro::waitFor(store().database->run(&tolvan::CardRepository::cards));
    benchmark::DoNotOptimize(cards.constData());
    return cards.size() == kCards;
}

void BM_BareStepLoop(benchmark::State& state) {
    for (auto _ : state) {
        if (!bareRead())
            state.SkipWithError("the bare loop did not read every card");
    }
}

void BM_DatabaseCards(benchmark::State& state) {
    for (auto _ : state) {
        if (!databaseRead())
            state.SkipWithError("Database::cards did not read every card");
    }
}

} // namespace

BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DatabaseCards)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the executor resumes its callers on this thread's event loop
    benchmark::Initialize(&argc, argv);
    store(); // write the file before anything is timed
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto result = tolvan::bench::pairedRatio(kRounds, bareRead, databaseRead);
    tolvan::bench::report("cards-read", "bare loop", "cards()", kRounds, result);
    return 0;
}
