#include "data/providers/analytics/analytics_providers.h"

#include "core/env_config.h"
#include "core/network/health/network_health_monitor.h"
#include "data/network/executor/request_executor.h"
#include "data/providers/auth_provider.h"
#include "data/providers/consent_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/services/analytics/analytics_service.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/init/data_initialization_service.h"
#include "domain/analytics/analytics_events.h"

namespace velmora {

namespace {

bool realAccountOf(const state::AsyncValue<AuthState>& auth)
{
    return auth.hasValue() && auth.value()->status == AuthStatus::authenticated
        && auth.value()->user.has_value();
}

SupabaseClientService* configuredBackend()
{
    if (!SupabaseClientService::isInitialized())
        return nullptr;
    SupabaseClientService& service = SupabaseClientService::instance();
    return service.isConfigured() ? &service : nullptr;
}

void ignore(const Task<void>& task)
{
    task.then([](const Task<void>& done) { (void)done.error(); });
}

} // namespace

std::shared_ptr<velmora::AnalyticsService> makeAnalyticsService(state::Ref& ref)
{
    analytics::AnalyticsServiceOptions options;
    const std::shared_ptr<DataInitializationService> data
        = ref.read(dataInitializationServiceProvider);
    options.opener = [data] { return data->boxOpener(); };
    try {
        options.secureStorage = ref.read(secureStorageProvider);
    } catch (...) {
    }
    std::shared_ptr<RequestExecutor> executor;
    try {
        executor = ref.read(requestExecutorProvider);
    } catch (...) {
    }
    options.uploader = std::make_shared<analytics::SupabaseEventUploader>(
        []() -> BackendClient* {
            SupabaseClientService* service = configuredBackend();
            return service ? &service->client() : nullptr;
        },
        [executor] { return executor.get(); });
    options.environment.hasRealAccount = [ref] { return realAccountOf(ref.read(authProvider)); };
    options.environment.backendConfigured
        = [] { return configuredBackend() != nullptr && EnvConfig::isSupabaseConfigured(); };
    options.environment.networkUsable = [ref, executor] {
        const SupabaseClientService* service = configuredBackend();
        if (!service)
            return false;
        if (executor && executor->monitor()->current().state != NetworkHealthState::offline)
            return true;
        return service->isOnline();
    };
    options.environment.roleName = [ref]() -> QString {
        const auto role = ref.read(userRoleDataProvider);
        if (!role.hasValue() || !role.value()->has_value())
            return {};
        return **role.value() == UserRole::player ? QStringLiteral("player")
                                                  : QStringLiteral("coach");
    };
    auto service = std::make_shared<analytics::AnalyticsService>(std::move(options));
    const std::weak_ptr<analytics::AnalyticsService> weak = service;
    setAnalyticsSink([weak](const AnalyticsEvent& event) {
        if (const auto alive = weak.lock())
            alive->track(event);
    });
    ref.onDispose([weak] {
        setAnalyticsSink({});
        if (const auto alive = weak.lock())
            alive->dispose();
    });
    return service;
}

AnalyticsBridge::~AnalyticsBridge()
{
    *m_alive = false;
    m_onlineTimer.cancel();
    m_eligibleTimer.cancel();
}

bool AnalyticsBridge::build()
{
    m_service = std::dynamic_pointer_cast<analytics::AnalyticsService>(
        ref().read(analyticsServiceProvider));
    ref().onDispose([this] {
        m_onlineTimer.cancel();
        m_eligibleTimer.cancel();
    });
    if (!m_service)
        return false;
    const auto init = ref().watch(appInitializationProvider);
    const bool initialised = init.hasValue() && !init.isLoading();
    if (initialised) {
        ref().listen(analyticsConsentManagerProvider,
            [this](const std::optional<state::AsyncValue<ConsentChoices>>& previous,
                const state::AsyncValue<ConsentChoices>& next) {
                if (!next.hasValue() || next.isLoading())
                    return;
                const ConsentChoices& choice = *next.value();
                const bool hadPrevious = previous && previous->hasValue() && !previous->isLoading();
                if (!hadPrevious) {
                    if (choice.analytics)
                        ignore(m_service->setConsent(ConsentState::granted));
                    return;
                }
                const ConsentChoices& before = *previous->value();
                if (choice.analytics) {
                    ignore(m_service->setConsent(ConsentState::granted));
                    if (!before.analytics || before.crashlytics != choice.crashlytics)
                        m_service->track(analytics::ConsentChanged(choice.crashlytics));
                    return;
                }
                ignore(m_service->setConsent(ConsentState::declined));
            });
    }
    const auto authChanged = [this](const state::AsyncValue<AuthState>& auth) {
        const bool real = realAccountOf(auth);
        onAuth(real, real ? std::optional<QString>(auth.value()->user->id) : std::nullopt);
    };
    ref().listen(authProvider,
        [authChanged](const std::optional<state::AsyncValue<AuthState>>&,
            const state::AsyncValue<AuthState>& next) { authChanged(next); });
    authChanged(ref().read(authProvider));
    try {
        ref().listen(onlineStatusProvider,
            [this](const std::optional<bool>&, const bool& online) { onOnline(online); });
        onOnline(ref().read(onlineStatusProvider));
    } catch (...) {
        // No backend client: never online.
    }
    return initialised;
}

void AnalyticsBridge::onAuth(bool real, const std::optional<QString>& id)
{
    const bool changed = m_lastAccount.has_value() && id != m_lastAccount;
    Task<void> signedOut = Task<void>::ready();
    if ((m_lastReal && !real) || changed)
        signedOut = m_service->onSignedOut();
    if (real && (!m_lastReal || changed)) {
        // After the current step: a sign-up on this device marks the account as made here
        // right after the change arrives, and its earlier events must still be there.
        const auto service = m_service;
        signedOut.then([this, service, alive = m_alive](const Task<void>&) {
            if (!*alive)
                return;
            m_eligibleTimer.cancel();
            m_eligibleTimer = Scheduler::current().singleShot(
                Scheduler::Milliseconds(0), [service] { service->onAccountEligible(); });
        });
    } else {
        ignore(signedOut);
    }
    m_lastReal = real;
    m_lastAccount = id;
}

void AnalyticsBridge::onOnline(bool online)
{
    if (online && !m_lastOnline) {
        m_onlineTimer.cancel();
        const auto service = m_service;
        m_onlineTimer = Scheduler::current().singleShot(
            onlineFlushDelay, [service] { ignore(service->flush(QStringLiteral("online"))); });
    }
    m_lastOnline = online;
}

const state::NotifierProvider<AnalyticsBridge> analyticsBridgeProvider { state::Lifetime::kept };

} // namespace velmora
