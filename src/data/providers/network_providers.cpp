/*
 * Builds the network layer as a graph of container entries around one health monitor. The
 * adapters, the prober and the request executor receive that monitor, while the lifecycle observer
 * works from the transport and the probe. Entries are created when first read, and the bootstrap
 * does that reading in a fixed order once the backend service exists. Those that hold running work
 * register their own disposal, and a replaced dependency rebuilds the entries that watch it.
 */
#include "data/providers/network_providers.h"

#include "core/network/health/network_health_monitor.h"
#include "core/network/retry/retry_policy.h"
#include "data/network/adapters/connectivity_plus_adapter.h"
#include "data/network/adapters/probe_adapter.h"
#include "data/network/adapters/realtime_health_adapter.h"
#include "data/network/executor/request_executor.h"
#include "data/network/lifecycle/network_lifecycle_observer.h"
#include "data/network/lifecycle/offline_recovery_prober.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/supabase_client.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::Provider<std::shared_ptr<NetworkHealthMonitor>> networkHealthMonitorProvider {
    Lifetime::kept,
    [](Ref& ref) -> std::shared_ptr<NetworkHealthMonitor> {
        auto monitor = std::make_shared<DefaultNetworkHealthMonitor>();
        ref.onDispose([monitor] { monitor->dispose(); });
        return monitor;
    }
};

const state::StreamProvider<NetworkHealth> networkHealthProvider { Lifetime::kept,
    state::StreamNotifier<NetworkHealth>::from(
        [](const Ref& ref) { return ref.read(networkHealthMonitorProvider)->changes(); }) };

const state::Provider<std::shared_ptr<RetryPolicy>> syncRetryPolicyProvider { Lifetime::kept,
    [](Ref&) { return makeSyncRetryPolicy(); } };

const state::Provider<ResilientHttpClient*> resilientHttpClientProvider { Lifetime::kept,
    [](Ref&) -> ResilientHttpClient* {
        // Points into the service, which keeps ownership; whoever takes this entry has to allow
        // for null.
        return SupabaseClientService::isInitialized()
            ? &SupabaseClientService::instance().httpClient()
            : nullptr;
    } };

// A new monitor, transport or policy brings a new executor, so callers should read this entry
// again rather than hold on to an old pointer.
const state::Provider<std::shared_ptr<RequestExecutor>> requestExecutorProvider { Lifetime::kept,
    [](Ref& ref) {
        return std::make_shared<RequestExecutor>(ref.watch(networkHealthMonitorProvider),
            ref.watch(resilientHttpClientProvider), ref.watch(syncRetryPolicyProvider));
    } };

const state::Provider<SupabaseClientService*> supabaseServiceProvider { Lifetime::kept,
    [](Ref&) { return &SupabaseClientService::instance(); } };

const state::Provider<BackendClient*> supabaseClientProvider { Lifetime::kept,
    [](Ref& ref) { return &ref.watch(supabaseServiceProvider)->client(); } };

const state::Provider<std::shared_ptr<ProbeAdapter>> probeAdapterProvider { Lifetime::kept,
    [](Ref& ref) {
        // Looked up at each probe: a probe before initialisation fails like a lost network.
        return std::make_shared<ProbeAdapter>(ref.watch(networkHealthMonitorProvider),
            []() -> BackendClient& { return SupabaseClientService::instance().client(); });
    } };

const state::FutureProvider<std::shared_ptr<ConnectivityPlusAdapter>>
    connectivityPlusAdapterProvider { Lifetime::kept,
        [](Ref& ref) -> Task<std::shared_ptr<ConnectivityPlusAdapter>> {
            SupabaseClientService* service = ref.watch(supabaseServiceProvider);
            auto adapter
                = std::make_shared<ConnectivityPlusAdapter>(ref.watch(networkHealthMonitorProvider),
                    service->connectivity(), ref.watch(resilientHttpClientProvider));
            // Registered before the start is awaited, so an adapter whose start fails is still
            // disposed with the entry.
            ref.onDispose([adapter] { (void)adapter->dispose(); });
            co_await adapter->start();
            co_return adapter;
        } };

const state::FutureProvider<std::shared_ptr<RealtimeHealthAdapter>> realtimeHealthAdapterProvider {
    Lifetime::kept,
    [](Ref& ref) -> Task<std::shared_ptr<RealtimeHealthAdapter>> {
        SupabaseClientService* service = ref.watch(supabaseServiceProvider);
        // Gets the flag twice over: the getter answers at the moment it is asked, the stream
        // reports changes. The service pointer is captured bare, so the service must outlive the
        // adapter.
        auto adapter = std::make_shared<RealtimeHealthAdapter>(
            ref.watch(networkHealthMonitorProvider), [service] { return service->isOnline(); },
            service->onlineStream(), &service->httpClient());
        ref.onDispose([adapter] { (void)adapter->dispose(); });
        co_await adapter->start();
        co_return adapter;
    }
};

const state::Provider<std::shared_ptr<NetworkLifecycleObserver>> networkLifecycleObserverProvider {
    Lifetime::kept,
    [](Ref& ref) {
        auto observer = std::make_shared<NetworkLifecycleObserver>(
            ref.watch(resilientHttpClientProvider), ref.watch(probeAdapterProvider));
        observer->start();
        ref.onDispose([observer] { observer->dispose(); });
        return observer;
    }
};

const state::Provider<std::shared_ptr<OfflineRecoveryProber>> offlineRecoveryProberProvider {
    Lifetime::kept,
    [](Ref& ref) {
        std::shared_ptr<ProbeAdapter> probe = ref.watch(probeAdapterProvider);
        // The closure shares ownership of the probe adapter, which therefore lasts as long as the
        // prober may call it.
        auto prober = std::make_shared<OfflineRecoveryProber>(
            ref.watch(networkHealthMonitorProvider), [probe] { return probe->probe(); });
        prober->start();
        ref.onDispose([prober] { prober->dispose(); });
        return prober;
    }
};

Task<bool> bootstrapNetworkAdapters(Ref& ref)
{
    // Without this check the adapter entries below would ask for the service instance and fail
    // with its StateError.
    if (!SupabaseClientService::isInitialized()) {
        co_return true;
    }
    // One after the other: the realtime adapter is not awaited until the connectivity adapter has
    // started, and an error from either ends the bootstrap before the later reads. The three plain
    // reads drop their values; reading is what creates the entries, and for the observer and the
    // prober it also starts them.
    co_await ref.readFuture(connectivityPlusAdapterProvider);
    co_await ref.readFuture(realtimeHealthAdapterProvider);
    (void)ref.read(probeAdapterProvider);
    (void)ref.read(networkLifecycleObserverProvider);
    (void)ref.read(offlineRecoveryProberProvider);
    co_return true;
}

bool OnlineStatus::build()
{
    // A client that never started is not online (views ask before start-up or in tests).
    if (!SupabaseClientService::isInitialized())
        return false;
    SupabaseClientService* service = ref().read(supabaseServiceProvider);
    // The listener holds a bare pointer to this object, so the subscription has to end when the
    // entry is disposed. Changes after the returned first value arrive through setState.
    auto subscription = std::make_shared<Subscription>(
        service->onlineStream().listen([this](const bool& online) { setState(online); }));
    ref().onDispose([subscription] { subscription->reset(); });
    return service->isOnline();
}

const state::NotifierProvider<OnlineStatus> onlineStatusProvider { Lifetime::autoDispose };

void whenNotOffline(const state::Ref& ref, std::function<bool()> waiting, std::function<void()> run)
{
    ref.listen(networkHealthProvider,
        [waiting = std::move(waiting), run = std::move(run)](
            const std::optional<state::AsyncValue<NetworkHealth>>&,
            const state::AsyncValue<NetworkHealth>& next) {
            // Asked anew at each change, so run is called repeatedly until waiting turns false.
            if (!waiting())
                return;
            const auto& health = next.value();
            // For example, an error without a value runs, offline does not, and any other known
            // state runs.
            if (!health || health->state != NetworkHealthState::offline)
                run();
        });
}

} // namespace velmora
