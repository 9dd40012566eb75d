// Shot group "body": the composed editor as a coach first sees it, on a stored soccer play with
// players, a ball, keyframes and a branch, at 1280 x 800 and 1920 x 1080.
#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/editor/editor_body.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/timeline/timeline_widget.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <memory>

namespace velmora {

namespace body_shots {

// Eleven players, a ball and four keyframes of a soccer attack.
Strategy attackPlay()
{
    // Looked up by id in the registry and dereferenced below without a check, so the activities
    // have to be registered before this runs; runBodyGroup does that before its scene loop.
    const auto soccer = ActivityRegistry::instance().tryGet(QStringLiteral("soccer"));
    test::SamplePlayCounts counts;
    counts.players = 11;
    counts.balls = 1;
    counts.airborneBalls = 0;
    counts.equipment = 4;
    counts.zones = 1;
    counts.drawings = 1;
    counts.annotations = 0;
    counts.linesAndMeasures = 0;
    counts.keyframes = 4;
    const Strategy play = test::samplePlay(
        QStringLiteral("soccer"), soccer->createDefaultFieldConfiguration(), counts);
    // The fixed id ties the steps together: the play is stored under it, and the editor is later
    // told to open play.id().
    return play.copyWith(
        { .id = QStringLiteral("strategy_attack"), .name = QStringLiteral("Wide overload") });
}

// Draws the scenes one after another, each with its own scheduler, container, storage folder and
// window. The first failure returns 1 at once, so the scenes after it are not drawn.
int runBodyGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    struct Scene {
        const char* name;
        QSize size;
    };
    // Each name is both the name given to the shot and the switch for what happens before it,
    // matched by prefix below. The two plain "editor-complete" scenes match no branch and show the
    // editor as it opened.
    const Scene scenes[] = {
        { "editor-complete", { 1280, 800 } },
        { "editor-complete-1080", { 1920, 1080 } },
        { "editor-complete-3d", { 1280, 800 } },
        { "editor-panels-open", { 1280, 800 } },
        { "editor-panels-open-1080", { 1920, 1080 } },
        { "editor-branch-sheet", { 1280, 800 } },
        { "editor-branch-sheet-1080", { 1920, 1080 } },
    };
    int run = 0;
    for (const Scene& s : scenes) {
        const QString scene = QString::fromLatin1(s.name);
        // Declared ahead of the container and the window, so it outlives both: locals are
        // destroyed in reverse order, and work they still hold at the end finds its scheduler in
        // place.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        HistoryManagerNotifier::forceFreshInstance();
        std::vector<state::Override> overrides;
        // Saves are answered by a task that is already complete, computed from the request itself,
        // so a save the editor starts has nothing to wait for.
        overrides.push_back(currentStrategyOverride([](StrategySaveRequest request) {
            return Task<StrategySaveResult>::ready(computeStrategySave(request));
        }));
        state::ProviderContainer container(std::move(overrides));
        // The counter gives each scene its own folder, body1 to body7. The same play id is stored
        // in each, so a shared folder would bring a scene together with the copy left by the one
        // before.
        container.read(appStartupSignalProvider)
            ->complete(BoxOpener(
                engine, folder + QStringLiteral("/body") + QString::number(++run), nullptr));
        drainMicrotasks();
        const Strategy play = attackPlay();
        {
            auto storage = container.readFuture(roleAwareStorageRepositoryProvider);
            // Nothing advances by itself under the virtual scheduler, so the future gets its
            // chance to complete here, before isReady is asked.
            shots::settleScene(scheduler, 4);
            if (!storage.isReady()) {
                std::fprintf(stderr, "the library did not open\n");
                return 1;
            }
            // The play has to be in the library before the editor opens, because the screen
            // receives an id and not the play. The settle that follows drives this task.
            storage.result()->strategies().createStrategy(play).then([](const Task<QString>&) {});
            shots::settleScene(scheduler, 4);
        }

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(s.size);
        StrategyEditorParameters parameters;
        parameters.strategyId = play.id();
        // Created without a parent; setCentralWidget then gives the window ownership.
        auto* screen = new StrategyEditorScreen(container, std::move(parameters), nullptr);
        screen->setNavigation([](const QString&, const QString&) {});
        window.setCentralWidget(screen);
        window.show();
        shots::settleScene(scheduler, 40);

        // The first key in the play's object map, which needs a play with at least one object.
        const QString playerId = play.objects().begin()->first;
        if (scene.startsWith(QStringLiteral("editor-complete-3d"))) {
            container.read(selectionManagerProvider)->selectObject(playerId);
            shots::settleScene(scheduler, 4);
            screen->editorState().togglePerspectiveView();
        } else if (scene.startsWith(QStringLiteral("editor-panels-open"))) {
            container.read(selectionManagerProvider)->selectObject(playerId);
            shots::settleScene(scheduler, 4);
            screen->editorState().togglePropertiesPanel();
        } else if (scene.startsWith(QStringLiteral("editor-branch-sheet"))) {
            // The branch is created and settled first, so that the branch view opens on a timeline
            // that already has it.
            container.notifier(timelineControllerProvider)
                ->createBranchAtFrame(QStringLiteral("Switch play"), 1)
                .then([](const Task<void>&) {});
            shots::settleScene(scheduler, 12);
            screen->body()->timelineStrip()->toggleBranchView();
        }
        shots::settleScene(scheduler, 60);

        if (!shots::writeShot(window, out, scene))
            return 1;
        // Taking the widget returns ownership to this code, and deleting it here ends the screen
        // while the container it was built on still exists. The settle after it runs what the
        // deletion queued.
        delete window.takeCentralWidget();
        shots::settleScene(scheduler, 4);
    }
    return 0;
}

VELMORA_SHOT_GROUP("body", runBodyGroup);

} // namespace body_shots

} // namespace velmora
