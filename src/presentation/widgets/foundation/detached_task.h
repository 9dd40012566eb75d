#pragma once

#include "core/async/task.h"
#include "core/async/unhandled_error.h"

namespace velmora {

// Lets a task started by a click run on with nobody awaiting it: it reports its own failures,
// and one it leaves unreported is dropped.
template<typename T> void runDetached(Task<T> task)
{
    task.then([](const Task<T>& done) { (void)done.error(); });
}

// The same for a task that leaves its failures to the application: one it does not catch goes
// to the unhandled-error handler, the application's global one.
template<typename T> void runToGlobalHandler(Task<T> task)
{
    task.then([](const Task<T>& done) {
        if (const std::exception_ptr error = done.error())
            reportUnhandledError(error);
    });
}

} // namespace velmora
