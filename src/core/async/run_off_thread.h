#pragma once

#include "core/async/task.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velmora {

namespace detail {

// Queues `work` on the shared thread pool. `work` runs there; it must hand its outcome back with
// postToUiThread and touch nothing else of the UI thread.
void startOnThreadPool(std::function<void()> work);
// Runs `deliver` on the UI thread through its event loop. It is dropped (and so destroyed on the
// UI thread) if the application goes away first.
void postToUiThread(std::function<void()> deliver);

// std::function needs a copyable callable; this carries move-only state (a Completer's result,
// unique buffers) through it without copying.
template<typename F> class MoveOnlyCall {
public:
    explicit MoveOnlyCall(F f)
        : m_f(std::make_shared<F>(std::move(f)))
    {
    }
    void operator()() { (*m_f)(); }

private:
    std::shared_ptr<F> m_f;
};

} // namespace detail

// Runs `fn(args...)` on the thread pool and returns its result as a task that completes on the UI
// thread; an exception thrown by `fn` fails the task. `fn` and `args` are copied (or moved) in
// and the result is moved out: pass values, not pointers or references to UI-thread objects.
// Call on the UI thread.
template<typename F, typename... Args>
auto runOffThread(F&& fn, Args&&... args)
    -> Task<std::decay_t<std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>>>
{
    using R = std::decay_t<std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>>;
    Completer<R> completer;
    auto task = completer.task();
    auto work = [completer = std::move(completer), fn = std::decay_t<F>(std::forward<F>(fn)),
                    args
                    = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)]() mutable {
        // Only the outcome crosses back; the completer is moved into the delivery so that it is
        // never released on the pool thread.
        std::exception_ptr error;
        if constexpr (std::is_void_v<R>) {
            try {
                std::apply(std::move(fn), std::move(args));
            } catch (...) {
                error = std::current_exception();
            }
            detail::postToUiThread(
                detail::MoveOnlyCall([completer = std::move(completer), error = std::move(error)] {
                    if (error) {
                        completer.completeError(error);
                    } else {
                        completer.complete();
                    }
                }));
        } else {
            std::optional<R> result;
            try {
                result.emplace(std::apply(std::move(fn), std::move(args)));
            } catch (...) {
                error = std::current_exception();
            }
            detail::postToUiThread(
                detail::MoveOnlyCall([completer = std::move(completer), error = std::move(error),
                                         result = std::move(result)]() mutable {
                    if (error) {
                        completer.completeError(error);
                    } else {
                        completer.complete(std::move(*result));
                    }
                }));
        }
    };
    detail::startOnThreadPool(detail::MoveOnlyCall(std::move(work)));
    return task;
}

} // namespace velmora
