// Three devices on one team: the coach removes a player while the other player's device, which
// loaded the team before, still holds the replaced key; that player asks a question, which the
// coach reads, and a second removal later replaces the key once more.
#include "team_walk_steps.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, ACoachRemovesAPlayerWhileAnotherDeviceHoldsTheOldKey)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString teamName = QStringLiteral("Night Owls");
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(signUpAndCreateTeam(coach, outbox, QStringLiteral("Vera Stale") + suffix,
        QStringLiteral("vera.stale") + suffix + QStringLiteral("@club.org"),
        QStringLiteral("night owls"), teamName));

    std::vector<std::unique_ptr<WalkedApp>> players;
    ASSERT_TRUE(joinPlayers(
        coach, outbox, [this] { return secondApp(firstScreenText()); },
        { QStringLiteral("Ola Stale"), QStringLiteral("Pim Stale") },
        { QStringLiteral("ola.stale"), QStringLiteral("pim.stale") }, suffix, teamName, 1,
        &players));
    WalkedApp& staying = *players[0];
    WalkedApp& removed = *players[1];

    // The staying player opens a plan of the team under the first key and stays on it.
    ASSERT_TRUE(shareDrillWithTeam(coach));
    ASSERT_TRUE(publishTeamPlanWithDrill(coach, QStringLiteral("Owl drills")));
    ASSERT_TRUE(studyTeamPlan(staying, QStringLiteral("Owl drills")));

    // The coach removes the other player: the key is replaced while that device looks on.
    const QString claims = QStringLiteral("/rest/v1/rpc/claim_gsk_rotation");
    const QString completions = QStringLiteral("/rest/v1/rpc/complete_gsk_rotation");
    const int claimsBefore = requestsTo(claims);
    const int completionsBefore = requestsTo(completions);
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(openMembersFromBoard(coach, 3));
    const QString removedHandle = QStringLiteral("@pim_stale") + suffix;
    ASSERT_TRUE(memberMenu(coach, removedHandle, QStringLiteral("Remove")));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFor(QStringLiteral("Remove Member?"), 10));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    EXPECT_TRUE(waitFor(QStringLiteral("Removing the member and replacing the team key"), 10))
        << "the removal's progress notice";
    shot(QStringLiteral("team-stale-removed"));
    ASSERT_TRUE(waitFor(QStringLiteral("Member removed"), 60));
    EXPECT_TRUE(waitGone(removedHandle, 20));
    EXPECT_EQ(requestsTo(completions) - completionsBefore, 1);
    EXPECT_TRUE(step(removed,
        QStringLiteral("wait You have been removed from ") + teamName + QStringLiteral(". 60")));

    // The staying player, still on the plan opened under the first key, asks a question.
    const QString question = QStringLiteral("Which side do we press from?");
    ASSERT_TRUE(steps(staying,
        { QStringLiteral("click Questions"), backendWait(QStringLiteral("Ask a question")),
            QStringLiteral("click Ask a question"),
            backendWait(QStringLiteral("Write a message...")),
            QStringLiteral("click Write a message..."), QStringLiteral("type ") + question,
            QStringLiteral("click Send") }));
    EXPECT_TRUE(waitOn(staying, question, 30));
    staying.shot(QStringLiteral("team-stale-asked"));

    // The coach reads it on the board: it was sealed under the key the team has now.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    bool read = false;
    for (int attempt = 0; attempt < 6 && !read; ++attempt) {
        read = waitFor(question, 10);
        if (!read) {
            ASSERT_TRUE(send(QStringLiteral("key F5")).startsWith(QStringLiteral("ok")));
        }
    }
    EXPECT_TRUE(read) << "the question opens for the coach";
    shot(QStringLiteral("team-stale-coach-reads"));

    // A second removal, with that message among the team's rows, completes too.
    ASSERT_TRUE(openMembersFromBoard(coach, 2));
    ASSERT_TRUE(removeMemberShownAs(coach, QStringLiteral("@ola_stale") + suffix));
    EXPECT_FALSE(waitFor(QStringLiteral("Failed to remove member"), 2));
    EXPECT_EQ(requestsTo(completions) - completionsBefore, 2);
    EXPECT_EQ(requestsTo(claims) - claimsBefore, 2);
    shot(QStringLiteral("team-stale-second-removal"));
}

} // namespace
} // namespace velmora::testing
