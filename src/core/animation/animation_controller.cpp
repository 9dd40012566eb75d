/*
 * Moves a value between 0 and 1 with a scheduler ticker and reports value and status changes to
 * listeners. forward, reverse and repeat set the repeat flags and call run, which fixes the start,
 * target and length; onTick then interpolates until the run ends or the next round starts. A
 * shared alive flag tells callbacks that the controller is gone.
 */
#include "core/animation/animation_controller.h"

#include "core/animation/curves.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

AnimationController::AnimationController(Milliseconds duration)
    : m_duration(duration)
{
}

// Ticker callbacks and subscriptions hold copies of the flag, so they can test it without touching
// the destroyed controller.
AnimationController::~AnimationController()
{
    *m_alive = false;
    m_ticker.cancel();
}

void AnimationController::forward(std::optional<double> from)
{
    m_repeat = false;
    run(1.0, from, AnimationStatus::forward);
}

void AnimationController::reverse(std::optional<double> from)
{
    m_repeat = false;
    run(0.0, from, AnimationStatus::reverse);
}

void AnimationController::repeat(bool reverse)
{
    m_repeat = true;
    m_repeatReverse = reverse;
    run(1.0, std::nullopt, AnimationStatus::forward);
}

void AnimationController::stop()
{
    m_ticker.cancel();
    m_ticker = {};
}

void AnimationController::setValue(double value)
{
    stop();
    m_repeat = false;
    changeValue(std::clamp(value, 0.0, 1.0));
    if (m_value == 0.0)
        changeStatus(AnimationStatus::dismissed);
    else if (m_value == 1.0)
        changeStatus(AnimationStatus::completed);
}

void AnimationController::run(double target, std::optional<double> from, AnimationStatus direction)
{
    stop();
    if (from)
        changeValue(std::clamp(*from, 0.0, 1.0));
    // Read after `from` is applied, so the run starts from the given value.
    m_start = m_value;
    m_target = target;
    const double share = std::abs(target - m_start);
    // The length follows the distance left: 200 ms from 0.25 to 1 gives 0.75 of it, 150000
    // microseconds. It is fixed here, so setDuration takes effect with the next run.
    m_runLength = Scheduler::Microseconds { static_cast<long long>(std::llround(
        double(std::chrono::duration_cast<Scheduler::Microseconds>(m_duration).count()) * share)) };
    // Nothing to run, and onTick would divide by zero.
    if (m_runLength.count() <= 0) {
        changeValue(target);
        changeStatus(target == 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed);
        return;
    }
    changeStatus(direction);
    const auto alive = m_alive;
    m_ticker = Scheduler::current().startTicker([this, alive](Scheduler::Microseconds elapsed) {
        if (*alive)
            onTick(elapsed);
    });
}

void AnimationController::onTick(Scheduler::Microseconds elapsed)
{
    const double t = std::min(1.0, double(elapsed.count()) / double(m_runLength.count()));
    if (t < 1.0) {
        changeValue(lerpDouble(m_start, m_target, t));
        return;
    }
    stop();
    // Sets the target itself, not an interpolated value, so comparisons with 0.0 and 1.0 hold
    // exactly.
    changeValue(m_target);
    if (m_repeat) {
        if (m_repeatReverse) {
            // Turns round at either end: after reaching 1 it runs back to 0, and the status
            // switches between forward and reverse without completed or dismissed.
            run(m_target == 1.0 ? 0.0 : 1.0, std::nullopt,
                m_target == 1.0 ? AnimationStatus::reverse : AnimationStatus::forward);
        } else {
            // Jumps back to 0, which listeners hear as a change; the status stays forward.
            run(1.0, 0.0, AnimationStatus::forward);
        }
        return;
    }
    changeStatus(m_target == 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed);
}

void AnimationController::changeValue(double value)
{
    // Setting the same value again notifies nobody.
    if (value == m_value)
        return;
    m_value = value;
    // A copy: a listener may remove itself or another one.
    std::vector<std::function<void()>> listeners;
    for (const auto& [id, listener] : m_listeners)
        listeners.push_back(listener);
    // A listener may destroy the controller. The local copy keeps the flag readable, and the loop
    // then stops before the next listener.
    const auto alive = m_alive;
    for (const auto& listener : listeners) {
        listener();
        if (!*alive)
            return;
    }
}

// Works as changeValue does: the new status is stored first, so listeners that ask status() see
// it.
void AnimationController::changeStatus(AnimationStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    std::vector<std::function<void(AnimationStatus)>> listeners;
    for (const auto& [id, listener] : m_statusListeners)
        listeners.push_back(listener);
    const auto alive = m_alive;
    for (const auto& listener : listeners) {
        listener(status);
        if (!*alive)
            return;
    }
}

Subscription AnimationController::addListener(std::function<void()> listener)
{
    // Ids rise and the map is ordered by id, so listeners are called in the order they were added.
    const int id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return Subscription([this, id, alive = m_alive] {
        if (*alive)
            m_listeners.erase(id);
    });
}

Subscription AnimationController::addStatusListener(std::function<void(AnimationStatus)> listener)
{
    const int id = m_nextId++;
    m_statusListeners.emplace(id, std::move(listener));
    return Subscription([this, id, alive = m_alive] {
        if (*alive)
            m_statusListeners.erase(id);
    });
}

} // namespace velmora
