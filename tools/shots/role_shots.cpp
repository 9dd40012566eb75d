// The "role" group: the role selection screen at rest, with its front card turned over, with
// the player card swung to the front and turned over, and after a failed choice.
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/role_selection_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>

namespace velmora {

namespace role_shots {

// A whole tap: press and release at one point in the target's own coordinates. The left button
// counts as held during the press and as free at the release.
void tapAt(QWidget& target, QPointF at)
{
    for (const auto type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, at, target.mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    }
}

// The engine and the folder are unused, since these scenes store nothing. The group ends with 1
// when the screen isn't found or a shot can't be written, leaving out the scenes after it.
int runRoleGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    routing::AppRouter::clearScreenFactoriesForTesting();
    RoleSelectionScreen::registerRoute();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    for (const char* name :
        { "role-selection", "role-selection-flipped", "role-selection-player-front",
            "role-selection-player-flipped", "role-selection-error" }) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        std::vector<state::Override> overrides;
        // No library: choosing fails the way an unopened storage does.
        overrides.push_back(storageRepositoryProvider.overrideWith(
            [](state::Ref&) { return Task<std::shared_ptr<StorageRepository>>::ready(nullptr); }));
        state::ProviderContainer container(std::move(overrides));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        router.go(QStringLiteral("/"));
        shots::settleFrames(scheduler);
        // Searched only after the frames have settled, since the route has to put its screen up
        // first.
        auto* screen = findWidget<RoleSelectionScreen>(&window);
        if (!screen) {
            std::fprintf(stderr, "no role selection screen\n");
            return 1;
        }
        CardStackWithGestures* stack = screen->cardStack();
        if (scene == QStringLiteral("role-selection-flipped")) {
            // A tap on the middle of the front card turns it over.
            tapAt(*stack, stack->cardRect(UserRole::coach).center());
        } else if (scene == QStringLiteral("role-selection-player-front")
            || scene == QStringLiteral("role-selection-player-flipped")) {
            const QRectF back = stack->cardRect(UserRole::player);
            // The player card starts behind the other one, so it is tapped near its corner, 20 in
            // from the right and 20 down: a top right of (500, 100) gives (480, 120).
            tapAt(*stack, back.topRight() + QPointF(-20, 20));
            if (scene == QStringLiteral("role-selection-player-flipped")) {
                // 60 steps of 16 ms are 960 ms of virtual time, enough for the swing to end. The
                // rectangle is then asked for again, because the card has moved.
                for (int i = 0; i < 60; ++i)
                    scheduler.advance(std::chrono::milliseconds(16));
                shots::settleFrames(scheduler);
                tapAt(*stack, stack->cardRect(UserRole::player).center());
            }
        } else if (scene == QStringLiteral("role-selection-error")) {
            // The null storage set above makes this choice fail, which brings up the error.
            screen->continueButton()->click();
        }
        shots::settleFrames(scheduler);
        // Another 960 ms for every scene, so that the shot shows the end of a movement and not its
        // middle.
        for (int i = 0; i < 60; ++i)
            scheduler.advance(std::chrono::milliseconds(16));
        shots::settleFrames(scheduler);
        if (!shots::writeShot(window, out, scene))
            return 1;
        // The navigator has to go while the router, destroyed before the window, is still alive.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler);
    }
    return 0;
}

} // namespace role_shots

VELMORA_SHOT_GROUP("role", role_shots::runRoleGroup);

} // namespace velmora
