// Three devices on one team: the coach removes a player, which replaces the team's key; the
// removed player's device is told and left without the team, the player who stays opens what the
// coach shares next; then that player leaves and the coach's device replaces the key once more by
// itself.
#include "team_walk_steps.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, ACoachRemovesAPlayerAndTheOtherLeaves)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString teamName = QStringLiteral("Tide Foxes");
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(signUpAndCreateTeam(coach, outbox, QStringLiteral("Rhea Rekey") + suffix,
        QStringLiteral("rhea.rekey") + suffix + QStringLiteral("@club.org"),
        QStringLiteral("tide foxes"), teamName));

    // Two players join, each with a link of its own.
    std::vector<std::unique_ptr<WalkedApp>> players;
    ASSERT_TRUE(joinPlayers(
        coach, outbox, [this] { return secondApp(firstScreenText()); },
        { QStringLiteral("Bo Rekey"), QStringLiteral("Cy Rekey") },
        { QStringLiteral("bo.rekey"), QStringLiteral("cy.rekey") }, suffix, teamName, 1, &players));
    WalkedApp& staying = *players[0];
    WalkedApp& removed = *players[1];

    // The coach removes the second player from the members' page: the key is replaced at once.
    const QString claims = QStringLiteral("/rest/v1/rpc/claim_gsk_rotation");
    const QString completions = QStringLiteral("/rest/v1/rpc/complete_gsk_rotation");
    const int claimsBefore = requestsTo(claims);
    const int completionsBefore = requestsTo(completions);
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(openMembersFromBoard(coach, 3));
    const QString removedHandle = QStringLiteral("@cy_rekey") + suffix;
    ASSERT_TRUE(memberMenu(coach, removedHandle, QStringLiteral("Remove")));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFor(QStringLiteral("Remove Member?"), 10));
    shot(QStringLiteral("team-rekey-remove-confirm"));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFor(QStringLiteral("Member removed"), 60));
    EXPECT_TRUE(waitGone(removedHandle, 20));
    shot(QStringLiteral("team-rekey-removed"));
    EXPECT_EQ(requestsTo(claims) - claimsBefore, 1);
    EXPECT_EQ(requestsTo(completions) - completionsBefore, 1);

    // The removed player's device, on the team's tab, is told by the member channel: the notice,
    // then the landing of a player without a team.
    EXPECT_TRUE(step(removed,
        QStringLiteral("wait You have been removed from ") + teamName + QStringLiteral(". 60")));
    removed.shot(QStringLiteral("team-rekey-removed-notice"));
    EXPECT_TRUE(step(removed, backendWait(QStringLiteral("Join Team")))) << "no team any more";
    ASSERT_TRUE(step(removed, QStringLiteral("push /team")));
    EXPECT_TRUE(step(removed, backendWait(QStringLiteral("Join Team"))));

    // What the coach shares next, sealed under the new key, opens for the player who stays.
    ASSERT_TRUE(shareDrillWithTeam(coach));
    ASSERT_TRUE(publishTeamPlanWithDrill(coach, QStringLiteral("Friday squad")));
    ASSERT_TRUE(studyTeamPlan(staying, QStringLiteral("Friday squad")));
    staying.shot(QStringLiteral("team-rekey-player-opens"));

    // The other player leaves; the coach's device replaces the key once, by itself.
    ASSERT_TRUE(steps(staying,
        { QStringLiteral("push /team/manage"), backendWait(QStringLiteral("Danger zone")),
            QStringLiteral("click Leave team"),
            QStringLiteral("wait Leave ") + teamName + QStringLiteral("? 10"),
            QStringLiteral("click Leave") }));
    // The library's tour may open over the landing the player is back on.
    if (step(staying, QStringLiteral("wait Dismiss 5"))) {
        EXPECT_TRUE(step(staying, QStringLiteral("click Dismiss")));
    }
    EXPECT_TRUE(step(staying, backendWait(QStringLiteral("Join Team")))) << "no team any more";
    staying.shot(QStringLiteral("team-rekey-left"));
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    for (int waited = 0; waited < 60 && requestsTo(completions) - completionsBefore < 2; ++waited)
        coach.settle(1);
    EXPECT_EQ(requestsTo(completions) - completionsBefore, 2);
    coach.settle(3);
    EXPECT_EQ(requestsTo(claims) - claimsBefore, 2)
        << "one claim for the leaving, from the coach's device only";
    EXPECT_TRUE(waitFor(QStringLiteral("1 member"), 60));
    shot(QStringLiteral("team-rekey-coach-alone"));
}

} // namespace
} // namespace velmora::testing
