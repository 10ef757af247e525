// Resolving every card's folder at a board load, against its floor: one stat per folder path.
#include "folders/CardResolution.h"
#include "folders/SecurityScopedBookmark.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>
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

void BM_StatFloor(benchmark::State& state) {
    const auto& paths = board().paths;
    for (auto _ : state) {
        for (const QByteArray& path : paths) {
            struct stat status {};
            benchmark::DoNotOptimize(::stat(path.constData(), &status));
        }
    }
}

void BM_ResolveAll(benchmark::State& state) {
    const auto& cards = board().cards;
    for (auto _ : state) {
        auto map = tolvan::CardResolution::resolveAll(cards);
        benchmark::DoNotOptimize(map);
    }
}

// Keeps the measured time per iteration of each benchmark for the closing ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // No colours, so that the ratio line that follows the table starts clean.
    RatioReporter()
        : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

BENCHMARK(BM_StatFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_ResolveAll)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    board(); // lay out the folders before anything is timed
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto floor = reporter.seconds.find("BM_StatFloor");
    const auto ours = reporter.seconds.find("BM_ResolveAll");
    if (floor != reporter.seconds.end() && ours != reporter.seconds.end() && floor->second > 0)
        std::printf("ratio: resolve-all %.2f\n", ours->second / floor->second);
    return 0;
}
