/*
 * Feeds interface lists from Connectivity to the health monitor as up or down and recycles the
 * HTTP pool when the leading interface changes. start() publishes the current list and then
 * listens for changes; both paths meet in publish(), which remembers the last interface between
 * calls. dispose() ends the listening but keeps that memory, so a later start() compares with the
 * interface seen before.
 */
#include "data/network/adapters/connectivity_plus_adapter.h"

#include "core/network/health/network_health_monitor.h"
#include "data/network/adapters/connectivity.h"
#include "data/network/transport/resilient_http_client.h"

namespace velmora {

ConnectivityPlusAdapter::ConnectivityPlusAdapter(std::shared_ptr<NetworkHealthMonitor> monitor,
    std::shared_ptr<Connectivity> connectivity, ResilientHttpClient* http)
    : m_monitor(std::move(monitor))
    , m_connectivity(std::move(connectivity))
    , m_http(http)
{
}

ConnectivityPlusAdapter::~ConnectivityPlusAdapter() = default;

Task<void> ConnectivityPlusAdapter::start()
{
    if (m_started) {
        return Task<void>::ready();
    }
    m_started = true;
    try {
        publish(m_connectivity->current());
    } catch (const std::exception&) {
        // A failed query leaves the judgement to the next report.
    }
    m_changes = m_connectivity->changes().listen([this](const QStringList& kinds) {
        if (m_lastList == kinds) {
            return;
        }
        m_lastList = kinds;
        try {
            publish(kinds);
        } catch (const std::exception&) {
            // A report that cannot be published is dropped; the next one follows.
        }
    });
    return Task<void>::ready();
}

Task<void> ConnectivityPlusAdapter::dispose()
{
    // The listener captures this, so the subscription must not outlive the adapter.
    m_changes.reset();
    m_started = false;
    return Task<void>::ready();
}

void ConnectivityPlusAdapter::publish(const QStringList& kinds)
{
    QStringList active = kinds;
    active.removeAll(QStringLiteral("none"));
    if (active.isEmpty()) {
        m_lastInterface.reset();
        m_handledAny = true;
        m_monitor->reportInterfaceDown();
        return;
    }
    // Only the first active kind counts, so a change further down the list recycles nothing.
    const QString name = active.first();
    // The first report has nothing to compare with and never recycles. Going down clears
    // m_lastInterface, so wifi, none, wifi recycles on the last step with the reason "down ->
    // wifi", although the name is the same as before.
    if (m_handledAny && m_lastInterface != name && m_http) {
        (void)m_http->recyclePool(QStringLiteral("interface changed (%1 -> %2)")
                                      .arg(m_lastInterface.value_or(QStringLiteral("down")), name));
    }
    m_lastInterface = name;
    m_handledAny = true;
    m_monitor->reportInterfaceUp();
}

} // namespace velmora
