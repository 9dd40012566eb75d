#include "app/startup.h"

#include "activities/bootstrap.h"
#include "app/main_window.h"
#include "app/walk/walk_driver.h"
#include "core/app_version.h"
#include "core/async/draining_application.h"
#include "core/async/scheduler.h"
#include "core/async/timeout_error.h"
#include "core/async/unhandled_error.h"
#include "core/async/with_timeout.h"
#include "core/env_config.h"
#include "core/errors/error_handler.h"
#include "core/links/app_link.h"
#include "core/links/deeplink_manager.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/crash_reporting.h"
#include "core/platform/local_authentication.h"
#include "core/platform/pipe_message.h"
#include "core/platform/secure_storage.h"
#include "core/platform/user_presence_prompt.h"
#include "core/state/provider_container.h"
#include "core/utils/retry.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/notification_providers.h"
#include "data/providers/sharing/received_shares_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/team/pending_rekey_runner.h"
#include "data/providers/team/team_realtime.h"
#include "data/providers/update/app_update_controller.h"
#include "data/providers/update/update_providers.h"
#include "data/services/auth/session_manager.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/device_id_service.h"
#include "data/services/platform/serialized_secure_storage.h"
#include "i18n/error_texts.h"
#include "i18n/locale_settings.h"
#include "platform/command_line_link_source.h"
#include "platform/dbus_notifications.h"
#include "platform/file_key_store.h"
#include "platform/file_secure_storage.h"
#include "platform/fprintd_local_authentication.h"
#include "platform/local_crash_reporting.h"
#include "platform/local_single_instance.h"
#include "platform/portal_appearance.h"
#include "platform/xdg_url_scheme.h"
#include "presentation/app/app_screens.h"
#include "presentation/app/velmora_app.h"
#include "presentation/dialogs/export/export_video_dialog.h"
#include "presentation/dialogs/sharing/import_strategy_dialog.h"
#include "presentation/dialogs/sharing/share_strategy_dialog.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/activity_selection_screen.h"
#include "presentation/screens/auth/auth_screen.h"
#include "presentation/screens/browser/recently_deleted_screen.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/community/community_post_screen.h"
#include "presentation/screens/community/my_reports_screen.h"
#include "presentation/screens/device/device_routes.h"
#include "presentation/screens/discover/discover_screen.h"
#include "presentation/screens/editor/editor_body_ports.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/screens/gamification/achievement_gallery_screen.h"
#include "presentation/screens/help/help_centre_screen.h"
#include "presentation/screens/home/coach_welcome_screen.h"
#include "presentation/screens/home/player_welcome_screen.h"
#include "presentation/screens/initialization_screen.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "presentation/screens/role_selection_screen.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/screens/sharing/deeplink_import_screen.h"
#include "presentation/screens/sharing/editor_team_port.h"
#include "presentation/screens/sharing/received_share_screen.h"
#include "presentation/screens/sharing/share_management_screen.h"
#include "presentation/screens/team/exercises/exercise_session_screen.h"
#include "presentation/screens/team/study/plan_study_screen.h"
#include "presentation/screens/team/study/training_plan_detail_screen.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/services/community/community_service_factories.h"
#include "presentation/services/deep_link_dispatcher.h"
#include "presentation/services/lifecycle_save_guard.h"
#include "presentation/services/notification_router.h"
#include "presentation/services/push_registration.h"
#include "presentation/services/tutorial_completion.h"
#include "presentation/widgets/auth/user_presence_dialog.h"
#include "presentation/widgets/browser/parts/browser_thumbnails.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/common/startup_style.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/video/embedded_video_backend.h"
#include "presentation/widgets/video/player_web_view.h"

#include <QApplication>
#include <QPointer>
#include <QUrlQuery>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>

namespace velmora::app {

using namespace std::chrono_literals;

std::vector<state::Override> applicationOverrides()
{
    std::vector<state::Override> overrides { currentStrategyOverride() };
    for (state::Override& sync : syncApplicationOverrides())
        overrides.push_back(std::move(sync));
    return overrides;
}

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i)
        out.append(QString::fromLocal8Bit(argv[i]));
    return out;
}

std::optional<QString> installerHook(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(QStringLiteral("--veloapp-")))
            return argument;
    }
    return std::nullopt;
}

int runInstallerHook(const QString& hook)
{
    if (hook == QStringLiteral("--veloapp-uninstall")) {
        try {
            XdgUrlScheme().unregisterScheme();
        } catch (...) {
        }
    }
    return 0;
}

void followDeviceLanguage(i18n::LocaleSettings& settings)
{
    settings.useDeviceLocale().then([](const Task<i18n::AppLocale>& done) {
        if (const std::exception_ptr error = done.error()) {
            reportUnhandledError(error);
            return;
        }
        i18n::syncIntlWithAppLocale();
    });
}

Task<void> closeApplication(std::function<Task<void>()> applyStagedUpdate)
{
    try {
        co_await LifecycleSaveGuard::instance().onTerminating(true);
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
    if (!applyStagedUpdate)
        co_return;
    try {
        co_await withTimeout(applyStagedUpdate(), 2s, [] {
            return std::make_exception_ptr(TimeoutError(QStringLiteral("Staged update timed out")));
        });
    } catch (...) {
        // A staged update that fails or hangs never keeps the window open.
    }
}

namespace {

// The sharing services behind the library's and the editor's ports, once the backend client and
// the storage exist (the routed application shows only after both).
void installSharingPorts(state::ProviderContainer& container, routing::AppRouter& router)
{
    container.notifier(ownedShareServiceProvider)->setState(makeOwnedShareService(container));
    EditorNeighbours neighbours = container.read(editorNeighboursProvider);
    neighbours.receivedShares = container.notifier(receivedSharesCacheProvider);
    neighbours.sharing
        = makeSharingDialogs(container, [&router](const QString& at) { router.push(at); });
    // The editor's "Share to Team" and "Update Team Copy" ask the current team through these.
    neighbours.team = makeEditorTeamAccess(container);
    neighbours.account = makeEditorAccountInfo(container);
    container.notifier(editorNeighboursProvider)->setState(std::move(neighbours));
    AppBottomNav::Actions actions;
    actions.importStrategy = [&router](UserRole role) {
        importStrategyFlow(router, role).then([](const Task<void>& done) { (void)done.error(); });
    };
    AppBottomNav::setActions(std::move(actions));
}

// A forwarded sign-in link: the backend client reads the session from its code; a failure
// leaves the user signed out. The window is raised as the link arrives, and coming back to the
// front renews the connection pool, which fails a request still open on the old one: such a
// transport failure is tried again (the code is spent only by an exchange the server answered).
void restoreSessionFromLink(const QUrl& uri)
{
    const QString code = QUrlQuery(uri).queryItemValue(QStringLiteral("code"));
    if (code.isEmpty() || !SupabaseClientService::isInitialized())
        return;
    const std::function<Task<AuthSession>()> exchange
        = [code] { return SupabaseClientService::instance().auth().exchangeCodeForSession(code); };
    withRetry<AuthSession>(exchange).then(
        [](const Task<AuthSession>& done) { (void)done.error(); });
}

// This device's row among the account's devices, touched after start-up and each sign-in.
Task<void> touchThisDevice(state::ProviderContainer& container)
{
    Task<std::shared_ptr<SessionManager>> reading = container.readFuture(sessionManagerProvider);
    const std::shared_ptr<SessionManager> manager = co_await reading;
    const std::shared_ptr<DeviceIdService> ids = container.read(deviceIdServiceProvider);
    if (!manager || !ids)
        co_return;
    Task<DeviceInfo> describing = ids->getDeviceInfo();
    const DeviceInfo info = co_await describing;
    const QString build = AppVersion::buildNumber();
    Task<void> touching = manager->touchDeviceSession(
        build.isEmpty() ? AppVersion::version() : AppVersion::version() + QLatin1Char('+') + build,
        info.deviceModel, info.deviceName, info.osVersion);
    co_await touching;
}

// What ends the process outside the guarded zone: a fatal crash report while collection is on.
[[noreturn]] void reportTermination()
{
    QString what = QStringLiteral("unknown error");
    if (const std::exception_ptr error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
    }
    if (const auto reporting = CrashReporting::instance(); reporting->isCollectionEnabled())
        reporting->recordFatal(QStringLiteral("[terminate] ") + what);
    std::abort();
}

void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    const auto reporting = CrashReporting::instance();
    if (!reporting->isCollectionEnabled())
        return;
    // The toolkit's errors are kept with their text; the process goes on after them.
    if (type == QtFatalMsg)
        reporting->recordFatal(QStringLiteral("[fatal] ") + message);
    else if (type == QtCriticalMsg)
        reporting->recordError(QStringLiteral("[toolkit] ") + message);
}

void bindLifecycle(QApplication& application)
{
    // The application starts in the foreground: the window's first activation is no return
    // to it, and a state reported again is no transition either (the resume work, a messages
    // look among it, counts only the return from another state).
    auto previous = std::make_shared<Qt::ApplicationState>(Qt::ApplicationActive);
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
        [previous](Qt::ApplicationState state) {
            if (state == *previous)
                return;
            *previous = state;
            switch (state) {
            case Qt::ApplicationActive:
                AppLifecycle::instance().notify(AppLifecycleState::resumed);
                break;
            case Qt::ApplicationInactive:
                AppLifecycle::instance().notify(AppLifecycleState::inactive);
                break;
            case Qt::ApplicationHidden:
                AppLifecycle::instance().notify(AppLifecycleState::hidden);
                break;
            case Qt::ApplicationSuspended:
                AppLifecycle::instance().notify(AppLifecycleState::paused);
                break;
            }
        });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
        [] { AppLifecycle::instance().notify(AppLifecycleState::detached); });
}

// Runs `then` once, just after the next paint of the window or of anything in it; with a
// `fallback`, after that long when nothing is painted by then (a window shown minimised, or not
// mapped yet).
void afterNextFrame(QWidget& window, std::function<void()> then,
    std::optional<std::chrono::milliseconds> fallback = 1s)
{
    class NextPaint final : public QObject {
    public:
        NextPaint(QWidget& window, std::function<void()> then,
            std::optional<std::chrono::milliseconds> fallback)
            : QObject(&window)
            , m_window(window)
            , m_then(std::move(then))
        {
            if (fallback)
                m_fallback = Scheduler::current().singleShot(*fallback, [this] { run(); });
            qApp->installEventFilter(this);
        }
        ~NextPaint() override
        {
            m_fallback.cancel();
            m_soon.cancel();
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The filter sees the paint before the widget does: `then` waits for the frame.
            if (event->type() == QEvent::Paint && !m_soon.isActive() && m_then
                && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == &m_window)
                m_soon = Scheduler::current().singleShot(0ms, [this] { run(); });
            return QObject::eventFilter(watched, event);
        }

    private:
        void run()
        {
            m_fallback.cancel();
            m_soon.cancel();
            if (!m_then)
                return;
            qApp->removeEventFilter(this);
            auto then = std::move(m_then);
            m_then = nullptr;
            deleteLater();
            then();
        }
        QWidget& m_window;
        std::function<void()> m_then;
        TimerHandle m_fallback;
        TimerHandle m_soon;
    };
    new NextPaint(window, std::move(then), fallback);
}

// With VELMORA_REPORT_FIRST_FRAME=1 the process prints "first-frame" once its window has
// painted, and quits.
void reportFirstFrame(QWidget& window)
{
    if (qEnvironmentVariable("VELMORA_REPORT_FIRST_FRAME") != QStringLiteral("1"))
        return;
    afterNextFrame(
        window,
        [] {
            std::fprintf(stdout, "first-frame\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        std::nullopt);
}

// With VELMORA_REPORT_ROUTES=1 the process prints "routes " and the names of the routes on the
// stack, bottom first, after each change (names only: locations may hold outside ids).
void reportRoutes(routing::Navigator& navigator)
{
    if (qEnvironmentVariable("VELMORA_REPORT_ROUTES") != QStringLiteral("1"))
        return;
    // Owned by the navigator, which it observes.
    class Printer final : public QObject, public routing::NavigatorObserver {
    public:
        explicit Printer(routing::Navigator& navigator)
            : QObject(&navigator)
            , m_navigator(navigator)
        {
        }
        void didPush(const QString&, const QString&, bool) override { print(); }
        void didPop(const QString&, const QString&, bool) override { print(); }

    private:
        void print()
        {
            std::fprintf(stdout, "routes %s\n",
                m_navigator.routeNames().join(QLatin1Char(',')).toUtf8().constData());
            std::fflush(stdout);
        }
        routing::Navigator& m_navigator;
    };
    navigator.addObserver(new Printer(navigator));
}

int runConfigurationError(QApplication& application)
{
    auto window = createMainWindow();
    window->setCentralWidget(new BuildConfigurationErrorApp());
    reportFirstFrame(*window);
    window->show();
    return application.exec();
}

} // namespace

void handleGuardedError(std::exception_ptr error)
{
    (void)ErrorHandler::handleError(error);
}

void installTerminationReport()
{
    std::set_terminate(reportTermination);
}

void installToolkitMessageReport()
{
    qInstallMessageHandler(onQtMessage);
}

int runApplication(int argc, char** argv, StartupOptions options)
{
    const QStringList arguments = commandLineArguments(argc, argv);
    if (const auto hook = installerHook(arguments))
        return runInstallerHook(*hook);
    if (options.beforeApplication)
        options.beforeApplication();

    setUnhandledErrorHandler(handleGuardedError);
    installTerminationReport();
    installToolkitMessageReport();
    DrainingApplication<QApplication> application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setDesktopFileName(QStringLiteral("velmora-url"));
    try {
        SecureStorage::setInstance(std::make_shared<FileSecureStorage>(
            FileSecureStorage::defaultFolder(), std::make_shared<KeyringFileKeyStore>()));
        installSerializedSecureStorage();
        consolidateSecureStore();

        if (!EnvConfig::isSupabaseConfigured())
            return runConfigurationError(application);

        auto instance = std::make_unique<LocalSingleInstance>();
        SingleInstance::Claim claim = SingleInstance::Claim::unavailable;
        try {
            claim = instance->claim(QStringLiteral("velmora_data"));
        } catch (...) {
            return 0;
        }
        if (claim == SingleInstance::Claim::secondary) {
            instance->send(PipeMessage::encode(arguments));
            return 0;
        }

        // Dates and numbers speak the window's language from its first frame, also when no
        // language is stored and the device's is followed.
        followDeviceLanguage(i18n::LocaleSettings::instance());
        i18n::installErrorTexts();
        CrashReporting::setInstance(
            std::make_shared<LocalCrashReporting>(LocalCrashReporting::defaultOutbox()));
        CrashReporting::instance()->setCollectionEnabled(false);
        // The system bus is connected on the first fingerprint check.
        LocalAuthentication::setInstance(std::make_shared<FprintdLocalAuthentication>());
        // The daemon draws nothing: the window shows the check's reason and its cancel.
        UserPresencePrompt::setInstance(std::make_shared<UserPresenceDialog>());
        // Asked now, answered while storage opens; made before our theme replaces the palette
        // it falls back on.
        PlatformAppearance::setInstance(std::make_shared<PortalAppearance>());
        AppVersion::init();
        // The backend client; when it cannot start, the system runs offline. Its connectivity
        // tracking loads the network and TLS plugins: it starts once the window has shown. The
        // stored session is read after the window's first frame, which has no use for it: that
        // read is the first to ask the keyring (its library, its bus).
        Completer<void> windowShown;
        Completer<void> firstFrame;
        SupabaseClientService::initialize(
            { .trackingStart = windowShown.task(), .restoreStart = firstFrame.task() })
            .then([arguments](const Task<SupabaseClientService*>& done) {
                if (done.error())
                    return;
                // A sign-in link this start was given (no instance ran to take it): its code
                // is exchanged once the client is up, as a forwarded one is.
                for (const QString& argument : arguments) {
                    const std::optional<AppLink> link = AppLinkParser::tryParse(argument);
                    if (link
                        && (link->kind() == AppLinkKind::authCallback
                            || link->kind() == AppLinkKind::passwordReset))
                        restoreSessionFromLink(link->uri());
                }
            });

        XdgUrlScheme().registerScheme();
        DeeplinkManager::setSource(std::make_shared<CommandLineLinkSource>(arguments));
        DeeplinkManager::initialize().then([](const Task<void>& done) { (void)done.error(); });

        registerCommunityServiceFactories();
        state::ProviderContainer container(applicationOverrides());
        if (claim == SingleInstance::Claim::primary) {
            SingleInstance* guard = instance.get();
            guard->onMessage([guard](const QByteArray& message) {
                const auto links = PipeMessage::decode(message);
                if (!links)
                    return;
                // For the process tests: the list as received (links may carry secrets, so
                // this is never on by default).
                if (qEnvironmentVariable("VELMORA_REPORT_FORWARDED") == QStringLiteral("1")) {
                    std::fprintf(stdout, "forwarded %s\n", PipeMessage::encode(*links).constData());
                    std::fflush(stdout);
                }
                handleForwardedArgs(*links, restoreSessionFromLink);
                guard->raiseWindow();
            });
        }
        LifecycleSaveGuard::initialize(container);
        registerAllActivities();
        installEditorLessons(container);
        container.notifier(tutorialCompletionStoreProvider)
            ->setState(metadataTutorialCompletionStore(container));
        installEditorBodyPorts(container);
        container.notifier(notificationFacilityProvider)
            ->setState(std::make_shared<DbusNotificationFacility>());
        container.notifier(thumbnailServiceProvider)
            ->setState(makeStrategyThumbnailService(ThumbnailService::defaultFolder()));
        installBrowserThumbnails(container);
        installCommunityNeighbours(container);
        installVideoExport(container);

        auto window = createMainWindow();
        // A staged update is handed to the updater as the window closes; the controller closes
        // the window itself after the user chose to restart.
        window->setCloseHandler([&container] {
            return closeApplication([&container] {
                return container.notifier(appUpdateControllerProvider)->applyOnQuit();
            });
        });
        {
            QPointer<QWidget> closing(window.get());
            container.notifier(appWindowCloserProvider)
                ->setState({ std::make_shared<const std::function<void()>>([closing] {
                    if (closing)
                        closing->close();
                }) });
        }
        bindLifecycle(application);
        // The root view's router; it outlives the window that holds its navigator.
        std::unique_ptr<routing::AppRouter> router;
        std::optional<state::ProviderSubscription<state::AsyncValue<AuthState>>> signIn;
        // Push starts for each signed-in user while the window lives.
        std::optional<state::ProviderSubscription<std::optional<QString>>> push;
        // The current team's channels and its pending re-key live as long as the window.
        std::optional<state::ProviderSubscription<bool>> teamRealtime;
        std::optional<state::ProviderSubscription<bool>> pendingRekey;
        VelmoraApp::Hooks hooks;
        hooks.routedContent = [&container, &router, &signIn, &push, &teamRealtime, &pendingRekey](
                                  QWidget* parent) -> QWidget* {
            registerAppScreens();
            router = std::make_unique<routing::AppRouter>(container);
            installSharingPorts(container, *router);
            routing::AppRouter* shown = router.get();
            signIn.emplace(container.listen(
                authProvider, [shown](const auto&, const auto&) { shown->notifyAuthChanged(); }));
            push.emplace(
                container.listen(pushRegistrationProvider, [](const auto&, const auto&) {}));
            teamRealtime.emplace(
                container.listen(teamRealtimeProvider, [](const auto&, const auto&) {}));
            pendingRekey.emplace(
                container.listen(pendingRekeyRunnerProvider, [](const auto&, const auto&) {}));
            // The start-up screen decides when links and notification taps may open their
            // locations; after the first frame they are pushed on this router.
            const auto notifications = container.read(notificationRouterProvider);
            const auto links = container.read(deepLinkDispatcherProvider);
            InitializationScreen::setSeams({ [links] { links->dispatchPending(); },
                [notifications] { notifications->markReady(); },
                [notifications] { notifications->dispatchPending(); } });
            Scheduler::current().addPostFrameCallback([notifications, links, &router, shown] {
                if (router.get() != shown)
                    return;
                links->setNavigator(std::make_shared<RouterLinkNavigator>(*shown));
                links->start();
                // Links queued before the navigator came wait no longer (none open over "/init").
                links->dispatchPending();
                notifications->attachNavigator(
                    [shown](const QString& location) { shown->push(location); });
            });
            routing::Navigator* navigator = shown->navigator(parent);
            reportRoutes(*navigator);
            return navigator;
        };
        hooks.checkUpdateSilently = [&container] {
            container.notifier(appUpdateControllerProvider)
                ->checkSilently()
                .then([](const Task<void>& done) { (void)done.error(); });
        };
        hooks.touchDeviceSession = [&container] {
            touchThisDevice(container).then([](const Task<void>& done) { (void)done.error(); });
        };
        hooks.dispatchPendingLinks
            = [&container] { container.read(deepLinkDispatcherProvider)->dispatchPending(); };
        // The in-app messages: the first fetch after launch, and another look on each resume.
        hooks.fetchMessagesSilently = [&container] {
            container.notifier(appMessagesControllerProvider)
                ->fetchSilently()
                .then([](const Task<void>& done) { (void)done.error(); });
        };
        hooks.messagesResumed = [&container] {
            container.notifier(appMessagesControllerProvider)
                ->onResumed()
                .then([](const Task<void>& done) { (void)done.error(); });
        };
        // The window shows the start-up ground (the veil's colour, what the root view shows
        // while storage opens) at once; the root view builds its first frame after that one,
        // and the backend client's tracking starts after the root view's.
        window->setCentralWidget(new StartupGround());
        afterNextFrame(*window, [&container, &hooks, &window, windowShown, firstFrame] {
            firstFrame.complete();
            window->setCentralWidget(new VelmoraApp(container, std::move(hooks)));
            afterNextFrame(*window, [windowShown] { windowShown.complete(); });
        });
        // Installed last, its filter sees the frame first: the report names the frame that was
        // painted, not the root view built after it.
        reportFirstFrame(*window);
        if (options.videoBackend)
            container.notifier(embeddedVideoBackendProvider)
                ->setState(videoBackendFactory(std::move(options.videoBackend)));
        // Walks drive the real window by lines on standard input; never on by default.
        std::unique_ptr<walk::WalkDriver> walkDriver;
        if (walk::WalkDriver::enabled()) {
            walkDriver = std::make_unique<walk::WalkDriver>(
                window.get(), [&router] { return router.get(); });
            walkDriver->listenToStandardInput();
            // Walks watch a video on the simulated web view: the outside player cannot run here.
            if (qEnvironmentVariable("VELMORA_WALK_VIDEO") == QStringLiteral("simulated"))
                container.notifier(embeddedVideoBackendProvider)->setState(videoBackendFactory([] {
                    return std::unique_ptr<EmbeddedVideoBackend>(
                        new WebPageVideoBackend(std::make_unique<SimulatedPlayerWebView>(
                            SimulatedPlayerWebView::Options {})));
                }));
        }
        window->show();
        const int code = application.exec();
        walkDriver.reset();
        window.reset();
        SupabaseClientService::shutdown();
        if (signIn)
            signIn->close();
        if (push)
            push->close();
        // The dispatcher outlives the router it pushes on.
        container.read(deepLinkDispatcherProvider)->setNavigator(nullptr);
        router.reset();
        uninstallBrowserThumbnails();
        LifecycleSaveGuard::resetForTesting();
        return code;
    } catch (...) {
        handleGuardedError(std::current_exception());
        return 1;
    }
}

} // namespace velmora::app
