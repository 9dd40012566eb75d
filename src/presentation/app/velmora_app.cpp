#include "presentation/app/velmora_app.h"
#include "data/providers/analytics/analytics_providers.h"

#include "core/analytics/analytics_service.h"
#include "core/async/unhandled_error.h"
#include "core/links/deeplink_manager.h"
#include "core/platform/app_lifecycle.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/sync_provider.h"
#include "data/services/consent/analytics_consent_service.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/init/role_migration_service.h"
#include "i18n/error_texts.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_binding.h"
#include "presentation/widgets/brand/brand_accessibility.h"
#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/brand/startup_veil_lifted.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/input_modality.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

namespace {
std::optional<SyncFailureState> syncFailureOf(const SyncStatus& status)
{
    switch (status.state) {
    case SyncState::error:
        return SyncFailureState::error;
    case SyncState::conflict:
        return SyncFailureState::conflict;
    case SyncState::partial:
        return SyncFailureState::partial;
    default:
        return std::nullopt;
    }
}
} // namespace

QWidget* makeTitleGround(QWidget* parent)
{
    auto* ground = new StartupGround(parent);
    ground->setObjectName(QStringLiteral("TitleGround"));
    auto* layout = new QVBoxLayout(ground);
    auto* title = new QLabel(i18n::currentText(QStringLiteral("app.title")), ground);
    title->setObjectName(QStringLiteral("title"));
    QFont font = title->font();
    font.setPointSizeF(28);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    return ground;
}

VelmoraApp::VelmoraApp(state::ProviderContainer& container, Hooks hooks, QWidget* parent)
    : HolderWidget(container, parent)
    , m_hooks(std::move(hooks))
    , m_stack(new QStackedLayout(this))
    , m_modalityFilter(new InputModalityFilter(this))
    , m_theme(std::make_unique<ThemeBinding>(container))
{
    setObjectName(QStringLiteral("VelmoraApp"));
    // Before any screen: a team chip may be made before the start-up veil.
    installBrandAccessibility();
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (qApp)
        qApp->installEventFilter(m_modalityFilter);
    m_lifecycle = AppLifecycle::instance().observe(
        [this](AppLifecycleState state) { onLifecycle(int(state)); });
    // Starts application initialisation; its outcome reaches the gates through the holders.
    container.read(appInitializationSequenceProvider);
    Scheduler::current().addPostFrameCallback([this, alive = m_alive] {
        if (*alive)
            postFrameStartUp();
    });
    rebuild();
}

VelmoraApp::~VelmoraApp()
{
    *m_alive = false;
    m_launchChecks.cancel();
    if (qApp)
        qApp->removeEventFilter(m_modalityFilter);
    unwatchAll();
}

QWidget* VelmoraApp::currentScreen() const
{
    return m_stack->currentWidget();
}

VelmoraApp::Gate VelmoraApp::decideGate()
{
    clearWatches();
    if (watch(deviceSafeLockedProvider))
        return Gate::locked;
    if (watch(storageOpenedProvider).isLoading())
        return Gate::storageOpening;
    // The chosen language applies once storage is open; the routed screens read their texts anew.
    watch(localePreferenceProvider);
    if (watch(forceUpdateRequiredProvider))
        return Gate::forceUpdate;
    return Gate::routed;
}

void VelmoraApp::rebuild()
{
    showGate(decideGate());
}

void VelmoraApp::showGate(Gate gate)
{
    if (gate == m_gate && (m_page || m_building))
        return;
    m_gate = gate;
    // Building a page can run queued work (widgets send events, and outside the event loop each
    // one drains the microtasks), and that work may decide another gate and show it first. Only
    // the newest decision is shown: a page built for a gate that is no longer wanted is dropped.
    const int decision = ++m_decision;
    const bool outerBuilding = std::exchange(m_building, true);
    QWidget* page = nullptr;
    switch (gate) {
    case Gate::locked: {
        const auto service = container().read(dataInitializationServiceProvider);
        page = new DeviceSafeLockedApp(
            [service]() -> Task<void> {
                service->retryDeviceSafe();
                return Task<void>::ready();
            },
            [service] { return service->resetDeviceSafe(); }, this);
        break;
    }
    case Gate::storageOpening:
        page = new StartupGround(this);
        page->setObjectName(QStringLiteral("StorageOpening"));
        break;
    case Gate::forceUpdate:
        page = new ForceUpdateApp(container(), this);
        break;
    case Gate::routed:
        if (!m_routed) {
            QWidget* content
                = m_hooks.routedContent ? m_hooks.routedContent(this) : makeTitleGround(this);
            auto* veilGate = new StartupVeilGate(container(), content, StartupReveal::burst, this);
            // Beyond twice the design's size the routed screens' layouts stop holding up.
            TextScaler::limitUnder(veilGate, kRoutedTextScaleLimit);
            if (auto* navigator = dynamic_cast<routing::Navigator*>(content)) {
                veilGate->veil()->setSettledCheck([navigator] {
                    QWidget* top = navigator->topRoute();
                    return !top || navigator->isSettled(top);
                });
            }
            if (!m_routed) {
                m_routed = veilGate;
                m_stack->addWidget(m_routed);
                liftVeilOnDeepBoot(content);
            } else {
                veilGate->hide();
                veilGate->deleteLater();
            }
        }
        page = m_routed;
        break;
    }
    m_building = outerBuilding;
    if (decision != m_decision) {
        if (page != m_routed) {
            page->hide();
            page->deleteLater();
        }
        return;
    }
    QWidget* previous = m_page;
    m_page = page;
    if (m_page != m_routed)
        m_stack->addWidget(m_page);
    m_stack->setCurrentWidget(m_page);
    if (previous && previous != m_routed && previous != m_page) {
        m_stack->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
}

void VelmoraApp::liftVeilOnDeepBoot(QWidget* content)
{
    // Started straight into a deeper route: nobody else lifts the veil. "/init" lifts it itself.
    const QPointer<routing::Navigator> navigator = dynamic_cast<routing::Navigator*>(content);
    Scheduler::current().addPostFrameCallback([this, navigator, alive = m_alive] {
        if (!*alive || !navigator)
            return;
        const QString location = navigator->currentLocation();
        const QString path = location.section(QLatin1Char('?'), 0, 0);
        if (path.isEmpty()) {
            liftVeilOnDeepBoot(navigator);
            return;
        }
        if (path != QStringLiteral("/init"))
            container().notifier(startupVeilLiftedProvider)->lift();
    });
}

void VelmoraApp::postFrameStartUp()
{
    // This start's one role migration; its count and failures are ignored, a failed copy runs
    // again at the next start.
    listen(runRoleMigrationProvider,
        [](const std::optional<state::AsyncValue<int64_t>>&, const state::AsyncValue<int64_t>&) {});
    if (m_hooks.dispatchPendingLinks)
        m_hooks.dispatchPendingLinks();
    listen(appInitializationProvider,
        [this](const std::optional<state::AsyncValue<AppReady>>&,
            const state::AsyncValue<AppReady>& next) {
            if (next.hasValue() && !next.isLoading()) {
                startAnalytics();
                watchSyncFailures();
            }
        });
    const auto current = container().read(appInitializationProvider);
    if (current.hasValue() && !current.isLoading()) {
        startAnalytics();
        watchSyncFailures();
    }
    scheduleLaunchChecks();
}

void VelmoraApp::scheduleLaunchChecks()
{
    m_launchChecks.cancel();
    m_launchChecks = Scheduler::current().singleShot(kLaunchCheckDelay, [this, alive = m_alive] {
        if (!*alive)
            return;
        if (m_hooks.checkUpdateSilently)
            m_hooks.checkUpdateSilently();
        if (m_hooks.fetchMessagesSilently)
            m_hooks.fetchMessagesSilently();
    });
}

void VelmoraApp::startAnalytics()
{
    runAnalytics().then([](const Task<void>& done) { (void)done.error(); });
}

Task<void> VelmoraApp::runAnalytics()
{
    const auto alive = m_alive;
    try {
        const auto service = container().read(analyticsServiceProvider);
        const auto data = container().read(dataInitializationServiceProvider);
        const ConsentState consent
            = readStoredConsentState(AnalyticsConsentService(data->boxOpener()));
        co_await service->setConsent(consent);
        if (!*alive)
            co_return;
        const bool linkPending = DeeplinkManager::peekPending().has_value();
        co_await service->start(linkPending ? SessionEntry::deeplink : SessionEntry::cold);
        if (!*alive)
            co_return;
        keepAnalyticsBridge();
        watchHeartbeat();
    } catch (...) {
        // Analytics never keeps the application from running.
    }
}

void VelmoraApp::keepAnalyticsBridge()
{
    if (m_analyticsBridgeKept)
        return;
    m_analyticsBridgeKept = true;
    try {
        listen(analyticsBridgeProvider, [](const std::optional<bool>&, const bool&) {});
    } catch (...) {
    }
}

void VelmoraApp::watchHeartbeat()
{
    if (m_heartbeatWatched)
        return;
    m_heartbeatWatched = true;
    const auto onAuth = [this](const std::optional<state::AsyncValue<AuthState>>&,
                            const state::AsyncValue<AuthState>& next) {
        if (next.hasValue() && next.value()->status == AuthStatus::authenticated)
            touchDevice();
    };
    listen(authProvider, onAuth);
    onAuth(std::nullopt, container().read(authProvider));
}

void VelmoraApp::touchDevice()
{
    try {
        const auto auth = container().read(authProvider);
        if (!auth.hasValue() || auth.value()->status != AuthStatus::authenticated)
            return;
        if (m_hooks.touchDeviceSession)
            m_hooks.touchDeviceSession();
    } catch (...) {
    }
}

void VelmoraApp::watchSyncFailures()
{
    if (m_syncFailuresWatched)
        return;
    m_syncFailuresWatched = true;
    const auto attach = [this](const state::AsyncValue<AuthState>& auth) {
        if (m_syncFailureListenerAttached || !auth.hasValue()
            || auth.value()->status == AuthStatus::unknown) {
            return;
        }
        m_syncFailureListenerAttached = true;
        // Kept alive from here on: a return online with unlocked keys syncs 3 s later.
        try {
            listen(connectivitySyncTriggerProvider, [](const std::optional<bool>&, const bool&) {});
        } catch (...) {
            // No backend client in this build: nothing to reconnect to.
        }
        listen(syncStatusProvider,
            [this](const std::optional<SyncStatus>& previous, const SyncStatus& next) {
                const auto failure = syncFailureOf(next);
                if (!failure)
                    return;
                if (previous && syncFailureOf(*previous) == failure)
                    return;
                try {
                    container().read(analyticsServiceProvider)->trackSyncFailed(*failure);
                } catch (...) {
                }
            });
    };
    listen(authProvider,
        [attach](const std::optional<state::AsyncValue<AuthState>>&,
            const state::AsyncValue<AuthState>& next) { attach(next); });
    attach(container().read(authProvider));
}

void VelmoraApp::onLifecycle(int state)
{
    if (AppLifecycleState(state) != AppLifecycleState::resumed)
        return;
    touchDevice();
    if (m_hooks.messagesResumed)
        m_hooks.messagesResumed();
    if (m_hooks.dispatchPendingLinks)
        m_hooks.dispatchPendingLinks();
}

} // namespace velmora
