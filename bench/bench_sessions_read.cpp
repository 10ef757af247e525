// Reading and decoding every time session through Database (one job on the executor, as the analytics window reads
// them), against its floor: a bare prepare/step loop over the same SELECT on the executor's own thread and
// connection, reading every column without building anything. The closing ratio is the median of paired rounds
// (PairedRatio.h).
#include "PairedRatio.h"

#include "store/Database.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "store/TimeSession.h"
#include "store/TimeSessionRepository.h"
#include "support/DatabaseFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSessions = 200000;
constexpr int kCards = 50;

struct Store {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    QString path = root.filePath(QStringLiteral("Tolvan.sqlite"));
    QByteArray select = (QStringLiteral("SELECT ") + tolvan::TimeSessionRepository::columns() +
                         QStringLiteral(" FROM time_sessions ORDER BY started_at"))
                            .toUtf8();
    std::unique_ptr<tolvan::Database> database;

    Store() {
        auto connection = tolvan::test::openStoreFile(path);
        fill(*connection);
        database = std::make_unique<tolvan::Database>(std::move(connection), path, std::nullopt);
    }

    // A few years of sessions on a few dozen cards: focus sessions with targets, moods and some notes, automatic
    // on-desktop time, and one session still open.
    static void fill(tolvan::SQLiteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        for (int c = 0; c < kCards; ++c) {
            connection
                .prepare(QStringLiteral("INSERT INTO cards (id, bookmark, display_path, display_name, status, "
                                        "priority, sort_order, created_at, status_changed_at) "
                                        "VALUES (?, X'00', '/tmp/card', 'card', 'in_progress', 'later', ?, 0, 0)"),
                         {tolvan::SQLiteValue::text(cardID(c)), tolvan::SQLiteValue::real(c)})
                .step();
        }
        const QDateTime first = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
        for (int i = 0; i < kSessions; ++i) {
            const bool manual = i % 3 != 0;
            const QDateTime start = first.addSecs(qint64(i) * 600);
            tolvan::TimeSession session(
                QStringLiteral("9B2E61D4-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')), cardID(i % kCards),
                start, i == kSessions - 1 ? std::nullopt : std::optional<QDateTime>(start.addSecs(60 + i % 500)),
                manual ? tolvan::TimeSession::Source::manual : tolvan::TimeSession::Source::automatic);
            if (manual) {
                session.targetSeconds = 1500;
                if (i % 4 != 0)
                    session.mood = tolvan::allMoods()[std::size_t(i % 5)];
            }
            if (i % 10 == 0)
                session.note = QStringLiteral("Call with the client about the draft");
            tolvan::TimeSessionRepository::insertSession(connection, session);
        }
        connection.execute(QStringLiteral("COMMIT"));
    }

    static QString cardID(int c) {
        return QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(c, 12, 10, QLatin1Char('0'));
    }
};

Store& store() {
    static Store instance;
    return instance;
}

// One pass of the floor over a handle: every row stepped and every column read, nothing kept.
std::int64_t bareLoop(sqlite3* db, const QByteArray& select) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, select.constData(), -1, &statement, nullptr);
    std::int64_t sum = 0;
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column : {0, 1, 4, 6, 8}) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
            sum += sqlite3_column_bytes(statement, column);
        }
        for (int column : {2, 3, 7})
            sum += sqlite3_column_int64(statement, column);
        benchmark::DoNotOptimize(sqlite3_column_double(statement, 5));
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows == kSessions ? sum : -1;
}

// One read of the floor on the executor's own thread and connection, so that it differs from ours only in what the
// rows become.
std::int64_t bareRead(Store& s) {
    return QCoro::waitFor(
        s.database->run([select = s.select](tolvan::SQLiteConnection& c) { return bareLoop(c.handle(), select); }));
}

// One pass of ours: every session read and decoded through Database, and the list released.
qsizetype databaseRead(Store& s) {
    const QList<tolvan::TimeSession> sessions =
        QCoro::waitFor(s.database->run(&tolvan::TimeSessionRepository::allSessions));
    benchmark::DoNotOptimize(sessions.constData());
    return sessions.size();
}

void BM_BareStepLoop(benchmark::State& state) {
    for (auto _ : state) {
        const std::int64_t sum = bareRead(store());
        benchmark::DoNotOptimize(sum);
        if (sum < 0)
            state.SkipWithError("the bare loop did not read every session");
    }
}

void BM_DatabaseAllSessions(benchmark::State& state) {
    for (auto _ : state) {
        if (databaseRead(store()) != kSessions)
            state.SkipWithError("Database::allSessions did not read every session");
    }
}

BENCHMARK(BM_BareStepLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DatabaseAllSessions)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    store();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    constexpr int rounds = 40;
    const auto result = tolvan::bench::pairedRatio(
        rounds, [] { benchmark::DoNotOptimize(bareRead(store())); },
        [] { benchmark::DoNotOptimize(databaseRead(store())); });
    tolvan::bench::report("sessions-read", "bare loop", "allSessions()", rounds, result);
    return 0;
}
