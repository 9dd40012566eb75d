#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace velmora {

// A task that completes like `task`, or fails with `onTimeout()` once `limit` has passed on the
// current Scheduler's clock, whichever comes first. The timer stops when `task` completes first.
// A time-out does not stop `task`: it runs on, and its late outcome (a failure included) is
// dropped. UI thread.
template<typename T>
Task<T> withTimeout(
    Task<T> task, Scheduler::Milliseconds limit, std::function<std::exception_ptr()> onTimeout)
{
    const Completer<T> result;
    const TimerHandle timer
        = Scheduler::current().singleShot(limit, [result, onTimeout = std::move(onTimeout)] {
              if (!result.isCompleted()) {
                  result.completeError(onTimeout());
              }
          });
    // Held here, not by the parameter: the caller may keep its arguments until the end of an
    // awaiting statement, which would make every result a copy.
    const Task<T> source = std::move(task);
    source.then([result, timer](Task<T> done) {
        timer.cancel();
        const std::exception_ptr error = done.error(); // marks a late failure as seen
        if (result.isCompleted()) {
            return;
        }
        if (error) {
            result.completeError(error);
        } else if constexpr (std::is_void_v<T>) {
            result.complete();
        } else {
            result.complete(std::move(done).take());
        }
    });
    return result.task();
}

} // namespace velmora
