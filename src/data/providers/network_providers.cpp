#include "data/providers/network_providers.h"

#include "core/network/health/network_health_monitor.h"
#include "core/network/retry/retry_policy.h"
#include "data/network/executor/request_executor.h"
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
        return SupabaseClientService::isInitialized()
            ? &SupabaseClientService::instance().httpClient()
            : nullptr;
    } };

const state::Provider<std::shared_ptr<RequestExecutor>> requestExecutorProvider { Lifetime::kept,
    [](Ref& ref) {
        return std::make_shared<RequestExecutor>(ref.watch(networkHealthMonitorProvider),
            ref.watch(resilientHttpClientProvider), ref.watch(syncRetryPolicyProvider));
    } };

const state::Provider<SupabaseClientService*> supabaseServiceProvider { Lifetime::kept,
    [](Ref&) { return &SupabaseClientService::instance(); } };

bool OnlineStatus::build()
{
    SupabaseClientService* service = ref().read(supabaseServiceProvider);
    auto subscription = std::make_shared<Subscription>(
        service->onlineStream().listen([this](const bool& online) { setState(online); }));
    ref().onDispose([subscription] { subscription->reset(); });
    return service->isOnline();
}

const state::NotifierProvider<OnlineStatus> onlineStatusProvider { Lifetime::autoDispose };

} // namespace velmora
