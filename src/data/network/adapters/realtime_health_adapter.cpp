/*
 * Passes the realtime online flag to the health monitor and recycles the HTTP pool when the flag
 * falls. start() reports the present value directly and then subscribes; later values go through
 * onValue(), which keeps the previous one to detect the fall.
 */
#include "data/network/adapters/realtime_health_adapter.h"

#include "core/network/health/network_health_monitor.h"
#include "data/network/transport/resilient_http_client.h"

namespace velmora {

RealtimeHealthAdapter::RealtimeHealthAdapter(std::shared_ptr<NetworkHealthMonitor> monitor,
    std::function<bool()> isOnline, Stream<bool> online, ResilientHttpClient* http)
    : m_monitor(std::move(monitor))
    , m_isOnline(std::move(isOnline))
    , m_online(std::move(online))
    , m_http(http)
{
}

RealtimeHealthAdapter::~RealtimeHealthAdapter() = default;

Task<void> RealtimeHealthAdapter::start()
{
    if (m_started) {
        return Task<void>::ready();
    }
    m_started = true;
    const bool online = m_isOnline();
    m_monitor->reportRealtimeStatus(
        online, online ? std::nullopt : std::optional(QStringLiteral("initial")));
    m_changes = m_online.listen([this](const bool& value) { onValue(value); });
    return Task<void>::ready();
}

Task<void> RealtimeHealthAdapter::dispose()
{
    // Ends the callbacks that capture this; clearing m_started then lets start() subscribe again.
    m_changes.reset();
    m_started = false;
    return Task<void>::ready();
}

void RealtimeHealthAdapter::onValue(bool online)
{
    m_monitor->reportRealtimeStatus(
        online, online ? std::nullopt : std::optional(QStringLiteral("channel down")));
    // Acts on the edge, not the level: true, false, false reports three times but recycles once,
    // at the first false.
    if (m_lastOnline && !online && m_http) {
        (void)m_http->recyclePool(QStringLiteral("realtime channel down"));
    }
    m_lastOnline = online;
}

} // namespace velmora
