#pragma once

// The one timing helper of the plain benchmark programs: the median wall time of a few rounds,
// so that one slow round (a page fault, another process) does not move the figure.

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace velmora::bench {

// The middle of a few measured values (the upper middle of an even count).
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<typename Work> double milliseconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

template<typename Work> double medianMilliseconds(int rounds, Work&& work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r)
        times.push_back(milliseconds(work));
    return median(std::move(times));
}

// The median ratio of `measured` to `baseline` over `rounds` pairs run back to back (after one
// warm-up pair), so that both halves of a pair see the same load of a busy machine.
template<typename A, typename B> double pairedRatio(int rounds, A&& measured, B&& baseline)
{
    measured();
    baseline();
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        const double a = milliseconds(measured);
        ratios.push_back(a / milliseconds(baseline));
    }
    return median(std::move(ratios));
}

} // namespace velmora::bench
