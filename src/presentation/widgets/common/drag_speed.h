#pragma once

#include "core/async/scheduler.h"

namespace velmora {

// The horizontal or vertical speed of a drag from its last two samples on the scheduler's clock.
class DragSpeed {
public:
    void start(double position)
    {
        m_last = position;
        m_lastAt = Scheduler::current().now();
        m_velocity = 0.0;
    }
    void move(double position)
    {
        const auto at = Scheduler::current().now();
        const double seconds = double((at - m_lastAt).count()) / 1e6;
        if (seconds > 0.0)
            m_velocity = (position - m_last) / seconds;
        m_last = position;
        m_lastAt = at;
    }
    double velocity() const { return m_velocity; }

private:
    double m_last = 0.0;
    Scheduler::Microseconds m_lastAt {};
    double m_velocity = 0.0;
};

} // namespace velmora
