// Reset App through the real window: what a coach chose before the reset is gone everywhere, and
// what they choose after it stays, across a restart too.
#include "app/app_walk.h"

namespace velmora::testing {
namespace {

TEST_F(AppWalk, AResetLeavesTheFilterAndTheDefaultAgreeing)
{
    // A soccer coach's library shows soccer.
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Soccer")));
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Soccer Corner")));
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /strategy-browser"), QStringLiteral("wait Soccer Corner 30") }));

    ASSERT_TRUE(click(QStringLiteral("Profile")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(click(QStringLiteral("Reset App")));
    ASSERT_TRUE(waitFor(QStringLiteral("Reset Everything")));
    ASSERT_TRUE(click(QStringLiteral("Reset Everything")));
    // The default activity stands (rugby): only the role is asked.
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 60));
    ASSERT_TRUE(click(QStringLiteral("Continue as Coach")));
    if (send(QStringLiteral("wait Decline All 5")).startsWith(QStringLiteral("ok"))) {
        ASSERT_TRUE(click(QStringLiteral("Decline All")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Profile"), 30));
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Rugby Lineout")));
    ASSERT_TRUE(walkLines(app(), { QStringLiteral("push /strategy-browser") }));
    EXPECT_TRUE(waitFor(QStringLiteral("Rugby Lineout"), 20))
        << "the library still filters by the sport chosen before the reset";
    shot(QStringLiteral("reset-walk-library"));

    // The choices made after the reset are the ones the next start finds.
    app().stop();
    QString error;
    ASSERT_TRUE(app().start(QStringLiteral("Profile"), &error, 40)) << qPrintable(error);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    app().settle(1.0);
    EXPECT_EQ(location(), QStringLiteral("/coach"));
    EXPECT_FALSE(send(QStringLiteral("wait ") + firstScreenText() + QStringLiteral(" 1"))
                     .startsWith(QStringLiteral("ok")))
        << "the activity is asked again";
    ASSERT_TRUE(walkLines(app(), { QStringLiteral("push /strategy-browser") }));
    EXPECT_TRUE(waitFor(QStringLiteral("Rugby Lineout"), 20));
}

} // namespace
} // namespace velmora::testing
