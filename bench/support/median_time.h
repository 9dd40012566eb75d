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

template<typename Work> double medianMilliseconds(int rounds, Work&& work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    return median(std::move(times));
}

} // namespace velmora::bench
