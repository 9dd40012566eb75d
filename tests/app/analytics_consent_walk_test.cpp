#include "app/app_walk.h"

namespace velmora::testing {
namespace {

// A new coach who declines the privacy question and then makes a play: nothing of the run
// reaches the stand-in's ingest function.
TEST_F(AppWalk, DeclinedConsentSendsNothing)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(click(QStringLiteral("Playbook")));
    ASSERT_TRUE(waitFor(QStringLiteral("Skip")));
    ASSERT_TRUE(click(QStringLiteral("Skip")));
    ASSERT_TRUE(click(QStringLiteral("Create")));
    app().settle(0.6);
    ASSERT_TRUE(click(QStringLiteral("New Strategy")));
    ASSERT_TRUE(waitFor(QStringLiteral("Cancel")));
    ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
    ASSERT_TRUE(type(QStringLiteral("Declined Consent Play")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitGone(QStringLiteral("Cancel")));
    shot(QStringLiteral("analytics-declined-editor"));
    // Long enough for a flush that would run after the first events.
    app().settle(4);
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/rpc/ingest_events")), 0);
}

} // namespace
} // namespace velmora::testing
