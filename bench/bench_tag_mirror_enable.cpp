// Switching the mirroring of card statuses into folder tags on for 2,000 available folders without tags, against
// its floor: per folder one getxattr (finding no attribute) and one setxattr of the tag, then the 2,000 UPDATEs of
// the bookkeeping in one bare job on the executor's thread and connection. Both start from the same state: no
// attribute on any folder and every finder_tag NULL.
//
// The closing ratio is the median of paired rounds (PairedRatio.h), alternating which side goes first.
#include "PairedRatio.h"

#include "folders/SecurityScopedBookmark.h"
#include "services/FinderTagMirror.h"
#include "store/Card.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/SQLiteConnection.h"
#include "support/DatabaseFixture.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/xattr.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCards = 2000;
constexpr int kRounds = 15;

struct Board {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    QString path = root.filePath(QStringLiteral("Tolvan.sqlite"));
    std::shared_ptr<tolvan::Database> database;
    std::shared_ptr<tolvan::FinderTagMirror> mirror;
    QList<tolvan::Card> cards;
    tolvan::CardResolution::Map resolutions;
    std::vector<QByteArray> folders;

    Board() {
        auto connection = tolvan::test::openStoreFile(path);
        connection->execute(QStringLiteral("BEGIN IMMEDIATE"));
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
        for (int i = 0; i < kCards; ++i) {
            const QString folder = root.filePath(QStringLiteral("Card folder %1").arg(i));
            QDir().mkpath(folder);
            const QUrl url = QUrl::fromLocalFile(folder);
            tolvan::Card card(QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')),
                              tolvan::SecurityScopedBookmark::create(url), folder,
                              QStringLiteral("Card folder %1").arg(i), tolvan::allCardStatuses()[std::size_t(i % 4)],
                              tolvan::Priority::later, std::nullopt, std::nullopt, double(i), false, created, created);
            tolvan::CardRepository::insertCard(*connection, card);
            tolvan::CardResolution resolution;
            resolution.cardID = card.id;
            resolution.locationURL = url;
            resolution.availability = tolvan::CardResolution::Availability::available;
            resolution.displayPath = folder;
            resolutions.insert(card.id, resolution);
            cards.append(card);
            folders.push_back(QFile::encodeName(folder));
        }
        connection->execute(QStringLiteral("COMMIT"));
        database = std::make_shared<tolvan::Database>(std::move(connection), path, std::nullopt);
        // The shared settings are in the config folder: one of the run's own.
        qputenv("XDG_CONFIG_HOME", root.path().toUtf8());
        tolvan::AppGroupContainer container{QStringLiteral("K8TQ2MW5RD.group.io.quorvast.Tolvan.bench"),
                                            QUrl::fromLocalFile(root.filePath(QStringLiteral("container"))),
                                            tolvan::AppGroupContainer::Route::entitlement};
        mirror = std::make_shared<tolvan::FinderTagMirror>(tolvan::TolvanServices{
            container, database, tolvan::DatabaseChangeNotifier(QStringLiteral("bench.tagMirror")), {}});
    }

    // No attribute on any folder, every finder_tag NULL.
    void reset() {
        for (const QByteArray& folder : folders)
            ::removexattr(folder.constData(), tolvan::FinderTagMirror::attributeName());
        QCoro::waitFor(database->run(
            [](tolvan::SQLiteConnection& c) { c.execute(QStringLiteral("UPDATE cards SET finder_tag = NULL")); }));
    }
};

Board& board() {
    static Board instance;
    return instance;
}

// The floor: one getxattr and one setxattr per folder, then the UPDATEs, each its own statement, in one bare job.
void bareEnable() {
    Board& b = board();
    std::vector<std::pair<QByteArray, QByteArray>> written; // id, tag
    written.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
        const QByteArray& folder = b.folders[std::size_t(i)];
        char probe[256];
        benchmark::DoNotOptimize(::getxattr(folder.constData(), "user.xdg.tags", probe, sizeof probe));
        const QByteArray tag = tolvan::FinderTagMirror::tagFor(b.cards[i].status).toUtf8();
        ::setxattr(folder.constData(), "user.xdg.tags", tag.constData(), std::size_t(tag.size()), 0);
        written.emplace_back(b.cards[i].id.toUtf8(), tag);
    }
    QCoro::waitFor(b.database->run([written = std::move(written)](tolvan::SQLiteConnection& c) {
        for (const auto& [id, tag] : written) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(c.handle(), "UPDATE cards SET finder_tag = ? WHERE id = ?", -1, &statement, nullptr);
            sqlite3_bind_text(statement, 1, tag.constData(), int(tag.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(statement, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_step(statement);
            sqlite3_finalize(statement);
        }
    }));
}

void mirrorEnable() {
    Board& b = board();
    QCoro::waitFor(b.mirror->setEnabled(true, b.cards, b.resolutions));
}

void BM_BareEnable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        board().reset();
        state.ResumeTiming();
        bareEnable();
    }
}

void BM_MirrorEnable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        board().reset();
        state.ResumeTiming();
        mirrorEnable();
    }
}

} // namespace

BENCHMARK(BM_BareEnable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MirrorEnable)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the executor and the gate resume their callers on this thread's event loop
    benchmark::Initialize(&argc, argv);
    board(); // make the folders and the file before anything is timed
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Each side starts from the reset state, outside its time.
    auto floor = [] {
        board().reset();
        return tolvan::bench::millisecondsOf(bareEnable);
    };
    auto ours = [] {
        board().reset();
        return tolvan::bench::millisecondsOf(mirrorEnable);
    };
    std::vector<double> floors, oursTimes, ratios;
    for (int round = 0; round < kRounds; ++round) {
        const double f = round % 2 == 0 ? floor() : 0;
        const double o = ours();
        const double g = round % 2 == 0 ? f : floor();
        floors.push_back(g);
        oursTimes.push_back(o);
        ratios.push_back(o / g);
    }
    const tolvan::bench::PairedRatio result{tolvan::bench::median(floors), tolvan::bench::median(oursTimes),
                                            tolvan::bench::median(ratios)};
    tolvan::bench::report("tag-mirror-enable", "bare calls and updates", "setEnabled(true)", kRounds, result);
    return 0;
}
