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

// Nine jumps to places spread over a list of `rowCount` rows, each timed with what it shows
// painted: their times in milliseconds, sorted.
inline std::vector<double> FarJumpsMs(int rowCount, const std::function<void(int row)>& jumpAndPaint)
{
    std::vector<double> jumps;
    for (int i = 0; i < 9; ++i) {
        const int row = int((qint64(rowCount - 1) * ((i * 37) % 10)) / 9);
        QElapsedTimer t;
        t.start();
        jumpAndPaint(row);
        jumps.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(jumps.begin(), jumps.end());
    return jumps;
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
