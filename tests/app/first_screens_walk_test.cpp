#include "app/app_walk.h"

namespace velmora::testing {
namespace {

using FirstScreensWalk = AppWalk;

// What a new user meets: the activity, the role, the consent question, then the coach's home;
// from there the profile tab leads to the settings page and its "Sign In" to the sign-in form.
TEST_F(FirstScreensWalk, ANewCoachReachesTheSignInFormFromTheProfileTab)
{
    shot(QStringLiteral("first-screens-activity"));
    ASSERT_TRUE(startAsNewCoach());
    EXPECT_EQ(location(), QStringLiteral("/coach"));
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign In")));
    EXPECT_EQ(location(), QStringLiteral("/settings"));
    shot(QStringLiteral("first-screens-settings"));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(waitFor(QStringLiteral("Forgot Password?")));
    EXPECT_EQ(location(), QStringLiteral("/auth?return=%2Fsettings"));
    shot(QStringLiteral("first-screens-sign-in"));
}

} // namespace
} // namespace velmora::testing
