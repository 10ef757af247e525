// The two passes every long title goes through (its search folding at each board rebuild, and the hazard test of a
// briefing copy) over a 64 Ki-character title made of combining marks out of canonical order ("a" followed by
// "\u0301\u0316" pairs), against the same two calls over a plain Latin title of the same length.
//
// The closing ratio is the median of paired rounds (PairedRatio.h).
#include "PairedRatio.h"

#include "board/SearchFolding.h"
#include "card_detail/BriefingHazards.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

constexpr qsizetype kLength = 64 * 1024;
constexpr int kRounds = 30;

const QString& marksTitle() {
    static const QString title = [] {
        QString t = QStringLiteral("a");
        while (t.size() + 2 <= kLength)
            t += QStringLiteral("\u0301\u0316");
        return t;
    }();
    return title;
}

const QString& plainTitle() {
    static const QString title = [] {
        const QString words = QStringLiteral("Quarterly report for the north region, draft ");
        QString t;
        while (t.size() < kLength)
            t += words;
        t.truncate(kLength);
        return t;
    }();
    return title;
}

void bothPasses(const QString& title) {
    benchmark::DoNotOptimize(tolvan::foldedForSearch(title));
    benchmark::DoNotOptimize(tolvan::CardBriefing::isUnsafeField(title));
}

void plain() {
    bothPasses(plainTitle());
}
void marks() {
    bothPasses(marksTitle());
}

void BM_PlainTitle(benchmark::State& state) {
    for (auto _ : state)
        plain();
}
void BM_MarksTitle(benchmark::State& state) {
    for (auto _ : state)
        marks();
}

} // namespace

BENCHMARK(BM_PlainTitle)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_MarksTitle)->Unit(benchmark::kMillisecond)->MinTime(0.3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto result = tolvan::bench::pairedRatio(kRounds, plain, marks);
    tolvan::bench::report("long-text", "plain title", "marks title", kRounds, result);
    return 0;
}
