// The library's guided tour for the shot group "tutorial" (see tutorial_shots.cpp): its activity
// filter stop and its bin's stop.
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/browser/browser_tour.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_settle.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

namespace velmora::shots {

namespace {

} // namespace

// A plain function in front of the screen's static call, so that the tutorial group can register
// the route without including this screen's headers. It has to run before libraryTourScene, which
// navigates to the browser by path.
void registerLibraryRoute()
{
    StrategyBrowserScreen::registerRoute();
}

int libraryTourScene(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    state::ProviderContainer container;
    // The scene keeps its boxes in a subfolder of its own. Startup is completed and the microtasks
    // drained before the screen is opened.
    container.read(appStartupSignalProvider)
        ->complete(BoxOpener(engine, folder + QStringLiteral("/library-tour"), nullptr));
    drainMicrotasks();
    waitFor(container.notifier(userRoleManagerProvider)->setRole(UserRole::coach));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmora"));
    window.resize(1280, 800);
    routing::AppRouter router(container);
    // Returning no path means no redirect, so go() below lands on the browser itself.
    router.setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
        return std::optional<QString>();
    });
    window.setCentralWidget(router.navigator(&window));
    window.show();
    router.go(QStringLiteral("/strategy-browser"));
    settleScene(scheduler, 12);
    scheduler.advance(std::chrono::milliseconds(1000));
    settleScene(scheduler, 6);
    auto* screen = findWidget<StrategyBrowserScreen>(&window);
    // Without the screen or its tour there is nothing to photograph, so the scene fails instead of
    // saving a plain library picture.
    if (!screen || !screen->tour()) {
        std::fprintf(stderr, "no library tour\n");
        return 1;
    }
    screen->tour()->next(); // the activity filter
    settleScene(scheduler, 4);
    const QString path = out + QStringLiteral("/library-tour.png");
    bool written = window.grab().toImage().save(path);
    std::printf("%s\n", qPrintable(path));
    // The bin's stop, whose text names the days a deleted play waits.
    screen->tour()->next();
    screen->tour()->next();
    settleScene(scheduler, 4);
    const QString bin = out + QStringLiteral("/library-tour-recently-deleted.png");
    // save() stands first so that the second picture is written even when the first one failed;
    // the result is true only if both succeeded.
    written = window.grab().toImage().save(bin) && written;
    std::printf("%s\n", qPrintable(bin));
    // The window gives up ownership of its central widget, which is deleted here while the router
    // and container are still alive.
    delete window.takeCentralWidget();
    settleScene(scheduler, 4);
    return written ? 0 : 1;
}

} // namespace velmora::shots
