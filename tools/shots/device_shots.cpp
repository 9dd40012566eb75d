// The "devices" group: the trusted device's QR page (counting, expired, a new device asking,
// the password confirmation), the scanner notice, the new device's waiting page (waiting, a
// failure, completing), and the device list with its details sheets, the revoke question,
// the empty list and a failed load.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/auth_exceptions.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/device/device_auth_qr_screen.h"
#include "presentation/screens/device/device_auth_waiting_screen.h"
#include "presentation/screens/device/device_management_screen.h"
#include "presentation/screens/device/device_routes.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/screens/settings/settings_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/widget_lookup.h"

#include "presentation/screens/device/device_fakes.h"
#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include <cstdio>

namespace velmora {
using velmora::testing::FakeDeviceAuthService;
using velmora::testing::FakeHandover;
using velmora::testing::ListedSessions;
using velmora::testing::sessionRow;

namespace device_shots {

using shots::waitFor;

// The account the scenes run under: authenticated, with a confirmed email and hasEncryptionKeys
// set. Its id, "user-1", is also the userId in askingRequest(), so a request that reaches the QR
// page comes from a device of the same account.
AuthState signedInState()
{
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.user = BackendUser { .id = QStringLiteral("user-1"),
        .email = QStringLiteral("ann.coach@example.com"),
        .displayName = QStringLiteral("Ann Fischer"),
        .isAnonymous = false,
        .emailConfirmed = true };
    state.hasEncryptionKeys = true;
    return state;
}

// The new device's request, handed to service->onRequest in the approval and confirm scenes. Its
// id repeats the requestId of the payload completed there, so the request matches the code on the
// page; change both together.
DeviceAuthRequest askingRequest()
{
    return DeviceAuthRequest { .id = QStringLiteral("5b3c2a10-7d1e-4f0a-9c55-2e8f41a7b690"),
        .userId = QStringLiteral("user-1"),
        .requestingDeviceId = QStringLiteral("device_3f9e0c2b7a64_1767225600000"),
        .requestingDeviceName = QStringLiteral("ann-thinkpad"),
        .tempPublicKey = QStringLiteral("k"),
        .challenge = QStringLiteral("c"),
        .status = AuthRequestStatus::awaitingApproval };
}

// Builds each scene from nothing: scheduler, services, container, window and router belong to one
// pass of the loop. The result is 0 after the last name and 1 at the first scene that lacks its
// request or its list or cannot be written, and the names after that one are not drawn.
int runDevicesGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The registry is one for the process, so another group may have filled it already; the
    // activities are registered only while it is empty.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Clearing comes first, because it would also drop the routes registered below. The scenes
    // then reach only the screens registered here.
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    SettingsScreen::registerRoute();
    registerDeviceRoutes();
    const QString safe = folder + QStringLiteral("/devices-safe");
    QDir().mkpath(safe);
    // One folder and one 32-byte key serve every scene, so the key must stay the same from pass to
    // pass for the boxes in that folder to remain readable.
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    // A name is both the picture's name and the switch for the code below. Some tests match a
    // prefix: "device-list-error" takes the "device-list" path and then its own step. A name that
    // fits no routing branch ends up on the device list.
    const char* names[] = { "device-qr", "device-qr-expired", "device-approval", "device-confirm",
        "device-scan", "device-waiting", "device-waiting-error", "device-completing", "device-list",
        "device-details", "device-details-this", "device-revoke", "device-list-empty",
        "device-list-error" };
    // A fixed start for the device clock, so that ages and countdowns come out the same on every
    // run.
    const DateTime base = DateTime::parse(u"2026-03-10T12:00:00");
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // The clock is this base plus the virtual time elapsed: one second advanced on the
        // scheduler reads 12:00:01. The lambda refers to this pass's scheduler, which is why the
        // clock is reset before the pass ends.
        setDeviceClockForTesting(
            [&scheduler, base] { return base.addMicroseconds(scheduler.now().count()); });
        // The scene keeps these pointers besides handing them to the container, so it can drive
        // the very objects the screens talk to.
        auto service = std::make_shared<FakeDeviceAuthService>();
        auto handover = std::make_shared<FakeHandover>();
        auto sessions = std::make_shared<ListedSessions>();
        // Read before any settling, so the session ages below are counted from the start of the
        // scene.
        const DateTime now = deviceClockNow();
        if (scene.startsWith(QStringLiteral("device-list"))
            || scene.startsWith(QStringLiteral("device-details"))
            || scene == QStringLiteral("device-revoke")) {
            // The empty scene leaves the rows as ListedSessions starts them.
            if (scene != QStringLiteral("device-list-empty")) {
                // Times are in microseconds before now: 30 seconds, 3 hours and 12 days, which
                // gives 11:59:30, 09:00 and noon on 26 February. The order matters, since the
                // details and revoke scenes pick their device by index: 0 is this device, 1
                // another active one.
                sessions->rows = {
                    sessionRow(QStringLiteral("device_this"), QStringLiteral("ann-desktop"),
                        now.addMicroseconds(-30'000'000), "active", true),
                    sessionRow(QStringLiteral("device_laptop"), QStringLiteral("ann-thinkpad"),
                        now.addMicroseconds(-3LL * 3'600'000'000)),
                    sessionRow(QStringLiteral("device_club"), QStringLiteral("club-office-pc"),
                        now.addMicroseconds(-12LL * 86'400'000'000), "revoked"),
                };
                // Ten days back is 28 February, two days after the time in the row itself. The row
                // holds JSON, so the moment goes in as UTC text.
                sessions->rows[2]["revoked_at"]
                    = now.addMicroseconds(-10LL * 86'400'000'000).toUtc().toIso8601().toStdString();
                sessions->rows[0]["authorized_by"] = "email";
                sessions->rows[1]["authorized_by"] = "trusted_device";
            }
            if (scene == QStringLiteral("device-list-error"))
                sessions->failure = QStringLiteral("Failed host lookup: 'api.example.com'");
        }
        // Set before the page is pushed, so the failure is in place when the page calls the
        // service.
        if (scene == QStringLiteral("device-waiting-error"))
            service->submitFailure = std::make_exception_ptr(
                DeviceAuthorizationException(QStringLiteral("Failed to submit for approval"),
                    { .authMethod = QStringLiteral("submit") }));
        // With completions held, the approval sent later cannot run through to its end, and the
        // picture catches the page while it is completing.
        if (scene == QStringLiteral("device-completing"))
            service->holdCompletions = true;

        std::vector<state::Override> overrides;
        const AuthState auth = signedInState();
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        // The casts give each provider its interface type; the scene goes on using the concrete
        // pointers.
        overrides.push_back(deviceAuthServiceProvider.overrideWithValue(
            std::static_pointer_cast<DeviceAuthService>(service)));
        overrides.push_back(deviceKeyHandoverProvider.overrideWithValue(
            std::static_pointer_cast<DeviceKeyHandover>(handover)));
        overrides.push_back(deviceSessionsProvider.overrideWith([sessions] { return sessions; }));
        overrides.push_back(
            currentDeviceIdProvider.overrideWithValue(QStringLiteral("device_this")));
        overrides.push_back(
            deviceIdServiceProvider.overrideWithValue(velmora::testing::fixedDeviceIds()));
        state::ProviderContainer container(std::move(overrides));
        // Storage is awaited only after the startup signal has its opener and the queued
        // continuations have run.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = waitFor(container.readFuture(storageRepositoryProvider));
        // The role is written first and the manager invalidated after, so that its next read
        // builds it from the stored role and not from an earlier state.
        waitFor(storage->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        container.invalidate(userRoleManagerProvider);
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        // Settings lies at the bottom of the stack, and the device page is pushed over it.
        router.go(QStringLiteral("/settings"));
        shots::settleScene(scheduler);

        if (scene.startsWith(QStringLiteral("device-qr"))
            || scene == QStringLiteral("device-approval")
            || scene == QStringLiteral("device-confirm")) {
            router.push(QStringLiteral("/devices/authorize"));
            shots::settleScene(scheduler, 20);
            const bool expired = scene == QStringLiteral("device-qr-expired");
            // Read again because settling has moved the virtual clock; the expiry has to count
            // from the moment the payload arrives.
            const DateTime created = deviceClockNow();
            // The page's own call fills creates. Without this test, front() on an empty list would
            // be undefined behaviour.
            if (service->creates.empty()) {
                std::fprintf(stderr, "no request was created\n");
                return 1;
            }
            // Completing the held request gives the page its code. The live one has 299.6 seconds
            // left, just under five minutes; the expired one ended a second before it arrives.
            service->creates.front().complete(
                QrAuthPayload { .requestId = QStringLiteral("5b3c2a10-7d1e-4f0a-9c55-2e8f41a7b690"),
                    .tempPublicKey = QStringLiteral("q1V0c2VjcmV0LXRlbXAta2V5LWZvci1zY2VuZXMtMDE="),
                    .expiresAt = created.addMicroseconds(expired ? -1'000'000 : 299'600'000) });
            shots::settleFrames(scheduler);
            if (scene == QStringLiteral("device-approval")
                || scene == QStringLiteral("device-confirm")) {
                // The page must have its payload before the request comes in. The callback is
                // empty until something listens, hence the test.
                if (service->onRequest)
                    service->onRequest(askingRequest());
                shots::settleFrames(scheduler);
            }
            if (scene == QStringLiteral("device-confirm")) {
                // Runs on the request delivered just above, so the confirm scene passes through
                // the approval state. It is not awaited, as the picture is wanted while the
                // question is still open.
                if (auto* qr = findWidget<DeviceAuthQrScreen>(&window))
                    velmora::runDetached(qr->approveRequest());
            }
        } else if (scene == QStringLiteral("device-scan")) {
            router.push(QStringLiteral("/devices/scan"));
        } else if (scene.startsWith(QStringLiteral("device-waiting"))
            || scene == QStringLiteral("device-completing")) {
            // The route takes its key and expiry as a map, with the expiry as ISO text. It lies
            // 90.5 seconds after the scene's start, so the settling done so far has already used
            // part of it.
            QVariantMap extra;
            extra.insert(QStringLiteral("tempPublicKey"), QStringLiteral("a2V5"));
            extra.insert(QStringLiteral("expiresAt"), now.addMicroseconds(90'500'000).toIso8601());
            router.push(QStringLiteral("/devices/waiting/5b3c2a10-7d1e-4f0a-9c55-2e8f41a7b690"),
                std::any(extra));
            shots::settleScene(scheduler);
            // Sent only after the page has settled and had the chance to install its listener.
            if (scene == QStringLiteral("device-completing") && service->onStatus)
                service->onStatus(AuthRequestStatus::approved);
        } else {
            router.push(QStringLiteral("/devices"));
            shots::settleScene(scheduler);
            auto* list = findWidget<DeviceManagementScreen>(&window);
            if (!list) {
                std::fprintf(stderr, "no device list\n");
                return 1;
            }
            if (scene == QStringLiteral("device-details")
                || scene == QStringLiteral("device-revoke")
                || scene == QStringLiteral("device-details-this")) {
                const int index = scene == QStringLiteral("device-details-this") ? 0 : 1;
                // Built from the same JSON row the list was given, so the sheet and the list agree
                // about the device.
                const DeviceSession device = DeviceSession::fromJson(sessions->rows[size_t(index)]);
                if (scene == QStringLiteral("device-revoke"))
                    velmora::runDetached(list->revokeDevice(device));
                else
                    velmora::runDetached(list->showDeviceDetails(device));
            }
        }
        shots::settleScene(scheduler, 40);
        if (!shots::writeShot(window, out, scene))
            return 1;
        // A step still waiting holds its screen's coroutine, which holds the service.
        for (const Completer<QrAuthPayload>& pending : service->creates)
            if (!pending.isCompleted())
                pending.completeError(StateError(QStringLiteral("scene over")));
        // Completions held for the completing scene are ended likewise; the test spares those that
        // already have a result.
        for (const Completer<DeviceAuthResult>& pending : service->heldCompletions)
            if (!pending.isCompleted())
                pending.completeError(StateError(QStringLiteral("scene over")));
        // Lets the coroutines failed above unwind while their screens still exist.
        shots::settleFrames(scheduler);
        // Pops from the top of the stack until pop() refuses, three times at most.
        for (int i = 0; i < 3 && router.navigator()->pop(); ++i)
            shots::settleFrames(scheduler, 6, true);
        // takeCentralWidget() hands ownership to the caller, hence the delete. The router is
        // declared after the window and so is destroyed before it; left in place, the navigator
        // would outlive its router.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
        // Drops the lambda before the scheduler it refers to goes out of scope.
        setDeviceClockForTesting({});
    }
    return 0;
}

} // namespace device_shots

VELMORA_SHOT_GROUP("devices", device_shots::runDevicesGroup);

} // namespace velmora
