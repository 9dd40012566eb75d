// Shot group "video": the editor's video panel (the address form, the tutorial's sample, an
// address error, the attached video, the video setting the pace, a video that cannot play
// here, the link dialog), and the strategy player (playing with its controls, paused with its
// badge, the branch menu open).
#include "shot_groups.h"
#include "shot_settle.h"

#include "presentation/painters/sample_plays.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/player/strategy_branch_menu.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/video/embedded_video_backend.h"
#include "presentation/widgets/video/video_link_dialog.h"
#include "presentation/widgets/video/video_panel_widget.h"

#include "data/services/sharing/strategy_codec.h"

#include "domain/document/live_document.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/video/youtube_playback.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include "core/async/virtual_scheduler.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

using namespace velmora;

namespace {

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
QWidget* sidePanel(QMainWindow& window, QWidget* panel)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    panel->setFixedWidth(360);
    row->addWidget(panel);
    window.setCentralWidget(page);
    return panel;
}

void runPanelScene(const QString& scene, const QString& out)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    state::ProviderContainer container;
    const bool offline = scene == QStringLiteral("video-offline");
    container.notifier(embeddedVideoBackendProvider)
        ->setState(videoBackendFactory([offline]() -> std::unique_ptr<EmbeddedVideoBackend> {
            if (offline)
                return std::make_unique<UnplayableVideoBackend>();
            return std::make_unique<SimulatedVideoBackend>(SimulatedVideoBackend::Options {});
        }));
    const Strategy play = shotPlay(5);
    const StrategyData data = StrategyCodec::decode(play);
    container.read(frameStoreProvider)->loadFromStrategy(data.frames, data.branches);
    container.notifier(currentStrategyProvider)->updateStrategy(play.toJson(), true);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1280, 800);
    window.show();
    auto* panel = new VideoPanelWidget(container);
    sidePanel(window, panel);
    shots::settleScene(scheduler);
    if (scene == QStringLiteral("video-url-sample")) {
        panel->findChild<QLineEdit*>(QStringLiteral("video_url_input"))
            ->setText(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
    } else if (scene == QStringLiteral("video-url-error")) {
        panel->findChild<QLineEdit*>(QStringLiteral("video_url_input"))
            ->setText(QStringLiteral("https://vimeo.com/12345"));
        panel->submitUrl(QStringLiteral("https://vimeo.com/12345"));
    } else if (scene != QStringLiteral("video-url-form")) {
        panel->submitUrl(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"));
        shots::settleScene(scheduler);
        if (scene == QStringLiteral("video-panel-paced")) {
            VideoReferenceNotifier video(container.notifier(currentStrategyProvider));
            video.addTimestamp(VideoTimestamp({ .videoPositionMs = 12'000, .frameIndex = 0 }));
            video.addTimestamp(VideoTimestamp({ .videoPositionMs = 15'000, .frameIndex = 3 }));
            video.setSyncPace(true);
            shots::settleScene(scheduler);
        }
        scheduler.advance(std::chrono::milliseconds(300));
        if (scene == QStringLiteral("video-link-dialog")) {
            container.notifier(youtubePlaybackProvider)->onReady(90'049, 120'000);
            panel->linkCurrentFrame();
            shots::settleScene(scheduler);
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
    player->setGeometry(0, 0, 1280, 800);
    window.setCentralWidget(page);
    shots::settleScene(scheduler);
    if (scene == QStringLiteral("branch-menu")) {
        OrderedMap<QString, BranchNode> branches;
        branches.set(BranchNode::mainId, BranchNode::root());
        branches.set(QStringLiteral("b1"),
            BranchNode(BranchNode::Fields { .id = QStringLiteral("b1"),
                .name = QStringLiteral("Switch play"),
                .color = 0xFFFFB300,
                .createdAt = DateTime::now() }));
        auto* menu = new StrategyBranchMenu(branches, BranchNode::mainId, {}, page);
        menu->move(1280 - 16 - menu->width(), 48);
        menu->openMenu();
    }
    scheduler.advance(std::chrono::milliseconds(1500));
    if (scene == QStringLiteral("player-paused"))
        player->togglePlay();
    shots::settleScene(scheduler);
    shots::writeShot(window, out, scene);
    if (QMenu* open = page->findChild<QMenu*>())
        shots::writeShot(*open, out, scene + QStringLiteral("-popup"));
}

int runVideoGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    for (const char* name : { "video-url-form", "video-url-sample", "video-url-error",
             "video-panel", "video-panel-paced", "video-offline", "video-link-dialog" })
        runPanelScene(QString::fromLatin1(name), out);
    for (const char* name : { "player-controls", "player-paused", "branch-menu" })
        runPlayerScene(QString::fromLatin1(name), out);
    return 0;
}

} // namespace

VELMORA_SHOT_GROUP("video", runVideoGroup);
