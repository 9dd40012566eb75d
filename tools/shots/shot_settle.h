#pragma once
// Settling a scene under a virtual clock.
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>

namespace velmora::shots {

// Microtasks, a frame and 10 ms per round.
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

// Microtasks and a frame per round, the clock standing; with `deferredDeletes` the widgets
// deleted later go each round too.
inline void settleFrames(VirtualScheduler& scheduler, int rounds = 6, bool deferredDeletes = false)
{
    for (int i = 0; i < rounds; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        if (deferredDeletes)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace velmora::shots
