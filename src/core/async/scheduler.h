#pragma once

#include "core/async/task.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// A handle to a timer of a Scheduler. Copies refer to the same timer; dropping every handle does
// not stop it (keep one to cancel). A default-constructed handle refers to no timer.
class TimerHandle {
public:
    // What a scheduler implementation keeps per timer.
    class Record {
    public:
        virtual ~Record() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
        virtual int tick() const = 0;
    };

    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    {
    }

    // Stops the timer; its callback never runs again. Safe to call more than once, from inside
    // its own callback, and after the scheduler is gone.
    void cancel() const;
    // A one-shot timer is active until it fires or is cancelled (no longer active inside its own
    // callback); a periodic timer until it is cancelled.
    bool isActive() const;
    // How many times the callback has been called.
    int tick() const;

private:
    std::shared_ptr<Record> m_record;
};

// Everything that runs later on the UI thread: timers, delays, post-frame callbacks and the 16 ms
// ticker. Code takes the process-wide `Scheduler::current()` so that tests can replace it with a
// VirtualScheduler and drive time themselves.
//
// Order within one moment: microtasks first, then post-frame callbacks, then timers that are due,
// earliest due first and, when due together, in the order they were started. Microtasks are
// drained after every callback. A callback that throws goes to the unhandled-error handler.
// Negative durations count as zero; periodic intervals are at least 1 ms.
// UI thread only.
class Scheduler {
public:
    using Milliseconds = std::chrono::milliseconds;
    using Microseconds = std::chrono::microseconds;

    // The interval of the ticker that drives animations and playback.
    static constexpr Milliseconds tickInterval { 16 };

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    virtual ~Scheduler();

    // Runs `callback` once after `delay`.
    virtual TimerHandle singleShot(Milliseconds delay, std::function<void()> callback) = 0;
    // The same for pauses below a millisecond; a scheduler whose timers count whole
    // milliseconds rounds up.
    virtual TimerHandle singleShotMicroseconds(Microseconds delay, std::function<void()> callback);
    // Runs `callback` every `interval` until cancelled; the callback receives its own handle, so
    // it may cancel itself.
    virtual TimerHandle periodic(
        Milliseconds interval, std::function<void(const TimerHandle&)> callback)
        = 0;
    TimerHandle periodic(Milliseconds interval, std::function<void()> callback);
    // Runs `callback` once after the next frame; callbacks added while a frame's callbacks run
    // wait for the following frame. Adding one requests a frame.
    virtual void addPostFrameCallback(std::function<void()> callback) = 0;
    // A monotonic clock: time since the scheduler started.
    virtual Microseconds now() const = 0;

    // A task that completes after `duration`.
    Task<void> delay(Milliseconds duration);
    Task<void> delayMicroseconds(Microseconds duration);
    // Calls `onTick` every tickInterval with the time elapsed since the start, measured on this
    // scheduler's clock (a late tick reports the real elapsed time). Cancel the handle to stop.
    TimerHandle startTicker(std::function<void(Microseconds elapsed)> onTick);

    // The scheduler in use: the one installed by setCurrent, otherwise the process-wide Qt one.
    static Scheduler& current();
    // Installs `scheduler` (not owned; null restores the Qt one) and returns the previous one
    // (null when it was the Qt one).
    static Scheduler* setCurrent(Scheduler* scheduler);
};

// Installs a scheduler as the current one for a scope, restoring the previous one at its end.
class ScopedCurrentScheduler {
public:
    explicit ScopedCurrentScheduler(Scheduler& scheduler)
        : m_previous(Scheduler::setCurrent(&scheduler))
    {
    }
    ScopedCurrentScheduler(const ScopedCurrentScheduler&) = delete;
    ScopedCurrentScheduler& operator=(const ScopedCurrentScheduler&) = delete;
    ~ScopedCurrentScheduler() { Scheduler::setCurrent(m_previous); }

private:
    Scheduler* m_previous;
};

} // namespace velmora
