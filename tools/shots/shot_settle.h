#pragma once
// Settling a scene under a virtual clock: microtasks, a frame and 10 ms per round.
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>

namespace velmora::shots {

inline void settleScene(VirtualScheduler& scheduler, int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        scheduler.advance(std::chrono::milliseconds(10));
        QApplication::processEvents();
    }
    drainMicrotasks();
}

} // namespace velmora::shots
