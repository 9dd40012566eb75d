// A new coach with a fresh team finds the hub's month calendar, the achievements, the team's
// question sheet and the way to plan a session, all from the library's Team tab.
#include "app_walk.h"
#include "team_walk_steps.h"

#include <QCoreApplication>
#include <QUrl>

namespace velmora::testing {
namespace {

constexpr char kPassword[] = "lantern harbor quietly 42";

// Signs a new account up from the sign-up form the account prompt opened; this suite's stand-in
// confirms the address at once, so the user signs in from the sign-in tab and keeps the codes.
::testing::AssertionResult signUpAndIn(WalkedApp& app, const QString& name, const QString& email)
{
    const QString password = QStringLiteral("type ") + QLatin1String(kPassword);
    ::testing::AssertionResult done = steps(app,
        { QStringLiteral("wait Sign Up 20"), QStringLiteral("click Sign Up"),
            QStringLiteral("wait Display Name (optional) 10"),
            QStringLiteral("click Display Name (optional)"), QStringLiteral("type ") + name,
            backendWait(QStringLiteral("Available!")), QStringLiteral("click Email"),
            QStringLiteral("type ") + email, QStringLiteral("click Password"), password,
            QStringLiteral("click Confirm Password"), password,
            QStringLiteral("click Terms of Service"), QStringLiteral("wait OK 10"),
            QStringLiteral("click OK"), QStringLiteral("click I agree to the"),
            QStringLiteral("click Create Account"), backendWait(QStringLiteral("Check Your Email")),
            QStringLiteral("push /auth?tab=signin&return=")
                + QString::fromLatin1(
                    QUrl::toPercentEncoding(QStringLiteral("/strategy-browser?tab=team"))) });
    if (!done)
        return done;
    return signInOnTab(
        app, email, QLatin1String(kPassword), true, QStringLiteral("/strategy-browser"));
}

TEST_F(AppWalk, CoachFindsTheCalendarQuestionsAndPlanningOnTheTeamHub)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(click(QStringLiteral("Playbook")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser")));
    ASSERT_TRUE(waitFor(QStringLiteral("Team"), 20));
    ASSERT_TRUE(click(QStringLiteral("Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));

    // A guest is asked for an account and lands on the sign-up form.
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign In Required")));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/auth?tab=sign-up")));
    ASSERT_TRUE(signUpAndIn(coach, QStringLiteral("Hana Hub") + suffix,
        QStringLiteral("hana.hub") + suffix + QStringLiteral("@club.org")));
    if (!waitFor(QStringLiteral("Create Team"), 5)) {
        ASSERT_TRUE(click(QStringLiteral("Team")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Give your team a name")));
    ASSERT_TRUE(click(QStringLiteral("Team Name")));
    ASSERT_TRUE(type(QStringLiteral("river kites")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    coach.settle(4);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser"), 60));
    ASSERT_TRUE(waitFor(QStringLiteral("1 member"), 60));

    // The wide board holds the month calendar beside the agenda, and the counts of the tiles.
    EXPECT_TRUE(waitFor(QStringLiteral("SCHEDULE"), 20) || waitFor(QStringLiteral("Schedule"), 5));
    EXPECT_TRUE(waitFor(QStringLiteral("View All"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral("Nothing ahead"), 20));
    shot(QStringLiteral("team-hub-board"));

    // The achievements are the hub's (the settings no longer list them).
    ASSERT_TRUE(click(QStringLiteral("My achievements")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/achievements"), 20));
    shot(QStringLiteral("team-hub-achievements"));
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitFor(QStringLiteral("1 member"), 20));

    // The team's questions: none yet, and no way to ask without a play or plan.
    ASSERT_TRUE(click(QStringLiteral("Questions")));
    ASSERT_TRUE(waitFor(QStringLiteral("No questions yet."), 20));
    EXPECT_FALSE(waitFor(QStringLiteral("Ask a question"), 1));
    // The sheet has risen to its full height.
    coach.settle(1);
    shot(QStringLiteral("team-hub-questions"));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor(QStringLiteral("Plan a session"), 20));

    // Planning a session opens the team plan editor.
    ASSERT_TRUE(click(QStringLiteral("Plan a session")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans/edit"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("New Training Plan"), 20));
    shot(QStringLiteral("team-hub-plan-session"));
}

} // namespace
} // namespace velmora::testing
