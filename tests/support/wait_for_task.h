#pragma once

#include "core/async/microtask_queue.h"
#include "core/async/task.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <memory>

namespace velmora::testing {

// Runs the event loop until `task` completes; the thread pool delivers through it. A guard ends
// the wait if a fault loses the result.
template<typename T> void waitFor(const Task<T>& task)
{
    const auto loop = std::make_shared<QEventLoop>();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, loop.get(), &QEventLoop::quit);
    guard.start(60000);
    task.then([weak = std::weak_ptr<QEventLoop>(loop)](const Task<T>&) {
        if (const auto l = weak.lock()) {
            l->quit();
        }
    });
    loop->exec();
    drainMicrotasks();
}

} // namespace velmora::testing
