#pragma once

// The one timing helper of the plain benchmark programs: the median wall time of a few rounds,
// so that one slow round (a page fault, another process) does not move the figure.

#include <algorithm>
#include <chrono>
#include <vector>

namespace velmora::bench {

template<typename Work> double medianMilliseconds(int rounds, Work&& work)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace velmora::bench
