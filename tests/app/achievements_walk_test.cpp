#include "app/app_walk.h"

namespace velmora::testing {
namespace {

using AchievementsWalk = AppWalk;

// A new user finds the achievements and the team leaderboard from the profile tab's settings
// page: signed out, the gallery asks to sign in and the leaderboard is not on.
TEST_F(AchievementsWalk, ANewUserReachesTheGalleryAndTheLeaderboardFromTheProfileTab)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitFor(QStringLiteral("Achievements")));
    ASSERT_TRUE(click(QStringLiteral("Achievements")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign in to track achievements")));
    EXPECT_EQ(location(), QStringLiteral("/achievements"));
    shot(QStringLiteral("achievements-walk-gallery"));
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(click(QStringLiteral("Leaderboard")));
    ASSERT_TRUE(waitFor(QStringLiteral("Your coach has not turned the leaderboard on.")));
    EXPECT_EQ(location(), QStringLiteral("/leaderboard"));
    shot(QStringLiteral("achievements-walk-leaderboard"));
}

} // namespace
} // namespace velmora::testing
