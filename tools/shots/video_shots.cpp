// Shot group "video": the editor's video panel (the address form, the tutorial's sample, an
// address error, the attached video, the video setting the pace, a video that cannot play
// here, the link dialog, the read-only panel, the narrow editor's top sheet collapsed and
// expanded, the preset dialog and its branch warning), and the strategy player (playing with its
// controls, paused with its badge, the branch menu open).
#include "shot_groups.h"
#include "shot_settle.h"

#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/player/strategy_branch_menu.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/video/embedded_video_backend.h"
#include "presentation/widgets/video/video_link_dialog.h"
#include "presentation/widgets/video/video_panel_widget.h"
#include "presentation/widgets/video/video_readonly_panel_widget.h"
#include "presentation/widgets/video/video_top_sheet_widget.h"

#include "data/services/sharing/strategy_codec.h"

#include "domain/document/live_document.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/video/youtube_playback.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include "core/async/virtual_scheduler.h"
#include "core/json.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

namespace velmora::shots {
// The tutorial group's editor scenes, under this group's names.
int videoGroupGuidanceScenes(
    const QString& out, box_store::BoxStore& engine, const QString& folder);
} // namespace velmora::shots

namespace velmora {

namespace video_shots {

// A rugby play with 11 players, one ball and four pieces of equipment; the other counts are zero
// to keep the picture plain. The id and name are fixed by copyWith. The scenes pass 5 keyframes
// and link the frames 0, 2 and 3.
Strategy shotPlay(int keyframes)
{
    test::SamplePlayCounts counts;
    counts.players = 11;
    counts.balls = 1;
    counts.airborneBalls = counts.zones = counts.drawings = counts.annotations
        = counts.linesAndMeasures = 0;
    counts.equipment = 4;
    counts.keyframes = keyframes;
    return test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts)
        .copyWith({ .id = QStringLiteral("strategy_sweep"), .name = QStringLiteral("Sweep left") });
}

// The panel as the editor's side panel holds it: 360 px wide on the window's right.
QWidget* sidePanel(QMainWindow& window, QWidget* panel, int width = 360)
{
    // The stretch takes whatever the fixed width leaves: 920 px beside a 360 px panel in a 1280 px
    // window. The window owns the page, and the layout makes the panel a child of that page, so
    // the caller must not delete either.
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    panel->setFixedWidth(width);
    row->addWidget(panel);
    window.setCentralWidget(page);
    return panel;
}

// Draws one state of the video panel. The scene name steers it twice: first it picks the backend
// and width, then how far the panel is driven. The address scenes stop at the form, the others
// attach a video first, and the link dialog is written as a window of its own.
void runPanelScene(const QString& scene, const QString& out)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    state::ProviderContainer container;
    const bool offline = scene == QStringLiteral("video-offline");
    // The backend factory is replaced before the panel is created, so the panel finds the
    // simulated or the unplayable player from the start. The flag is captured by value because the
    // factory outlives this statement.
    container.notifier(embeddedVideoBackendProvider)
        ->setState(videoBackendFactory([offline]() -> std::unique_ptr<EmbeddedVideoBackend> {
            if (offline)
                return std::make_unique<UnplayableVideoBackend>();
            return std::make_unique<SimulatedVideoBackend>(SimulatedVideoBackend::Options {});
        }));
    // The same play feeds two providers: its decoded frames and branches go to the frame store,
    // its JSON to the current strategy. Loading both from one play keeps the frame indices linked
    // below in step with the document.
    const Strategy play = shotPlay(5);
    const StrategyData data = StrategyCodec::decode(play);
    container.read(frameStoreProvider)->loadFromStrategy(data.frames, data.branches);
    container.notifier(currentStrategyProvider)->updateStrategy(play.toJson(), true);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1280, 800);
    window.show();
    auto* panel = new VideoPanelWidget(container);
    // Narrow: the list's header folds to its icons.
    sidePanel(window, panel, scene == QStringLiteral("video-panel-narrow") ? 150 : 360);
    shots::settleScene(scheduler);
    // The sample address is typed but not submitted, so the form stays open. The error scene both
    // types its address and submits it, because submitUrl works on its argument and not on the
    // field's text.
    if (scene == QStringLiteral("video-url-sample")) {
        panel->findChild<QLineEdit*>(QStringLiteral("video_url_input"))
            ->setText(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    } else if (scene == QStringLiteral("video-url-error")) {
        panel->findChild<QLineEdit*>(QStringLiteral("video_url_input"))
            ->setText(QStringLiteral("https://vimeo.com/12345"));
        panel->submitUrl(QStringLiteral("https://vimeo.com/12345"));
    } else if (scene != QStringLiteral("video-url-form")) {
        // Every remaining scene except the bare form starts from an attached video. "video-panel"
        // stops there, and "video-offline" takes the same steps with the unplayable backend.
        panel->submitUrl(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"));
        shots::settleScene(scheduler);
        if (scene == QStringLiteral("video-panel-paced")
            || scene == QStringLiteral("video-panel-narrow")) {
            // The links are written through a notifier on the current strategy and not through the
            // panel. They put frame 0 at 12 s and frame 3 at 15 s, a span of 3 s for three steps,
            // before the video is made to set the pace.
            VideoReferenceNotifier video(container.notifier(currentStrategyProvider));
            video.addTimestamp(VideoTimestamp({ .videoPositionMs = 12'000, .frameIndex = 0 }));
            video.addTimestamp(VideoTimestamp({ .videoPositionMs = 15'000, .frameIndex = 3 }));
            video.setSyncPace(true);
            shots::settleScene(scheduler);
        }
        // Moves the virtual clock, so the run does not wait 300 real milliseconds.
        scheduler.advance(std::chrono::milliseconds(300));
        if (scene == QStringLiteral("video-link-dialog")) {
            // Order matters: the playback provider gets its ready values before linkCurrentFrame
            // is called. The dialog is settled once when open and again after its label changes,
            // so that the picture shows the typed text.
            container.notifier(youtubePlaybackProvider)->onReady(90'049, 120'000);
            panel->linkCurrentFrame();
            shots::settleScene(scheduler);
            // Without a dialog no image is written. The return below is taken either way, so the
            // main window does not end up under the dialog scene's name.
            if (VideoLinkDialog* dialog = panel->linkDialog()) {
                dialog->labelField()->setText(QStringLiteral("First pass"));
                shots::settleScene(scheduler);
                shots::writeShot(*dialog, out, scene);
                dialog->reject();
            }
            return;
        }
    }
    shots::settleScene(scheduler);
    shots::writeShot(window, out, scene);
}

// Draws the strategy player, which takes its play and config directly and needs no provider
// container. "branch-menu" yields two images, the other scenes one.
void runPlayerScene(const QString& scene, const QString& out)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1280, 800);
    window.show();
    Strategy play = shotPlay(5);
    StrategyPlayerConfig config;
    config.showOverlay = scene == QStringLiteral("player-paused");
    config.framing = PlayerFraming::study;
    config.scrimHeight = 72;
    config.scrimColor = 0x59000000;
    config.loop = false;
    auto* page = new QWidget;
    auto* player = new StrategyPlayer(play, QStringLiteral("rugby"), config, page);
    // The page has no layout, so the player is sized by hand to the window's 1280 by 800. Change
    // the two sizes together.
    player->setGeometry(0, 0, 1280, 800);
    window.setCentralWidget(page);
    shots::settleScene(scheduler);
    if (scene == QStringLiteral("branch-menu")) {
        // The menu gets a main branch and one more, so there is something to switch to; main is
        // the selected one.
        OrderedMap<QString, BranchNode> branches;
        branches.set(BranchNode::mainId, BranchNode::root());
        branches.set(QStringLiteral("b1"),
            BranchNode(BranchNode::Fields { .id = QStringLiteral("b1"),
                .name = QStringLiteral("Switch play"),
                .color = 0xFFFFB300,
                .createdAt = DateTime::now() }));
        auto* menu = new StrategyBranchMenu(branches, BranchNode::mainId, {}, page);
        // Leaves 16 px between the menu and the right edge: a menu 200 px wide starts at x = 1064.
        menu->move(1280 - 16 - menu->width(), 48);
        menu->openMenu();
    }
    // The clock runs 1.5 s before the pause, so the paused picture is taken partway through the
    // play. togglePlay flips the state, which means this scene counts on the player running by
    // now.
    scheduler.advance(std::chrono::milliseconds(1500));
    if (scene == QStringLiteral("player-paused"))
        player->togglePlay();
    shots::settleScene(scheduler);
    shots::writeShot(window, out, scene);
    // An open menu is a window of its own and is missing from the main window's picture, so it is
    // written separately as "branch-menu-popup". When the page holds no menu, findChild returns
    // null and nothing more is written.
    if (QMenu* open = page->findChild<QMenu*>())
        shots::writeShot(*open, out, scene + QStringLiteral("-popup"));
}

// What a viewer of a read-only play sees, and the narrow editor's sheet collapsed and expanded:
// a video trimmed to 0:05-1:30, two linked frames (one on a branch), setting the pace.
void runReferenceScene(const QString& scene, const QString& out)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    state::ProviderContainer container;
    container.notifier(embeddedVideoBackendProvider)
        ->setState(videoBackendFactory([]() -> std::unique_ptr<EmbeddedVideoBackend> {
            return std::make_unique<SimulatedVideoBackend>(SimulatedVideoBackend::Options {});
        }));
    const Strategy play = shotPlay(5);
    const StrategyData data = StrategyCodec::decode(play);
    container.read(frameStoreProvider)->loadFromStrategy(data.frames, data.branches);
    // The video reference is put into the play's JSON, so the widgets meet it as part of a loaded
    // document and not as a series of edits.
    Json document = play.toJson();
    // The trim of 5000 to 90000 ms is 0:05 to 1:30, and the three links at 12, 15.5 and 21 s lie
    // inside it. Two of them name no branch; the third sits on "b1" and has no label, so both
    // variants appear.
    document["videoReference"] = parseJson(R"({"url": "https://youtu.be/abcdefghijk",
        "videoId": "abcdefghijk", "trimStartMs": 5000, "trimEndMs": 90000, "syncPace": true,
        "timestamps": [
            {"videoPositionMs": 12000, "frameIndex": 0, "label": "Kick-off"},
            {"videoPositionMs": 15500, "frameIndex": 3, "label": "Switch to the blind side"},
            {"videoPositionMs": 21000, "frameIndex": 2, "branchId": "b1"}]})");
    container.notifier(currentStrategyProvider)->updateStrategy(document, true);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    if (scene.startsWith(QStringLiteral("video-readonly"))) {
        window.resize(1280, 800);
        window.show();
        sidePanel(window, new VideoReadonlyPanelWidget(container));
        // Before the player has answered: its loading face.
        if (scene == QStringLiteral("video-readonly-loading")) {
            // One round of events draws the panel without advancing the scheduler. Settling here
            // as in the other scenes would let the simulated player answer and the loading face
            // would be gone.
            QApplication::processEvents();
            shots::writeShot(window, out, scene);
            return;
        }
    } else {
        // A phone-sized editor: the sheet under the 56 px app bar.
        window.resize(420, 800);
        window.show();
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        window.setCentralWidget(page);
        auto* sheet = new VideoTopSheetWidget(container, std::nullopt, page);
        // The page must have its final size before place reads it, hence the settle first. The
        // sheet is a plain child without a layout, so place alone decides where it sits.
        shots::settleScene(scheduler);
        sheet->place(page->size(), 56);
        if (scene == QStringLiteral("video-top-sheet-expanded")) {
            sheet->toggle();
            scheduler.advance(std::chrono::milliseconds(300));
        }
    }
    shots::settleScene(scheduler);
    scheduler.advance(std::chrono::milliseconds(600));
    shots::settleScene(scheduler);
    shots::writeShot(window, out, scene);
}

// The layers panel's preset dialog over the play: filled in, and with every branch unticked
// after Create (the warning).
void runPresetScene(const QString& scene, const QString& out)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    state::ProviderContainer container;
    const Strategy play = shotPlay(5);
    container.notifier(currentStrategyProvider)->updateStrategy(play.toJson(), true);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1280, 800);
    window.show();
    // open() returns at once, where exec() would block, so the code below can go on filling in and
    // drawing the dialog.
    auto* dialog = new FullPresetCreationDialog(container, &window);
    dialog->open();
    shots::settleScene(scheduler);
    // The name is filled in for both scenes, so a missing name cannot be what the warning scene
    // complains about.
    dialog->nameField()->setText(QStringLiteral("Backs only"));
    if (scene == QStringLiteral("preset-branch-warning")) {
        // This is a reference to the dialog's own map: the changes made here are what create()
        // sees. Unticking a copy would have no effect.
        VisibilityMap& branches = dialog->branchVisibility();
        for (const QString& id : branches.keys())
            branches.set(id, false);
        Task<void> creating = dialog->create();
        (void)creating;
    }
    shots::settleScene(scheduler);
    shots::writeShot(*dialog, out, scene);
    // Closes the dialog while the container it was given is still alive.
    dialog->reject();
}

// Runs the scenes in four families and ends with the guidance scenes, whose result becomes the
// group's. The activities are registered only if the registry is empty, so a filled registry is
// not filled twice.
int runVideoGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // These names are both file names and switches: each runner compares them with its own
    // literals. A misspelt name is not refused but drawn as the runner's general case, here a
    // panel with an attached video.
    for (const char* name :
        { "video-url-form", "video-url-sample", "video-url-error", "video-panel",
            "video-panel-paced", "video-panel-narrow", "video-offline", "video-link-dialog" })
        runPanelScene(QString::fromLatin1(name), out);
    for (const char* name : { "video-readonly", "video-readonly-loading", "video-top-sheet",
             "video-top-sheet-expanded" })
        runReferenceScene(QString::fromLatin1(name), out);
    for (const char* name : { "preset-dialog", "preset-branch-warning" })
        runPresetScene(QString::fromLatin1(name), out);
    for (const char* name : { "player-controls", "player-paused", "branch-menu" })
        runPlayerScene(QString::fromLatin1(name), out);
    // The editor's tutorial panel and field guide, whose hints these widgets draw.
    return shots::videoGroupGuidanceScenes(out, engine, folder);
}

} // namespace video_shots

VELMORA_SHOT_GROUP("video", video_shots::runVideoGroup);

} // namespace velmora
