// Resolving every card's folder at a board load, against its floor: one stat per folder path, on the same thread.
// The closing ratio is the median of paired rounds (PairedRatio.h).
#include "PairedRatio.h"

#include "folders/CardResolution.h"
#include "folders/SecurityScopedBookmark.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int kCards = 2000;

struct Board {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    std::vector<tolvan::Card> cards;
    std::vector<QByteArray> paths;

    Board() {
        // Card folders spread over a few project folders, as boards tend to be.
        for (int i = 0; i < kCards; ++i) {
            const QString path = QStringLiteral("%1/Projects %2/Card folder %3").arg(root.path()).arg(i % 20).arg(i);
            QDir().mkpath(path);
            tolvan::Card card;
            card.id = QStringLiteral("CARD-%1").arg(i);
            card.bookmark = tolvan::SecurityScopedBookmark::create(QUrl::fromLocalFile(path));
            card.displayPath = path;
            card.displayName = QStringLiteral("Card folder %1").arg(i);
            cards.push_back(card);
            paths.push_back(QFile::encodeName(path));
        }
    }
};

Board& board() {
    static Board instance;
    return instance;
}

// One pass of the floor: every folder path stat'ed.
void statAll() {
    for (const QByteArray& path : board().paths) {
        struct stat status {};
        benchmark::DoNotOptimize(::stat(path.constData(), &status));
    }
}

// One pass of ours: every card resolved.
void resolveAll() {
    auto map = tolvan::CardResolution::resolveAll(board().cards);
    benchmark::DoNotOptimize(map);
}

void BM_StatFloor(benchmark::State& state) {
    for (auto _ : state)
        statAll();
}

void BM_ResolveAll(benchmark::State& state) {
    for (auto _ : state)
        resolveAll();
}

} // namespace

BENCHMARK(BM_StatFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_ResolveAll)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    board(); // lay out the folders before anything is timed
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    constexpr int rounds = 200;
    const auto result = tolvan::bench::pairedRatio(rounds, statAll, resolveAll);
    tolvan::bench::report("resolve-all", "stat loop", "resolveAll()", rounds, result);
    return 0;
}
