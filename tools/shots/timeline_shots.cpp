// Group "timeline": the timeline's own widgets on fixture values, each over an empty editor
// page in a 1280 x 800 window.
#include "shot_groups.h"
#include "shot_settle.h"

#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/timeline/internal/branch_actions.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"
#include "presentation/widgets/timeline/timeline_widget.h"
#include "presentation/widgets/widget_lookup.h"

#include "data/models/visibility_preset.h"
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"

#include "core/state/provider_container.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cstdio>
#include <optional>

namespace velmora {

namespace timeline_shots {

// Time moves only when the scheduler is advanced, so after the frames settle the clock is pushed
// on by 400 ms to let timed changes finish. The last call delivers the Qt events this leaves
// behind, so that a grab made next sees the result.
void settleAndWait(VirtualScheduler& scheduler)
{
    shots::settleFrames(scheduler);
    scheduler.advance(std::chrono::milliseconds(400));
    QApplication::processEvents();
}

// Runs a timeline operation to its end on the virtual clock.
void finish(VirtualScheduler& scheduler, const Task<void>& task)
{
    // The bound is 40 * 50 ms = 2 s of virtual time, so a task that never completes cannot hang
    // the run. Microtasks are drained after each step so that work queued by a timer runs before
    // the task is checked again.
    for (int i = 0; i < 40 && !task.isReady(); ++i) {
        scheduler.advance(std::chrono::milliseconds(50));
        drainMicrotasks();
    }
}

// A play of six frames on "main" with a branch "Counter" at frame 2 (two frames of its own), a
// branch "Press" at frame 1 and, under "Counter", a branch "Switch" at frame 3.
void buildBranchedPlay(state::ProviderContainer& container, VirtualScheduler& scheduler,
    std::optional<Json> presets = std::nullopt)
{
    Json play = parseJson(R"({"id": "shots", "name": "Shots", "activityId": "rugby"})");
    // The presets have to be in the JSON before updateStrategy loads it, as nothing adds them
    // later.
    if (presets)
        play["visibilityPresets"] = *presets;
    container.notifier(currentStrategyProvider)->updateStrategy(play, true);
    auto store = container.read(frameStoreProvider);
    const QString mainId = QStringLiteral("main");
    for (int i = 0; i < 6; ++i)
        store->addFrame(mainId);
    auto controller = container.notifier(timelineControllerProvider);
    container.read(timelineControllerProvider);
    // The frames above went straight into the store, past the controller, so its branches are
    // brought in line before any branch is created from them.
    finish(scheduler, controller->syncBranchesFromStore());
    // A new branch hangs off the current one, which makes the order of these calls part of the
    // fixture. "Switch" follows "Counter" directly and so lands under it, while "Press" comes only
    // after the switch back to "main".
    finish(scheduler,
        controller->createBranchAtFrame(QStringLiteral("Counter"), 2, QStringLiteral("counter")));
    // The store takes the branch id, so this frame goes to "counter" whichever branch is current.
    store->addFrame(QStringLiteral("counter"));
    finish(scheduler,
        controller->createBranchAtFrame(QStringLiteral("Switch"), 3, QStringLiteral("switch")));
    finish(scheduler, controller->switchToBranch(mainId));
    finish(scheduler,
        controller->createBranchAtFrame(QStringLiteral("Press"), 1, QStringLiteral("press")));
    // The play is left on "Counter" at frame 3. The branch is switched first so that the frame
    // index is applied to that branch and not to "Press".
    finish(scheduler, controller->switchToBranch(QStringLiteral("counter")));
    controller->setCurrentFrame(3);
}

// Serves the scenes whose names begin with "branch-". They share the branched play and the view;
// the name then adds a preset, the create dialog or the delete dialog, and plain "branch-view"
// adds nothing. Dialogs are left open for the caller to grab.
void runBranchScene(const QString& scene, state::ProviderContainer& container,
    VirtualScheduler& scheduler, QWidget* page)
{
    const bool preset = scene == QStringLiteral("branch-view-preset");
    std::optional<Json> presets;
    if (preset) {
        // Only "main" and "switch" are entered; "counter" and "press" get no entry in the map.
        VisibilityMap branches;
        branches.set(QStringLiteral("main"), true);
        branches.set(QStringLiteral("switch"), true);
        const VisibilityPreset attack({ .id = QStringLiteral("attack"),
            .name = QStringLiteral("Attack"),
            .branchVisibilityMap = branches });
        presets = Json::object();
        (*presets)["attack"] = attack.toJson();
    }
    buildBranchedPlay(container, scheduler, presets);
    // Moves on from "Counter", where buildBranchedPlay stops, to a branch that the preset's map
    // marks as visible.
    if (preset)
        finish(scheduler,
            container.notifier(timelineControllerProvider)
                ->switchToBranch(QStringLiteral("switch")));
    auto* view = new TimelineBranchView(container, {}, page);
    // The page has no layout, so the view is placed by hand: the lower 400 pixels of the 800 pixel
    // window.
    view->setGeometry(0, 800 - 400, 1280, 400);
    view->show();
    // The state is the preset's id, the same "attack" used as its key in the play's JSON; the two
    // must match for the preset to be found.
    if (preset)
        container.notifier(visibilityPresetManagerProvider)->setState(QStringLiteral("attack"));
    settleAndWait(scheduler);
    if (scene == QStringLiteral("branch-create-dialog")) {
        // The cast is unchecked and relies on actionsBar() returning a BranchActionsBar. The click
        // must also return while the dialog is still open, because the picture is taken later by
        // the caller.
        auto* bar = static_cast<BranchActionsBar*>(view->actionsBar());
        bar->createButton()->click();
        settleAndWait(scheduler);
    } else if (scene == QStringLiteral("branch-delete-dialog")) {
        view->showDeleteBranchDialog(QStringLiteral("counter"), QStringLiteral("Counter"));
        settleAndWait(scheduler);
    }
}

// Five frames on "main" with the video pinned to frames 1 and 3 and setting the pace: frames 2
// and 3 arrive at the video's pace, and frames 1 and 3 carry the video badge.
void runVideoPacedStripScene(
    state::ProviderContainer& container, VirtualScheduler& scheduler, QWidget* page)
{
    // The two pins lie 8000 - 2000 = 6000 ms apart and span two steps, from frame 1 to 2 and from
    // 2 to 3. Frames 0 and 4 fall outside them, so the strip shows both kinds of frame.
    Json play = parseJson(R"({"id": "shots", "name": "Shots", "activityId": "rugby",
        "videoReference": {"url": "https://youtu.be/abcdefghijk", "videoId": "abcdefghijk",
            "syncPace": true, "timestamps": [{"videoPositionMs": 2000, "frameIndex": 1},
                {"videoPositionMs": 8000, "frameIndex": 3}]}})");
    container.notifier(currentStrategyProvider)->updateStrategy(play, true);
    auto store = container.read(frameStoreProvider);
    for (int i = 0; i < 5; ++i)
        store->addFrame(QStringLiteral("main"));
    container.read(timelineControllerProvider);
    // Frame 2 lies between the two pinned frames and carries no pin itself.
    container.notifier(timelineControllerProvider)->setCurrentFrame(2);
    auto* strip = new TimelineWidget(container, {}, page);
    strip->setGeometry(0, 800 - 150, 1280, 150);
    strip->show();
    settleAndWait(scheduler);
}

void runStripScene(state::ProviderContainer& container, VirtualScheduler& scheduler, QWidget* page)
{
    buildBranchedPlay(container, scheduler);
    auto* strip = new TimelineWidget(container, {}, page);
    strip->setGeometry(0, 800 - 150, 1280, 150);
    strip->show();
    auto* header = new TimelineHeaderWidget(container, {}, page);
    // The header's top is at y = 800 - 150 - 17 = 633, 17 pixels above the strip. Where it reaches
    // further down, raise() makes it paint over the strip.
    header->setGeometry(0, 800 - 150 - 17, 1280, TimelineHeaderWidget::expandedHeight);
    header->show();
    header->raise();
    settleAndWait(scheduler);
}

// Writes one PNG for each name in the list, then runs three other groups, and returns 0 or the
// first failing code. The engine and folder are not used by the timeline's own scenes, only passed
// on to those groups. Each scene builds its own scheduler, container and window, so no timeline
// state carries over to the next.
int runTimelineGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // A name does double duty: it selects the scene in the chain below and becomes the file name.
    // A name matching none of the tests there falls through to the tempo sheet.
    const char* names[] = { "tempo-sheet", "tempo-sheet-paced", "timeline-header",
        "timeline-header-collapsed", "timeline-strip", "timeline-strip-video-paced", "branch-view",
        "branch-view-preset", "branch-create-dialog", "branch-delete-dialog" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // Locals are destroyed in reverse order, so the scheduler, declared first, outlasts the
        // scope that makes it current, the container and the window.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Outlives the window: the header stops watching it when the window goes.
        state::ProviderContainer container;
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        auto* navigator = new routing::Navigator;
        window.setCentralWidget(navigator);
        auto* page = new QWidget;
        // A plain canvas-grey backdrop in place of the field the editor draws.
        page->setAutoFillBackground(true);
        QPalette backdrop = page->palette();
        backdrop.setColor(QPalette::Window, QColor(0x9E, 0xA7, 0xAD));
        page->setPalette(backdrop);
        navigator->go(QStringLiteral("/strategy-editor"), QStringLiteral("editor"), page);
        window.show();
        settleAndWait(scheduler);
        // Filled only by the tempo sheet scenes. It holds the sheet's task while the picture is
        // taken, and afterwards tells whether there is a sheet to pop.
        std::optional<Task<void>> shown;
        if (scene.startsWith(QStringLiteral("branch-"))) {
            runBranchScene(scene, container, scheduler, page);
        } else if (scene == QStringLiteral("timeline-strip")) {
            runStripScene(container, scheduler, page);
        } else if (scene == QStringLiteral("timeline-strip-video-paced")) {
            runVideoPacedStripScene(container, scheduler, page);
        } else if (scene.startsWith(QStringLiteral("timeline-header"))) {
            auto store = container.read(frameStoreProvider);
            for (int i = 0; i < 4; ++i)
                store->addFrame(QStringLiteral("main"));
            container.read(timelineControllerProvider);
            auto* header = new TimelineHeaderWidget(container, {}, page);
            header->setGeometry(0, 800 - 160, 1280, TimelineHeaderWidget::expandedHeight);
            header->show();
            settleAndWait(scheduler);
            // The header is collapsed by a real drag: press, move 8 pixels down, release.
            // sendEvent delivers each event before returning, so the header sees them in this
            // order.
            if (scene.endsWith(QStringLiteral("collapsed"))) {
                const QPointF at(640, 10);
                QMouseEvent press(QEvent::MouseButtonPress, at, header->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(header, &press);
                // A move names no button of its own but reports the left one as held; the release
                // below is the reverse. A header that checks the held buttons would ignore the
                // drag without this.
                QMouseEvent move(QEvent::MouseMove, at + QPointF(0, 8),
                    header->mapToGlobal(at + QPointF(0, 8)), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
                QApplication::sendEvent(header, &move);
                QMouseEvent release(QEvent::MouseButtonRelease, at + QPointF(0, 8),
                    header->mapToGlobal(at + QPointF(0, 8)), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
                QApplication::sendEvent(header, &release);
                settleAndWait(scheduler);
                // The page has no layout to place the header again after it collapses, so it is
                // lowered by hand from y = 640 to 656.
                header->move(0, 800 - 160 + 16);
            }
        } else {
            const bool paced = scene == QStringLiteral("tempo-sheet-paced");
            // The two sheets differ in the starting value, 2350 against 1500, and in the last
            // flag. The callback does nothing because the scene never submits the sheet.
            shown = FrameDurationSheet::show(
                page, paced ? 2350 : 1500, 3, [](int64_t, TempoScope) {}, {}, {}, paced);
        }
        settleAndWait(scheduler);
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        // grab() renders the window and its child widgets but no other top-level window, which is
        // why an open dialog is painted in below.
        QImage image = window.grab().toImage();
        // A dialog is a window of its own: drawn centred over the dimmed editor.
        if (auto* dialog = findWidget<EditorDialog>(&window); dialog && dialog->isVisible()) {
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor(0, 0, 0, 128));
            // Inside this block `shown` is the dialog's picture and hides the task of the same
            // name. For centring, a dialog 400 pixels wide in the 1280 pixel image starts at x =
            // (1280 - 400) / 2 = 440.
            const QImage shown = dialog->grab().toImage();
            painter.drawImage(
                (image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown);
        }
        // The painter's block has ended by now, so the image is complete. A failed write ends the
        // whole run, and the remaining scenes and groups are skipped.
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        // Closes the sheet while the navigator, container and scheduler still exist; the settling
        // that follows lets its closing steps run before they go.
        if (shown)
            navigator->pop();
        settleAndWait(scheduler);
    }
    // The complete editor, frame mode, the quick reaction and the lesson spotlight are scenes
    // of their own groups; the timeline's set holds them too.
    for (const char* group : { "body", "frame", "tutorial" }) {
        // Groups are found by name at run time, so one that is not registered is passed over
        // rather than treated as a failure.
        const auto found = shots::shotGroups().find(QString::fromLatin1(group));
        if (found == shots::shotGroups().end())
            continue;
        if (const int code = found->second(out, engine, folder))
            return code;
    }
    return 0;
}

} // namespace timeline_shots

VELMORA_SHOT_GROUP("timeline", timeline_shots::runTimelineGroup);

} // namespace velmora
