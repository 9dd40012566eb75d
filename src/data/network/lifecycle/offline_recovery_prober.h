#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/platform/app_lifecycle.h"
#include "core/subscription.h"

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

struct NetworkHealth;
class NetworkHealthMonitor;

// While the monitor says offline, probes the backend after 3 s, then after pauses doubling up
// to 30 s, until the network is back; none while the application is in the background, and
// 500 ms after it returns. One probe in flight, one pending timer. Create with make_shared
// (a probe in flight keeps it alive). UI thread.
class OfflineRecoveryProber : public std::enable_shared_from_this<OfflineRecoveryProber> {
public:
    static constexpr std::chrono::milliseconds kInitialDelay { 3000 };
    static constexpr std::chrono::milliseconds kMaxDelay { 30000 };
    static constexpr std::chrono::milliseconds kResumeDelay { 500 };

    OfflineRecoveryProber(
        std::shared_ptr<NetworkHealthMonitor> monitor, std::function<Task<bool>()> probe);
    ~OfflineRecoveryProber();

    // Registers as lifecycle observer, listens to the monitor and handles its current health.
    // Only the first call does anything.
    void start();
    void dispose();
    void didChangeAppLifecycleState(AppLifecycleState state);

    std::chrono::milliseconds currentDelay() const { return m_delay; }
    bool hasPendingProbe() const { return m_timer.isActive(); }

private:
    void onHealth(const NetworkHealth& health);
    bool isOffline() const;
    void schedule(std::chrono::milliseconds delay);
    static Task<void> fire(std::weak_ptr<OfflineRecoveryProber> self);

    std::shared_ptr<NetworkHealthMonitor> m_monitor;
    std::function<Task<bool>()> m_probe;
    Subscription m_health;
    Subscription m_lifecycle;
    TimerHandle m_timer;
    std::chrono::milliseconds m_delay = kInitialDelay;
    bool m_inFlight = false;
    bool m_paused = false;
    bool m_started = false;
};

} // namespace velmora
