#pragma once

// The closing figure of a benchmark: rounds that each time the floor and ours one right after the other, on the
// same thread (and, for reads, the same connection), alternating which of the two goes first; the figure is the
// median over the rounds of ours / floor within the round. Both sides of a round meet the same load of a machine
// that others share, and the median leaves out the rounds that a burst of other work disturbed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace tolvan::bench {

struct PairedRatio {
    double floorMs = 0; // median of the floor's times
    double oursMs = 0;  // median of ours
    double ratio = 0;   // median of the ratios within each round
};

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <typename F> double millisecondsOf(F& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename Floor, typename Ours> PairedRatio pairedRatio(int rounds, Floor floor, Ours ours) {
    std::vector<double> floors, oursTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
        double f = 0;
        double o = 0;
        if (round % 2 == 0) {
            f = millisecondsOf(floor);
            o = millisecondsOf(ours);
        } else {
            o = millisecondsOf(ours);
            f = millisecondsOf(floor);
        }
        floors.push_back(f);
        oursTimes.push_back(o);
        ratios.push_back(o / f);
    }
    return {median(floors), median(oursTimes), median(ratios)};
}

// Prints the medians and the ratio line, e.g. "ratio: cards-read 1.12".
inline void report(const char* name, const char* floorName, const char* oursName, int rounds,
                   const PairedRatio& result) {
    std::printf("median of %d paired rounds: %s %.3f ms, %s %.3f ms\n", rounds, floorName, result.floorMs, oursName,
                result.oursMs);
    std::printf("ratio: %s %.2f\n", name, result.ratio);
}

} // namespace tolvan::bench
