/*
 * Runs timer and frame callbacks so that an exception goes to the unhandled-error handler and
 * microtasks drain after each one. A timer stays active until it is cancelled, abandoned or, if
 * one-shot, fired. Its callbacks are cleared once it is inactive and not running.
 */
#include "core/async/internal/scheduler_parts.h"

#include "core/async/microtask_queue.h"
#include "core/async/unhandled_error.h"

namespace velmora::detail {

void runGuarded(const std::function<void()>& callback)
{
    try {
        callback();
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
    drainMicrotasks();
}

SchedulerTimer::SchedulerTimer(bool periodic, std::function<void(const TimerHandle&)> callback)
    : m_periodic(periodic)
    , m_callback(std::move(callback))
{
}

SchedulerTimer::SchedulerTimer(std::function<void()> callback)
    : m_periodic(false)
    , m_once(std::move(callback))
{
}

void SchedulerTimer::cancel()
{
    if (!m_active) {
        return;
    }
    m_active = false;
    detach();
    // A callback may cancel its own timer; clearing the function while it runs would destroy its
    // captures, so fire() releases it afterwards.
    if (!m_firing) {
        release();
    }
}

void SchedulerTimer::abandon()
{
    m_active = false;
    if (!m_firing) {
        release();
    }
}

void SchedulerTimer::release()
{
    m_callback = nullptr;
    m_once = nullptr;
}

void SchedulerTimer::fire()
{
    if (!m_active || (!m_callback && !m_once)) {
        return;
    }
    // Keeps the timer alive if the callback drops the last other reference.
    const auto self = shared_from_this();
    if (!m_periodic) {
        // Set before the call, so cancelling a one-shot timer from its own callback returns early
        // without detach().
        m_active = false;
    }
    ++m_tick;
    m_firing = true;
    if (m_once) {
        runGuarded(m_once);
    } else {
        const TimerHandle handle(self);
        runGuarded([this, &handle] { m_callback(handle); });
    }
    m_firing = false;
    if (!m_active) {
        // Captures (a completer, a holder's state) are released as soon as the timer is done.
        release();
    }
}

bool FrameCallbacks::add(std::function<void()> callback)
{
    const bool first = m_callbacks.empty();
    m_callbacks.push_back(std::move(callback));
    return first;
}

void FrameCallbacks::runFrame()
{
    drainMicrotasks();
    // Taken out first: a callback added during the frame waits for the next one, and the first
    // such add returns true again.
    const auto callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    for (const auto& callback : callbacks) {
        runGuarded(callback);
    }
}

} // namespace velmora::detail
