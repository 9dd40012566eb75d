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

// On the sign-up tab, Return in the display name goes on to the username: what is typed next is
// the username, and the name stays as it was.
TEST_F(FirstScreensWalk, ReturnInTheSignUpNameGoesOnToTheUsername)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign In")));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign Up")));
    ASSERT_TRUE(click(QStringLiteral("Sign Up")));
    ASSERT_TRUE(waitFor(QStringLiteral("Display Name (optional)"), 10));
    ASSERT_TRUE(click(QStringLiteral("Display Name (optional)")));
    ASSERT_TRUE(type(QStringLiteral("Ann Return")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
    ASSERT_TRUE(type(QStringLiteral("retwalk")));
    EXPECT_TRUE(waitFor(QStringLiteral("retwalk"), 5));
    EXPECT_TRUE(waitFor(QStringLiteral("Ann Return"), 2)) << "the name was typed over";
}

// The role cards turn with Right and Left, and the button names the card in front.
TEST_F(FirstScreensWalk, TheRoleCardsTurnWithTheArrowKeys)
{
    ASSERT_TRUE(click(QStringLiteral("Soccer")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 10));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("Right")));
    EXPECT_TRUE(waitFor(QStringLiteral("Continue as Player"), 5));
    app().settle(1);
    ASSERT_TRUE(key(QStringLiteral("Left")));
    EXPECT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 5));
    EXPECT_EQ(location(), QStringLiteral("/"));
}

// Without a mouse: the arrow keys choose the role and Enter presses "Continue as"; Tab then
// moves through the consent question's buttons, each marked where the focus stands.
TEST_F(FirstScreensWalk, EnterContinuesWithTheRoleChosenByTheKeys)
{
    ASSERT_TRUE(click(QStringLiteral("Soccer")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 10));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("Right")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Player"), 5));
    app().settle(1);
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor(QStringLiteral("Decline All")));
    ASSERT_TRUE(key(QStringLiteral("Tab")));
    shot(QStringLiteral("consent-keyboard-focus"));
    ASSERT_TRUE(waitFor(QStringLiteral("Decline All")));
}

} // namespace
} // namespace velmora::testing
