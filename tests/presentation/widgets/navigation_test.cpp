#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/activity_preference_provider.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/activity_selection_screen.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

class BottomNavTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        routing::AppRouter::clearScreenFactoriesForTesting();
        registerNavHostRoutes();
        router = std::make_unique<routing::AppRouter>(container);
        window.resize(1280, 800);
        window.setCentralWidget(router->navigator(&window));
        window.show();
    }
    void TearDown() override
    {
        delete window.takeCentralWidget();
        router.reset();
        routing::AppRouter::clearScreenFactoriesForTesting();
        drainMicrotasks();
    }
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
            // Replaced pages go now, so that the bar found is the shown one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        scheduler.advance(400ms);
    }
    AppBottomNav* open(const QString& location)
    {
        router->go(location);
        settle();
        return findWidget<AppBottomNav>(&window);
    }
    QString location() const { return router->navigator()->currentLocation(); }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container { { selectedActivityProvider.overrideWithValue(
        std::optional<QString>(QStringLiteral("soccer"))) } };
    std::unique_ptr<routing::AppRouter> router;
    QMainWindow window;
};

TEST_F(BottomNavTest, DestinationsGoToTheirRoutesWithTheRememberedTab)
{
    AppBottomNav* bar = open(QStringLiteral("/team"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->currentIndex(), 1);
    container.notifier(strategyBrowserTabIndexProvider)->set(1);
    bar->select(1);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/strategy-browser?tab=templates"));
    // The selected destination and the centre slot change nothing.
    bar = findWidget<AppBottomNav>(&window);
    bar->select(1);
    bar->select(2);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/strategy-browser?tab=templates"));
    findWidget<AppBottomNav>(&window)->select(3);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/help"));
    container.notifier(discoverTabProvider)->set(HelpTab::tutorial);
    EXPECT_EQ(findWidget<AppBottomNav>(&window)->routeWithTab(QStringLiteral("/help")),
        QStringLiteral("/help?tab=tutorial"));
    findWidget<AppBottomNav>(&window)->select(4);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/settings"));
}

TEST_F(BottomNavTest, TheCoachMenuHoldsThreeButtonsOnlyOnTheCommunityTab)
{
    AppBottomNav* bar = open(QStringLiteral("/help"));
    bar->pressCenter();
    settle();
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_EQ(bar->menuButtons(),
        (QStringList {
            QStringLiteral("create"), QStringLiteral("quickReaction"), QStringLiteral("import") }));
    bar->toggleExpand();
    settle();
    EXPECT_EQ(bar->menu(), nullptr);

    bar = open(QStringLiteral("/coach"));
    bar->toggleExpand();
    settle();
    EXPECT_EQ(
        bar->menuButtons(), (QStringList { QStringLiteral("create"), QStringLiteral("import") }));
    // A quick action closes the menu and runs: a new play is named first.
    bar->pressMenuButton(QStringLiteral("create"));
    settle();
    EXPECT_FALSE(
        findWidget<AppBottomNav>(&window) && findWidget<AppBottomNav>(&window)->isExpanded());
    bool naming = false;
    for (QWidget* child : window.findChildren<QWidget*>())
        naming = naming || dynamic_cast<StrategyNameDialog*>(child) != nullptr;
    EXPECT_TRUE(naming);
    EXPECT_EQ(location(), QStringLiteral("/coach"));
}

TEST_F(BottomNavTest, DuringTheTourStepTheCentreButtonIgnoresTaps)
{
    AppBottomNav* bar = open(QStringLiteral("/strategy-browser"));
    container.notifier(centerFabShowcaseActiveProvider)->set(true);
    bar->pressCenter();
    settle();
    EXPECT_FALSE(bar->isExpanded());
}

TEST(ActivitySelectionColumns, ByScreenWidth)
{
    struct Row {
        double screen;
        double grid;
        int columns;
    };
    const Row rows[] = { { 400, 352, 1 }, { 401, 353, 2 }, { 600, 552, 2 }, { 601, 553, 2 },
        { 1280, 1232, 5 }, { 1920, 1400, 5 } };
    for (const Row& row : rows)
        EXPECT_EQ(ActivitySelectionScreen::columnsFor(row.screen, row.grid), row.columns)
            << row.screen;
}

} // namespace
