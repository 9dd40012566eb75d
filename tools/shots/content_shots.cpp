// The built-in content's screens for the shot group "content": the library's get-started
// section, the opened built-in folder, the starter templates, the drill library and its
// entry sheet, and the sandbox editor on a built-in play and on a lesson's play.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/content/default_content_providers.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/providers/strategy/strategy_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/content/content_sheet_service.h"
#include "domain/document/strategy_save_pipeline.h"
#include "domain/editor/history_manager_provider.h"
#include "presentation/helpers/library_open.h"
#include "presentation/providers/library/library_providers.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/discover/discover_screen.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/screens/library/library_entry_sheet.h"
#include "presentation/screens/library/library_filter_bar.h"
#include "presentation/screens/library/library_tab.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_thumbnails.h"
#include "presentation/widgets/common/filter_pill/filter_pill.h"
#include "presentation/widgets/defaults/default_entry_card.h"
#include "presentation/widgets/defaults/default_entry_grid.h"
#include "presentation/widgets/defaults/get_started_section.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>

namespace velmora::shots {

namespace {

// Clicks the middle of a widget by sending it a press and a release directly, for widgets that are
// not buttons and have no click(). Both are handled before this returns. The target must not be
// null.
void tap(QWidget* target)
{
    const QPointF local = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(
        QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Waits for the manifest and returns a copy of one entry, so the caller does not depend on the
// manifest's lifetime. The id must be in the manifest, as the result of find() is dereferenced
// without a test.
DefaultEntry shippedEntry(state::ProviderContainer& container, const QString& id)
{
    const auto service = container.read(defaultContentServiceProvider);
    return *waitFor<2000>(service->loadManifest()).find(id);
}

// Makes one picture from start to end: a fresh container with its startup completed, a window on
// the scene's route, the actions the scene needs, the grab and the teardown. Returns 1 if the
// expected screen is not found or the image cannot be saved.
int runContentScene(const QString& out, const QString& scene, box_store::BoxStore& engine,
    const QString& folder, int index)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    // Asked for before the container is built, so the editor scenes do not begin with the history
    // of an earlier scene.
    HistoryManagerNotifier::forceFreshInstance();
    std::vector<state::Override> overrides;
    // Computes a save on the spot and returns it finished, so an editor scene has no save left
    // running when it is photographed.
    overrides.push_back(currentStrategyOverride([](StrategySaveRequest request) {
        return Task<StrategySaveResult>::ready(computeStrategySave(request));
    }));
    if (scene == QStringLiteral("entry-sheet-loading")) {
        // A sheet that is still on its way when the picture is taken.
        overrides.push_back(contentSheetProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::optional<ContentSheet>> {
                // One hour of the scheduler's virtual time. settle() advances it by 400 ms at a
                // time, so the sheet is still loading at the shot, and nobody waits a real hour.
                co_await Scheduler::current().delay(std::chrono::hours(1));
                co_return std::nullopt;
            }));
    }
    state::ProviderContainer container(std::move(overrides));
    // The index goes into the path, so the third scene opens its boxes under "content3". The
    // engine is the same for all the scenes, and no cipher is given.
    container.read(appStartupSignalProvider)
        ->complete(BoxOpener(
            engine, folder + QStringLiteral("/content") + QString::number(index), nullptr));
    drainMicrotasks();
    // Role and sport are chosen before any route is opened. The sport is the one the library and
    // sandbox routes below name.
    waitFor<2000>(container.notifier(userRoleManagerProvider)->setRole(UserRole::coach));
    waitFor<2000>(container.notifier(activityPreferenceProvider)
                      ->setSelectedActivity(QStringLiteral("soccer")));
    // Set before installBrowserThumbnails is handed the container. The folder is common to all the
    // scenes.
    container.notifier(thumbnailServiceProvider)
        ->setState(makeStrategyThumbnailService(folder + QStringLiteral("/thumbnails")));
    installBrowserThumbnails(container);
    // Only the scene whose route carries a tutorialId needs the lessons.
    if (scene == QStringLiteral("sandbox-lesson"))
        installEditorLessons(container);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    const bool phone = scene == QStringLiteral("entry-sheet-phone");
    // 420 pixels wide for the phone form of the entry sheet and 1280 for the rest; the height
    // stays 800.
    window.resize(phone ? 420 : 1280, 800);
    routing::AppRouter router(container);
    // Returns no new location for any route, so each scene lands exactly where it is sent.
    router.setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
        return std::optional<QString>();
    });
    window.setCentralWidget(router.navigator(&window));
    window.show();

    // Settles, moves virtual time on by 400 ms and settles again: the first part lets the page
    // start its timers and animations, the step makes those due within 400 ms fire, and the second
    // part draws what they changed.
    const auto settle = [&](int rounds = 20) {
        settleScene(scheduler, rounds);
        scheduler.advance(std::chrono::milliseconds(400));
        settleScene(scheduler, rounds);
    };
    if (scene.startsWith(QStringLiteral("get-started"))
        || scene == QStringLiteral("builtin-folder-scope")
        || scene == QStringLiteral("templates-starter")) {
        router.go(scene == QStringLiteral("templates-starter")
                ? QStringLiteral("/strategy-browser?tab=templates")
                : QStringLiteral("/strategy-browser"));
        settle(30);
        auto* screen = findWidget<StrategyBrowserScreen>(&window);
        if (!screen) {
            std::fprintf(stderr, "no library screen\n");
            return 1;
        }
        // The scenes share stored choices: each puts its own layout and collapse in place.
        const BrowserViewMode wanted = scene == QStringLiteral("get-started-list")
            ? BrowserViewMode::list
            : BrowserViewMode::grid;
        // The call only toggles, so the present mode is compared first. After "get-started-list"
        // the next scene may still find the list and then switches back to the grid.
        if (screen->viewMode() != wanted)
            screen->toggleViewMode();
        settle();
        const bool collapse = scene == QStringLiteral("get-started-collapsed");
        // The same comparison for the collapse: "get-started-collapsed" wants true and the others
        // false, so a section left closed is opened again. The section may be absent, and then
        // nothing is done.
        if (screen->getStartedSection() && screen->getStartedSection()->isCollapsed() != collapse)
            screen->getStartedSection()->toggleCollapsed();
        settle();
        // The first-visit tour is another group's picture.
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (button->objectName() == QStringLiteral("tourDismiss") && button->isVisible())
                button->click();
        }
        // Opened only now that layout and collapse are in place and the tour is out of the way.
        if (scene == QStringLiteral("builtin-folder-scope"))
            screen->openBuiltInFolder(DefaultEntryKind::play);
        if (scene == QStringLiteral("get-started-list") && screen->getStartedSection())
            screen->getStartedSection()->toggleFolder(DefaultEntryKind::drill);
        settle(30);
    } else if (scene.startsWith(QStringLiteral("drill-library"))
        || scene.startsWith(QStringLiteral("entry-sheet"))) {
        router.go(QStringLiteral("/help?tab=library&activity=soccer&from=playbook"));
        settle(30);
        auto* tab = findWidget<LibraryTab>(&window);
        if (!tab) {
            std::fprintf(stderr, "no library tab\n");
            return 1;
        }
        // The pill can be null, and tap() needs a real widget.
        if (scene == QStringLiteral("drill-library-kind-menu") && tab->filterBar()->kindPill())
            tap(tab->filterBar()->kindPill());
        if (scene == QStringLiteral("drill-library-facets")) {
            // The facet chips are read after the kind is set and the bar has settled, since they
            // depend on the chosen kind. If there are none, the picture is taken without a chosen
            // facet.
            container.notifier(libraryQueryProvider)->setKind(DefaultEntryKind::drill);
            settle();
            const QStringList labels = tab->filterBar()->facetChipLabels();
            if (!labels.isEmpty())
                tab->filterBar()->facetChip(labels.front())->click();
        }
        if (scene == QStringLiteral("drill-library-no-match")) {
            tab->filterBar()->toggleSearch();
            container.notifier(libraryQueryProvider)->setSearch(QStringLiteral("zzz"));
        }
        // The prefix covers the dialog in light and dark, the phone form and the loading sheet;
        // these differ only in theme, window width and the override above.
        if (scene.startsWith(QStringLiteral("entry-sheet")))
            tab->openEntry(shippedEntry(container, QStringLiteral("rondo")));
        settle(30);
    } else if (scene == QStringLiteral("sandbox-play")) {
        // The path is derived from the entry itself, whereas the lesson's route below is written
        // out because it also names the tutorial.
        router.go(sandboxPath(shippedEntry(container, QStringLiteral("wingOverlap"))));
        settle(40);
    } else if (scene == QStringLiteral("sandbox-lesson")) {
        router.go(QStringLiteral("/strategy-editor?sandbox=true&defaultId=createFirst"
                                 "&activityId=soccer&tutorialId=create_first"));
        settle(40);
    }
    const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
    // The result is kept and returned at the end, so the teardown below also runs when the image
    // could not be saved.
    const bool written = window.grab().toImage().save(path);
    std::printf("%s\n", qPrintable(path));
    // Deletes the navigator's widget while the router and the container it uses still exist, then
    // runs the frames that this leaves behind.
    delete window.takeCentralWidget();
    settleFrames(scheduler, 6, true);
    // Undoes the installation made for this scene's container, which ends with this function.
    uninstallBrowserThumbnails();
    return written ? 0 : 1;
}

// Prepares the shared registry, theme and routes, then runs the scenes one by one and stops at the
// first that fails.
int runContentGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    routing::AppRouter::clearScreenFactoriesForTesting();
    StrategyBrowserScreen::registerRoute();
    DiscoverScreen::registerRoute();
    StrategyEditorScreen::registerRoutes();
    const char* scenes[] = { "get-started-list", "get-started-grid", "get-started-collapsed",
        "builtin-folder-scope", "templates-starter", "drill-library", "drill-library-kind-menu",
        "drill-library-facets", "drill-library-no-match", "entry-sheet-dialog", "entry-sheet-phone",
        "entry-sheet-loading", "entry-sheet-dialog-dark", "sandbox-play", "sandbox-lesson" };
    int index = 0;
    for (const char* name : scenes) {
        const QString scene = QString::fromLatin1(name);
        // The suffix alone chooses the theme. It is set for each scene before its window is built,
        // so the scene after a dark one is light again.
        const bool dark = scene.endsWith(QStringLiteral("-dark"));
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        // Counted up before the call, so the first scene has index 1.
        if (runContentScene(out, scene, engine, folder, ++index) != 0)
            return 1;
    }
    // Theme and routes belong to the whole process, so a finished run leaves the light theme and
    // no routes to the group that follows.
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    routing::AppRouter::clearScreenFactoriesForTesting();
    return 0;
}

} // namespace

VELMORA_SHOT_GROUP("content", runContentGroup);

} // namespace velmora::shots
