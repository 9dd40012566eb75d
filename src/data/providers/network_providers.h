#pragma once

#include "core/network/health/network_health.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/stream_provider.h"

#include <functional>
#include <memory>

namespace velmora {

class BackendClient;
class ConnectivityPlusAdapter;
class NetworkHealthMonitor;
class NetworkLifecycleObserver;
class OfflineRecoveryProber;
class ProbeAdapter;
class RealtimeHealthAdapter;
class RequestExecutor;
class ResilientHttpClient;
class RetryPolicy;
class SupabaseClientService;

// The container's network entries. Kept for the container's life unless said otherwise. UI
// thread.

// One monitor, disposed with the container.
extern const state::Provider<std::shared_ptr<NetworkHealthMonitor>> networkHealthMonitorProvider;
// The monitor's changes; loading until the first one.
extern const state::StreamProvider<NetworkHealth> networkHealthProvider;
// Calls `run` on every network change that is not offline (a health not known yet counts) while
// `waiting()` holds; the listening lasts as long as the holder of `ref`. For a first silent
// request that waits until the device may reach the backend.
void whenNotOffline(
    const state::Ref& ref, std::function<bool()> waiting, std::function<void()> run);
// Offline-aware, then a fresh connection, then backoff (3 attempts, 1 s to 8 s).
extern const state::Provider<std::shared_ptr<RetryPolicy>> syncRetryPolicyProvider;
// The backend client service's transport; null when the service was never initialised.
extern const state::Provider<ResilientHttpClient*> resilientHttpClientProvider;
// 12 s per attempt, 60 s budget, the sync retry policy.
extern const state::Provider<std::shared_ptr<RequestExecutor>> requestExecutorProvider;
// SupabaseClientService::instance(); its StateError before initialisation.
extern const state::Provider<SupabaseClientService*> supabaseServiceProvider;
// The backend client of that service (realtime channels are opened on it).
extern const state::Provider<BackendClient*> supabaseClientProvider;

// One backend probe, reported to the monitor.
extern const state::Provider<std::shared_ptr<ProbeAdapter>> probeAdapterProvider;
// Interface reports of the backend client service's network-status source; ready once
// started.
extern const state::FutureProvider<std::shared_ptr<ConnectivityPlusAdapter>>
    connectivityPlusAdapterProvider;
// The service's heartbeat flag; ready once started.
extern const state::FutureProvider<std::shared_ptr<RealtimeHealthAdapter>>
    realtimeHealthAdapterProvider;
// Started at creation.
extern const state::Provider<std::shared_ptr<NetworkLifecycleObserver>>
    networkLifecycleObserverProvider;
// Started at creation.
extern const state::Provider<std::shared_ptr<OfflineRecoveryProber>> offlineRecoveryProberProvider;
// The body of the start-up's adapter bootstrap: the connectivity adapter, then the realtime
// adapter, then the probe, the lifecycle observer and the recovery prober. Completes at once
// when the backend client service was never initialised (nothing to watch).
Task<bool> bootstrapNetworkAdapters(state::Ref& ref);

// The backend client service's online flag, followed while watched.
class OnlineStatus : public state::Notifier<bool> {
public:
    bool build() override;
};
extern const state::NotifierProvider<OnlineStatus> onlineStatusProvider;

} // namespace velmora
