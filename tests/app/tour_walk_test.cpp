#include "app_walk.h"

namespace velmora::testing {
namespace {

// The guided tours of the running window.
class TourWalk : public AppWalk { };

// A new coach opens the home tour from the discover screen's tutorials: the welcome tour shows
// its stops one after the other, the coach dismisses it on the second, and after a restart of
// the application the home shows no tour.
TEST_F(TourWalk, ANewCoachDismissesTheWelcomeTourAndItStaysAway)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(waitFor(QStringLiteral("Welcome.")));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(click(QStringLiteral("Tutorial")));
    ASSERT_TRUE(waitFor(QStringLiteral("Home screen tour")));
    ASSERT_TRUE(click(QStringLiteral("Home screen tour")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach?tour=welcome")));

    // The first stop: the hero card, with Next in its bubble and the pill to leave.
    ASSERT_TRUE(waitFor(QStringLiteral("What matters now")));
    EXPECT_TRUE(waitFor(QStringLiteral("Dismiss")));
    shot(QStringLiteral("tour-welcome-first-stop"));
    ASSERT_TRUE(click(QStringLiteral("Next")));
    // The second: the bar as a whole.
    ASSERT_TRUE(waitFor(QStringLiteral("Your Navigation")));
    EXPECT_TRUE(waitGone(QStringLiteral("What matters now"), 5));
    EXPECT_TRUE(waitFor(QStringLiteral("Previous")));
    shot(QStringLiteral("tour-welcome-navigation"));
    ASSERT_TRUE(click(QStringLiteral("Dismiss")));
    EXPECT_TRUE(waitGone(QStringLiteral("Your Navigation"), 5));
    EXPECT_TRUE(waitGone(QStringLiteral("Dismiss"), 5));

    // A restart lands on the plain home: no stop comes back.
    app().stop();
    QString error;
    ASSERT_TRUE(app().start(QStringLiteral("Welcome."), &error, 40)) << qPrintable(error);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    app().settle(2.0);
    EXPECT_EQ(location(), QStringLiteral("/coach"));
    EXPECT_TRUE(waitGone(QStringLiteral("What matters now"), 1));
    EXPECT_TRUE(waitGone(QStringLiteral("Your Navigation"), 1));
    EXPECT_TRUE(waitGone(QStringLiteral("Dismiss"), 1));
    shot(QStringLiteral("tour-welcome-after-restart"));
}

} // namespace
} // namespace velmora::testing
