#pragma once
// The one method of the side-by-side benchmarks: the measured side and its baseline run in turn
// (a, b, a, b ...) so that both meet the same machine load; the figures are the medians of each
// side, the ratio is the median of the per-pair ratios and the spread is the middle half of the
// per-pair ratios (their first to third quartile). The machine may be shared: the spread says
// how far to trust a ratio.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <QElapsedTimer>
#include <vector>

namespace bench {

struct Paired {
    double a = 0, b = 0;      // median wall time of each side, in nanoseconds
    double ratio = 0;         // median of the per-pair ratios a/b
    double low = 0, high = 0; // first and third quartile of the per-pair ratios
    int pairs = 0;
};

// The q-quantile (0..1) of v, interpolated between neighbours.
inline double quantileOf(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t below = size_t(at);
    const double above = below + 1 < v.size() ? v[below + 1] : v[below];
    return v[below] + (above - v[below]) * (at - double(below));
}

inline double medianOf(const std::vector<double>& v) {
    return quantileOf(v, 0.5);
}

// `pairs` alternating runs of `a` and `b`, after one unmeasured run of each (caches, statements).
inline Paired measurePairs(const std::function<void()>& a, const std::function<void()>& b, int pairs) {
    a();
    b();
    std::vector<double> ta, tb, ratios;
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        t.start();
        a();
        ta.push_back(double(t.nsecsElapsed()));
        t.start();
        b();
        tb.push_back(double(t.nsecsElapsed()));
        ratios.push_back(ta.back() / std::max(tb.back(), 1.0));
    }
    Paired p;
    p.a = medianOf(ta);
    p.b = medianOf(tb);
    p.ratio = medianOf(ratios);
    p.low = quantileOf(ratios, 0.25);
    p.high = quantileOf(ratios, 0.75);
    p.pairs = pairs;
    return p;
}

// The line that states the method, printed once before a program's figures.
inline void printMethod() {
    std::printf("method: medians of alternating pairs (measured, baseline, measured, baseline ...); "
                "ratio = median of the per-pair ratios, spread = their first-third quartile\n");
}

// "<what>: <aName> 12.3 ms, <bName> 8.1 ms, ratio 1.52x (spread 1.40-1.71x, 9 pairs), goal <= 1.5x: met"
inline void printPaired(const char* what, const char* aName, const char* bName, const Paired& p, double goal,
                        bool micro = false) {
    const double scale = micro ? 1e3 : 1e6;
    const char* unit = micro ? "us" : "ms";
    std::printf("%s: %s %.2f %s, %s %.2f %s, ratio %.2fx (spread %.2f-%.2fx, %d pairs), goal <= %.1fx: %s\n",
                what, aName, p.a / scale, unit, bName, p.b / scale, unit, p.ratio, p.low, p.high, p.pairs,
                goal, p.ratio <= goal ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace bench
