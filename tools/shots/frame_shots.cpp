// Shot group "frame": the editor in frame mode for a viewer frame and for a video export with
// its stamp, and a quick reaction with its own app bar, on a real library under a virtual clock.
#include "shot_groups.h"
#include "shot_settle.h"

#include "presentation/routing/app_router.h"
#include "presentation/screens/editor/flows/editor_flows_binding.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/services/export/export_stamp.h"
#include "presentation/theme/theme_host.h"

#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_factory.h"
#include "domain/editor/object_state_manager_provider.h"

#include "data/providers/init/startup_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/storage/box_opener.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace velmora {

namespace frame_shots {

// The export dialog answers "adjust the framing" for a 1080p video with its link; the frame
// shows the export's own stamp.
class ShotExport final : public VideoExport {
public:
    // Answers at once with a fixed encoder name, so the export flow gets the same reply on any
    // machine and nothing is looked up.
    Task<std::optional<QString>> probeEncoder() override
    {
        return Task<std::optional<QString>>::ready(QStringLiteral("libx264"));
    }
    // The draft decides the answer. Without one, the exit asks for framing in landscape at 1920 by
    // 1080; with one, it is a default exit that doesn't ask for framing again.
    Task<ExportDialogExit> showExportDialog(
        const QString&, bool, std::optional<ExportVideoOptions> draft, const Strategy&) override
    {
        ExportDialogExit exit;
        if (!draft)
            exit.adjustFraming = ExportDialogExit::AdjustFraming {
                { ExportVideoFormat::landscape, true, std::nullopt }, QSize(1920, 1080)
            };
        return Task<ExportDialogExit>::ready(exit);
    }
    void paintExportStampInto(QPainter& canvas, const QRectF& window, QSize outputSize,
        const std::optional<QString>& link) const override
    {
        // The qualified name reaches the free function. Unqualified, the lookup would stop at this
        // member, which has the same name.
        velmora::paintExportStampInto(canvas, window, QSizeF(outputSize), link);
    }
};

// Fills the board through the container's own notifier, so the screen built on that container
// works on the same objects.
void addPlayers(state::ProviderContainer& container)
{
    const auto holder = container.notifier(objectStateManagerProvider);
    // Gives two columns of five. The second coordinate runs 0.22, 0.36, 0.50, 0.64, 0.78; the
    // first is 0.38 for home players and 0.6 for the others.
    for (int i = 0; i < 5; ++i) {
        for (const bool home : { true, false }) {
            const StrategyObject player = ObjectFactoryComponent::createPlayer(
                QString::number(i + 1), home ? 0xFF1565C0 : 0xFFC62828, QStringLiteral("team"));
            holder->addObject(player, true);
            // createPlayer takes no position or rotation, so both are set after the object is
            // added, under the id it was created with.
            holder->updateObjectState(player.id(),
                ObjectState(
                    ObjectState::Fields { .position = { home ? 0.38 : 0.6, 0.22 + 0.14 * i },
                        .rotation = home ? 0.0 : 3.14159 }),
                true);
        }
    }
}

int runFrameGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The registry is one instance for the process, and another group may already have filled it.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // Screen factories are static as well: those of an earlier group are dropped before the
    // editor's are registered.
    routing::AppRouter::clearScreenFactoriesForTesting();
    StrategyEditorScreen::registerRoutes();
    // Numbers the scenes' storage folders, "/frame1" to "/frame4", so no scene opens the library
    // of another.
    int run = 0;
    for (const char* name :
        { "frame-mode", "frame-mode-hint", "frame-mode-export", "quick-reaction" }) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        HistoryManagerNotifier::forceFreshInstance();
        std::vector<state::Override> overrides;
        // The save is computed on the spot and returned as a finished task, so no scene has to
        // wait for work that the virtual clock doesn't drive.
        overrides.push_back(currentStrategyOverride([](StrategySaveRequest request) {
            return Task<StrategySaveResult>::ready(computeStrategySave(request));
        }));
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)
            ->complete(BoxOpener(
                engine, folder + QStringLiteral("/frame") + QString::number(++run), nullptr));
        // Runs the work that was waiting for the startup signal before the screen is built.
        drainMicrotasks();
        EditorNeighbours neighbours;
        neighbours.videoExport = std::make_shared<ShotExport>();
        // Has to be set before a menu action asks for an export, so that the flow meets
        // ShotExport.
        container.notifier(editorNeighboursProvider)->setState(neighbours);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        StrategyEditorParameters parameters;
        parameters.activityId = QStringLiteral("soccer");
        if (scene == QStringLiteral("quick-reaction")) {
            parameters.isQuickReaction = true;
            parameters.event = QStringLiteral("Cup final, 78'");
            parameters.name = QStringLiteral("⚡ Quick Reaction");
        } else {
            parameters.name = QStringLiteral("Counter attack");
        }
        auto* screen = new StrategyEditorScreen(container, std::move(parameters), nullptr);
        // Requests to navigate away do nothing: the scene has a single screen and no router.
        screen->setNavigation([](const QString&, const QString&) {});
        window.setCentralWidget(screen);
        window.show();
        shots::settleScene(scheduler, 30);
        // Players are added once the editor has opened and settled, and then get a few rounds to
        // be drawn.
        addPlayers(container);
        shots::settleScene(scheduler, 6);

        // "frame-mode" and "frame-mode-hint" take the same action. They part further down, where
        // 4500 ms pass for the first but not for the second, whose snack bar stays in the picture.
        // "quick-reaction" matches neither branch and keeps the editor as it opened.
        if (scene == QStringLiteral("frame-mode") || scene == QStringLiteral("frame-mode-hint"))
            screen->handleMenuAction(QStringLiteral("set_viewer_frame"));
        else if (scene == QStringLiteral("frame-mode-export"))
            screen->handleMenuAction(QStringLiteral("export_video"));
        shots::settleScene(scheduler, 12);
        // The hint's snack bar has had its time; the scene shows the framing itself.
        if (scene != QStringLiteral("frame-mode-hint"))
            scheduler.advance(std::chrono::milliseconds(4500));
        shots::settleScene(scheduler, 4);

        // On this early return the window still owns the screen and deletes it.
        if (!shots::writeShot(window, out, scene))
            return 1;
        // Deleted by hand while the container and the scheduler are still there, so that the
        // rounds after it can run what the teardown leaves queued.
        delete screen;
        shots::settleScene(scheduler, 4);
    }
    return 0;
}

} // namespace frame_shots

VELMORA_SHOT_GROUP("frame", frame_shots::runFrameGroup);

} // namespace velmora
