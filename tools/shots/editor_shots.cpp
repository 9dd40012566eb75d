// Shot group "editor": the editor screen in its states, its overflow menu and its dialogs, each
// on a real library in the run's temporary folder under a virtual clock.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform/editor_ports.h"
#include "core/state/state.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/content/default_content_service.h"
#include "domain/document/save_status.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/dialogs/editor/editor_dialogs.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/editor/toolbars/editor_toolbar.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_groups.h"
#include "shot_settle.h"
#include "support/fixed_default_content.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace velmora {

namespace editor_shots {

// The window's picture with a separate top-level (a menu or a dialog) painted at its place; a
// dialog dims the window behind it.
QImage picture(QMainWindow& window, QWidget* top)
{
    // grab() renders the window's own widget tree, so a menu or dialog that is a window of its own
    // is absent and has to be painted on.
    QImage image = window.grab().toImage();
    // With nothing on top, or something already hidden, the window alone is the picture.
    if (!top || !top->isVisible())
        return image;
    QPainter painter(&image);
    const QImage shown = top->grab().toImage();
    if (qobject_cast<QMenu*>(top)) {
        // A menu keeps its real place: its global corner is mapped into the window's coordinates,
        // so a caller has to move the menu before asking for the picture.
        painter.drawImage(window.mapFromGlobal(top->geometry().topLeft()), shown);
    } else {
        // Black at alpha 128 of 255 darkens the window by about half. A dialog is centred wherever
        // it really stands: one of 480 by 300 in a 1280 by 800 window is drawn at (400, 250).
        painter.fillRect(image.rect(), QColor(0, 0, 0, 128));
        painter.drawImage(
            (image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown);
    }
    return image;
}

Strategy drillPlay()
{
    // The fixed id replaces the one createStrategy() gave. The sandbox scene asks for its default
    // play by this same id, so the two strings must stay equal.
    return createStrategy(QStringLiteral("Lineout drill"), QStringLiteral("rugby"))
        .copyWith({ .id = QStringLiteral("drill_lineout") });
}

// Scenes come in two kinds. Most put a StrategyEditorScreen straight into the window and then act
// on it; the "app-" scenes go through a router and leave screen null, which skips those actions
// and leaves the bare window as the picture. The first picture that cannot be saved ends the run
// with 1.
int runEditorGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Set once, since no scene here changes the theme.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    routing::AppRouter::clearScreenFactoriesForTesting();
    StrategyEditorScreen::registerRoutes();
    const char* names[] = { "editor-loading", "editor-ready", "editor-readonly",
        "editor-presentation", "editor-menu", "editor-save-error", "editor-sandbox",
        "editor-cleaning-up", "editor-shortcuts", "editor-link-video", "editor-json-export",
        "editor-label-dialog", "editor-palette", "app-start", "app-lesson" };
    // Numbers the library folders. It rises only for scenes that open one, so "editor-loading"
    // takes no number, "editor-ready" uses scene1 and "app-lesson" scene14.
    int run = 0;
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // Declared first in the pass and therefore destroyed last, after the container and the
        // window that run on it.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // The history manager can outlive a container, so a fresh one is forced to keep the last
        // scene's undo steps out of this one.
        HistoryManagerNotifier::forceFreshInstance();
        std::vector<state::Override> overrides;
        // The save is computed within the call and returned as a finished task, so its result
        // never arrives from outside the virtual clock.
        overrides.push_back(currentStrategyOverride([](StrategySaveRequest request) {
            return Task<StrategySaveResult>::ready(computeStrategySave(request));
        }));
        if (scene == QStringLiteral("editor-sandbox")) {
            overrides.push_back(defaultContentServiceProvider.overrideWithValue(
                std::shared_ptr<DefaultContentService>(
                    std::make_shared<FixedDefaultContent>(drillPlay()))));
        }
        state::ProviderContainer container(std::move(overrides));
        // Each scene has a library of its own; the loading scene's never opens.
        if (scene != QStringLiteral("editor-loading")) {
            // Completed before the screen is built, so the screen finds its library available. The
            // null last argument means the boxes are opened without a cipher.
            container.read(appStartupSignalProvider)
                ->complete(BoxOpener(
                    engine, folder + QStringLiteral("/scene") + QString::number(++run), nullptr));
            drainMicrotasks();
        }

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        // Held by pointer because only the "app-" scenes have one, and because it must be released
        // at a chosen moment at the end of the pass.
        std::unique_ptr<routing::AppRouter> router;
        StrategyEditorScreen* screen = nullptr;
        if (scene == QStringLiteral("app-start")) {
            router = std::make_unique<routing::AppRouter>(container);
            window.setCentralWidget(router->navigator(&window));
            window.show();
            // The query is percent-encoded: "Counter%20attack" arrives as "Counter attack", the
            // name the directly built scenes use.
            router->go(QStringLiteral("/strategy-editor?name=Counter%20attack&activityId=rugby"));
        } else if (scene == QStringLiteral("app-lesson")) {
            // As the executable registers them: the lesson opens from its route.
            installEditorLessons(container);
            router = std::make_unique<routing::AppRouter>(container);
            window.setCentralWidget(router->navigator(&window));
            window.show();
            router->go(QStringLiteral(
                "/strategy-editor?sandbox=true&tutorialId=create_first&activityId=rugby"));
        } else {
            // The parameters choose the editor's state: an id to load, a play to preview, a
            // sandbox with a default play, or only a name for a new play.
            StrategyEditorParameters parameters;
            if (scene == QStringLiteral("editor-loading"))
                parameters.strategyId = QStringLiteral("play_waiting");
            else if (scene == QStringLiteral("editor-readonly"))
                parameters.previewStrategy = drillPlay();
            else if (scene == QStringLiteral("editor-sandbox")) {
                parameters.sandbox = true;
                parameters.defaultId = QStringLiteral("drill_lineout");
            } else
                parameters.name = QStringLiteral("Counter attack");
            screen = new StrategyEditorScreen(container, std::move(parameters), nullptr);
            // There is no router behind a directly built screen, so its requests to navigate are
            // swallowed.
            screen->setNavigation([](const QString&, const QString&) {});
            window.setCentralWidget(screen);
            window.show();
        }
        // The loading scene's library never opens, so there is no loaded state to wait for and a
        // short settling is enough.
        shots::settleScene(scheduler, scene == QStringLiteral("editor-loading") ? 2 : 30);

        QWidget* top = nullptr;
        // Keeps the label prompt's task alive until the pass ends. It is declared out here because
        // the picture is taken after the block that starts the prompt.
        std::optional<Task<std::optional<QString>>> labelAsked;
        if (screen) {
            if (scene == QStringLiteral("editor-presentation")) {
                screen->handleMenuAction(QStringLiteral("presentation_mode"));
            } else if (scene == QStringLiteral("editor-menu")) {
                // The menu is a window of its own, so it is kept in top for picture() to paint.
                top = screen->appBar()->openMenu();
                // The offscreen screen is smaller than the window: put the menu back under
                // the button it opened from.
                EditorAppBar* bar = screen->appBar();
                // The corner lies 8 pixels in from the bar's right edge, at its bottom, and
                // becomes the menu's top right. With a bar 1280 wide at the screen's origin, a
                // menu 220 wide starts at x = 1052.
                const QPoint corner = bar->mapToGlobal(QPoint(bar->width() - 8, bar->height()));
                top->move(corner.x() - top->width(), corner.y());
            } else if (scene == QStringLiteral("editor-palette")) {
                // The draw tool's colour menu, opened under its button.
                container.notifier(currentToolProvider)->setTool(QStringLiteral("draw"));
                // The colour button belongs to the chosen tool, so the toolbars need time to
                // follow the change before they are searched.
                shots::settleScene(scheduler, 4);
                // The app bar can hold several toolbars; only one that is visible and has a colour
                // item is asked. If none qualifies, top stays null and the picture shows no menu.
                for (auto* toolbar : findWidgets<EditorToolbar>(screen->appBar()))
                    if (toolbar->isVisible() && toolbar->item(QStringLiteral("color")))
                        top = toolbar->openColorMenu();
                if (top) {
                    QWidget* anchor = nullptr;
                    // Repeats the test that opened the menu, to find the button it belongs to. The
                    // menu is then placed 40 pixels below that button's top edge.
                    for (auto* toolbar : findWidgets<EditorToolbar>(screen->appBar()))
                        if (toolbar->isVisible() && toolbar->item(QStringLiteral("color")))
                            anchor = toolbar->item(QStringLiteral("color"));
                    top->move(anchor->mapToGlobal(QPoint(0, 40)));
                }
            } else if (scene == QStringLiteral("editor-save-error")) {
                // Setting the status directly shows the error without a real failed write. Error
                // 28 is the system's code for a full disk.
                container.notifier(saveStatusProvider)
                    ->setError(QStringLiteral(
                        "FileSystemException: No Space Left On Device (errno = 28)"));
            } else if (scene == QStringLiteral("editor-cleaning-up")) {
                // Clicking starts the real way out of the editor; the shorter settling below takes
                // the picture before it has finished.
                screen->appBar()->backButton()->click();
            } else if (scene == QStringLiteral("editor-shortcuts")) {
                screen->handleMenuAction(QStringLiteral("shortcuts"));
            } else if (scene == QStringLiteral("editor-link-video")) {
                screen->handleMenuAction(QStringLiteral("link_video"));
            } else if (scene == QStringLiteral("editor-json-export")) {
                screen->handleMenuAction(QStringLiteral("export_json"));
            } else if (scene == QStringLiteral("editor-label-dialog")) {
                // A closed polygon's label, optional: a two-line note typed.
                labelAsked = showTextPromptDialog(screen,
                    { i18n::currentText(QStringLiteral("fieldEditor.areaLabelDialog")),
                        i18n::currentText(QStringLiteral("fieldEditor.hints.labelText")), QString(),
                        true, 50 });
            }
            shots::settleScene(scheduler, scene == QStringLiteral("editor-cleaning-up") ? 3 : 12);
            // Menus have set top themselves. For the rest, an open dialog is looked up;
            // presentation mode and the save error open none here, so top remains null and the
            // window is drawn alone.
            if (!top)
                top = findWidget<EditorDialog>(screen);
            if (scene == QStringLiteral("editor-label-dialog") && top) {
                // Typed once shown, as a user does: the field grows with its lines.
                if (auto* field = top->findChild<QPlainTextEdit*>())
                    field->setPlainText(QStringLiteral("Press zone\nleft wing"));
                shots::settleScene(scheduler, 2);
            }
            if (scene == QStringLiteral("editor-link-video") && top) {
                // Filled in after the dialog has settled, then settled again so that the dialog
                // can react to the text before the picture.
                if (auto* field = top->findChild<QLineEdit*>())
                    field->setText(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
                shots::settleScene(scheduler, 2);
            }
        }
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        // The picture is taken before anything is closed, since picture() ignores a hidden menu or
        // dialog.
        if (!picture(window, top).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        // Menus and dialogs are closed while the screen still exists. Rejecting the dialog also
        // ends a prompt that is still waiting for its answer.
        if (auto* menu = qobject_cast<QMenu*>(top))
            menu->close();
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        shots::settleScene(scheduler, 2);
        // The central widget is the caller's once taken, so it is deleted here, before the
        // container it reads from.
        delete window.takeCentralWidget();
        shots::settleScene(scheduler, 4);
        // Released only now that the navigator is gone and its last work has run; for a scene
        // without a router this does nothing.
        router.reset();
    }
    return 0;
}

VELMORA_SHOT_GROUP("editor", runEditorGroup);

} // namespace editor_shots

} // namespace velmora
