#pragma once

#include "core/async/scheduler.h"

#include <map>
#include <memory>
#include <utility>

namespace velmora {

// A Scheduler whose clock only moves when a test says so. Nothing fires on its own: advance()
// moves time forward and fires what comes due, runFrame() runs post-frame callbacks. Install it
// with ScopedCurrentScheduler. Timers still pending when it is destroyed never fire and turn
// inactive (a delay() still pending fails with a StateError). UI thread.
class VirtualScheduler final : public Scheduler {
public:
    VirtualScheduler();
    ~VirtualScheduler() override;

    using Scheduler::periodic;
    TimerHandle singleShot(Milliseconds delay, std::function<void()> callback) override;
    // Exact to the microsecond.
    TimerHandle singleShotMicroseconds(Microseconds delay, std::function<void()> callback) override;
    TimerHandle periodic(
        Milliseconds interval, std::function<void(const TimerHandle&)> callback) override;
    void addPostFrameCallback(std::function<void()> callback) override;
    // Starts at zero.
    Microseconds now() const override { return m_now; }

    // Moves the clock forward by `duration`. Microtasks are drained and a requested frame is run
    // first, then every timer due by the end fires in time order with the clock set to its due
    // time, each followed by draining microtasks and running a requested frame; timers started on
    // the way fire too when they come due in time. The clock ends at the start plus `duration`.
    // Throws StateError when called from inside one of this scheduler's callbacks.
    void advance(Milliseconds duration);
    // Drains microtasks, then runs the post-frame callbacks added so far.
    void runFrame();

    // Ends the work still pending as destroying the scheduler does: no pending timer fires any
    // more (a pending delay() fails with a StateError, its awaiter resuming at the next drain of
    // microtasks) and the post-frame callbacks asked for are dropped. For an owner about to
    // destroy what that work refers to, a test at its end, so that nothing resumes later against
    // freed objects. The scheduler stays usable.
    void abandonPending();

    // Timers started and neither fired (one-shot) nor cancelled.
    int pendingTimerCount() const;
    bool hasPendingFrame() const;

    // Called with their number when a scheduler is destroyed with timers still pending, before
    // they are abandoned. Test programs install one to fail the test whose clock went so: the
    // awaiters of those timers would resume after the test, against freed objects.
    // None by default; returns the previous one. UI thread.
    using PendingAtDestruction = std::function<void(int timers)>;
    static PendingAtDestruction setPendingAtDestructionHandlerForTesting(
        PendingAtDestruction handler);

private:
    class Timer;
    using Key = std::pair<Microseconds, long long>;

    void arm(const std::shared_ptr<Timer>& timer, Microseconds due);
    void settle();

    Microseconds m_now { 0 };
    bool m_advancing = false;
    long long m_nextSequence = 0;
    std::map<Key, std::shared_ptr<Timer>> m_timers;
    struct Frame;
    std::unique_ptr<Frame> m_frame;
};

} // namespace velmora
