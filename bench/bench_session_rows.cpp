// The Time pane's rows of a card with two years of recorded time (40,000 on-desktop visits and 10,000 focus
// sessions, read from the store sorted by start) under TZ=America/New_York, against its floor: the same 50,000
// (start, id) pairs taken from the sessions and sorted newest first with std::sort. The closing ratio is the median
// of paired rounds (PairedRatio.h).
#include "PairedRatio.h"

#include "card_detail_views/SessionList.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

namespace {

constexpr int kSessions = 50000;
constexpr qint64 kTwoYears = 2 * 365 * 86400;

QList<tolvan::TimeSession> makeSessions() {
    QList<tolvan::TimeSession> sessions;
    sessions.reserve(kSessions);
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1'735'700'000, Qt::UTC);
    for (int i = 0; i < kSessions; ++i) {
        const QDateTime start = first.addSecs(qint64(i) * kTwoYears / kSessions);
        const bool isFocus = i % 5 == 4;
        tolvan::TimeSession session(
            QStringLiteral("9B2E61D4-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')),
            QStringLiteral("4F1C2A7E-0000-4000-8000-000000000001"), start, start.addSecs(60 + (i * 37) % 900),
            isFocus ? tolvan::TimeSession::Source::manual : tolvan::TimeSession::Source::automatic);
        if (isFocus) {
            session.targetSeconds = 1500;
            session.mood = tolvan::allMoods()[std::size_t(i % 5)];
        }
        sessions.append(session);
    }
    return sessions;
}

struct Input {
    QList<tolvan::TimeSession> sessions = makeSessions();
    tolvan::Calendar calendar = tolvan::Calendar::current();
};

Input& input() {
    static Input made;
    return made;
}

// The floor: each session's start and id, sorted newest first, equal starts by id.
std::size_t sortedPairs(const Input& in) {
    std::vector<std::pair<qint64, QString>> pairs;
    pairs.reserve(std::size_t(in.sessions.size()));
    for (const tolvan::TimeSession& session : in.sessions)
        pairs.emplace_back(session.startedAt.toMSecsSinceEpoch(), session.id);
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    benchmark::DoNotOptimize(pairs.data());
    return pairs.size();
}

// Ours: the rows of the Time pane, released.
qsizetype rowsOf(const Input& in) {
    const QList<tolvan::SessionList::Row> rows = tolvan::SessionList::rows(in.sessions, in.calendar);
    benchmark::DoNotOptimize(rows.constData());
    return rows.size();
}

void BM_SortPairs(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(sortedPairs(input()));
}

void BM_SessionListRows(benchmark::State& state) {
    for (auto _ : state) {
        if (rowsOf(input()) < 10000)
            state.SkipWithError("SessionList::rows made too few rows");
    }
}

BENCHMARK(BM_SortPairs)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_SessionListRows)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    setenv("TZ", "America/New_York", 1);
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("zone: %s, rows: %lld\n", qPrintable(input().calendar.zoneID()),
                static_cast<long long>(rowsOf(input())));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    constexpr int rounds = 40;
    const auto result = tolvan::bench::pairedRatio(
        rounds, [] { benchmark::DoNotOptimize(sortedPairs(input())); },
        [] { benchmark::DoNotOptimize(rowsOf(input())); });
    tolvan::bench::report("session-rows", "std::sort of (start, id)", "SessionList::rows", rounds, result);
    return 0;
}
