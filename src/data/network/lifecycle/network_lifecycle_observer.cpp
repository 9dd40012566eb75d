#include "data/network/lifecycle/network_lifecycle_observer.h"

#include "data/network/adapters/probe_adapter.h"
#include "data/network/transport/resilient_http_client.h"

namespace velmora {

namespace {

Task<void> recycleThenProbe(QPointer<ResilientHttpClient> http, std::shared_ptr<ProbeAdapter> probe)
{
    if (http) {
        Task<void> recycling = http->recyclePool(QStringLiteral("app resumed"));
        co_await recycling;
    }
    Task<bool> probing = probe->probe();
    co_await probing;
}

} // namespace

NetworkLifecycleObserver::NetworkLifecycleObserver(
    ResilientHttpClient* http, std::shared_ptr<ProbeAdapter> probe)
    : m_http(http)
    , m_probe(std::move(probe))
{
}

NetworkLifecycleObserver::~NetworkLifecycleObserver() = default;

void NetworkLifecycleObserver::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_observer = AppLifecycle::instance().observe(
        [this](AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

void NetworkLifecycleObserver::dispose()
{
    m_observer.reset();
    m_started = false;
}

void NetworkLifecycleObserver::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        // The probe reports to the monitor itself; nothing waits for it here.
        recycleThenProbe(m_http, m_probe).then([](const Task<void>& done) { (void)done.error(); });
        break;
    case AppLifecycleState::inactive:
        break;
    case AppLifecycleState::detached:
    case AppLifecycleState::hidden:
    case AppLifecycleState::paused:
        if (m_http) {
            (void)m_http->recyclePool(QStringLiteral("app paused"));
        }
        break;
    }
}

} // namespace velmora
