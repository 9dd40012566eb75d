#pragma once

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

namespace velmora::testing {

// Ends what still waits on a test's virtual clock while the test's objects stand: the timers and
// the frame asked for are dropped, and the awaiters of the delays among them resume now, with a
// StateError, instead of after the test against freed objects.
inline void endPendingWork(VirtualScheduler& clock)
{
    drainMicrotasks();
    clock.abandonPending();
    drainMicrotasks();
}

} // namespace velmora::testing
