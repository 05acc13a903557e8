#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Runs the work `runs` times and prints the median wall time in milliseconds; `prepare` runs
// before each timed run and is not counted.
inline double MedianMs(const char* label, int runs, const std::function<void()>& prepare,
                       const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-48s median %9.1f ms over %d runs\n", label, median, runs);
    return median;
}

inline double MedianMs(const char* label, int runs, const std::function<void()>& work)
{
    return MedianMs(label, runs, [] {}, work);
}

// Per-call times in microseconds, as milliseconds: the median, the 99th percentile and the sum.
struct Latencies {
    double median = 0;
    double p99 = 0;
    double total = 0;
};

inline Latencies LatenciesOf(std::vector<double> us)
{
    Latencies s;
    for (const double v : us)
        s.total += v / 1000;
    std::sort(us.begin(), us.end());
    s.median = us[us.size() / 2] / 1000;
    s.p99 = us[us.size() * 99 / 100] / 1000;
    return s;
}

inline void PrintLatencies(const char* label, const Latencies& s)
{
    std::printf("%-48s median %7.2f ms, 99th %7.2f ms, total %8.1f ms\n", label, s.median, s.p99, s.total);
}
