#pragma once

#include "core/async/task.h"

namespace velmora {

// Lets a task started by a click run on with nobody awaiting it: it reports its own failures,
// and one it leaves unreported is dropped.
template<typename T> void runDetached(Task<T> task)
{
    task.then([](const Task<T>& done) { (void)done.error(); });
}

} // namespace velmora
