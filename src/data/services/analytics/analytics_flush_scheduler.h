#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace velmora::analytics {

// Decides when the service tries to upload: 2 s after the outbox reached 20 rows, every 60 s in
// the foreground, and on the service's own triggers; backs off after failures with up to 25 %
// random extra and can switch itself off for the rest of the process. UI thread.
class AnalyticsFlushScheduler {
public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr int64_t threshold = 20;
    static constexpr Milliseconds periodicInterval { 60000 };
    static constexpr Milliseconds thresholdDelay { 2000 };
    static constexpr Milliseconds maximumBackoff { 3600000 };

    // `random(n)` gives a whole number from 0 to n - 1.
    AnalyticsFlushScheduler(std::function<Task<void>(QString reason)> flush,
        std::function<int64_t(int64_t bound)> random);
    ~AnalyticsFlushScheduler();

    void onEnqueued(int64_t outboxLength);
    Task<void> request(const QString& reason);
    bool canFlush() const;
    void backOff(Milliseconds delay);
    void clearBackoff() { m_nextAllowed.reset(); }
    void disableUntilRestart() { m_disabled = true; }
    bool isDisabled() const { return m_disabled; }
    // Replaces the periodic timer; each tick requests a flush while `condition` holds.
    void startPeriodic(std::function<bool()> condition);
    void stopPeriodic();
    void dispose();

    std::optional<std::chrono::microseconds> nextAllowed() const { return m_nextAllowed; }
    bool thresholdTimerRunning() const { return m_thresholdTimer.isActive(); }
    bool periodicRunning() const { return m_periodicTimer.isActive(); }

private:
    std::function<Task<void>(QString)> m_flush;
    std::function<int64_t(int64_t)> m_random;
    TimerHandle m_thresholdTimer;
    TimerHandle m_periodicTimer;
    std::optional<Task<void>> m_inProgress;
    std::optional<std::chrono::microseconds> m_nextAllowed;
    bool m_disabled = false;
};

// A random source over the one CSPRNG.
int64_t secureRandomBelow(int64_t bound);

} // namespace velmora::analytics
