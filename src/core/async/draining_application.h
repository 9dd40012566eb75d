#pragma once

#include "core/async/microtask_queue.h"

#include <QThread>

class QEvent;
class QObject;

namespace velmora {

// The application object to create in main(): `DrainingApplication<QApplication>`. It drains the
// microtask queue after every event the UI thread delivers from its event loop, so that work
// queued by one event runs before the next event, even within one batch of timer or socket events.
// Events sent synchronously from inside an event handler do not drain: the handler's own step is
// not over yet. (Without it the queue is still drained through a posted wake-up event and before
// the loop waits; only the order within one batch of events is looser.)
template<typename Base> class DrainingApplication : public Base {
public:
    using Base::Base;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (QThread::currentThread() != this->thread()) {
            return Base::notify(receiver, event);
        }
        const Depth depth(m_depth);
        const bool handled = Base::notify(receiver, event);
        if (m_depth == 1) {
            drainMicrotasks();
        }
        return handled;
    }

private:
    class Depth {
    public:
        explicit Depth(int& depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        Depth(const Depth&) = delete;
        Depth& operator=(const Depth&) = delete;
        ~Depth() { --m_depth; }

    private:
        int& m_depth;
    };

    int m_depth = 0;
};

} // namespace velmora
