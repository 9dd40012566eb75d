#pragma once

#include "core/async/scheduler.h"

#include <functional>
#include <memory>
#include <vector>

// Pieces both scheduler implementations share: how a timer fires and how a frame runs.
namespace velmora::detail {

class SchedulerTimer : public TimerHandle::Record,
                       public std::enable_shared_from_this<SchedulerTimer> {
public:
    SchedulerTimer(bool periodic, std::function<void(const TimerHandle&)> callback);
    // A one-shot timer whose callback takes no handle (kept as given, without a wrapper).
    explicit SchedulerTimer(std::function<void()> callback);

    void cancel() final;
    bool isActive() const final { return m_active; }
    int tick() const final { return m_tick; }
    bool isPeriodic() const { return m_periodic; }

    // Runs the callback once (a one-shot timer is inactive from here on), reports what it throws
    // and drains microtasks.
    void fire();
    // For a scheduler going away: the timer will never fire, so it is no longer active and what
    // its callback holds is released now rather than when the last handle goes.
    void abandon();

protected:
    // Takes the timer out of its scheduler; called once, on cancel.
    virtual void detach() = 0;

private:
    void release();

    bool m_periodic;
    bool m_active = true;
    bool m_firing = false;
    int m_tick = 0;
    std::function<void(const TimerHandle&)> m_callback;
    std::function<void()> m_once;
};

class FrameCallbacks {
public:
    // Returns true when this is the first callback since the last frame (a frame must be
    // requested).
    bool add(std::function<void()> callback);
    bool isEmpty() const { return m_callbacks.empty(); }
    // Drains microtasks, then runs the callbacks added so far, draining microtasks after each.
    void runFrame();

private:
    std::vector<std::function<void()>> m_callbacks;
};

// Runs `callback`, handing what it throws to the unhandled-error handler, then drains microtasks.
void runGuarded(const std::function<void()>& callback);

} // namespace velmora::detail
