#pragma once

#include "core/async/task.h"

#include <chrono>
#include <functional>

namespace velmora {

// A pause for long work on the UI thread, awaited between its steps: ready at once until `slice`
// has passed since the last real pause, then one turn of the event loop (the current Scheduler's
// zero delay), so that the window paints and answers input. Copies share one clock. UI thread.
std::function<Task<void>()> slicedPause(
    std::chrono::milliseconds slice = std::chrono::milliseconds(8));

} // namespace velmora
