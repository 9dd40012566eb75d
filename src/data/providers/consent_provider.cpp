/*
 * Keeps the user's analytics and crash report choices in memory and in storage. The storage is
 * reached through the box opener that app initialization delivers, so each action waits for that
 * first, then calls the service and last publishes the new pair where a choice changed; if the
 * wait fails, the shown state stays as it was.
 */
#include "data/providers/consent_provider.h"

#include "data/providers/init/app_initialization_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/consent/analytics_consent_service.h"

namespace velmora {

Task<BoxOpener> AnalyticsConsentManager::opener()
{
    const AppReady ready = co_await ref().readFuture(appInitializationProvider);
    co_return *ready.boxOpener;
}

ConsentChoices AnalyticsConsentManager::current() const
{
    // Before a first value is there, this gives default-constructed choices instead of failing.
    if (hasState() && state().hasValue())
        return *state().value();
    return {};
}

Task<ConsentChoices> AnalyticsConsentManager::build()
{
    // Watched here, so a new initialization reads the choices again; the actions only read it.
    const AppReady ready = co_await ref().watchFuture(appInitializationProvider);
    const AnalyticsConsentService service(*ready.boxOpener);
    co_return ConsentChoices { service.getAnalyticsConsent(), service.getCrashlyticsConsent() };
}

Task<void> AnalyticsConsentManager::acceptAll()
{
    AnalyticsConsentService(co_await opener()).acceptAll();
    setState(state::AsyncValue<ConsentChoices>::data({ true, true }));
}

Task<void> AnalyticsConsentManager::declineAll()
{
    AnalyticsConsentService(co_await opener()).declineAll();
    setState(state::AsyncValue<ConsentChoices>::data({ false, false }));
}

Task<void> AnalyticsConsentManager::setAnalyticsConsent(bool value)
{
    AnalyticsConsentService service(co_await opener());
    service.setAnalyticsConsent(value);
    service.markConsentAsked();
    // The other choice is read after the wait, so a change made meanwhile is kept: turning
    // analytics off with crashlytics on gives { false, true }.
    setState(state::AsyncValue<ConsentChoices>::data({ value, current().crashlytics }));
}

Task<void> AnalyticsConsentManager::setCrashlyticsConsent(bool value)
{
    AnalyticsConsentService service(co_await opener());
    service.setCrashlyticsConsent(value);
    service.markConsentAsked();
    setState(state::AsyncValue<ConsentChoices>::data({ current().analytics, value }));
}

Task<void> AnalyticsConsentManager::markConsentAsked()
{
    // No state is set, because the published pair does not hold this flag.
    AnalyticsConsentService(co_await opener()).markConsentAsked();
}

Task<bool> AnalyticsConsentManager::wasConsentAsked()
{
    co_return AnalyticsConsentService(co_await opener()).wasConsentAsked();
}

const state::AsyncNotifierProvider<AnalyticsConsentManager> analyticsConsentManagerProvider {
    state::Lifetime::kept
};

} // namespace velmora
