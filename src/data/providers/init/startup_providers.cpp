#include "data/providers/init/startup_providers.h"
#include "data/providers/update/app_update_controller.h"

#include "core/analytics/analytics_service.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "data/providers/analytics/analytics_providers.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/network_providers.h"
#include "data/services/consent/analytics_consent_service.h"
#include "data/services/init/data_initialization_service.h"

namespace velmora {

using state::Lifetime;
using state::Ref;
using namespace std::chrono_literals;

const state::Provider<std::shared_ptr<DataInitializationService>>
    dataInitializationServiceProvider { Lifetime::kept,
        [](Ref&) { return DataInitializationService::instance(); } };

const state::FutureProvider<bool> storageOpenedProvider { Lifetime::kept,
    [](Ref& ref) -> Task<bool> {
        const Task<void> open = ref.read(dataInitializationServiceProvider)->openStorage();
        co_await open;
        co_return true;
    } };

bool DeviceSafeLockedNotifier::build()
{
    const auto service = ref().read(dataInitializationServiceProvider);
    auto subscription
        = std::make_shared<Subscription>(service->onDeviceSafeLockedChanged([this](bool locked) {
              if (mounted())
                  setState(locked);
          }));
    ref().onDispose([subscription] { subscription->reset(); });
    return service->isDeviceSafeLocked();
}

const state::NotifierProvider<DeviceSafeLockedNotifier> deviceSafeLockedProvider {
    Lifetime::autoDispose
};

const state::FutureProvider<bool> offlineQueueInitProvider { Lifetime::kept,
    [](Ref&) { return Task<bool>::ready(true); } };

const state::FutureProvider<bool> networkAdaptersBootstrapProvider { Lifetime::kept,
    [](Ref& ref) { return bootstrapNetworkAdapters(ref); } };

const state::Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider { Lifetime::kept,
    [](Ref& ref) { return makeAnalyticsService(ref); } };

const state::StateProvider<bool> forceUpdateRequiredProvider { Lifetime::kept,
    state::StateProvider<bool>::Initial([](state::Ref& ref) { return forceUpdateRequired(ref); }) };

namespace {
template<typename T> std::function<std::exception_ptr()> timeout(const char* message)
{
    return
        [message] { return std::make_exception_ptr(TimeoutError(QString::fromLatin1(message))); };
}

Task<AppReady> runSequence(Ref ref)
{
    const auto service = ref.read(dataInitializationServiceProvider);
    const auto signal = ref.read(appStartupSignalProvider);
    std::exception_ptr failure;
    try {
        co_await ref.readFuture(storageOpenedProvider);
        co_await withTimeout(service->initialize(), 30s,
            timeout<void>("Data initialization timed out after 30 seconds"));
        try {
            AnalyticsConsentService(service->boxOpener()).applyStoredConsent();
        } catch (...) {
        }
        co_await withTimeout(ref.readFuture(offlineQueueInitProvider), 10s,
            timeout<void>("Offline queue initialization timed out after 10 seconds"));
        try {
            co_await withTimeout(ref.readFuture(networkAdaptersBootstrapProvider), 10s,
                timeout<void>("Network adapters bootstrap timed out after 10 seconds"));
        } catch (...) {
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!signal->isCompleted())
            signal->fail(failure);
        std::rethrow_exception(failure);
    }
    if (!signal->isCompleted())
        signal->complete(service->boxOpener());
    AppReady ready = co_await signal->completion();
    // The team, plan and community caches open their boxes through this same opener.
    if (ref.mounted())
        ref.notifier(boxOpenerProvider)->setState(ready.boxOpener);
    co_return ready;
}
} // namespace

const state::FutureProvider<AppReady> appInitializationSequenceProvider { Lifetime::kept,
    [](Ref& ref) { return runSequence(ref); } };

} // namespace velmora
