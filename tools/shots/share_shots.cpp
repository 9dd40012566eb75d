// The "share" group: the share dialog (QR snapshot, a link too long for a QR code, a play too
// large for an offline link, the viewer preview on demand and as the first send's gate, the live
// link form, a creation under way and a failed one, the link on screen, the play's links, the
// locked account, the sandbox) and the received-link page (loading, the import offers of a
// player and a coach, the locked account, a copy already kept, an ended link, offline).
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/sharing/received_shares_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/is_online_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "presentation/dialogs/sharing/share_strategy_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/sharing/received_share_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/sharing/viewer_preview.h"

#include "scene_auth.h"
#include "share_scene_links.h"
#include "shot_embed.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace velmora {

namespace share_shots {

using shots::waitFor;

AuthState account(bool keys)
{
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.user = BackendUser { .id = QStringLiteral("user-1"),
        .email = QStringLiteral("ann.coach@example.com"),
        .displayName = QStringLiteral("Ann Fischer"),
        .isAnonymous = false,
        .emailConfirmed = true };
    state.hasEncryptionKeys = keys;
    return state;
}

Strategy shotPlay(int keyframes = 4)
{
    test::SamplePlayCounts counts;
    counts.players = 6;
    counts.balls = 1;
    counts.airborneBalls = 0;
    counts.equipment = 3;
    counts.zones = 0;
    counts.drawings = 0;
    counts.annotations = 0;
    counts.linesAndMeasures = 0;
    counts.keyframes = keyframes;
    return test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts)
        .copyWith({ .name = QStringLiteral("Line-out 3 left"),
            .description = QStringLiteral("Quick ball off the top to the first receiver") });
}

// The shot play with as many keyframes as keep its link within an offline link's payload but
// over what a QR code holds.
Strategy denseShotPlay()
{
    const StrategyEncoderService encoder;
    for (int keyframes = 5; keyframes < 200; ++keyframes) {
        const Strategy more = shotPlay(keyframes);
        try {
            if (waitFor<100000>(encoder.encodeToShareableLinks(more, false)).preferredLink.size()
                > 2953)
                return more;
        } catch (...) {
            break;
        }
    }
    return shotPlay();
}

// A copy of the scenes' received link kept earlier, without live updates.
class KeptStaticCopy final : public ReceivedSharesCache {
public:
    Task<ReceivedSharesState> build() override
    {
        ReceivedSharesState state;
        state.shares = kept();
        return Task<ReceivedSharesState>::ready(std::move(state));
    }
    Task<std::vector<ReceivedShare>> receivedShares() override
    {
        return Task<std::vector<ReceivedShare>>::ready(kept());
    }

private:
    static std::vector<ReceivedShare> kept()
    {
        ReceivedShare::Fields f;
        f.id = QStringLiteral("receivedshare_1");
        f.shareId = QStringLiteral("BCooF8JHTP9j");
        f.cachedStrategyId = QStringLiteral("strategy_kept");
        f.originalName = QStringLiteral("Line-out 3 left");
        f.receivedAt = DateTime::now().addMicroseconds(-3 * shots::kDayUs);
        return { ReceivedShare(f) };
    }
};

// The shown top-level window holding the widget named `name` (itself or a child).
QWidget* findTopLevel(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        for (QWidget* found : top->findChildren<QWidget*>(name))
            if (found->window() == top)
                return top;
    }
    return nullptr;
}

int runShareGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    ReceivedShareScreen::registerRoute();
    const QString safe = folder + QStringLiteral("/share-safe");
    QDir().mkpath(safe);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x09'));
    const char* names[]
        = { "share-qr", "share-qr-too-dense", "share-too-large", "viewer-preview", "viewer-gate",
              "share-form", "share-creating", "share-create-error", "share-link", "share-links",
              "share-locked", "share-sandbox", "share-compare", "qr-lightbox", "received-loading",
              "received-import", "received-coach-blocked", "received-unlock", "received-existing",
              "received-expired", "received-offline", "qr-lightbox-dark", "share-link-dark" };
    for (const char* name : names) {
        // A "-dark" scene is its light one in the dark theme.
        const QString shot = QString::fromLatin1(name);
        const bool dark = shot.endsWith(QStringLiteral("-dark"));
        const QString scene = dark ? shot.chopped(5) : shot;
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        AuthState auth
            = scene == QStringLiteral("share-qr") || scene == QStringLiteral("share-qr-too-dense")
            ? AuthState::signedOut()
            : scene == QStringLiteral("share-locked") || scene == QStringLiteral("received-unlock")
            ? account(false)
            : scene == QStringLiteral("received-coach-blocked")
                || scene == QStringLiteral("received-existing") || scene.startsWith("share")
            ? account(true)
            : AuthState::signedOut();
        std::vector<state::Override> overrides;
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        // The play's links, and a creation that is never answered.
        if (scene == QStringLiteral("share-links") || scene == QStringLiteral("share-creating")
            || scene == QStringLiteral("share-link") || scene == QStringLiteral("share-form"))
            overrides.push_back(cloudShareServiceProvider.overrideWithValue(
                std::static_pointer_cast<CloudShareService>(
                    std::make_shared<shots::SceneShares>(false,
                        // The play of the creation and of the new link had none before.
                        scene == QStringLiteral("share-links") ? shotPlay().id()
                                                               : QStringLiteral("strategy_other"),
                        scene == QStringLiteral("share-creating")))));
        if (scene == QStringLiteral("received-existing")) {
            const auto kept = std::make_shared<KeptStaticCopy>();
            overrides.push_back(receivedSharesCacheProvider.overrideWith([kept] { return kept; }));
        }
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        const auto storage = waitFor<100000>(container.readFuture(storageRepositoryProvider));
        const bool player = scene == QStringLiteral("received-import")
            || scene == QStringLiteral("received-unlock")
            || scene == QStringLiteral("received-existing");
        waitFor<100000>(storage->metadata().setValue(QStringLiteral("user_role"),
            player ? QStringLiteral("player") : QStringLiteral("coach")));
        container.invalidate(userRoleManagerProvider);
        container.notifier(isOnlineProvider)->setState(true);
        waitFor<100000>(container.readFuture(authProvider));
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        const Strategy play = scene == QStringLiteral("share-qr-too-dense") ? denseShotPlay()
            : scene == QStringLiteral("share-too-large")
            ? test::samplePlay(QStringLiteral("rugby"), rugbyField(), {})
                  .copyWith({ .name = QStringLiteral("Full match phases") })
            : shotPlay();
        if (scene.startsWith(QStringLiteral("viewer"))) {
            // The sheet on demand (devices, framing actions) and the first send's gate, as bottom
            // sheets over the window's page: the shot is the window.
            window.setCentralWidget(router.navigator(&window));
            window.show();
            shots::settleScene(scheduler);
            QWidget* page = router.navigator();
            if (scene == QStringLiteral("viewer-preview")) {
                Task<void> showing = showViewerPreviewSheet(
                    page, PreviewDestination::link, [] {}, [] {}, play);
            } else {
                Task<std::optional<FrameGate>> checking = checkFrameBeforeSending(page, container,
                    true, PreviewDestination::study, QStringLiteral("Share to Team"), play, true);
            }
        } else if (!scene.startsWith(QStringLiteral("received"))) {
            window.show();
            shots::settleScene(scheduler);
            ShareDialogInputs inputs;
            inputs.strategy = play;
            inputs.isSandbox = scene == QStringLiteral("share-sandbox");
            // The comparison rises as a sheet inside the dialog's own window.
            const bool ownWindow = scene == QStringLiteral("share-compare");
            auto* dialog
                = new ShareStrategyDialog(container, inputs, ownWindow ? &window : nullptr);
            if (ownWindow)
                dialog->open();
            else
                shots::embedDialog(window, dialog);
            shots::settleScene(scheduler, 20);
            // Without a network monitor here the device counts as offline: the scenes pick the
            // mode themselves.
            if (!scene.startsWith(QStringLiteral("share-qr"))
                && scene != QStringLiteral("share-too-large")
                && scene != QStringLiteral("share-compare")
                && scene != QStringLiteral("qr-lightbox"))
                dialog->selectShareMode(ShareMode::cloudLink);
            if (scene == QStringLiteral("share-creating")) {
                // What recipients see was shown with an earlier link: straight to the creation.
                waitFor<100000>(container.readFuture(viewerPreviewIntroSeenProvider));
                waitFor<100000>(container.notifier(viewerPreviewIntroSeenProvider)->markSeen());
            }
            if (scene == QStringLiteral("share-create-error")
                || scene == QStringLiteral("share-creating")) {
                Task<void> creating = dialog->createCloudShare();
                shots::settleScene(scheduler, 40);
            }
            if (scene == QStringLiteral("share-link")) {
                // Its links have loaded (none) before the new one shows.
                shots::settleScene(scheduler, 20);
                ShareResult result;
                result.shareId = QStringLiteral("BCooF8JHTP9j");
                result.shareUrl = QStringLiteral(
                    "https://velmora.app/"
                    "open?s=BCooF8JHTP9j#OfJi22mYVFsugFfexGqGkt9aSf2KLM99Fzjyle71jvk");
                result.createdAt = DateTime::now();
                result.expiresAt = result.createdAt.addMicroseconds(7LL * 86'400'000'000);
                result.maxViews = 50;
                dialog->showLink(result);
            }
        } else {
            window.setCentralWidget(router.navigator(&window));
            window.show();
            router.go(QStringLiteral("/s/BCooF8JHTP9j#a2V5"));
            // No backend runs here: the retrieval fails as a connection error.
            shots::settleScene(scheduler, 20);
            const auto retrieve = container.notifier(retrieveShareProvider);
            if (scene == QStringLiteral("received-loading"))
                retrieve->setState({ .isLoading = true });
            else if (scene == QStringLiteral("received-expired"))
                retrieve->setState({ .error = QStringLiteral("ended"),
                    .errorType = ShareError::expired,
                    .shareId = QStringLiteral("BCooF8JHTP9j") });
            else if (scene != QStringLiteral("received-offline"))
                retrieve->setState({ .strategy = play,
                    .shareId = QStringLiteral("BCooF8JHTP9j"),
                    .allowCopying = true,
                    .allowEditing = false,
                    .shareName = QStringLiteral("For Tuesday's session") });
        }
        shots::settleScene(scheduler, 30);
        // The comparison and the lightbox are windows of their own over the dialog.
        QWidget* shown = &window;
        if (scene == QStringLiteral("share-compare")) {
            for (QPushButton* info :
                window.findChildren<QPushButton*>(QStringLiteral("share_mode_info")))
                if (info->isVisible()) {
                    info->click();
                    break;
                }
            shots::settleScene(scheduler, 20);
            if (auto* sheet = findTopLevel(QStringLiteral("share_mode_comparison")))
                shown = sheet;
        } else if (scene == QStringLiteral("qr-lightbox")) {
            // The data links are made off the UI thread: wait for the code on screen.
            QWidget* card = nullptr;
            for (int round = 0; round < 500 && !card; ++round) {
                for (QWidget* found : window.findChildren<QWidget*>(QStringLiteral("qrCard")))
                    if (found->isVisible())
                        card = found;
                if (!card)
                    shots::settleFrames(scheduler, 1);
            }
            if (card) {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(card, &press);
            }
            shots::settleScene(scheduler, 20);
            if (auto* box = findTopLevel(QStringLiteral("qrLightbox")))
                shown = box;
        }
        const bool viewerShown = !scene.startsWith(QStringLiteral("viewer"))
            || window.findChild<QWidget*>(QStringLiteral("viewer_preview_sheet"));
        if ((shown == &window
                && (scene == QStringLiteral("share-compare")
                    || scene == QStringLiteral("qr-lightbox")))
            || !viewerShown) {
            std::fprintf(stderr, "%s did not open\n", name);
            shots::writeShot(window, out, scene + QStringLiteral("-failed"));
            return 1;
        }
        if (!shots::writeShot(*shown, out, shot))
            return 1;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window && qobject_cast<QDialog*>(top))
                top->close();
        for (int i = 0; i < 3 && router.navigator()->pop(); ++i)
            shots::settleFrames(scheduler, 6, true);
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace share_shots

VELMORA_SHOT_GROUP("share", share_shots::runShareGroup);
// Also run as "sharing".
VELMORA_SHOT_GROUP("sharing", share_shots::runShareGroup);

} // namespace velmora
