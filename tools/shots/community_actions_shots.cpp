// The "community-actions" group: what reporting, blocking and sharing show over a post: the
// block confirmation, the offer to report by mail (signed out), the messages after a block, a
// refused block and a sent report, and the share sheet with text alone and with a clip.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/models/sample_play.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/community/community_share_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/community/community_post_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/share_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPainter>

#include <cstdio>

namespace velmora {

namespace community_actions_shots {

using shots::waitFor;

// Called afresh for the page, the thumbnail cache and the share text, so these agree without
// sharing an object. The id has to match the route and the cache key used below, and the author
// differs from the signed-in user-1.
CommunityPost actionsPost()
{
    CommunityPost::Fields fields;
    fields.id = QStringLiteral("post-1");
    fields.authorId = QStringLiteral("author-2");
    fields.authorDisplayName = QStringLiteral("Marta Ruiz");
    fields.authorHandle = QStringLiteral("marta_r");
    fields.title = QStringLiteral("Kick return shape");
    fields.tacticalContext = QStringLiteral("Wide receivers hold width until the catch");
    fields.activityId = QStringLiteral("rugby");
    fields.tags = { QStringLiteral("kick"), QStringLiteral("return") };
    fields.reactionCounts.set(QStringLiteral("fire"), 7);
    fields.viewCount = 4560;
    fields.shareCount = 36;
    fields.createdAt = DateTime::parse(u"2026-12-20T10:00:00");
    const Strategy play = velmora::testing::samplePlay();
    // The sample play is given the post's activity, so that the post and the play inside it agree
    // on rugby.
    fields.strategyData
        = JsonMap(play.copyWith({ .activityId = QStringLiteral("rugby") }).toJson());
    return CommunityPost(std::move(fields));
}

// The post screen's post, served without a backend.
class SceneDetail final : public CommunityPostDetail {
public:
    using CommunityPostDetail::CommunityPostDetail;
    // The state is data from the first build, so the page has no loading phase to wait out, and
    // whatever id is asked for gets this same post.
    PostDetailState build() override { return PostDetailState::data(actionsPost()); }
};

// The window with a dialog over it, dimmed, as the user sees it.
QImage withDialog(QMainWindow& window, QWidget* dialog)
{
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    // Black at alpha 0x8A, 138 of 255, darkens the window by about 54 percent. It is painted
    // before the dialog, which therefore keeps its full brightness.
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 0x8A));
    const QImage top = dialog->grab().toImage();
    // Centred by the two picture sizes: a dialog 400 pixels wide on a window of 1280 starts at x
    // 440.
    painter.drawImage(
        QPoint((picture.width() - top.width()) / 2, (picture.height() - top.height()) / 2), top);
    painter.end();
    return picture;
}

QDialog* shownDialog(QMainWindow& window)
{
    // Looks among the application's top-level widgets and then among the window's descendants. The
    // last visible dialog found wins, and the result is null when none is open, which is how the
    // caller recognises a snack bar scene.
    QDialog* shown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            shown = dialog;
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible())
            shown = dialog;
    return shown;
}

int runCommunityActionsGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // Routes are held outside any one router, so what was registered earlier is cleared first, and
    // this group then adds the ones it needs.
    routing::AppRouter::clearScreenFactoriesForTesting();
    registerNavHostRoutes();
    CommunityPostScreen::registerRoutes();
    // One folder serves all the scenes here, so it is created once, before the loop.
    const QString safe = folder + QStringLiteral("/community-actions-safe");
    QDir().mkpath(safe);
    // A few bytes are written so that a file exists at the path; the share sheet is given the path
    // and a media type.
    const QString clip = folder + QStringLiteral("/share_preview_post-1.mp4");
    {
        QFile file(clip);
        if (file.open(QIODevice::WriteOnly))
            file.write("clip");
    }
    // The scenes open the same folder, so they must share one key: boxes written under one key
    // cannot be read with another. The key is 32 bytes long, as AES-256 requires.
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    const char* names[] = { "block-confirm", "email-report-dialog", "snack-blocked",
        "snack-block-refused", "snack-report-sent", "share-sheet-text", "share-sheet-file" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        const bool signedIn = scene != QStringLiteral("email-report-dialog");
        std::vector<state::Override> overrides;
        // The auth state is signed out in all the scenes. The signed-in ones differ by the user id
        // override below, which is left out for the mail report dialog.
        overrides.push_back(authProvider.overrideWith(
            [] { return std::make_shared<shots::SceneAuth>(AuthState::signedOut()); }));
        if (signedIn)
            overrides.push_back(currentUserIdProvider.overrideWith(
                [](state::Ref&) { return std::optional<QString>(QStringLiteral("user-1")); }));
        overrides.push_back(communityPostDetailProvider.overrideWith(
            [](const QString& id) { return std::make_shared<SceneDetail>(id); }));
        // Profile lookups are answered at once with no profile, so none is left pending when the
        // picture is taken.
        overrides.push_back(userProfileProvider.overrideWith([](state::Ref&, const QString&) {
            return Task<std::optional<UserProfileData>>::ready(std::nullopt);
        }));
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        // Storage can open once the startup signal above has been completed, and this waits until
        // it has.
        const auto storage = waitFor(container.readFuture(storageRepositoryProvider));
        waitFor(storage->metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        // The role was written straight to storage, so the manager is invalidated to make it read
        // the stored value instead of keeping one it worked out earlier.
        container.invalidate(userRoleManagerProvider);
        ThumbnailPlays plays;
        // Filed under the post's id before the page is opened, so the thumbnail can find its play
        // in the cache.
        plays.set(QStringLiteral("post-1"), actionsPost().strategyData());
        container.notifier(thumbnailStrategyCacheProvider)->addAll(plays);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        // Declared after the window, so it is destroyed before it. That is why the central widget
        // is deleted by hand at the end of the scene, while the router still exists.
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        router.go(QStringLiteral("/community/post/post-1"));
        shots::settleScene(scheduler, 20);
        // Taken after the settle, when the navigation has produced the page that the actions and
        // messages attach to.
        QWidget* page = router.navigator()->topPage();
        // Both tasks are declared outside the branches, so an action waiting on its dialog is
        // still held while the picture is taken and the dialog closed.
        Task<void> acting;
        Task<void> sharing;
        AppSnack snack = AppSnack::of(page);
        if (scene == QStringLiteral("block-confirm")) {
            acting = ModerationActions::block(page, container, QStringLiteral("marta_r"), {});
        } else if (scene == QStringLiteral("email-report-dialog")) {
            acting = ModerationActions::report(page, container, &router,
                ReportPostTarget { QStringLiteral("post-1") }, QStringLiteral("Kick return shape"));
        } else if (scene == QStringLiteral("snack-blocked")) {
            // The message scenes pass a ready-made outcome to the code that words it, so nothing
            // is blocked or reported and the text does not depend on a backend.
            ModerationActions::sayBlockOutcome(snack, QStringLiteral("marta_r"),
                BlockOutcome(
                    BlockApplied { QStringLiteral("author-2"), QStringLiteral("marta_r"), false }));
        } else if (scene == QStringLiteral("snack-block-refused")) {
            ModerationActions::sayBlockOutcome(snack, QStringLiteral("marta_r"),
                BlockOutcome(BlockRefused { BlockRefusal::self }));
        } else if (scene == QStringLiteral("snack-report-sent")) {
            ModerationActions::sayReportOutcome(snack, &router,
                ReportOutcome(ReportSubmitted { QStringLiteral("r1"), ReportCategory::spam }));
        } else {
            InWindowShareSheet sheet([&window] { return static_cast<QWidget*>(&window); });
            // Stays empty in the text scene, so the same call shows the sheet with and without a
            // clip.
            std::optional<SharedFile> file;
            if (scene == QStringLiteral("share-sheet-file"))
                file = SharedFile { clip, QStringLiteral("video/mp4") };
            const CommunityPost post = actionsPost();
            // The text is built from the post's metadata by the sharing service, so the sheet
            // shows its wording and not a copy kept here.
            const QString text = CommunityShareService::shareTextFromMetadata(
                CommunityPostScreen::toMetadata(post));
            sharing = sheet.share(text, text, file);
        }
        shots::settleScene(scheduler, 40);
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        if (QDialog* dialog = shownDialog(window)) {
            // A dialog is its own window offscreen: the shot is the window with it on top.
            if (!withDialog(window, dialog).save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            std::printf("%s\n", qPrintable(path));
            // Dismissed after the picture is saved, so the waiting action ends as a refusal and
            // does not go on to block, report or share.
            dialog->reject();
        } else if (!shots::writeShot(window, out, scene)) {
            return 1;
        }
        // Closing the dialog, leaving the page and deleting the widget are each followed by a
        // settle, so what one step queues runs before the next takes its objects away.
        shots::settleFrames(scheduler, 6, true);
        router.navigator()->pop();
        shots::settleFrames(scheduler, 6, true);
        // The widget was taken from the window and is owned here; it goes while the router and the
        // container it depends on are still alive.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace community_actions_shots

// Registers the runner under the group's name, at namespace scope, so the group needs no call from
// this code.
VELMORA_SHOT_GROUP("community-actions", community_actions_shots::runCommunityActionsGroup);

} // namespace velmora
