#include "app/app_walk.h"

namespace velmora::testing {
namespace {

using FirstScreensWalk = AppWalk;

// What a new user meets: the activity, the role, the consent question, then the coach's home;
// from there the profile tab leads to the settings page and its "Sign In" to the sign-in form.
TEST_F(FirstScreensWalk, ANewCoachReachesTheSignInFormFromTheProfileTab)
{
    app().shot(QStringLiteral("first-screens-activity"));
    startAsNewCoach();
    EXPECT_EQ(location(), QStringLiteral("/coach"));
    click(QStringLiteral("Profile"));
    waitFor(QStringLiteral("Sign In"));
    EXPECT_EQ(location(), QStringLiteral("/settings"));
    app().shot(QStringLiteral("first-screens-settings"));
    click(QStringLiteral("Sign In"));
    waitFor(QStringLiteral("Forgot Password?"));
    EXPECT_EQ(location(), QStringLiteral("/auth?return=%2Fsettings"));
    app().shot(QStringLiteral("first-screens-sign-in"));
}

} // namespace
} // namespace velmora::testing
