#pragma once

#include "core/async/task.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace velmora {

// The application's worker pools. Both are owned here and joined when the application goes away.
// The shared pool takes ordinary work. The giving-way pool has two threads that stand below every
// other thread: long work that runs while the window waits on something else (a play sealed at
// the strongest compression during a sync) must not hold up, on a machine with few cores, the
// window's thread or the network's threads that the awaited request needs.
QThreadPool& sharedWorkerPool();
QThreadPool& givingWayWorkerPool();

// How many parallel runs of long work go to the shared pool at once: all of its threads but one,
// left to the window.
int parallelWorkerLanes();

namespace detail {

// Queues `work` on `pool` (one of the application's pools above, or one the caller owns and
// outlives). `work` runs there; it must hand its outcome back with postToUiThread and touch
// nothing else of the UI thread.
void startOnThreadPool(QThreadPool& pool, std::function<void()> work);
inline void startOnThreadPool(std::function<void()> work)
{
    startOnThreadPool(sharedWorkerPool(), std::move(work));
}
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

// Runs `fn(args...)` on `pool` and returns its result as a task that completes on the UI thread;
// an exception thrown by `fn` fails the task. `fn` and `args` are copied (or moved) in and the
// result is moved out: pass values, not pointers or references to UI-thread objects. Call on the
// UI thread.
template<typename F, typename... Args>
auto runOffThreadOn(QThreadPool& pool, F&& fn, Args&&... args)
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
    detail::startOnThreadPool(pool, detail::MoveOnlyCall(std::move(work)));
    return task;
}

// runOffThreadOn the shared pool.
template<typename F, typename... Args> auto runOffThread(F&& fn, Args&&... args)
{
    return runOffThreadOn(sharedWorkerPool(), std::forward<F>(fn), std::forward<Args>(args)...);
}

} // namespace velmora
