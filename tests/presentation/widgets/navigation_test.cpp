/*
 * Drives the bottom navigation bar inside routed screens: its destinations, centre button, menu,
 * tour step, tool tips and the snack bars above it. Most tests go to a location, let pending work
 * settle, act on the bar and then read the location or what was started. Time is virtual, so
 * animations end without waiting. BottomNavTest builds its own window and router;
 * BottomNavFlowsTest runs on RoutedScreenTest and swaps the bar's actions for recorders. A page
 * change can replace the bar, so it is looked up again after one. Two table tests need no window
 * at all.
 */
#include "../screens/routed_screen_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/activity_selection_screen.h"
#include "presentation/screens/home/coach_welcome_screen.h"
#include "presentation/screens/home/player_welcome_screen.h"
#include "presentation/widgets/common/painted_parts.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/tutorial/showcase_with_dismiss.h"
#include "presentation/widgets/tutorial/themed_showcase.h"
#include "presentation/widgets/tutorial/tour_overlay.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/pending_work.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// The members are built in the order they are declared and destroyed in reverse: the scheduler
// comes first, so it outlives the container, the router and the window that may still have work on
// it.
class BottomNavTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is one for the process, so it is filled only when no earlier test has done
        // so.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        // The factories are static too; clearing them first makes each test start with just the
        // routes registered here.
        routing::AppRouter::clearScreenFactoriesForTesting();
        registerNavHostRoutes();
        // The homes host the bar themselves.
        CoachWelcomeScreenV2::registerRoute();
        PlayerWelcomeScreenV2::registerRoute();
        router = std::make_unique<routing::AppRouter>(container);
        window.resize(1280, 800);
        window.setCentralWidget(router->navigator(&window));
        window.show();
    }
    void TearDown() override
    {
        // takeCentralWidget hands the pages over to the caller, so they are deleted here. They go
        // before the router, which they were made from and may still use while closing.
        delete window.takeCentralWidget();
        router.reset();
        routing::AppRouter::clearScreenFactoriesForTesting();
        // Runs last, while the scheduler still exists, to end whatever the closed pages left on
        // it.
        testing::endPendingWork(scheduler);
    }
    void settle()
    {
        // Work comes in turns: a microtask may ask for a frame, and a frame may post events or
        // queue more microtasks. Several rounds let such chains run out.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
            // Replaced pages go now, so that the bar found is the shown one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Moves the virtual clock on, so that timed changes such as the menu's opening are over
        // before a test looks.
        scheduler.advance(400ms);
    }
    // The bar returned belongs to the page now shown; after another change of page the pointer may
    // be stale.
    AppBottomNav* open(const QString& location)
    {
        router->go(location);
        settle();
        return findWidget<AppBottomNav>(&window);
    }
    QString location() const { return router->navigator()->currentLocation(); }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    // Fixes the selected activity for every test of this fixture, in place of what the provider
    // would compute.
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
    // The tab is remembered in the container, not in the bar, and is read when the destination is
    // selected: index 1 becomes "tab=templates" in the route.
    container.notifier(strategyBrowserTabIndexProvider)->set(1);
    bar->select(1);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/strategy-browser?tab=templates"));
    // The selected destination and the centre slot change nothing.
    bar = findWidget<AppBottomNav>(&window);
    // Index 1 is already selected and index 2 is the place of the centre button, so neither call
    // may move the location.
    bar->select(1);
    bar->select(2);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/strategy-browser?tab=templates"));
    findWidget<AppBottomNav>(&window)->select(3);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/help"));
    container.notifier(discoverTabProvider)->set(HelpTab::tutorial);
    // routeWithTab just builds the route for a destination, so the new tab shows in its result
    // without any navigation.
    EXPECT_EQ(findWidget<AppBottomNav>(&window)->routeWithTab(QStringLiteral("/help")),
        QStringLiteral("/help?tab=tutorial"));
    findWidget<AppBottomNav>(&window)->select(4);
    settle();
    EXPECT_EQ(location(), QStringLiteral("/settings"));
}

TEST_F(BottomNavTest, TheCoachMenuHoldsThreeButtonsOnlyOnTheCommunityTab)
{
    // The help location is the community tab, where the quick reaction joins the two other
    // buttons.
    AppBottomNav* bar = open(QStringLiteral("/help"));
    bar->pressCenter();
    settle();
    EXPECT_TRUE(bar->isExpanded());
    EXPECT_EQ(bar->menuButtons(),
        (QStringList {
            QStringLiteral("create"), QStringLiteral("quickReaction"), QStringLiteral("import") }));
    // A second toggle closes the menu, and once settled the bar must hold no menu, not just a
    // hidden one.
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
    // The bar is looked up afresh and may be absent; both no bar and a bar with its menu closed
    // count as closed.
    EXPECT_FALSE(
        findWidget<AppBottomNav>(&window) && findWidget<AppBottomNav>(&window)->isExpanded());
    bool naming = false;
    // The dialog is recognised by its C++ type among all widgets below the window, not by an
    // object name.
    for (QWidget* child : window.findChildren<QWidget*>())
        naming = naming || dynamic_cast<StrategyNameDialog*>(child) != nullptr;
    EXPECT_TRUE(naming);
    EXPECT_EQ(location(), QStringLiteral("/coach"));
}

TEST_F(BottomNavTest, EscapeClosesTheOpenMenuAndLeavesThePageAlone)
{
    AppBottomNav* bar = open(QStringLiteral("/coach"));
    bar->pressCenter();
    settle();
    ASSERT_TRUE(bar->isExpanded());
    // The key goes to the widget that has the focus, as real keyboard input would, so the test
    // also fails if the open menu never took the focus.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus) << "the open menu holds the focus";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &escape);
    settle();
    // An ignored key event would be offered to the parent widgets next; accepting it is what keeps
    // Escape from reaching the page.
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(bar->isExpanded());
    EXPECT_EQ(location(), QStringLiteral("/coach"));
}

TEST_F(BottomNavTest, DuringTheTourStepTheCentreButtonIgnoresTaps)
{
    AppBottomNav* bar = open(QStringLiteral("/strategy-browser"));
    // The running tour step is known from this flag in the container; it is set before the press,
    // which then has to be dropped.
    container.notifier(centerFabShowcaseActiveProvider)->set(true);
    bar->pressCenter();
    settle();
    EXPECT_FALSE(bar->isExpanded());
}

// The round button overhangs the bar: the bar's tour step cuts it out of the veil in a circle 6
// wider than the button, while the bubble stays the bar's.
TEST_F(BottomNavTest, TheBarsTourStepAlsoLightsTheCentreButtonInACircle)
{
    AppBottomNav* bar = open(QStringLiteral("/coach"));
    ASSERT_NE(bar, nullptr);
    ShowcaseWithDismiss* host = ShowcaseWithDismiss::of(bar);
    ASSERT_NE(host, nullptr);
    // The tour gets one step, the bar's, so the overlay can show nothing but that.
    host->start({ CoachWelcomeScreenV2::navigationKey });
    settle();
    TourOverlay* overlay = host->overlay();
    ASSERT_EQ(overlay->currentKey(), std::optional(CoachWelcomeScreenV2::navigationKey));
    QWidget* screen = overlay->parentWidget();
    // Both rectangles are mapped to the overlay's parent, the coordinates in which the overlay
    // gives its highlights.
    const QRect barRect(bar->mapTo(screen, QPoint()), bar->size());
    EXPECT_EQ(overlay->highlight(), std::optional(barRect)) << "the bubble is the bar's";
    EXPECT_EQ(overlay->bubble()->findChild<QLabel*>(QStringLiteral("tourTitle"))->text(),
        QStringLiteral("Your Navigation"));

    const std::vector<TourLinkedHighlight> linked = overlay->linkedHighlights();
    ASSERT_EQ(linked.size(), 1u);
    const QRect button(
        bar->mapTo(screen, bar->centerButtonRect().topLeft()), bar->centerButtonRect().size());
    // The margin is added on all four sides: a button 60 wide would give a box 72 wide and so a
    // circle of radius 36.
    EXPECT_EQ(linked[0].box, QRectF(button.marginsAdded(QMargins(6, 6, 6, 6))));
    EXPECT_EQ(linked[0].shape.kind, TourHighlightShape::Kind::circle);

    QImage veil(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent means that any alpha found later was painted by the overlay.
    veil.fill(Qt::transparent);
    overlay->render(&veil, QPoint(), QRegion(), QWidget::RenderFlags());
    const QPointF centre = linked[0].box.center();
    const double radius = linked[0].box.width() / 2;
    // A point in the overlay and whether the veil must cover it.
    struct Probe {
        const char* where;
        QPointF at;
        bool veiled;
    };
    // The first point lies 4 inside the top of the circle, the third 4 outside it, so neither
    // falls on the smoothed edge. The second stands level with the part of the button above the
    // bar, so a cut wider than the circle would show there.
    const Probe probes[] = {
        { "inside the circle, above the bar", centre - QPointF(0, radius - 4), false },
        { "beside the circle, above the bar", QPointF(centre.x() - radius - 8, barRect.top() - 4),
            true },
        { "above the circle", centre - QPointF(0, radius + 4), true },
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.where);
        EXPECT_EQ(qAlpha(veil.pixel(probe.at.toPoint())) > 0, probe.veiled);
    }

    // A tap on the lit button is a tap on the blocked highlight: the step stays.
    const QPoint onButton = (centre - QPointF(0, radius - 4)).toPoint();
    // The events go to the overlay, not to the bar, because it lies over the page and gets the
    // mouse first.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(onButton),
        overlay->mapToGlobal(QPointF(onButton)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &press);
    // On release the button is named as the cause but is no longer among those held, hence
    // NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(onButton),
        overlay->mapToGlobal(QPointF(onButton)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &release);
    settle();
    EXPECT_EQ(overlay->currentKey(), std::optional(CoachWelcomeScreenV2::navigationKey));
    EXPECT_FALSE(bar->isExpanded());
}

TEST_F(BottomNavTest, SnackBarsStandAboveTheBarAndItsCentreButton)
{
    // Two pages one after the other in the same window, so each round has to leave the window as
    // it found it.
    for (const QString& location : { QStringLiteral("/team"), QStringLiteral("/coach") }) {
        AppBottomNav* bar = open(location);
        ASSERT_NE(bar, nullptr) << location.toStdString();
        // The answer is not awaited: the checks below need the snack bar while it is still up.
        Task<bool> answer
            = showUndoSnackBar(bar, QStringLiteral("Hidden."), QStringLiteral("Undo"));
        SnackBar* snack = AppSnack::current(&window);
        ASSERT_NE(snack, nullptr);
        // The button and the bar are mapped to the window, so that they can be compared with the
        // snack bar's geometry.
        const QRect centre(
            bar->mapTo(&window, bar->centerButtonRect().topLeft()), bar->centerButtonRect().size());
        const QRect barTop(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        // The button reaches above the bar, so standing clear of the bar alone would not be
        // enough.
        EXPECT_LT(snack->geometry().bottom(), centre.top()) << location.toStdString();
        EXPECT_LT(snack->geometry().bottom(), barTop.top()) << location.toStdString();
        EXPECT_GT(snack->geometry().top(), barTop.top() - 100) << "close above the bar";
        // The window taking another height moves the bar, and the snack bar with it.
        window.resize(1280, 700);
        settle();
        // Measured again, as barTop still holds the place from before the resize.
        const QRect moved(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        EXPECT_LT(snack->geometry().bottom(), moved.top()) << location.toStdString();
        EXPECT_GT(snack->geometry().top(), moved.top() - 100);
        // Back to the first height, so that the next location starts from the same window.
        window.resize(1280, 800);
        settle();
        // Closed before the next round, where AppSnack::current has to find that round's own snack
        // bar.
        snack->close(SnackBar::Closed::removed);
        drainMicrotasks();
    }
}

// Each destination shows its outlined glyph until selected, then the filled one: the same glyph
// in the outlined font (person has an outlined glyph of its own), found in the font it names.
TEST(BottomNavGlyphs, OutlinedUntilSelectedThenFilled)
{
    // One destination by its place in the bar, with the glyph expected in each state. Index 2 has
    // no row: it is the centre button's place.
    struct Row {
        int index;
        char32_t unselected;
        char32_t selected;
    };
    const Row rows[] = {
        { 0, outlined(0xE88A), 0xE88A }, // home_outlined / home
        { 1, outlined(0xE666), 0xE666 }, // auto_stories_outlined / auto_stories
        { 3, outlined(0xE87A), 0xE87A }, // explore_outlined / explore
        { 4, 0xE7FF, 0xE7FD }, // person_outline / person
    };
    // Qt quietly substitutes another font when a family is missing. QFontInfo names the family
    // really used, so this fails on a substitute, and the second half checks that the font has the
    // glyph.
    const auto inItsFont = [](char32_t glyph) {
        const QFont font = iconFont(24, formOf(glyph));
        return QFontInfo(font).family() == font.families().front()
            && QFontMetrics(font).inFontUcs4(uint(codePointOf(glyph)));
    };
    for (const auto& all :
        { AppBottomNav::coachDestinations(), AppBottomNav::playerDestinations() }) {
        ASSERT_EQ(all.size(), 5u);
        for (const Row& row : rows) {
            const NavDestination& d = all[size_t(row.index)];
            EXPECT_EQ(d.icon, row.unselected) << row.index;
            EXPECT_EQ(d.selectedIcon, row.selected) << row.index;
            EXPECT_TRUE(inItsFont(d.icon)) << row.index;
            EXPECT_TRUE(inItsFont(d.selectedIcon)) << row.index;
        }
    }
    // Drawn: an outline inks far less of its box than the filled glyph.
    const auto ink = [](char32_t glyph) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintIcon(painter, QRectF(0, 0, 48, 48), glyph, Qt::black, 48);
        // The painter has to be finished before the pixels are read.
        painter.end();
        int dark = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
        return dark;
    };
    for (const Row& row : rows) {
        const int hollow = ink(row.unselected);
        const int filled = ink(row.selected);
        // Without a lower limit an outline that was not drawn at all would pass the next check.
        EXPECT_GT(hollow, 40) << row.index << ": the outline is drawn";
        // Whole numbers stand for shares: with 1000 dark pixels in the filled glyph, one in the
        // outlined form must stay below 700. A glyph with an outline of its own in the other font
        // gets the looser limit of 900.
        EXPECT_LT(hollow * 10, filled * (formOf(row.unselected) == IconForm::outlined ? 7 : 9))
            << row.index << ": " << hollow << " of " << filled;
    }
}

TEST(ActivitySelectionColumns, ByScreenWidth)
{
    // The whole screen's width, the width left for the tiles, and the number of columns that must
    // come out.
    struct Row {
        double screen;
        double grid;
        int columns;
    };
    // The 282.7 noted below is 880 less two gaps of 16, divided by three. At 872 three tiles are
    // exactly 280 wide, so three columns still fit the limit; at 880 a fourth is needed. The first
    // two rows show a separate limit: a screen of 400 keeps one column, while 401 already has two.
    const Row rows[] = { { 400, 352, 1 }, { 401, 353, 2 }, { 600, 552, 2 }, { 601, 553, 2 },
        { 1280, 1232, 5 }, { 1920, 1400, 5 },
        // Three tiles of 282.7 would be wider than 280.
        { 928, 880, 4 }, { 936, 888, 4 }, { 920, 872, 3 } };
    for (const Row& row : rows)
        EXPECT_EQ(ActivitySelectionScreen::columnsFor(row.screen, row.grid), row.columns)
            << row.screen;
}

} // namespace

} // namespace velmora

namespace velmora::testing {
namespace {

// The bar on the pages of a real library, with the flows it starts recorded.
class BottomNavFlowsTest : public RoutedScreenTest {
protected:
    // The own routes are registered after the common set-up and before any test shows a location.
    void SetUp() override
    {
        setUpForOwnScreens();
        registerNavHostRoutes();
        // The homes host the bar themselves.
        CoachWelcomeScreenV2::registerRoute();
        PlayerWelcomeScreenV2::registerRoute();
    }
    void TearDown() override
    {
        // The actions are static and the recorders hold a pointer to this fixture, so they are
        // taken out before it goes.
        AppBottomNav::setActions({});
        // The window closes while its factories are still registered, and the base class tears
        // down last, once nothing of this fixture is shown.
        closeWindow();
        routing::AppRouter::clearScreenFactoriesForTesting();
        RoutedScreenTest::TearDown();
    }
    // Records what the bar starts instead of starting it.
    void recordActions(bool keepQuickReaction)
    {
        // Each recorder adds one text to `started`, so a test can check which flow ran, with what
        // argument and how often, by comparing the whole list.
        AppBottomNav::Actions actions;
        actions.createStrategy = [this] { started.append(QStringLiteral("new play")); };
        actions.createTemplate = [this] { started.append(QStringLiteral("new template")); };
        // The role comes from the bar, so the entry tells on whose behalf it imports, for example
        // "import as coach".
        actions.importStrategy = [this](UserRole role) {
            started.append(QStringLiteral("import as ") + userRoleName(role));
        };
        // With keepQuickReaction true no recorder is set for it, so the real flow runs and can be
        // followed by its dialog and its location.
        if (!keepQuickReaction) {
            actions.quickReaction = [this](const QString& sport) {
                started.append(QStringLiteral("quick reaction ") + sport);
            };
        }
        AppBottomNav::setActions(actions);
    }
    AppBottomNav* bar() { return findWidget<AppBottomNav>(host.get()); }
    // Shows `location` over the library chooseRole opened.
    AppBottomNav* openAt(const QString& location)
    {
        // The 400 virtual milliseconds let the page's opening finish before the bar is looked up.
        showAt(location, false);
        advance(400ms);
        return bar();
    }
    void chooseRole(UserRole role)
    {
        // The container is only there to take a role after the start; awaiting setRole means the
        // page shown next already sees it.
        startUp();
        await(container().notifier(userRoleManagerProvider)->setRole(role));
    }

    // What the bar started, in order. It is not emptied between the rounds of a test by itself.
    QStringList started;
};

TEST_F(BottomNavFlowsTest, ThePlayersButtonImportsAtOnceAndACoachsCreateFollowsTheTab)
{
    recordActions(false);
    chooseRole(UserRole::player);
    // For a player the centre button is a direct action, so the press has to leave exactly one
    // import and no menu behind.
    AppBottomNav* nav = openAt(QStringLiteral("/player"));
    ASSERT_NE(nav, nullptr);
    nav->pressCenter();
    settle();
    EXPECT_FALSE(nav->isExpanded());
    EXPECT_EQ(nav->menu(), nullptr) << "a player's button never opens the menu";
    EXPECT_EQ(started, QStringList { QStringLiteral("import as player") });
    // Its icon alone shows: hovering it names it, as assistive tools read it.
    const auto tipAtCentre = [](AppBottomNav* bar) {
        const QPoint at = bar->centerButtonRect().center();
        // The help event is sent by hand, which asks for the tip at once instead of after the
        // usual hover delay.
        QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &help);
        // QToolTip has one text for the whole application, so it is read before the tip is hidden,
        // and hidden so that it cannot pass for the next one.
        const QString shown = QToolTip::text();
        QToolTip::hideText();
        return shown;
    };
    // Part 2 is the centre slot, so the painted name and the tip must agree.
    EXPECT_EQ(nav->paintedPartName(2), QStringLiteral("Import Strategy"));
    EXPECT_EQ(tipAtCentre(nav), QStringLiteral("Import Strategy"));
    closeWindow();
    // The coach's rounds each start with a new window and container, so nothing of the earlier
    // role or tab remains.
    dropContainer();

    // The tab open in the library and what "create" must start there.
    struct Case {
        int tab;
        const char* started;
    };
    const Case cases[] = { { 0, "new play" }, { 1, "new template" } };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.tab);
        // Otherwise the entry of the round before would still be in the list and the comparison
        // would fail.
        started.clear();
        chooseRole(UserRole::coach);
        // The tab is set before the page opens, so the bar finds it in place.
        container().notifier(strategyBrowserTabIndexProvider)->set(row.tab);
        nav = openAt(QStringLiteral("/strategy-browser"));
        ASSERT_NE(nav, nullptr);
        EXPECT_EQ(tipAtCentre(nav), QStringLiteral("Create"));
        nav->pressCenter();
        settle();
        nav->pressMenuButton(QStringLiteral("create"));
        settle();
        EXPECT_EQ(started, QStringList { QString::fromLatin1(row.started) });
        closeWindow();
        dropContainer();
    }
}

TEST_F(BottomNavFlowsTest, APressOnImportWhileTheMenuSpringsOpenImports)
{
    recordActions(false);
    chooseRole(UserRole::coach);
    AppBottomNav* nav = openAt(QStringLiteral("/strategy-browser"));
    ASSERT_NE(nav, nullptr);
    nav->pressCenter();
    // Read without settling: the menu exists right after the press, while its buttons have yet to
    // grow.
    QWidget* menu = nav->menu();
    ASSERT_NE(menu, nullptr);
    // The menu's buttons are painted parts and not child widgets, so they are found by name
    // through this interface.
    const auto* parts = dynamic_cast<const PaintedParts*>(menu);
    ASSERT_NE(parts, nullptr);
    // An unknown name and a part not drawn yet both give an empty rectangle, so the later check
    // for a filled one covers both.
    const auto rectOf = [parts](const QString& name) {
        for (int i = 0; i < parts->paintedPartCount(); ++i)
            if (parts->paintedPartName(i) == name)
                return parts->paintedPartRect(i);
        return QRect();
    };
    // Not drawn yet, so nothing to press: a press where they start opens nothing.
    EXPECT_TRUE(rectOf(QStringLiteral("Import Strategy")).isEmpty());
    // Some frames in: drawn, still small.
    advance(48ms);
    const QRect import = rectOf(QStringLiteral("Import Strategy"));
    ASSERT_FALSE(import.isEmpty());
    // Makes sure the press really comes during the animation; after it this test would prove
    // nothing new.
    ASSERT_LT(import.width(), 56) << "still growing";
    const QPointF at = QRectF(import).center();
    // A press alone is sent, with no release after it, so the import must start from the press. It
    // aims at the middle of the part as it is now, not as it will be when fully grown.
    QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(menu, &press);
    settle();
    EXPECT_EQ(started, QStringList { QStringLiteral("import as coach") });
}

TEST_F(BottomNavFlowsTest, TheQuickReactionTakesTheOneFilteredActivityElseAsks)
{
    recordActions(true);
    chooseRole(UserRole::coach);
    // This reference is used again after the window closes, which works because the container is
    // kept throughout this test.
    auto& preferences = *container().notifier(activityPreferenceProvider);
    // Opens the help page and presses the quick reaction from there. An ASSERT inside a lambda
    // leaves only the lambda, so the caller goes on to its own checks.
    const auto react = [this] {
        AppBottomNav* nav = openAt(QStringLiteral("/help"));
        ASSERT_NE(nav, nullptr);
        nav->pressCenter();
        settle();
        nav->pressMenuButton(QStringLiteral("quickReaction"));
        settle();
    };

    // With exactly one activity in the filter there is nothing to ask, so its name goes straight
    // into the route.
    await(preferences.setCommunityActivityFilter({ QStringLiteral("volleyball") }));
    react();
    EXPECT_EQ(location(), QStringLiteral("/quick-reaction?sport=volleyball"));
    EXPECT_EQ(host->findChild<QPushButton*>(QStringLiteral("reactFor:rugby")), nullptr)
        << "no dialog for one filtered activity";
    closeWindow();

    // Two in the filter, or none: "React for..." lists every activity in registration order.
    for (const QStringList& filter :
        { QStringList { QStringLiteral("rugby"), QStringLiteral("tennis") }, QStringList {} }) {
        SCOPED_TRACE(filter.join(u',').toStdString());
        // The filter is set before react opens the page, so the press works with the new value.
        await(preferences.setCommunityActivityFilter(filter));
        react();
        EXPECT_EQ(location(), QStringLiteral("/help"));
        const auto rows
            = host->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^reactFor:")));
        QStringList ids;
        // "reactFor:" is 9 characters long, so mid(9) turns "reactFor:tennis" into "tennis".
        for (const QPushButton* row : rows)
            ids.append(row->objectName().mid(9));
        // Lists are compared with their order, so the dialog must neither shorten its choice to
        // the filter nor sort it in another way.
        EXPECT_EQ(ids, ActivityRegistry::instance().ids());
        auto* title = host->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("React for..."));
        // The chosen activity has to reach the route whether the filter held two entries or none.
        host->findChild<QPushButton*>(QStringLiteral("reactFor:tennis"))->click();
        settle();
        EXPECT_EQ(location(), QStringLiteral("/quick-reaction?sport=tennis"));
        closeWindow();
    }
}

TEST_F(BottomNavFlowsTest, TheMenuGoesWithTheScreenThatHostsIt)
{
    chooseRole(UserRole::coach);
    AppBottomNav* nav = openAt(QStringLiteral("/coach"));
    ASSERT_NE(nav, nullptr);
    nav->pressCenter();
    settle();
    // A QPointer turns null when its object is destroyed, so the last check sees a real deletion
    // and not just a hidden menu.
    const QPointer<QWidget> menu = nav->menu();
    ASSERT_TRUE(menu);
    // Leaves by the router while the menu is still open, so no press or Escape has closed it
    // beforehand.
    router->go(QStringLiteral("/settings"));
    settle();
    EXPECT_FALSE(menu) << "the overlay of a closed screen is gone";
}

} // namespace
} // namespace velmora::testing
