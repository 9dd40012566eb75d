// The "sharing-manage" group: the owner's share list ("/shares": its links, the inactive
// filter, no links, a failed load), a link's details (live and paused), the revoke question,
// the live link dialog and the settings row that leads there.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/sync_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "presentation/dialogs/sharing/encryption_unlock_dialog.h"
#include "presentation/dialogs/sharing/import_strategy_dialog.h"
#include "presentation/dialogs/sharing/share_to_team_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/sharing/deeplink_import_screen.h"
#include "presentation/screens/sharing/share_management_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/settings/manage_shares_tile.h"
#include "presentation/widgets/sharing/live_link_dialog.h"
#include "presentation/widgets/sharing/viewer_preview.h"
#include "presentation/widgets/team/join_team_dialog.h"

#include "scene_auth.h"
#include "share_scene_links.h"
#include "shot_embed.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace velmora {

namespace share_manage_shots {

using shots::waitFor;

// The play behind the encoded link and the team dialog. Its name is set on a copy, as the sample
// generator takes counts and no name.
Strategy scenePlay()
{
    test::SamplePlayCounts counts;
    counts.players = 6;
    counts.balls = 1;
    counts.airborneBalls = 0;
    counts.equipment = 2;
    counts.keyframes = 3;
    return test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts)
        .copyWith({ .name = QStringLiteral("Line-out 3 left") });
}

// An owner with nothing left to do: signed in, address confirmed, data keys open.
AuthState account()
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

// Clicks as a user would, with a press and a release in the middle of the widget. Null is accepted
// and ignored, so the result of shownButton can be passed on unchecked. Both events are handled
// before the function returns.
void clickWidget(QWidget* widget)
{
    if (!widget)
        return;
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // On release the left button is the cause of the event but no longer among those held down,
    // hence Qt::LeftButton followed by Qt::NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Finds a visible button by its trimmed text and returns null if there is none. With several
// matches the last one in the order of findChildren wins, because the loop does not stop at the
// first.
QWidget* shownButton(QWidget* root, const QString& text)
{
    QWidget* found = nullptr;
    for (QPushButton* button : root->findChildren<QPushButton*>())
        if (button->isVisible() && button->text().trimmed() == text)
            found = button;
    return found;
}

// Each pass signs in, fills the boxes with the link records, builds a window by one of three ways
// (the settings page with something on top, a bare page with one row, or the share list), then
// acts on the list, writes the picture and clears up. Returns 1 at the first scene whose list or
// picture is missing.
int runShareManageGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Clears the routes of an earlier group, so it has to come before the registrations that
    // follow.
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    ShareManagementScreen::registerRoute();
    DeeplinkImportScreen::registerRoute();
    const QString safe = folder + QStringLiteral("/share-manage-safe");
    QDir().mkpath(safe);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x0a'));
    // Each name is the file name of a picture and also selects the path through the loop. Prefixes
    // count: "import", "deeplink", "share-to-team" and "join-team" lead to the first branch, and a
    // name without a match there or below lands on the share list.
    const char* names[] = { "shares", "shares-inactive", "shares-empty", "shares-error",
        "share-details", "share-details-paused", "revoke-confirm", "live-link-dialog",
        "manage-shares-row", "import-paste", "import-preview", "import-error", "deeplink-loading",
        "deeplink-role", "encryption-unlock", "share-to-team", "share-to-team-error", "join-team",
        "join-team-invalid", "shares-long-name", "share-details-long-name" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // The empty list is reached by signing out; the share service is the same as in the other
        // scenes.
        const AuthState auth
            = scene == QStringLiteral("shares-empty") ? AuthState::signedOut() : account();
        std::vector<state::Override> overrides;
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<shots::SceneAuth>(auth); }));
        // The cast gives the pointer the interface type that the provider holds. The flag is true
        // for "shares-error" alone and makes that scene's list fail to load.
        overrides.push_back(
            cloudShareServiceProvider.overrideWithValue(std::static_pointer_cast<CloudShareService>(
                std::make_shared<shots::SceneShares>(scene == QStringLiteral("shares-error")))));
        state::ProviderContainer container(std::move(overrides));
        // The long-name scenes keep their records apart: the others' records name the plays
        // plainly.
        const bool longName = scene.endsWith(QStringLiteral("-long-name"));
        // A record stored once stays for the later scenes, so a long name in the common folder
        // would not replace the plain one already there. The two long-name scenes therefore use a
        // folder ending in "-long".
        const QString boxes = longName ? safe + QStringLiteral("-long") : safe;
        QDir().mkpath(boxes);
        // Completes startup by hand with the chosen folder; draining the microtasks lets the
        // waiting code go on before the storage is read.
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, boxes, cipher));
        drainMicrotasks();
        const auto storage = waitFor(container.readFuture(storageRepositoryProvider));
        // No role chosen yet: the link asks for one first (a stored empty name reads as coach).
        if (scene == QStringLiteral("deeplink-role"))
            waitFor(storage->metadata().removeValue(QStringLiteral("user_role")));
        else
            waitFor(
                storage->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        // The role was just written or removed, so the manager is dropped and reads the store
        // again at its next use.
        container.invalidate(userRoleManagerProvider);
        // Waits for the account to be there before a screen is built, so that the list does not
        // start out from an unknown sign-in.
        waitFor(container.readFuture(authProvider));
        // The records this device keeps of the links name their plays.
        for (const ShareInfo& link : shots::SceneShares::links()) {
            OwnedShare::Fields record;
            // The id is derived from the share id, so it is the same in each scene, and a record
            // can be recognised as already stored.
            record.id = QStringLiteral("ownedshare_") + link.shareId;
            record.shareId = link.shareId;
            record.strategyId = link.strategyId;
            record.encryptedSsk = QStringLiteral("c2VhbGVk");
            record.sskNonce = QStringLiteral("bm9uY2U=");
            record.createdAt = link.createdAt;
            // Dereferences the optional name, so each link that SceneShares lists must have one.
            record.strategyName = *link.strategyName;
            // The text is 16 characters long; ten copies make 160, cut to 150. The cut falls
            // inside a word, so trimming takes nothing more away and the name has exactly 150
            // characters.
            if (longName && link.id == QStringLiteral("a"))
                record.strategyName
                    = QStringLiteral("Line-out 3 left ").repeated(10).left(150).trimmed();
            // One link carries a name of its own and a stored share key, while the others have
            // just the play's name, so the list shows both kinds.
            if (link.id == QStringLiteral("a")) {
                record.shareName = QStringLiteral("For Tuesday");
                record.encryptedShareKey = QStringLiteral("c2VhbGVk");
                record.shareKeyNonce = QStringLiteral("bm9uY2U=");
            }
            try {
                // After the first scene the records are already in the boxes, and a failure to
                // create one again is ignored. A change to the fields above therefore shows up in
                // a fresh folder, not in one that was filled before.
                waitFor(storage->ownedShares().createOwnedShare(OwnedShare(record)));
            } catch (...) {
                // Kept from an earlier scene.
            }
        }
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        const bool teamScene
            = scene.startsWith(QStringLiteral("share-to-team")) || scene.startsWith("join-team");
        // Also used by the check before the shot: these scenes do not open the share list, so its
        // absence is no failure for them.
        const bool dialogScene = scene.startsWith(QStringLiteral("import"))
            || scene == QStringLiteral("encryption-unlock") || teamScene;
        if (dialogScene || scene.startsWith(QStringLiteral("deeplink"))) {
            window.setCentralWidget(router.navigator(&window));
            window.show();
            router.go(QStringLiteral("/settings"));
            shots::settleScene(scheduler, 20);
            // Encoded from the sample play by the app's own service, so the import scenes decode a
            // real link and not a made-up one.
            const QString link = waitFor(container.read(strategyEncoderServiceProvider)
                                             ->encodeToDeepLink(scenePlay(), false));
            if (scene.startsWith(QStringLiteral("import"))) {
                ImportStrategyDialog::Inputs inputs;
                inputs.role = UserRole::player;
                Task<std::optional<Strategy>> importing
                    = ImportStrategyDialog::show(router.navigator(), container, inputs);
                shots::settleScene(scheduler, 10);
                // Neither type has a meta-object of its own: looked up by object name.
                auto* dialog = static_cast<ImportStrategyDialog*>(
                    window.findChild<QWidget*>(QStringLiteral("import_strategy_dialog")));
                // "import-paste" stops with text in the field; the preview and error scenes go on
                // to process a link.
                if (dialog && scene != QStringLiteral("import-paste")) {
                    const QString pasted = scene == QStringLiteral("import-error")
                        ? QStringLiteral("velmora://open?data=bm90IGEgcGxheQ")
                        : link;
                    // The field and the processing get the same text, so what stands in the dialog
                    // matches its result. Processing is started by a call, with no button pressed.
                    dialog->setLinkText(pasted);
                    Task<void> processing = dialog->processDeepLink(pasted);
                    shots::settleScene(scheduler, 20);
                } else if (dialog) {
                    // The first 64 characters are enough to show a filled field, as this text is
                    // not processed.
                    dialog->setLinkText(link.left(64));
                }
            } else if (scene.startsWith(QStringLiteral("join-team"))) {
                Task<std::optional<PastedInvite>> joining
                    = JoinTeamDialog::show(router.navigator());
                shots::settleScene(scheduler, 10);
                auto* dialog = static_cast<JoinTeamDialog*>(
                    window.findChild<QWidget*>(QStringLiteral("JoinTeamDialog")));
                if (dialog && scene == QStringLiteral("join-team-invalid")) {
                    // An invitation without its secret.
                    dialog->linkField()->setPlainText(QStringLiteral("velmora://join?t=team-1"));
                    // Submitted by a direct call, which brings up the dialog's answer to the
                    // incomplete invitation.
                    dialog->submit();
                }
            } else if (scene.startsWith(QStringLiteral("share-to-team"))) {
                // The introduction was seen with an earlier share: the dialog alone.
                waitFor(container.readFuture(viewerPreviewIntroSeenProvider));
                waitFor(container.notifier(viewerPreviewIntroSeenProvider)->markSeen());
                ShareToTeamInputs inputs;
                inputs.strategy = scenePlay();
                // The co_return after the throw is not reached, but it makes the lambda a
                // coroutine. The error is then kept in the returned task, where the dialog meets
                // it on awaiting; without that line the call itself would throw.
                inputs.share = [](Strategy) -> Task<void> {
                    throw StateError(QStringLiteral("NO_GSK"));
                    co_return;
                };
                auto* dialog = new ShareToTeamDialog(container, inputs, nullptr);
                shots::embedDialog(window, dialog);
                shots::settleScene(scheduler, 20);
                if (scene == QStringLiteral("share-to-team-error")) {
                    // Runs the share callback above, which fails each time, so the dialog is
                    // pictured with its error.
                    Task<void> sharing = dialog->shareToTeam();
                    shots::settleScene(scheduler, 20);
                }
            } else if (scene == QStringLiteral("encryption-unlock")) {
                Task<void> asking
                    = EncryptionUnlockDialog::show(router, QStringLiteral("ann.coach@example.com"));
            } else {
                // The link travels as a std::any that holds a QString, so the receiver has to ask
                // for exactly that type.
                router.push(QStringLiteral("/deeplink-import"), std::any(link));
                // Handles the waiting events and microtasks once and does not settle, so the
                // screen is caught before the import has moved on. For the same reason the two
                // later settling steps leave this scene out.
                if (scene == QStringLiteral("deeplink-loading")) {
                    QApplication::processEvents();
                    drainMicrotasks();
                } else {
                    shots::settleScene(scheduler, 20);
                }
            }
            if (scene != QStringLiteral("deeplink-loading"))
                shots::settleScene(scheduler, 20);
        } else if (scene == QStringLiteral("manage-shares-row")) {
            auto* page = new QWidget;
            page->setAutoFillBackground(true);
            auto* column = new QVBoxLayout(page);
            // With side margins of 320 in a window 1280 wide, the row is 640 pixels wide.
            column->setContentsMargins(320, 120, 320, 120);
            column->addWidget(new ManageSharesTile(container, router, page));
            // The stretch takes the remaining height, which keeps the row at the top at its
            // natural size.
            column->addStretch(1);
            window.setCentralWidget(page);
            window.show();
            shots::settleScene(scheduler, 30);
        } else {
            window.setCentralWidget(router.navigator(&window));
            window.show();
            router.go(QStringLiteral("/shares"));
            shots::settleScene(scheduler, 30);
        }
        // Null in the scenes that show something other than the list, hence the tests below. The
        // cast is unchecked, so this object name must belong to a ShareManagementScreen and to no
        // other widget.
        auto* screen = static_cast<ShareManagementScreen*>(
            window.findChild<QWidget*>(QStringLiteral("ShareManagementScreen")));
        if (scene == QStringLiteral("shares-inactive") && screen)
            screen->setFilter(ShareFilter::inactive);
        // "revoke-confirm" opens the details as well, because the button it presses further down
        // is in them.
        if ((scene == QStringLiteral("share-details") || scene == QStringLiteral("revoke-confirm"))
            && screen)
            screen->showDetails(shots::SceneShares::links()[0]);
        if (scene == QStringLiteral("share-details-long-name") && screen)
            screen->showDetails(shots::SceneShares::links()[0]);
        // Picks the paused link by position, so SceneShares must list at least four links, and
        // reordering them changes what this picture shows.
        if (scene == QStringLiteral("share-details-paused") && screen)
            screen->showDetails(shots::SceneShares::links()[3]);
        if (scene != QStringLiteral("deeplink-loading"))
            shots::settleScene(scheduler, 20);
        if (scene == QStringLiteral("revoke-confirm")) {
            // The details had to settle first: shownButton looks for visible buttons, and a click
            // on none would do nothing and leave the question unasked.
            clickWidget(shownButton(&window, QStringLiteral("Revoke Share")));
            shots::settleScene(scheduler, 20);
        }
        if (scene == QStringLiteral("live-link-dialog") && screen) {
            // Made from a link that already exists, so no new share is created for the dialog.
            ShareResult result = ShareResult::ofExisting(shots::SceneShares::links()[0],
                QStringLiteral(
                    "https://velmora.app/s/puba#OfJi22mYVFsugFfexGqGkt9aSf2KLM99Fzjyle71jvk"));
            Task<void> showing = showLiveLinkDialog(screen, result, QStringLiteral("For Tuesday"),
                DateTime::now(), QStringLiteral("Line-out 3 left"));
            shots::settleScene(scheduler, 20);
        }
        // Without this check a list that failed to open would go unnoticed, since the steps above
        // skip a null screen, and the wrong picture would be saved under the scene's name.
        if (!dialogScene && !scene.startsWith(QStringLiteral("deeplink"))
            && scene != QStringLiteral("manage-shares-row") && !screen) {
            std::fprintf(stderr, "%s: the share list did not open\n", name);
            return 1;
        }
        if (!shots::writeShot(window, out, scene))
            return 1;
        // Takes off whatever is stacked, such as the revoke question above the details, and gives
        // each step some frames to close. It ends when pop reports nothing left to remove, or
        // after four rounds at the latest.
        for (int i = 0; i < 4 && router.navigator()->pop(); ++i)
            shots::settleFrames(scheduler, 6, true);
        // Taking the central widget out passes its ownership to this code. It is deleted while the
        // router and container still exist, and the frames after it let the remaining work finish.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    // No theme has to be restored here, as each pass uses the light one.
    return 0;
}

} // namespace share_manage_shots

// Makes the group known under the name "sharing-manage", which is how it is chosen for a run.
VELMORA_SHOT_GROUP("sharing-manage", share_manage_shots::runShareManageGroup);

} // namespace velmora
