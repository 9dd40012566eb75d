#pragma once

#include "core/async/scheduler.h"
#include "core/subscription.h"

#include <functional>
#include <map>
#include <optional>

namespace velmora {

enum class AnimationStatus { dismissed, forward, reverse, completed };

// A value from 0 to 1 that runs over `duration` on the current Scheduler's ticker, so that tests
// drive it with the virtual clock. Listeners hear every change of the value; status listeners
// every change of the status (dismissed at 0, completed at 1 after a forward run). A zero
// duration jumps at once. Dropping the controller stops its ticker. UI thread.
class AnimationController {
public:
    using Milliseconds = Scheduler::Milliseconds;

    explicit AnimationController(Milliseconds duration = Milliseconds { 0 });
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;
    ~AnimationController();

    double value() const { return m_value; }
    AnimationStatus status() const { return m_status; }
    bool isAnimating() const { return m_ticker.isActive(); }
    bool isCompleted() const { return m_status == AnimationStatus::completed; }
    bool isDismissed() const { return m_status == AnimationStatus::dismissed; }
    Milliseconds duration() const { return m_duration; }
    void setDuration(Milliseconds duration) { m_duration = duration; }

    // Runs towards 1 (from `from` when given), taking the share of the duration that is left.
    void forward(std::optional<double> from = std::nullopt);
    // Runs towards 0.
    void reverse(std::optional<double> from = std::nullopt);
    // Runs from the value to 1 over and over; with `reverse` back and forth. Never completes.
    void repeat(bool reverse = false);
    // Stops where it is; the status stays what it was.
    void stop();
    // Stops and sets the value (status dismissed at 0, completed at 1, else as it was).
    void setValue(double value);
    void reset() { setValue(0.0); }

    Subscription addListener(std::function<void()> listener);
    Subscription addStatusListener(std::function<void(AnimationStatus)> listener);

private:
    void run(double target, std::optional<double> from, AnimationStatus direction);
    void onTick(Scheduler::Microseconds elapsed);
    void changeValue(double value);
    void changeStatus(AnimationStatus status);

    Milliseconds m_duration;
    double m_value = 0.0;
    AnimationStatus m_status = AnimationStatus::dismissed;
    double m_start = 0.0;
    double m_target = 1.0;
    Scheduler::Microseconds m_runLength { 0 };
    bool m_repeat = false;
    bool m_repeatReverse = false;
    TimerHandle m_ticker;
    int m_nextId = 0;
    std::map<int, std::function<void()>> m_listeners;
    std::map<int, std::function<void(AnimationStatus)>> m_statusListeners;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
