#include "app_walk.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

class PlansWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }
};

// A signed-in coach plans a personal session from the home's planner: a name, an objective, a
// play of the playbook and today's date; the session is saved to the account (sealed), shows on
// the home's week and opens again from there.
TEST_F(PlansWalk, CoachPlansAPersonalSessionAndReopensItFromTheHome)
{
    const QString email
        = QStringLiteral("pia.plans%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Pia Plans"), email, password));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));

    // Home (the play's editor left the way it came), then the week's "My Planner" link.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("My Planner"), 30));
    ASSERT_TRUE(click(QStringLiteral("My Planner")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner")));
    ASSERT_TRUE(waitFor(QStringLiteral("Nothing Planned Yet")));
    EXPECT_TRUE(waitGone(QStringLiteral("planner"), 2)) << "the screen, not the route page";
    shot(QStringLiteral("plans-walk-empty"));

    // A new session: refused without a name, then named, with an objective and a play.
    ASSERT_TRUE(click(QStringLiteral("New Session")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/edit")));
    ASSERT_TRUE(waitFor(QStringLiteral("Set Schedule Date")));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    EXPECT_TRUE(waitFor(QStringLiteral("Please enter a session name"), 5));
    ASSERT_TRUE(click(QStringLiteral("Session Name")));
    ASSERT_TRUE(type(QStringLiteral("Tuesday lineouts")));
    ASSERT_TRUE(click(QStringLiteral("Add Objective")));
    ASSERT_TRUE(waitFor(QStringLiteral("Objectives")));
    ASSERT_TRUE(type(QStringLiteral("Win our own ball")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor(QStringLiteral("1. Win our own ball")));
    ASSERT_TRUE(click(QStringLiteral("Add Strategies")));
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(click(QStringLiteral("2 v 1 Passing Drill")));
    shot(QStringLiteral("plans-walk-picker"));
    ASSERT_TRUE(click(QStringLiteral("Add")));
    ASSERT_TRUE(waitFor(QStringLiteral("Easy"), 5) || waitFor(QStringLiteral("10 min"), 5));
    ASSERT_TRUE(click(QStringLiteral("Set Schedule Date")));
    ASSERT_TRUE(waitFor(QStringLiteral("OK")));
    ASSERT_TRUE(click(QStringLiteral("OK")));
    ASSERT_TRUE(waitGone(QStringLiteral("Set Schedule Date"), 5));
    shot(QStringLiteral("plans-walk-editor"));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session saved"), 20));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner")));
    ASSERT_TRUE(waitFor(QStringLiteral("Tuesday lineouts")));
    shot(QStringLiteral("plans-walk-list"));

    // Stored on the account, sealed: no text in clear.
    app().settle(2);
    const Json rows = readAs(email, password, QStringLiteral("/rest/v1/personal_plans?select=*"));
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    EXPECT_EQ(rows[0].dump().find("Tuesday"), std::string::npos);

    // Back on the home, the week shows it; it opens from there.
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Tuesday lineouts"), 30));
    shot(QStringLiteral("plans-walk-home"));
    // A home with plays shows its one-time tip on the Discover tab first.
    if (waitFor(QStringLiteral("Community, Library & Lessons"), 5)) {
        ASSERT_TRUE(click(QStringLiteral("Finish")));
    }
    ASSERT_TRUE(click(QStringLiteral("Tuesday lineouts")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Win our own ball")));
    EXPECT_TRUE(waitFor(QStringLiteral("Programme")));
    EXPECT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill")));
    shot(QStringLiteral("plans-walk-detail"));
}

} // namespace
} // namespace velmora::testing
