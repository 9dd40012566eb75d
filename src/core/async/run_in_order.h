#pragma once

#include "core/async/task.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <type_traits>
#include <utility>

namespace velmora {

// Starts `start(first, last)` (a Task<R>) for consecutive runs of `size` positions of [0, total),
// up to `lanes` at once, and hands each run's result to `take(first, last, result)` in position
// order, whatever order the runs finish in; a take that returns a task is awaited before the
// next. The runs after a finished one start before it is taken, so that workers go on meanwhile.
// The first failure (of a run, a take or a later start) is the one passed on; no run starts after
// it, and every started run is awaited before it passes on, since runs may use what the caller
// holds.
// Call on the UI thread; `start` and `take` run there.
template<typename R, typename Start, typename Take>
Task<void> runInOrder(int64_t total, int64_t size, int lanes, Start start, Take take)
{
    std::deque<std::pair<int64_t, Task<R>>> running;
    int64_t unstarted = 0;
    std::exception_ptr failure;
    const auto startMore = [&] {
        for (; !failure && unstarted < total && int(running.size()) < lanes; unstarted += size)
            running.emplace_back(unstarted, start(unstarted, std::min(total, unstarted + size)));
    };
    startMore();
    while (!running.empty()) {
        const int64_t first = running.front().first;
        Task<R> next = std::move(running.front().second);
        running.pop_front();
        try {
            R result = co_await next;
            startMore();
            if (!failure) {
                const int64_t last = std::min(total, first + size);
                if constexpr (std::is_void_v<std::invoke_result_t<Take&, int64_t, int64_t, R>>) {
                    take(first, last, std::move(result));
                } else {
                    Task<void> taking = take(first, last, std::move(result));
                    co_await taking;
                }
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velmora
