/*
 * Sums finished runs into one total and adds the current run from the scheduler's clock only when
 * asked, so nothing ticks while it runs.
 */
#include "core/stopwatch.h"

#include "core/async/scheduler.h"

namespace velmora {

void Stopwatch::start()
{
    // A second start keeps the first start time, so the run's earlier part still counts.
    if (m_running)
        return;
    m_startedAt = Scheduler::current().now();
    m_running = true;
}

void Stopwatch::stop()
{
    if (!m_running)
        return;
    m_accumulated += Scheduler::current().now() - m_startedAt;
    m_running = false;
}

void Stopwatch::reset()
{
    m_accumulated = Microseconds { 0 };
    if (m_running)
        m_startedAt = Scheduler::current().now();
}

Stopwatch::Microseconds Stopwatch::elapsed() const
{
    if (!m_running)
        return m_accumulated;
    return m_accumulated + (Scheduler::current().now() - m_startedAt);
}

} // namespace velmora
