/*
 * Walks the strategy browser's guided tour the way a user does, by taps, keys and the dismiss
 * pill. A test sets a role, opens the screen, lets the tour's delay pass and steps through the
 * stops with taps on the overlay. Results are read from the bubble's labels and buttons, from the
 * provider that blocks the central button, and from flags in the stored metadata. Those flags and
 * the role decide whether a tour starts at all, so they have to be in place before the screen is
 * opened.
 */
#include "../../screens/library/library_fixture.h"

#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/screens/browser/browser_tour.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/tutorial/onboarding_state.h"
#include "presentation/widgets/tutorial/tour_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <QLabel>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class BrowserTourTest : public LibraryScreenTest {
public:
    void TearDown() override
    {
        // The actions are set on the class, not on one bar, and would outlast the test. One test's
        // action captures local variables by reference, so it must not stay behind.
        AppBottomNav::setActions({});
        LibraryScreenTest::TearDown();
    }
    void setRole(UserRole role)
    {
        // The role is stored first and the onboarding state invalidated after it, so that the next
        // read works from the new role. Flags written just before this call are picked up in the
        // same way.
        await(container().notifier(userRoleManagerProvider)->setRole(role));
        container().invalidate(onboardingStateProvider);
    }
    StrategyBrowserScreen* open()
    {
        screen = new StrategyBrowserScreen(container(), router.get(), 0);
        show(screen, QStringLiteral("/strategy-browser"), QStringLiteral("strategy-browser"));
        return screen;
    }
    // Opens the screen and waits out the tour's delay.
    ShowcaseWithDismiss* openAndWait()
    {
        open();
        // Longer than the 800 ms the tour waits. The result is null when no tour was started,
        // which the tests for its absence rely on.
        advance(1000ms);
        return screen->tour();
    }
    std::optional<bool> flag(const char* key)
    {
        // Empty when the key was never written, so a comparison with true fails for a missing flag
        // as well as for a false one.
        return await(storage()->metadata().getValue<bool>(QString::fromLatin1(key)));
    }
    QString bubbleTitle() const
    {
        return screen->tour()
            ->overlay()
            ->bubble()
            ->findChild<QLabel*>(QStringLiteral("tourTitle"))
            ->text();
    }
    // The bubble's shown buttons, in order.
    QStringList bubbleActions() const
    {
        QStringList out;
        QWidget* bubble = screen->tour()->overlay()->bubble();
        // Visibility is asked relative to the bubble, so a button counts as shown unless it, or a
        // widget between it and the bubble, is hidden. The state of the overlay around them has no
        // influence.
        for (const QPushButton* button : bubble->findChildren<QPushButton*>())
            if (button->isVisibleTo(bubble))
                out << button->text();
        return out;
    }
    void tapTour(QPoint at)
    {
        click(screen->tour()->overlay(), at);
        settle();
    }
    bool centreBlocked() { return container().read(centerFabShowcaseActiveProvider); }

    StrategyBrowserScreen* screen = nullptr;
};

TEST_F(BrowserTourTest, NoTourWithoutARoleOrOnceOnboardingOrTheTourIsDone)
{
    EXPECT_FALSE(openAndWait()) << "no role yet";

    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        { "onboarding completed", "onboarding_coach_completed" },
        { "tour done", "onboarding_coach_browser" },
    };
    for (const Case& c : cases) {
        // Both flags are cleared before each case, so that only the case's own key can hold the
        // tour back. Otherwise the second case would pass on the flag left by the first.
        await(storage()->metadata().removeValue(QStringLiteral("onboarding_coach_completed")));
        await(storage()->metadata().removeValue(QStringLiteral("onboarding_coach_browser")));
        await(storage()->metadata().setValue(QString::fromLatin1(c.key), true));
        setRole(UserRole::coach);
        EXPECT_FALSE(openAndWait()) << c.name;
    }
}

TEST_F(BrowserTourTest, EveryStopReadsAsWholeTextAndTheBinNamesItsThirtyDays)
{
    for (const UserRole role : { UserRole::coach, UserRole::player }) {
        for (const TourStop& stop : browser_tour::stops(role)) {
            EXPECT_FALSE(stop.title.isEmpty()) << stop.key.toStdString();
            EXPECT_FALSE(stop.text.isEmpty()) << stop.key.toStdString();
            // A brace left in the text would be a placeholder that nothing has filled in.
            EXPECT_FALSE(stop.text.contains(QLatin1Char('{'))) << stop.text.toStdString();
        }
    }
    setRole(UserRole::coach);
    open();
    advance(1000ms);
    ShowcaseWithDismiss* tour = screen->tour();
    ASSERT_TRUE(tour);
    // Three taps beside the highlight lead from stop 0 to stop 3, the bin.
    for (int stop = 0; stop < 3; ++stop)
        tapTour(QPoint(5, 300));
    ASSERT_EQ(bubbleTitle(), QStringLiteral("Recently deleted"));
    EXPECT_EQ(tour->overlay()->bubble()->findChild<QLabel*>(QStringLiteral("tourText"))->text(),
        QStringLiteral("Deleted strategies wait here for 30 days. Open the bin to bring one back "
                       "before it goes for good"));
}

TEST_F(BrowserTourTest, ACoachWalksTheFiveStopsAfter800MsAndTheTourNeverReturns)
{
    setRole(UserRole::coach);
    open(); // the first frame and 300 ms
    // Opening has already used 300 ms, so this reaches 700 ms, short of the delay. The 150 ms
    // below bring it to 850 ms, just past it.
    scheduler().advance(400ms);
    drainMicrotasks();
    EXPECT_FALSE(screen->tour()) << "before 800 ms";
    advance(150ms);
    ShowcaseWithDismiss* tour = screen->tour();
    ASSERT_TRUE(tour);
    ASSERT_TRUE(tour->isRunning());

    const QStringList titles { QStringLiteral("Strategy Collections"),
        QStringLiteral("Activity Filter"), QStringLiteral("View Mode"),
        QStringLiteral("Recently deleted"), QStringLiteral("Quick Actions") };
    // Covers stops 0 to 3, each left by a tap at a point away from its target. The central button
    // must stay free here, as only the fifth stop blocks it.
    for (int stop = 0; stop < 4; ++stop) {
        EXPECT_EQ(tour->currentStop(), stop);
        EXPECT_EQ(bubbleTitle(), titles[stop]);
        EXPECT_FALSE(centreBlocked());
        tapTour(QPoint(5, 300));
    }
    EXPECT_EQ(bubbleTitle(), titles[4]);
    EXPECT_EQ(
        bubbleActions(), (QStringList { QStringLiteral("Previous"), QStringLiteral("Finish") }))
        << "a coach's last stop finishes";
    EXPECT_EQ(tour->overlay()->bubble()->findChild<QLabel*>(QStringLiteral("tourText"))->text(),
        QStringLiteral("Tap the center button to access quick actions: create a new strategy or "
                       "import from files"));
    EXPECT_TRUE(centreBlocked());
    auto* nav = findWidget<AppBottomNav>(screen);
    ASSERT_TRUE(nav);
    // The bar gives the button's rectangle in its own coordinates. Mapped to the screen it can be
    // compared with the overlay's highlight.
    const QRect centre(
        nav->mapTo(screen, nav->centerButtonRect().topLeft()), nav->centerButtonRect().size());
    EXPECT_EQ(tour->overlay()->highlight(), centre);
    tapTour(centre.center());
    EXPECT_TRUE(tour->isRunning()) << "a coach's central button waits while the tour shows it";
    // Pressed on the bar directly, past the overlay, to show that the block holds in the button
    // too and not just in the overlay's handling of taps.
    nav->pressCenter();
    EXPECT_FALSE(nav->isExpanded());

    // The same tap that stepped through the other stops finishes the tour at the last one. One
    // finished walk by a coach then sets the browser flags of both roles and the coach's completed
    // flag.
    tapTour(QPoint(5, 300));
    EXPECT_FALSE(tour->isRunning());
    EXPECT_FALSE(centreBlocked());
    settle();
    EXPECT_EQ(flag("onboarding_coach_browser"), true);
    EXPECT_EQ(flag("onboarding_player_browser"), true);
    EXPECT_EQ(flag("onboarding_coach_completed"), true);

    // Done for both roles: neither a new visit nor the other role brings it back.
    router->navigator()->go(
        QStringLiteral("/recently-deleted"), QStringLiteral("other"), new QWidget);
    // The visit to another page ends the first one, so the openings below are new visits with a
    // new screen.
    settle();
    EXPECT_FALSE(openAndWait());
    setRole(UserRole::player);
    EXPECT_FALSE(openAndWait());
}

TEST_F(BrowserTourTest, APlayersCentralButtonEndsTheTourAndOpensTheImport)
{
    std::vector<UserRole> imports;
    AppBottomNav::Actions actions;
    actions.importStrategy = [&](UserRole role) { imports.push_back(role); };
    AppBottomNav::setActions(actions);
    setRole(UserRole::player);
    ShowcaseWithDismiss* tour = openAndWait();
    ASSERT_TRUE(tour);
    // Also ends if the tour stops early, so that such a failure shows in the assertion after the
    // loop and the bubble is not read any further.
    while (tour->isRunning() && tour->currentStop() < 4)
        tapTour(QPoint(5, 300));
    ASSERT_TRUE(tour->isRunning());
    EXPECT_EQ(bubbleTitle(), QStringLiteral("Let's get started"));
    // No Next or Finish: only the button's tap ends the stop, and Return does not.
    EXPECT_EQ(bubbleActions(), QStringList { QStringLiteral("Previous") });
    QKeyEvent finish(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tour->overlay(), &finish);
    settle();
    ASSERT_TRUE(tour->isRunning());
    EXPECT_TRUE(imports.empty());
    // At this stop the highlighted button takes the tap itself: the tour ends, and the import
    // action runs exactly once with the player's role.
    tapTour(tour->overlay()->highlight()->center());
    EXPECT_FALSE(tour->isRunning());
    EXPECT_EQ(imports, std::vector<UserRole> { UserRole::player });
    settle();
    EXPECT_EQ(flag("onboarding_player_browser"), true);
}

TEST_F(BrowserTourTest, ReturnAndTheArrowsStepAndEscapeSkipsWhereverTheFocusWas)
{
    setRole(UserRole::coach);
    ShowcaseWithDismiss* tour = openAndWait();
    ASSERT_TRUE(tour);
    // Keys go to whatever widget holds the focus, not to the overlay by name. A tour that failed
    // to take the focus would therefore fail here.
    const auto press = [&](Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target) << "the tour holds the focus";
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        settle();
    };
    // The keys lead over the stops 0, 1, 2 and back to 1: Return and Right step forward, Left
    // steps back.
    press(Qt::Key_Return);
    EXPECT_EQ(bubbleTitle(), QStringLiteral("Activity Filter"));
    press(Qt::Key_Right);
    EXPECT_EQ(bubbleTitle(), QStringLiteral("View Mode"));
    press(Qt::Key_Left);
    EXPECT_EQ(bubbleTitle(), QStringLiteral("Activity Filter"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(tour->isRunning());
    EXPECT_EQ(flag("onboarding_coach_browser"), true) << "skipped as the pill skips";
}

TEST_F(BrowserTourTest, TheDismissPillEndsTheTourAndStopsSkipTargetsNotLaidOut)
{
    setRole(UserRole::coach);
    ShowcaseWithDismiss* tour = openAndWait();
    ASSERT_TRUE(tour);
    const QRect pill = tour->overlay()->floatingWidget()->geometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. The pill ends 16 px
    // from the overlay's right edge and 96 px above its bottom.
    EXPECT_EQ(pill.right() + 1, tour->overlay()->width() - 16);
    EXPECT_EQ(pill.bottom() + 1, tour->overlay()->height() - 96);
    static_cast<QPushButton*>(tour->overlay()->floatingWidget())->click();
    settle();
    EXPECT_FALSE(tour->isRunning());
    EXPECT_EQ(flag("onboarding_coach_browser"), true);

    // A tour whose middle target is hidden passes over it.
    QWidget* filter = screen->findChild<QWidget*>(browser_tour::activityFilterKey);
    ASSERT_TRUE(filter);
    // This is the target of stop 1, so a restarted tour has to go from stop 0 straight to stop 2.
    filter->hide();
    std::vector<int> seen;
    // Set before the restart, so that the first stop is recorded as well.
    tour->config().onStep = [&](int index, const QString&) { seen.push_back(index); };
    tour->start(tour->config().keys);
    settle();
    tour->next();
    EXPECT_EQ(seen, (std::vector<int> { 0, 2 }));
}

} // namespace
} // namespace velmora::testing
