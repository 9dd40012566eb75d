#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/network/error_text.h"

#include <chrono>
#include <exception>
#include <functional>

namespace velmora {

namespace detail {
// 0 to 499 ms from the one random source of the process.
std::chrono::milliseconds retryJitter();
} // namespace detail

// Runs `operation` up to three times: a retryable (transport) failure waits 1 s, then 2 s (each
// plus 0 to 499 ms) before the next attempt; any other failure, and the third, reach the caller
// unchanged. UI thread.
template<typename T> Task<T> withRetry(std::function<Task<T>()> operation)
{
    for (int attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await operation();
                co_return;
            } else {
                co_return co_await operation();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!isTransportError(failure) || attempt >= 2) {
            std::rethrow_exception(failure);
        }
        co_await Scheduler::current().delay(
            std::chrono::milliseconds(1000 << attempt) + detail::retryJitter());
    }
}

} // namespace velmora
