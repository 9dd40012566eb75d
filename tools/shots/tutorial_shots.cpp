// Shot group "tutorial": a lesson's spotlight and guidance over the editor, the floating
// guidance beside an open menu, and the library's guided tour (tutorial_library_shots.cpp),
// under a virtual clock.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/models/box/model_type_adapters.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/content/default_content_service.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_groups.h"
#include "shot_settle.h"
#include "support/fixed_default_content.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace velmora::shots {
// The library screen's headers and the editor's app bar cannot share a source file.
int libraryTourScene(const QString& out, box_store::BoxStore& engine, const QString& folder);
void registerLibraryRoute();
// The guidance panel and the field guide as the video group names them.
int videoGroupGuidanceScenes(
    const QString& out, box_store::BoxStore& engine, const QString& folder);
} // namespace velmora::shots

namespace velmora {

namespace tutorial_shots {

// The path goes to standard output only after a successful write; a failure goes to standard
// error, and the caller turns it into its return code.
bool save(const QImage& image, const QString& out, const char* name)
{
    const QString path
        = out + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Fills the fields the lesson's steps have in common and leaves the rest at their defaults; the
// caller adds conditions or substeps afterwards. Title and text are read as UTF-8 so they may hold
// any character, while the ids are plain Latin-1.
TutorialStepDefinition lessonStep(const char* id, const char* target, const char* title,
    const char* text, std::optional<tutorial::GestureType> gesture = std::nullopt)
{
    TutorialStepDefinition step;
    step.id = QString::fromLatin1(id);
    step.targetWidgetKey = QString::fromLatin1(target);
    step.title = QString::fromUtf8(title);
    step.text = QString::fromUtf8(text);
    step.gestureType = gesture;
    return step;
}

// `saveAs` names the picture when another group shows the scene under its own name.
int editorScene(const QString& out, box_store::BoxStore& engine, const QString& folder,
    const char* name, const char* saveAs = nullptr)
{
    // The name steers the whole scene: it picks the guidance and the card state by comparison, and
    // names the storage subfolder. `saveAs` changes nothing but the file name.
    const QString scene = QString::fromLatin1(name);
    const bool floating = scene == QStringLiteral("tutorial-floating");
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    // Called before the container is built, so that a scene does not start with the undo history
    // of the one before it in the same process.
    HistoryManagerNotifier::forceFreshInstance();
    // The id is replaced with a fixed one, which the editor is told to open through defaultId
    // below and which the content service holds.
    const Strategy lesson = createStrategy(QStringLiteral("First steps"), QStringLiteral("soccer"))
                                .copyWith({ .id = QStringLiteral("lesson_first_steps") });
    std::vector<state::Override> overrides;
    // The save is computed on the spot and returned as a finished task, so there is no background
    // work that the virtual clock could not wait for.
    overrides.push_back(currentStrategyOverride([](StrategySaveRequest request) {
        return Task<StrategySaveResult>::ready(computeStrategySave(request));
    }));
    overrides.push_back(defaultContentServiceProvider.overrideWithValue(
        std::shared_ptr<DefaultContentService>(std::make_shared<FixedDefaultContent>(
            lesson, FixedDefaultContent::List::tutorials, QStringLiteral("create_first")))));
    state::ProviderContainer container(std::move(overrides));
    container.read(appStartupSignalProvider)
        ->complete(
            BoxOpener(engine, folder + QStringLiteral("/") + QString::fromLatin1(name), nullptr));
    // Runs what was waiting for startup to complete before the editor screen is built on the
    // container.
    drainMicrotasks();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1280, 800);
    StrategyEditorParameters parameters;
    parameters.sandbox = true;
    parameters.defaultId = lesson.id();
    parameters.tutorialId = QStringLiteral("first_steps");
    // The parameters are moved into the screen, so they must not be read after this. The screen
    // has no parent until setCentralWidget gives it to the window.
    auto* screen = new StrategyEditorScreen(container, std::move(parameters), nullptr);
    // Navigation requests from the screen are swallowed, since this window holds no router to
    // carry them out.
    screen->setNavigation([](const QString&, const QString&) {});
    window.setCentralWidget(screen);
    window.show();
    shots::settleScene(scheduler, 30);
    auto undo = lessonStep("undo", "undo_button", "Change your mind?",
        "Tap Undo to take back your last move. Every change can be undone.",
        tutorial::GestureType::tap);
    undo.autoAdvance = AutoAdvanceCondition::undoPerformed;
    auto view = lessonStep("view_3d", "perspective_button", "Switch to the 3D view",
        "The 3D view shows the field from a player's point of view.");
    view.autoAdvance = AutoAdvanceCondition::perspectiveToggled;
    // The substep has its own precondition, target and gesture: a player must be selected on the
    // field before the step's main action, the 3D button, makes sense.
    view.subSteps = { { QStringLiteral("select_player"),
        QStringLiteral("Select a player on the field"), TutorialPrecondition::singlePlayerSelected,
        QStringLiteral("field_canvas"), tutorial::GestureType::tap, std::nullopt, {} } };
    view.actionText = QStringLiteral("Click the 3D icon in the toolbar");
    auto guidance = container.notifier(tutorialGuidanceProvider);
    // The field guide: a spot to tap on, and a drag between two spots, from the real lessons.
    const bool onField = scene.startsWith(QStringLiteral("tutorial-field-"));
    // Matches both field scenes, which use the real lessons; the other scenes run the three steps
    // written here.
    if (onField) {
        // Only "tutorial-field-spot" is named, so another scene with the field prefix gets the
        // drawing lesson.
        const QString lessonId = scene == QStringLiteral("tutorial-field-spot")
            ? QStringLiteral("create_first")
            : QStringLiteral("drawing_tools");
        guidance->startGuidance(lessonId, TutorialSequences::forTutorial(lessonId));
        shots::settleScene(scheduler, 6);
        // The field scenes move on once here, from the lesson's first step to its second, and skip
        // the step changes further down.
        guidance->nextStep();
        shots::settleScene(scheduler, 12);
        scheduler.advance(std::chrono::milliseconds(400));
        shots::settleScene(scheduler, 2);
    } else {
        // The order of the steps matters, because the scenes reach their state by counting
        // nextStep() calls from the first one. None leaves the undo step for the spotlight, one
        // reaches the menu step, two reach the 3D step with its checklist, and three go past the
        // end to the completion card.
        guidance->startGuidance(QStringLiteral("first_steps"),
            { undo,
                lessonStep("menu", "overflow_menu", "More options",
                    "Share, export and link a video from this menu."),
                view });
        shots::settleScene(scheduler, 12);
    }
    // Each card state: the middle step with Previous and Next, collapsed to its pill, the
    // last step's checklist, and the completion card.
    if (scene != QStringLiteral("tutorial-spotlight") && !onField)
        guidance->nextStep();
    // Comes after the first nextStep(), so the pill is the collapsed form of the middle step.
    if (scene == QStringLiteral("tutorial-card-pill"))
        guidance->toggleExpanded();
    if (scene == QStringLiteral("tutorial-card-checklist")
        || scene == QStringLiteral("tutorial-card-done"))
        guidance->nextStep();
    if (scene == QStringLiteral("tutorial-card-done")) {
        guidance->nextStep();
        // Past the confetti's burst.
        shots::settleScene(scheduler, 4);
        // Settling first lets the completion card appear and its burst begin; only then does
        // moving the clock by 2100 ms carry the scene past it.
        scheduler.advance(std::chrono::milliseconds(2100));
    }
    shots::settleScene(scheduler, 12);
    // The card at rest, past its 300 ms move to the step's place.
    scheduler.advance(std::chrono::milliseconds(400));
    shots::settleScene(scheduler, 2);
    QImage image;
    TutorialLayer* layer = screen->tutorialLayer();
    // With no tutorial layer the floating scene falls back to the plain grab below.
    if (floating && layer) {
        QMenu* menu = screen->appBar()->openMenu();
        // The offscreen screen is smaller than the window: put the menu back under its button.
        EditorAppBar* bar = screen->appBar();
        // The anchor is 8 pixels in from the bar's right end and level with its bottom edge. The
        // menu's width is taken off so that its right edge, not its left, meets that point.
        const QPoint corner = bar->mapToGlobal(QPoint(bar->width() - 8, bar->height()));
        menu->move(corner.x() - menu->width(), corner.y());
        container.notifier(tutorialGuidanceProvider)->dismissHighlight();
        TutorialFloatingOptions options;
        // The menu is a window of its own, so its geometry is in screen coordinates and has to be
        // mapped into the layer. The rectangle is worked out anew on each call and so follows the
        // menu if it moves; both captured pointers must stay valid for as long as the layer may
        // call this.
        options.keepClearOf = [menu, layer]() -> std::optional<QRect> {
            return QRect(layer->mapFromGlobal(menu->geometry().topLeft()), menu->size());
        };
        // Needed because the highlight was dismissed just above, and the floating guidance is to
        // be seen without it.
        options.showWhileHighlightHidden = true;
        layer->showFloatingGuidance(options);
        shots::settleScene(scheduler, 6);
        image = window.grab().toImage();
        QPainter painter(&image);
        // The window's grab does not include the menu, so it is grabbed separately and drawn at
        // its place relative to the window.
        painter.drawImage(window.mapFromGlobal(menu->geometry().topLeft()), menu->grab().toImage());
        // The painter is ended explicitly so that the image is no longer being painted on when it
        // is saved.
        painter.end();
        menu->close();
    } else {
        image = window.grab().toImage();
    }
    const bool written = save(image, out, saveAs ? saveAs : name);
    // The screen is deleted before the container, scheduler and window go out of scope, and the
    // frames settled after it let work queued by its destruction run while they still exist.
    delete window.takeCentralWidget();
    shots::settleScene(scheduler, 4);
    return written ? 0 : 1;
}

// Sets up state shared by the whole process, so it comes before the first editorScene call. More
// than one group calls it, and they may run in the same process.
void prepareEditorScenes(box_store::BoxStore& engine)
{
    // The registry outlives a group; activities are registered only if it is still empty, so a
    // second call does not add them again.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ModelTypeAdapters::registerAdapters(engine);
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // Old screen factories are dropped first, so that the editor and library routes registered
    // next start from an empty table.
    routing::AppRouter::clearScreenFactoriesForTesting();
    StrategyEditorScreen::registerRoutes();
    shots::registerLibraryRoute();
}

// Runs the eight editor scenes and then the library tour, whose route the preparation has
// registered. The first failure stops the run, so later pictures are then not written.
int runTutorialGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    prepareEditorScenes(engine);
    for (const char* name : { "tutorial-spotlight", "tutorial-floating", "tutorial-card-next",
             "tutorial-card-pill", "tutorial-card-checklist", "tutorial-card-done",
             "tutorial-field-spot", "tutorial-field-drag" })
        if (editorScene(out, engine, folder, name) != 0)
            return 1;
    return shots::libraryTourScene(out, engine, folder);
}

} // namespace tutorial_shots

// Defined from the enclosing namespace with its full name, which works because it is declared in
// velmora::shots above. It reuses three of this group's scenes for the video group and does its
// own preparation, so it does not depend on the tutorial group having run.
int velmora::shots::videoGroupGuidanceScenes(
    const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    tutorial_shots::prepareEditorScenes(engine);
    // The first name selects the scene, the second is the file name it is saved under:
    // "tutorial-card-done" ends up in tutorial-completed.png.
    const std::pair<const char*, const char*> scenes[] = {
        { "tutorial-card-checklist", "tutorial-expanded" },
        { "tutorial-card-done", "tutorial-completed" },
        { "tutorial-field-drag", "field-guide-drag" },
    };
    for (const auto& [scene, saveAs] : scenes)
        if (tutorial_shots::editorScene(out, engine, folder, scene, saveAs) != 0)
            return 1;
    return 0;
}

VELMORA_SHOT_GROUP("tutorial", tutorial_shots::runTutorialGroup);

} // namespace velmora
