#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

// A memory figure of this process in KiB from /proc/self/status ("VmRSS:", "VmHWM:", ...).
inline long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    long value = 0;
    while (status >> word) {
        if (word == key) {
            status >> value;
            return value;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

// The process's resident memory in KiB.
inline long residentKiB() {
    return statusKiB("VmRSS:");
}

// The highest resident memory since the start (or since the peak was last reset), in KiB.
inline long peakKiB() {
    return statusKiB("VmHWM:");
}

// Milliseconds that `work` takes.
template <typename Work> double MillisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The code and its baseline, one round of each per iteration, taking turns at going first,
// so both meet the machine (caches, frequency, the other processes) in the same state.
// Each returns the milliseconds of its own work (set-up left out). The counters are the
// medians and their ratio: how far the code is from the limit the baseline shows.
template <typename Code, typename Baseline>
void RunInterleaved(benchmark::State& state, Code&& code, Baseline&& baseline) {
    std::vector<double> ours, limit;
    for (auto _ : state) {
        if (ours.size() % 2 == 0) {
            ours.push_back(code());
            limit.push_back(baseline());
        } else {
            limit.push_back(baseline());
            ours.push_back(code());
        }
    }
    const double a = Median(ours), b = Median(limit);
    state.counters["code_ms"] = a;
    state.counters["baseline_ms"] = b;
    state.counters["code_vs_baseline"] = b > 0 ? a / b : 0;
}
