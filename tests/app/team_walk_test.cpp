// A new coach makes a team from the library's Team tab (signing up on the way), invites with a
// link, and a player on a second device signs up the same way and joins with that link; both
// see the team with its two members.
#include "team_walk_steps.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, CoachCreatesATeamAndAPlayerJoins)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(openTeamTab(coach));
    ASSERT_TRUE(waitFor(QStringLiteral("Team Up")));
    EXPECT_TRUE(waitFor(QStringLiteral("Join Team")));
    shot(QStringLiteral("team-landing-coach"));

    // A guest is asked for an account first, and comes back to the Team tab.
    ASSERT_TRUE(signUpFromTeamTab(coach, outbox, QStringLiteral("Cora Walk") + suffix,
        QStringLiteral("cora.walk") + suffix + QStringLiteral("@club.org")));

    // The name is asked for, refused while blank, then the team exists with its one member.
    ASSERT_TRUE(createTeam(coach, QStringLiteral("riverside hawks"), true));
    ASSERT_TRUE(waitFor(QStringLiteral("Riverside Hawks"), 60));
    const bool oneMember = waitFor(QStringLiteral("1 member"), 30);
    shot(QStringLiteral("team-board"));
    ASSERT_TRUE(oneMember);

    // Something for the squad to study: a play of the coach's shared with the team, in a
    // published session.
    ASSERT_TRUE(shareDrillWithTeam(coach));
    ASSERT_TRUE(publishTeamPlanWithDrill(coach, QStringLiteral("Thursday squad")));
    shot(QStringLiteral("team-walk-plan-published"));
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(waitFor(QStringLiteral("Invite"), 30));

    // An invitation link for a player, copied.
    QString link;
    ASSERT_TRUE(copyInviteLink(coach, &link, true));

    // A player on another device joins with it.
    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(joinTeamAsNewPlayer(player, outbox, QStringLiteral("Pia Walk") + suffix,
        QStringLiteral("pia.walk") + suffix + QStringLiteral("@club.org"), link,
        QStringLiteral("Riverside Hawks"), 2, true));
    player.shot(QStringLiteral("team-board-player"));

    // The coach's board follows: two members.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    EXPECT_TRUE(waitFor(QStringLiteral("2 members"), 60));
    shot(QStringLiteral("team-hub-route"));

    // The player studies the session and asks about its play.
    const QString asked = QStringLiteral("Who covers the blind side?");
    ASSERT_TRUE(clickHubTile(player, QStringLiteral("Plan"), QStringLiteral("Plans"), 30));
    ASSERT_TRUE(steps(player,
        { backendWait(QStringLiteral("Thursday squad")), QStringLiteral("click Thursday squad"),
            QStringLiteral("wait Enter study mode 30"), QStringLiteral("click Enter study mode"),
            QStringLiteral("wait Start 30"), QStringLiteral("click Start"),
            QStringLiteral("wait Questions 30"), QStringLiteral("click Questions"),
            QStringLiteral("wait Ask a question 10"), QStringLiteral("click Ask a question"),
            QStringLiteral("wait Write a message... 10"),
            QStringLiteral("click Write a message..."), QStringLiteral("type ") + asked }));
    player.shot(QStringLiteral("team-walk-player-asks"));
    ASSERT_TRUE(step(player, QStringLiteral("click Send")));
    player.settle(3);

    // It reaches the coach's questions card, told as new; the coach answers and resolves it.
    ASSERT_TRUE(waitFor(asked, 60));
    EXPECT_TRUE(waitFor(QStringLiteral("1 new"), 20));
    shot(QStringLiteral("team-walk-coach-card"));
    ASSERT_TRUE(click(QStringLiteral("Questions")));
    ASSERT_TRUE(waitFor(QStringLiteral("Questions"), 10));
    shot(QStringLiteral("team-walk-questions-sheet"));
    // The list names each question by its play.
    ASSERT_TRUE(click(QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(waitFor(QStringLiteral("Mark resolved"), 20));
    EXPECT_TRUE(waitFor(asked, 10));
    ASSERT_TRUE(click(QStringLiteral("Write a message...")));
    ASSERT_TRUE(type(QStringLiteral("The 7, always.")));
    ASSERT_TRUE(click(QStringLiteral("Send")));
    ASSERT_TRUE(waitFor(QStringLiteral("The 7, always."), 30));
    // The thread is built again with the sent reply; its button comes back with it.
    ASSERT_TRUE(waitFor(QStringLiteral("Mark resolved"), 30));
    ASSERT_TRUE(click(QStringLiteral("Mark resolved")));
    // Resolved, it can be opened again.
    EXPECT_TRUE(waitFor(QStringLiteral("Reopen"), 30));
    shot(QStringLiteral("team-walk-answered"));

    // From the board's header the coach runs the members: the player becomes a coach.
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(openMembersFromBoard(coach, 2));
    ASSERT_TRUE(waitFor(QStringLiteral("Team Members"), 20));
    shot(QStringLiteral("team-walk-members"));
    // Members are named by their handles.
    ASSERT_TRUE(memberMenu(
        coach, QStringLiteral("@pia_walk") + suffix, QStringLiteral("Promote to Coach")));
    ASSERT_TRUE(click(QStringLiteral("Promote to Coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Role changed to Coach"), 30));
    shot(QStringLiteral("team-walk-promoted"));

    // The team's statistics, from the board's link: the shared drill has its row.
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitFor(QStringLiteral("Team statistics"), 30));
    ASSERT_TRUE(click(QStringLiteral("Team statistics")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/team/analytics")));
    ASSERT_TRUE(waitFor(QStringLiteral("Strategy Performance"), 30));
    EXPECT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 30));
    EXPECT_TRUE(waitFor(QStringLiteral("Weekly Engagement"), 30));
    shot(QStringLiteral("team-walk-analytics"));
    // A play's own figures, with who viewed it.
    ASSERT_TRUE(click(QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/team/analytics/strategy/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Viewer Breakdown"), 30));
    shot(QStringLiteral("team-walk-play-analytics"));
}

// A coach with a new team writes a plan for the squad from the hub's plans: refused without a
// name, told there are no shared plays yet, saved as a draft, listed, opened again (now with its
// reminders) and published.
TEST_F(AppWalk, CoachDraftsAndPublishesATeamPlan)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(openTeamTab(coach));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));
    ASSERT_TRUE(signUpFromTeamTab(coach, outbox, QStringLiteral("Tess Plans") + suffix,
        QStringLiteral("tess.plans") + suffix + QStringLiteral("@club.org")));
    ASSERT_TRUE(createTeam(coach, QStringLiteral("harbour owls")));

    // The hub's plans, empty; a new plan from there.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(waitFor(QStringLiteral("Plans"), 60));
    ASSERT_TRUE(click(QStringLiteral("Plans")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans")));
    ASSERT_TRUE(waitFor(QStringLiteral("No Training Plans Yet"), 30));
    ASSERT_TRUE(click(QStringLiteral("New Plan")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans/edit")));
    ASSERT_TRUE(waitFor(QStringLiteral("New Training Plan"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral(
        "Draft — only coaches can see this plan. Publishing makes it visible to the whole team.")));
    ASSERT_TRUE(click(QStringLiteral("Save Draft")));
    EXPECT_TRUE(waitFor(QStringLiteral("Please enter a plan name"), 5));
    ASSERT_TRUE(click(QStringLiteral("Plan Name")));
    ASSERT_TRUE(type(QStringLiteral("Thursday squad")));
    ASSERT_TRUE(click(QStringLiteral("Add Objective")));
    ASSERT_TRUE(waitFor(QStringLiteral("Objectives")));
    ASSERT_TRUE(type(QStringLiteral("Quick rucks")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor(QStringLiteral("Quick rucks")));
    ASSERT_TRUE(click(QStringLiteral("Add")));
    ASSERT_TRUE(waitFor(QStringLiteral("Strategies"), 5));
    ASSERT_TRUE(click(QStringLiteral("Strategies")));
    EXPECT_TRUE(
        waitFor(QStringLiteral("No team strategies available. Share strategies first."), 10));
    shot(QStringLiteral("team-plan-editor-new"));
    ASSERT_TRUE(click(QStringLiteral("Save Draft")));
    ASSERT_TRUE(waitFor(QStringLiteral("Draft saved"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("Thursday squad")));
    shot(QStringLiteral("team-plan-list-draft"));

    // The draft opens in the editor again, with its reminders, and is published.
    ASSERT_TRUE(click(QStringLiteral("Thursday squad")));
    ASSERT_TRUE(waitFor(QStringLiteral("Edit Plan"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral("Reminders"), 10));
    EXPECT_TRUE(waitFor(QStringLiteral("Quick rucks"), 10));
    shot(QStringLiteral("team-plan-editor-draft"));
    ASSERT_TRUE(click(QStringLiteral("Save & Publish")));
    ASSERT_TRUE(waitFor(QStringLiteral("Plan published"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("Thursday squad")));
    shot(QStringLiteral("team-plan-list-published"));

    // The published plan opens its detail: no date, its objective and the coach's actions; a
    // plan without plays offers no study.
    ASSERT_TRUE(click(QStringLiteral("Thursday squad")));
    ASSERT_TRUE(waitFor(QStringLiteral("No date set"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral("Quick rucks"), 10));
    EXPECT_TRUE(waitFor(QStringLiteral("Edit plan"), 10));
    EXPECT_TRUE(waitGone(QStringLiteral("Enter study mode"), 2));
    shot(QStringLiteral("team-plan-detail-coach"));
}

// Its users confirm their address through the mailed link, as a new player does who opens a
// join link before having an account.
class TeamWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }

    // From what a new coach sees first: an account (`name`, `handle`@club.org, both followed by
    // `suffix`) made from the Team tab, the team typed as `typedName` created, and an
    // invitation's link copied into `link` on the invitation page.
    ::testing::AssertionResult coachInvites(const QString& name, const QString& handle,
        const QString& suffix, const QString& typedName, QString* link)
    {
        WalkedApp& coach = app();
        ::testing::AssertionResult done = startAsNewCoach();
        if (done)
            done = openTeamTab(coach);
        if (done)
            done = waitFor(QStringLiteral("Create Team"));
        if (done)
            done = signUpFromTeamTab(
                coach, outbox, name + suffix, handle + suffix + QStringLiteral("@club.org"));
        if (done)
            done = createTeam(coach, typedName);
        if (done)
            done = step(coach, QStringLiteral("push /team"));
        if (done)
            done = waitFor(QStringLiteral("Invite"));
        return done ? copyInviteLink(coach, link) : done;
    }
};

// A player opens a coach's join link on a device without an account: the page asks to sign in;
// the player makes an account on the way (sign-up, the mailed confirmation, sign-in, recovery
// codes) and comes back to the same invitation, which joins at the first press.
TEST_F(TeamWalk, AnInviteOpenedBeforeSigningUpJoinsAfterSignIn)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    QString link;
    ASSERT_TRUE(coachInvites(QStringLiteral("Kit Links"), QStringLiteral("kit.links"), suffix,
        QStringLiteral("quay swifts"), &link));

    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Soccer"), QStringLiteral("wait Continue as Coach 10"),
            QStringLiteral("click Player"), QStringLiteral("wait Continue as Player 10"),
            QStringLiteral("click Continue as Player"), QStringLiteral("wait Decline All 10"),
            QStringLiteral("click Decline All"), QStringLiteral("wait Playbook 30") }));
    QString error;
    ASSERT_TRUE(player.openLink(link, &error)) << error.toStdString();
    ASSERT_TRUE(reach(player, QStringLiteral("/join?t=")));
    ASSERT_TRUE(waitOn(player, QStringLiteral("Sign In Required"), 30));
    ASSERT_TRUE(step(player, QStringLiteral("click Sign In")));
    ASSERT_TRUE(reach(player, QStringLiteral("/auth")));
    ASSERT_TRUE(signUp(player, outbox, QStringLiteral("Rae Links") + suffix,
        QStringLiteral("rae.links") + suffix + QStringLiteral("@club.org")));

    // Back on the invitation, which is still good.
    ASSERT_TRUE(reach(player, QStringLiteral("/join?t=")));
    EXPECT_FALSE(player.location().contains(QLatin1Char('#')));
    ASSERT_TRUE(waitOn(player, QStringLiteral("Quay Swifts")));
    player.settle(1);
    EXPECT_NE(
        player.send(QStringLiteral("wait This invite link has expired 1")), QStringLiteral("ok"));
    player.shot(QStringLiteral("team-join-after-sign-up"));
    ASSERT_TRUE(step(player, QStringLiteral("click Join Team")));
    ASSERT_TRUE(waitOn(player, QStringLiteral("Joined team as Player!")));
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-browser?tab=team")));
    EXPECT_TRUE(waitOn(player, QStringLiteral("2 members")));
}

// A player is invited again: the first link was revoked before the player opened it, and the
// join screen says so; the coach's new link, opened while that screen still shows, brings the
// new invitation there, and the player joins with it.
TEST_F(TeamWalk, ANewInviteReachesTheJoinScreenAlreadyOpen)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString expired
        = QStringLiteral("This invite link has expired. Ask your coach for a new one.");
    WalkedApp& coach = app();
    QString first;
    ASSERT_TRUE(coachInvites(QStringLiteral("Noa Again"), QStringLiteral("noa.again"), suffix,
        QStringLiteral("pier larks"), &first));
    // The first link is revoked from the page's list.
    ASSERT_TRUE(click(QStringLiteral("Revoke")));
    ASSERT_TRUE(waitFor(QStringLiteral("Revoke Invitation?")));
    ASSERT_TRUE(click(QStringLiteral("Revoke")));
    ASSERT_TRUE(waitGone(QStringLiteral("Revoke Invitation?")));
    coach.settle(1);

    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(signUpAsNewPlayer(player, outbox, QStringLiteral("Ivo Again") + suffix,
        QStringLiteral("ivo.again") + suffix + QStringLiteral("@club.org")));
    QString error;
    ASSERT_TRUE(player.openLink(first, &error)) << error.toStdString();
    ASSERT_TRUE(reach(player, QStringLiteral("/join?t=")));
    ASSERT_TRUE(waitOn(player, expired));
    player.shot(QStringLiteral("team-join-revoked"));

    // A new link, opened on the screen still shown.
    ASSERT_TRUE(click(QStringLiteral("Generate Invite")));
    QString again;
    ASSERT_TRUE(copyShownInviteLink(coach, &again, first));
    ASSERT_TRUE(player.openLink(again, &error)) << error.toStdString();
    ASSERT_TRUE(waitOn(player, QStringLiteral("Pier Larks")));
    EXPECT_NE(player.send(QStringLiteral("wait ") + expired + QStringLiteral(" 0")),
        QStringLiteral("ok"));
    player.shot(QStringLiteral("team-join-invited-again"));
    ASSERT_TRUE(step(player, QStringLiteral("click Join Team")));
    ASSERT_TRUE(waitOn(player, QStringLiteral("Joined team as Player!")));
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-browser?tab=team")));
    EXPECT_TRUE(waitOn(player, QStringLiteral("2 members")));
}

} // namespace
} // namespace velmora::testing
