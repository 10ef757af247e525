// A steady-state reload of the board (nothing changed since the last one) against its floor: the same SELECTs run
// as bare step loops on the executor's thread and connection, and one stat of every card folder. The board has
// 2,000 cards with real folders, 20 projects, 30 tags, two tags and three key files per card; the same is measured
// for 10,000 cards.
//
// The table comes from Google Benchmark. Each closing ratio is the median, over rounds that each run the floor and
// ours one right after the other, of ours / floor within the round.
#include "BenchBoard.h"

#include "base/VirtualClock.h"
#include "board/NoWorkspaces.h"
#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/SQLiteConnection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace tolvan;

// The statements a load runs, in its order: the cards (with the count that sizes the list), projects, tags, tag
// links, key-file progress, and the cards once more after the resolutions were written back.
const char* const kCardsSelect = "SELECT id, bookmark, display_path, display_name, status, priority, project_id, "
                                 "deadline, sort_order, is_missing, created_at, status_changed_at, "
                                 "last_seen_file_count, finder_tag, title, goal, archived_at FROM cards ORDER BY "
                                 "sort_order";
const char* const kLoadSelects[] = {
    "SELECT count(*) FROM cards",
    kCardsSelect,
    "SELECT id, name, color FROM projects ORDER BY name COLLATE NOCASE",
    "SELECT id, name, color FROM tags ORDER BY name COLLATE NOCASE",
    "SELECT card_id, tag_id FROM card_tags",
    "SELECT card_id, count(*), sum(is_done)\nFROM checklist_items GROUP BY card_id",
    "SELECT count(*) FROM cards",
    kCardsSelect,
};

// Steps every row of a statement and reads every column without building anything.
std::int64_t stepAll(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::int64_t sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(statement, column);
                break;
            case SQLITE_FLOAT:
                benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                sum += sqlite3_column_bytes(statement, column);
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(statement, column));
                sum += sqlite3_column_bytes(statement, column);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    return sum;
}

class Board {
public:
    explicit Board(int cardCount)
        : m_cardCount(cardCount) {
        const QString path = m_root.filePath(QStringLiteral("Tolvan.sqlite"));
        m_database = bench::openStore(path, [this](SQLiteConnection& c) { fill(c); });
        m_board = std::make_unique<bench::BenchBoard>(m_database, m_root.filePath(QStringLiteral("standard.json")),
                                                      m_clock, m_desktops, QStringLiteral("bench.board-reload"));
        // The first load writes back what it found; the ones measured find nothing new.
        reload();
        reload();
    }

    int cardCount() const { return m_cardCount; }

    bool reload() {
        const bool loaded = QCoro::waitFor(m_board->model().reload());
        return loaded && m_board->model().cards().size() == m_cardCount;
    }

    // The floor: the load's statements on the executor, then one stat per folder.
    bool floor() {
        const std::int64_t sum = QCoro::waitFor(m_database->run([](SQLiteConnection& c) {
            std::int64_t total = 0;
            for (const char* sql : kLoadSelects)
                total += stepAll(c.handle(), sql);
            return total;
        }));
        benchmark::DoNotOptimize(sum);
        int found = 0;
        for (const QByteArray& folder : m_folders) {
            struct stat status {};
            found += ::stat(folder.constData(), &status) == 0;
        }
        return found == m_cardCount;
    }

private:
    void fill(SQLiteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        for (int p = 0; p < 20; ++p)
            connection.execute(QStringLiteral("INSERT INTO projects (id, name, color) VALUES ('P%1', 'Project %1', "
                                              "'#336699')")
                                   .arg(p));
        for (int t = 0; t < 30; ++t)
            connection.execute(
                QStringLiteral("INSERT INTO tags (id, name, color) VALUES ('T%1', 'tag %1', '#996633')").arg(t));
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
        for (int i = 0; i < m_cardCount; ++i) {
            const QString name = QStringLiteral("Card folder %1").arg(i);
            const QString folder = m_root.filePath(QStringLiteral("Client %1/").arg(i % 20) + name);
            QDir().mkpath(folder);
            m_folders.push_back(QFile::encodeName(folder));
            const CardStatus status = allCardStatuses()[std::size_t(i % 4)];
            Card card(QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')),
                      SecurityScopedBookmark::create(QUrl::fromLocalFile(folder)), folder, name, status,
                      allPriorities()[std::size_t(i % 5)],
                      i % 4 == 3 ? std::nullopt : std::optional<QString>(QStringLiteral("P%1").arg(i % 20)),
                      i % 3 == 0 ? std::optional<QDateTime>(created.addDays(i % 60)) : std::nullopt, double(i), false,
                      created, created.addSecs(i));
            if (i % 2 == 0)
                card.title = QStringLiteral("A title for card %1").arg(i);
            if (status == CardStatus::complete && i % 8 == 3)
                card.archivedAt = created.addDays(1);
            CardRepository::insertCard(connection, card);
            for (int t = 0; t < 2; ++t)
                connection.execute(QStringLiteral("INSERT INTO card_tags (card_id, tag_id) VALUES ('%1', 'T%2')")
                                       .arg(card.id)
                                       .arg((i + t * 7) % 30));
            for (int k = 0; k < 3; ++k)
                connection.execute(QStringLiteral("INSERT INTO checklist_items (id, card_id, bookmark, display_name, "
                                                  "is_done, is_missing, sort_order) VALUES ('%1-K%2', '%1', x'00', "
                                                  "'file %2.md', %3, 0, %2)")
                                       .arg(card.id)
                                       .arg(k)
                                       .arg(k == 0 ? 1 : 0));
        }
        connection.execute(QStringLiteral("COMMIT"));
    }

    int m_cardCount;
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    std::vector<QByteArray> m_folders;
    std::shared_ptr<Database> m_database;
    VirtualClock m_clock;
    NoWorkspaces m_desktops;
    std::unique_ptr<bench::BenchBoard> m_board;
};

Board& board2000() {
    static Board instance(2000);
    return instance;
}

void BM_LoadFloor(benchmark::State& state) {
    for (auto _ : state) {
        if (!board2000().floor())
            state.SkipWithError("the floor did not find every folder");
    }
}

void BM_BoardReload(benchmark::State& state) {
    for (auto _ : state) {
        if (!board2000().reload())
            state.SkipWithError("the reload failed");
    }
}

template <typename F> double millisecondsOf(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(Board& board, int rounds, const char* name) {
    std::vector<double> floors, ours, ratios;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(millisecondsOf([&] { board.floor(); }));
        ours.push_back(millisecondsOf([&] { board.reload(); }));
        ratios.push_back(ours.back() / floors.back());
    }
    std::printf("median of %d rounds, %d cards: floor %.1f ms, reload %.1f ms\n", rounds, board.cardCount(),
                median(floors), median(ours));
    std::printf("ratio: %s %.2f\n", name, median(ratios));
}

} // namespace

BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_BoardReload)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the executor and the thread pool resume the load on this thread
    benchmark::Initialize(&argc, argv);
    board2000(); // lay out the folders and the store before anything is timed
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    report(board2000(), 40, "board-reload");
    Board large(10000);
    report(large, 15, "board-reload-10000");
    return 0;
}
