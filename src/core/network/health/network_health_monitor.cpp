/*
 * Turns reports about requests, probes, the realtime link and the interface into one health value.
 * Each report picks a next state and goes through transition, the one place that replaces
 * m_current and publishes it. Request and probe failures first pass recordFailure, whose time
 * window decides when the state becomes offline; a success empties that window. After dispose,
 * both methods drop what they are given.
 */
#include "core/network/health/network_health_monitor.h"

#include "core/network/error_text.h"

namespace velmora {

namespace {

constexpr int64_t kFailureWindowUs = 10'000'000;
constexpr size_t kOfflineFailures = 4;

} // namespace

// An empty clock is replaced here, since calling an empty std::function throws.
DefaultNetworkHealthMonitor::DefaultNetworkHealthMonitor(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return DateTime::now(); }))
{
}

void DefaultNetworkHealthMonitor::reportRequestSuccess(Microseconds latency)
{
    transition(NetworkHealthState::online, {}, latency, true);
}

void DefaultNetworkHealthMonitor::reportRequestFailure(const std::exception_ptr& error)
{
    recordFailure(QStringLiteral("request: ") + errorTypeName(error));
}

void DefaultNetworkHealthMonitor::reportProbeResult(
    bool ok, std::optional<Microseconds> latency, const std::exception_ptr& error)
{
    if (ok) {
        transition(NetworkHealthState::online, {}, latency, true);
    } else {
        recordFailure(QStringLiteral("probe: ") + errorTypeName(error));
    }
}

void DefaultNetworkHealthMonitor::reportRealtimeStatus(
    bool connected, std::optional<QString> detail)
{
    if (connected) {
        transition(NetworkHealthState::online, {}, {}, true);
        return;
    }
    // A realtime loss only lowers an online or unknown state. In a degraded or offline state it is
    // ignored, which leaves the reason and failure count alone, and it does not enter the failure
    // window.
    const NetworkHealthState state = m_current.state;
    if (state == NetworkHealthState::online || state == NetworkHealthState::unknown) {
        transition(NetworkHealthState::degraded,
            QStringLiteral("realtime: ") + detail.value_or(QStringLiteral("down")), {}, false);
    }
}

void DefaultNetworkHealthMonitor::reportInterfaceUp()
{
    const NetworkHealthState state = m_current.state;
    // An interface alone does not show that the backend answers, so offline rises to degraded and
    // not to online; only a success report does that.
    const bool lift = state == NetworkHealthState::offline || state == NetworkHealthState::unknown;
    transition(lift ? NetworkHealthState::degraded : state, {}, {}, false);
}

void DefaultNetworkHealthMonitor::reportInterfaceDown()
{
    transition(NetworkHealthState::offline, QStringLiteral("no network interface"), {}, false);
}

Task<void> DefaultNetworkHealthMonitor::dispose()
{
    if (!m_disposed) {
        // Set before the stream closes, so a report made during the close is already ignored.
        m_disposed = true;
        m_changes.close();
    }
    return Task<void>::ready();
}

void DefaultNetworkHealthMonitor::recordFailure(const QString& reason)
{
    // Checked here as well as in transition, because the window would otherwise grow after
    // dispose.
    if (m_disposed) {
        return;
    }
    const DateTime now = m_clock();
    m_failureWindow.push_back(now);
    const int64_t oldest = now.microsecondsSinceEpoch - kFailureWindowUs;
    // Failures at 0, 3, 6 and 9 s leave four in the window, so the last turns the state offline.
    // At 0, 4, 8 and 12 s the first has left and three remain. One exactly 10 s old still counts.
    std::erase_if(m_failureWindow,
        [oldest](const DateTime& at) { return at.microsecondsSinceEpoch < oldest; });
    // Starting from the present state keeps an offline judgement when fewer than four failures are
    // in the window; a further failure must not lift it to degraded.
    NetworkHealthState next = m_current.state;
    if (m_failureWindow.size() >= kOfflineFailures) {
        next = NetworkHealthState::offline;
    } else if (next == NetworkHealthState::online || next == NetworkHealthState::unknown) {
        next = NetworkHealthState::degraded;
    }
    transition(next, reason, {}, false);
}

void DefaultNetworkHealthMonitor::transition(NetworkHealthState next, std::optional<QString> reason,
    std::optional<Microseconds> latency, bool clearFailures)
{
    if (m_disposed) {
        return;
    }
    if (clearFailures) {
        m_failureWindow.clear();
    }
    // Left absent when the state stays the same, so copyWith keeps the time at which that state
    // began.
    const std::optional<DateTime> changedAt
        = next != m_current.state ? std::optional<DateTime>(m_clock()) : std::nullopt;
    const int64_t failures
        = clearFailures || next == NetworkHealthState::online ? 0 : m_current.failures + 1;
    NetworkHealth updated
        = m_current.copyWith(next, changedAt, std::move(reason), latency, failures);
    // Repeating an online report with the same latency publishes nothing; a new latency is a
    // change and is published.
    if (updated == m_current) {
        return;
    }
    // Stored before publishing, so a listener that calls current() reads the value it was just
    // sent.
    m_current = std::move(updated);
    m_changes.add(m_current);
}

} // namespace velmora
