#include "app/app_walk.h"

namespace velmora::testing {
namespace {

// A new coach who declines the privacy question and then makes a play: nothing of the run
// reaches the stand-in's ingest function.
TEST_F(AppWalk, DeclinedConsentSendsNothing)
{
    startAsNewCoach();
    click(QStringLiteral("Playbook"));
    waitFor(QStringLiteral("Skip"));
    click(QStringLiteral("Skip"));
    click(QStringLiteral("Create"));
    app().settle(0.6);
    click(QStringLiteral("New Strategy"));
    waitFor(QStringLiteral("Cancel"));
    key(QStringLiteral("Ctrl+A"));
    type(QStringLiteral("Declined Consent Play"));
    key(QStringLiteral("Return"));
    waitGone(QStringLiteral("Cancel"));
    app().shot(QStringLiteral("analytics-declined-editor"));
    // Long enough for a flush that would run after the first events.
    app().settle(4);
    EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/rpc/ingest_events")), 0);
}

} // namespace
} // namespace velmora::testing
