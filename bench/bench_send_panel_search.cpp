// Typing one character into the send-to-folder panel's search over 10,000 cards (the write, the selection's
// reconciliation and the visible list), against a bare loop of QString::contains of the folded search text over
// the candidates' texts folded beforehand. The figure is the median of paired rounds (PairedRatio.h).
#include "PairedRatio.h"

#include "board/SearchFolding.h"
#include "services/SendToFolderModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

using namespace tolvan;

QList<DestinationCandidate> candidates() {
    QList<DestinationCandidate> list;
    for (int i = 0; i < 10000; ++i)
        list.append({QStringLiteral("CARD-%1").arg(i), QStringLiteral("Card folder %1 of the board").arg(i),
                     i % 3 == 0 ? std::optional<QString>() : QStringLiteral("Project %1").arg(i % 40), i % 17 != 0});
    return list;
}

void BM_Search(benchmark::State& state) {
    SendToFolderModel model(candidates(), 1);
    int n = 0;
    for (auto _ : state) {
        model.setSearchText((n++ % 2) ? QStringLiteral("folder 12") : QStringLiteral("folder 1"));
        benchmark::DoNotOptimize(model.visibleCandidates());
    }
}
BENCHMARK(BM_Search)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const QList<DestinationCandidate> list = candidates();
    QStringList folded;
    for (const DestinationCandidate& candidate : list)
        folded.append(foldedForSearch(candidate.name + u' ' + candidate.projectName.value_or(QString())));
    SendToFolderModel model(list, 1);
    int round = 0;
    int floorRound = 0;
    const QString texts[2] = {QStringLiteral("folder 1"), QStringLiteral("folder 12")};
    auto floor = [&] {
        const QString needle = foldedForSearch(texts[floorRound++ % 2]);
        QList<qsizetype> hits;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            if (folded[i].contains(needle))
                hits.append(i);
        }
        benchmark::DoNotOptimize(hits);
    };
    auto ours = [&] {
        model.setSearchText(texts[round++ % 2]);
        benchmark::DoNotOptimize(model.visibleCandidates());
    };
    constexpr int rounds = 200;
    const auto result = bench::pairedRatio(rounds, floor, ours);
    bench::report("send-panel-search", "contains loop", "search, reconcile and visible list", rounds, result);
    return 0;
}
