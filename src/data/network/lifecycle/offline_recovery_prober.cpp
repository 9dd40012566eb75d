#include "data/network/lifecycle/offline_recovery_prober.h"

#include "core/network/health/network_health_monitor.h"

#include <algorithm>

namespace velmora {

OfflineRecoveryProber::OfflineRecoveryProber(
    std::shared_ptr<NetworkHealthMonitor> monitor, std::function<Task<bool>()> probe)
    : m_monitor(std::move(monitor))
    , m_probe(std::move(probe))
{
}

OfflineRecoveryProber::~OfflineRecoveryProber()
{
    m_timer.cancel();
}

void OfflineRecoveryProber::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_lifecycle = AppLifecycle::instance().observe(
        [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
    m_health
        = m_monitor->changes().listen([this](const NetworkHealth& health) { onHealth(health); });
    onHealth(m_monitor->current());
}

void OfflineRecoveryProber::dispose()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    m_lifecycle.reset();
    m_health.reset();
    m_timer.cancel();
}

bool OfflineRecoveryProber::isOffline() const
{
    return m_monitor->current().state == NetworkHealthState::offline;
}

void OfflineRecoveryProber::onHealth(const NetworkHealth& health)
{
    if (health.state == NetworkHealthState::offline) {
        if (!m_timer.isActive() && !m_inFlight) {
            m_delay = kInitialDelay;
            schedule(m_delay);
        }
        return;
    }
    m_timer.cancel();
    m_delay = kInitialDelay;
}

void OfflineRecoveryProber::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        m_paused = false;
        if (isOffline()) {
            m_delay = kInitialDelay;
            schedule(kResumeDelay);
        }
        break;
    case AppLifecycleState::inactive:
        break;
    case AppLifecycleState::detached:
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
        m_paused = true;
        m_timer.cancel();
        break;
    }
}

void OfflineRecoveryProber::schedule(std::chrono::milliseconds delay)
{
    if (!m_started || m_paused) {
        return;
    }
    m_timer.cancel();
    std::weak_ptr<OfflineRecoveryProber> weak = weak_from_this();
    m_timer = Scheduler::current().singleShot(
        delay, [weak] { fire(weak).then([](const Task<void>& done) { (void)done.error(); }); });
}

Task<void> OfflineRecoveryProber::fire(std::weak_ptr<OfflineRecoveryProber> weak)
{
    std::shared_ptr<OfflineRecoveryProber> self = weak.lock();
    if (!self) {
        co_return;
    }
    self->m_timer = {};
    if (!self->m_started || self->m_paused || !self->isOffline() || self->m_inFlight) {
        co_return;
    }
    self->m_inFlight = true;
    try {
        Task<bool> probing = self->m_probe();
        co_await probing;
    } catch (...) {
        self->m_inFlight = false;
        throw;
    }
    self->m_inFlight = false;
    if (self->isOffline()) {
        self->m_delay = std::min(self->m_delay * 2, kMaxDelay);
        self->schedule(self->m_delay);
    }
}

} // namespace velmora
