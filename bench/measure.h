#pragma once
// Timing for the benchmark: each side of a comparison runs in batches long enough for the clock,
// the two sides alternate batch by batch (taking turns at going first), and the answer is the
// median time of one operation.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

inline double now_us() {
    static const double ticks_per_us = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticks_per_us;
}

struct Settings {
    double batch_us = 20000;  // a batch lasts at least this long
    int rounds = 7;           // batches per side; the median is reported
};

Settings& settings();

template <typename Body>
double batch_us(Body& body, long n) {
    const double start = now_us();
    body(n);
    return now_us() - start;
}

// How many operations make one batch of the configured length.
template <typename Body>
long batch_size(Body& body) {
    long n = 1;
    for (;;) {
        const double t = batch_us(body, n);
        if (t >= settings().batch_us) return n;
        if (t >= settings().batch_us / 8) return static_cast<long>(n * settings().batch_us / t) + 1;
        if (n >= (1L << 27)) return n;  // a body that takes no measurable time
        n *= 8;
    }
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

struct Pair {
    double ours_us;
    double raw_us;
};

// Median microseconds per operation of `ours` and of `raw`; each is called with a count and
// performs that many operations.
template <typename Ours, typename Raw>
Pair compare(Ours ours, Raw raw) {
    // A first calibration of each side is thrown away: it pays for what a side does once (a class
    // factory obtained, a cache filled), which is no part of the operation's cost.
    batch_size(ours);
    batch_size(raw);
    const long n_ours = batch_size(ours);
    const long n_raw = batch_size(raw);
    std::vector<double> a, b;
    // The sides take turns at going first, so that neither always runs on what the other left.
    for (int round = 0; round < settings().rounds; ++round) {
        if (round % 2) b.push_back(batch_us(raw, n_raw) / n_raw);
        a.push_back(batch_us(ours, n_ours) / n_ours);
        if (!(round % 2)) b.push_back(batch_us(raw, n_raw) / n_raw);
    }
    return {median(a), median(b)};
}

// Median microseconds per operation of each body, the bodies taking turns batch by batch.
inline std::vector<double> time_each(const std::vector<std::function<void(long)>>& bodies) {
    std::vector<long> sizes;
    for (auto body : bodies) batch_size(body);  // thrown away, as in compare
    for (auto body : bodies) sizes.push_back(batch_size(body));
    std::vector<std::vector<double>> times(bodies.size());
    for (int round = 0; round < settings().rounds; ++round) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            auto body = bodies[i];
            times[i].push_back(batch_us(body, sizes[i]) / sizes[i]);
        }
    }
    std::vector<double> medians;
    for (const auto& t : times) medians.push_back(median(t));
    return medians;
}

// One line of the benchmark's output, read by scripts/bench.sh.
inline void report(const char* client, const char* operation, Pair p) {
    std::printf("result\t%s\t%s\t%.4f\t%.4f\n", client, operation, p.ours_us, p.raw_us);
    std::fflush(stdout);
}

}  // namespace bench
