#pragma once

#include "core/async/scheduler.h"

#include <chrono>
#include <functional>

namespace velmora {

// Runs the last scheduled action once a fixed delay has passed without a newer one: autosave,
// search fields, viewport saves. The delay runs on Scheduler::current() (as it is when schedule
// is called), so tests drive it with a VirtualScheduler. A pending action is dropped, never run,
// when the debouncer is cancelled or destroyed. Neither copyable nor movable: its timer refers to
// it. UI thread only.
class Debouncer {
public:
    using Milliseconds = std::chrono::milliseconds;

    explicit Debouncer(Milliseconds delay);
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;
    ~Debouncer();

    Milliseconds delay() const { return m_delay; }

    // Replaces any pending action with `action` and starts the delay again from now. An empty
    // action only cancels. An action may schedule again from inside itself.
    void schedule(std::function<void()> action);
    // Runs the pending action now, if there is one; it is then no longer pending. Its exception
    // reaches the caller (from the timer it goes to the unhandled-error handler).
    void flush();
    // Drops the pending action.
    void cancel();
    bool isPending() const { return static_cast<bool>(m_action); }

private:
    Milliseconds m_delay;
    std::function<void()> m_action;
    TimerHandle m_timer;
};

} // namespace velmora
