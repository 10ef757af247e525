// The analytics window's load and its filter changes.
//
// analytics-load: AnalyticsModel::resetAndReload over 200,000 sessions on 2,000 cards (two years, 20 projects, 30
// tags, moods, targets, automatic time) until the figures are applied, against its floor on the same read-only
// connection and thread: a bare step loop over the six session columns the figures need, plus the cards' SELECT.
// The same load over 500,000 sessions is printed beside it.
//
// analytics-filter: a range switch, a project filter and a card filter (and back) with 200,000 sessions against the
// same changes over the same cards with 2,000 sessions; each change is also timed alone.
#include "PairedRatio.h"

#include "analytics/AnalyticsModel.h"
#include "store/Card.h"
#include "store/ReadOnlyDatabase.h"
#include "store/SQLiteConnection.h"
#include "store/SQLiteStatement.h"
#include "support/DatabaseFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace tolvan;

// The same number of cards goes into every store, so two stores differ only in their sessions and
// a ratio between them shows the cost of sessions alone.
constexpr int kCards = 2000;
constexpr int kProjects = 20;
constexpr int kTags = 30;
// Session times and loads both count from this fixed moment rather than the machine's clock, so
// each run sees the same sessions in the same ranges.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'741'777'200, Qt::UTC); // Wednesday 12 March 2025, 11:00

// The number is padded with zeros to the twelve digits of the last group, so 42 ends in
// 000000000042. The insert of cards, their tag links and the sessions all build the ID here, which
// keeps their references matching.
QString cardID(int c) {
    return QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(c, 12, 10, QLatin1Char('0'));
}

QString projectID(int p) {
    return QStringLiteral("7A00D1B2-0000-4000-8000-%1").arg(p, 12, 10, QLatin1Char('0'));
}

// Members are initialised in the order declared: path asks root for its folder, so root must come
// first. Destruction runs backwards, so the model and the reader are gone before the temporary
// folder is removed.
struct Store {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    QString path = root.filePath(QStringLiteral("Tolvan.sqlite"));
    std::shared_ptr<ReadOnlyDatabase> reader;
    std::unique_ptr<AnalyticsModel> model;
    Calendar calendar = *Calendar::inZone(QStringLiteral("Europe/Berlin"), QStringLiteral("en_GB"));

    // The session count must be above zero, because fill divides the two years by it.
    explicit Store(int sessions) {
        {
            // The block ends the writing connection's scope before the read-only one is opened on
            // the finished file.
            auto connection = test::openStoreFile(path);
            fill(*connection, sessions);
        }
        reader = std::make_shared<ReadOnlyDatabase>(path);
        model = std::make_unique<AnalyticsModel>(reader);
    }

    // Rows are written before the rows that name them: projects and tags, then cards with their
    // tag links, then sessions. All values derive from the loop index, so a given session count
    // gives the same store each time.
    static void fill(SQLiteConnection& c, int sessions) {
        // One transaction holds all the inserts; without it SQLite would commit each row on its
        // own, and filling 500,000 sessions would take far longer.
        c.execute(QStringLiteral("BEGIN IMMEDIATE"));
        for (int p = 0; p < kProjects; ++p)
            c.prepare(QStringLiteral("INSERT INTO projects (id, name, color) VALUES (?, ?, '#2A78D6')"),
                      {SQLiteValue::text(projectID(p)), SQLiteValue::text(QStringLiteral("Project %1").arg(p))})
                .step();
        for (int t = 0; t < kTags; ++t)
            c.prepare(
                 QStringLiteral("INSERT INTO tags (id, name, color) VALUES (?, ?, '#1BAF7A')"),
                 {SQLiteValue::text(QStringLiteral("T%1").arg(t)), SQLiteValue::text(QStringLiteral("Tag %1").arg(t))})
                .step();
        const char* statuses[] = {"not_started", "in_progress", "waiting", "complete"};
        // Cards cycle through the four statuses and 20 projects, and every seventh has no project.
        // The last status change falls 0 to 89 days before kNow: card 95 is in "complete", belongs
        // to project 15 and changed five days before.
        for (int i = 0; i < kCards; ++i) {
            c.prepare(QStringLiteral("INSERT INTO cards (id, bookmark, display_path, display_name, status, priority, "
                                     "project_id, sort_order, created_at, status_changed_at) "
                                     "VALUES (?, X'00', '/tmp/card', ?, ?, 'later', ?, ?, 0, ?)"),
                      {SQLiteValue::text(cardID(i)), SQLiteValue::text(QStringLiteral("Card %1").arg(i)),
                       SQLiteValue::text(QString::fromLatin1(statuses[i % 4])),
                       i % 7 == 0 ? SQLiteValue::null() : SQLiteValue::text(projectID(i % kProjects)),
                       SQLiteValue::real(i), SQLiteValue::integer(kNow.toSecsSinceEpoch() - (i % 90) * 86400)})
                .step();
            // The two tags lie seven apart, modulo 30, so they differ for each card: card 25 gets
            // T25 and T2.
            for (int t = 0; t < 2; ++t)
                c.prepare(
                     QStringLiteral("INSERT OR IGNORE INTO card_tags (card_id, tag_id) VALUES (?, ?)"),
                     {SQLiteValue::text(cardID(i)), SQLiteValue::text(QStringLiteral("T%1").arg((i + 7 * t) % kTags))})
                    .step();
        }
        const qint64 last = kNow.toSecsSinceEpoch();
        const qint64 first = last - 2 * 365 * 86400;
        // Integer division gives the seconds between two starts. For 200,000 sessions it is
        // 63,072,000 / 200,000 = 315, and the dropped fraction adds up, so the last one starts
        // 72,315 seconds, about 20 hours, before kNow.
        const qint64 step = (last - first) / sessions;
        const char* moods[] = {"deep", "focused", "ok", "scattered", "interrupted"};
        const QString insert = QStringLiteral(
            "INSERT INTO time_sessions (id, card_id, started_at, ended_at, source, confidence, target_seconds, mood) "
            "VALUES (?, ?, ?, ?, ?, 1.0, ?, ?)");
        for (int i = 0; i < sessions; ++i) {
            // Starts rise with the index, while lengths run from 60 to 3,059 seconds. At 315
            // seconds between starts, sessions therefore overlap in the larger stores.
            const qint64 start = first + qint64(i) * step;
            const bool automatic = i % 3 == 0;
            // Only the last session has no end, so the load also meets one that is still running.
            const bool running = i == sessions - 1;
            // Automatic sessions get neither target nor mood. Session 7 is manual: 7 % 4 is 3, so
            // it has the 1,500 second target; 7 % 3 is 1, so it has mood "ok"; and it lasts 60 +
            // 259 = 319 seconds.
            c.prepare(insert,
                      {SQLiteValue::text(QStringLiteral("9B2E61D4-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))),
                       SQLiteValue::text(cardID((i * 7919) % kCards)), SQLiteValue::integer(start),
                       running ? SQLiteValue::null() : SQLiteValue::integer(start + 60 + (i * 37) % 3000),
                       SQLiteValue::text(automatic ? QStringLiteral("auto") : QStringLiteral("manual")),
                       automatic || i % 4 == 0 ? SQLiteValue::null() : SQLiteValue::integer(1500),
                       i % 3 == 1 ? SQLiteValue::text(QString::fromLatin1(moods[i % 5])) : SQLiteValue::null()})
                .step();
        }
        c.execute(QStringLiteral("COMMIT"));
    }

    // Blocks in an event loop until the task has finished, so the time covers the whole reload.
    // The same moment and calendar are passed each time, which keeps repeated loads equal.
    void load() { QCoro::waitFor(model->resetAndReload(kNow, calendar)); }

    // The floor: the cards' SELECT and a bare step over the six session columns, on the reader's own thread.
    qint64 floor() {
        // The sum is handed back through the task so that the reads have a result the compiler
        // must keep.
        return QCoro::waitFor(reader->run([](SQLiteConnection& c) {
            qint64 sum = 0;
            for (const char* sql : {"SELECT id, bookmark, display_path, display_name, status, priority, project_id, "
                                    "deadline, sort_order, is_missing, created_at, status_changed_at, "
                                    "last_seen_file_count, finder_tag, title, goal, archived_at FROM cards "
                                    "ORDER BY sort_order",
                                    "SELECT card_id, started_at, ended_at, source, target_seconds, mood "
                                    "FROM time_sessions"}) {
                sqlite3_stmt* statement = nullptr;
                sqlite3_prepare_v2(c.handle(), sql, -1, &statement, nullptr);
                const int columns = sqlite3_column_count(statement);
                while (sqlite3_step(statement) == SQLITE_ROW) {
                    // Each column read as what it holds: numbers as numbers, texts and blobs as bytes.
                    for (int column = 0; column < columns; ++column) {
                        // The type is asked before the value is fetched, since fetching may
                        // convert the column. The default case takes texts and blobs, and the byte
                        // count comes after the fetch so that it measures the form just read.
                        switch (sqlite3_column_type(statement, column)) {
                        case SQLITE_INTEGER:
                            sum += sqlite3_column_int64(statement, column);
                            break;
                        case SQLITE_FLOAT:
                            benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
                            break;
                        case SQLITE_NULL:
                            break;
                        default:
                            benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                            sum += sqlite3_column_bytes(statement, column);
                        }
                    }
                }
                sqlite3_finalize(statement);
            }
            return sum;
        }));
    }

    // A range switch, a project filter and a card filter, and back; each change's time in ms is added to its list.
    void changes(std::array<std::vector<double>, 5>& times) {
        // Each timed call moves on to the next list, so there must be exactly five, in the order
        // of the names printed by main.
        std::size_t index = 0;
        const auto timed = [&](auto change) { times[index++].push_back(bench::millisecondsOf(change)); };
        // Picked before the first change and outside the timing. The options come from the model,
        // so main loads both stores before calling this.
        const QString card = model->cardOptions().value(model->cardOptions().size() / 2).id;
        timed([&] { model->setRange(StatsRange::month); });
        timed([&] {
            model->setProjectFilter(ProjectFilter::project(projectID(3)));
            model->applyFilters();
        });
        // The project filter is cleared and the card filter set before a single applyFilters, so
        // this step times one recalculation and the two filters never act together.
        timed([&] {
            model->setProjectFilter(ProjectFilter::any());
            model->setCardFilter(card);
            model->applyFilters();
        });
        timed([&] {
            model->setCardFilter(std::nullopt);
            model->applyFilters();
        });
        // With both filters cleared and the range back at week, each later round starts from the
        // state the one before it left.
        timed([&] { model->setRange(StatsRange::week); });
    }
};

// Built on the first call and kept until the program ends. Main calls it once before the
// benchmarks run, so that filling the store is not counted in the first iteration.
Store& big() {
    static Store store(200000);
    return store;
}

Store& small() {
    static Store store(2000);
    return store;
}

void BM_AnalyticsFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(big().floor());
}

void BM_AnalyticsLoad(benchmark::State& state) {
    for (auto _ : state)
        big().load();
}

BENCHMARK(BM_AnalyticsFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_AnalyticsLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

// The application object comes first because waitFor needs it for its event loop. Unknown
// arguments end the run before the costly store is filled.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    big();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    constexpr int rounds = 20;
    const auto load = bench::pairedRatio(
        rounds, [] { benchmark::DoNotOptimize(big().floor()); }, [] { big().load(); });
    bench::report("analytics-load", "bare loop", "resetAndReload()", rounds, load);
    {
        // A store of its own in a block, so its file and model are released before the filter
        // changes are timed. Five rounds are enough for a median, which is then the third of the
        // sorted values.
        Store huge(500000);
        const auto hugeLoad = bench::pairedRatio(
            5, [&] { benchmark::DoNotOptimize(huge.floor()); }, [&] { huge.load(); });
        std::printf("analytics load over 500,000 sessions: %.1f ms against a bare loop of %.1f ms (%.2f)\n",
                    hugeLoad.oursMs, hugeLoad.floorMs, hugeLoad.ratio);
    }

    // Both models must hold figures before they are filtered. For the small store this is also the
    // first use, so it is built here rather than inside a timed round.
    big().load();
    small().load();
    std::array<std::vector<double>, 5> bigTimes;
    std::array<std::vector<double>, 5> smallTimes;
    // The small store takes the floor's place, so the ratio is the time with 200,000 sessions over
    // that with 2,000. A figure near 1 means that a filter change hardly depends on the number of
    // sessions. Each round also adds one time to each of the ten lists.
    const auto filter = bench::pairedRatio(
        rounds, [&] { small().changes(smallTimes); }, [&] { big().changes(bigTimes); });
    const char* names[] = {"range to month", "project filter", "card filter", "card filter cleared", "range to week"};
    for (std::size_t i = 0; i < bigTimes.size(); ++i)
        std::printf("%s: %.2f ms with 200,000 sessions, %.2f ms with 2,000 (medians)\n", names[i],
                    bench::median(bigTimes[i]), bench::median(smallTimes[i]));
    bench::report("analytics-filter", "2,000 sessions", "200,000 sessions", rounds, filter);
    return 0;
}
