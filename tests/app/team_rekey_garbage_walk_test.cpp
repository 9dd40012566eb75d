// A player about to be removed posts, with a modified client, a message that carries the team's
// current key version but opens with no key; the coach removes that player all the same: the
// team's key is replaced, the message is left as it was and the coach is told about it.
#include "team_walk_steps.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, ARemovedPlayersGarbageRowDoesNotStopTheRotation)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString teamName = QStringLiteral("Storm Petrels");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    const QString coachEmail
        = QStringLiteral("gail.garbage") + suffix + QStringLiteral("@club.org");
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(signUpAndCreateTeam(coach, outbox, QStringLiteral("Gail Garbage") + suffix,
        coachEmail, QStringLiteral("storm petrels"), teamName));
    std::vector<std::unique_ptr<WalkedApp>> players;
    ASSERT_TRUE(joinPlayers(
        coach, outbox, [this] { return secondApp(firstScreenText()); },
        { QStringLiteral("Hal Garbage") }, { QStringLiteral("hal.garbage") }, suffix, teamName, 1,
        &players));
    WalkedApp& removed = *players[0];

    // The player's modified client: a thread, and a message in it sealed under no key at all.
    const QString playerEmail
        = QStringLiteral("hal.garbage") + suffix + QStringLiteral("@club.org");
    const Json me = readAs(playerEmail, password, QStringLiteral("/auth/v1/user"));
    const Json teams
        = readAs(playerEmail, password, QStringLiteral("/rest/v1/teams?select=id,gsk_version"));
    ASSERT_TRUE(me.is_object() && me.contains("id")) << me.dump();
    ASSERT_TRUE(teams.is_array() && teams.size() == 1u) << teams.dump();
    const Json thread = sendAs(playerEmail, password, "POST",
        QStringLiteral("/rest/v1/team_threads"),
        { { "team_id", teams[0]["id"] }, { "anchor_type", "plan" }, { "created_by", me["id"] } });
    ASSERT_TRUE(thread.is_array() && thread.size() == 1u) << thread.dump();
    const Json garbage = sendAs(playerEmail, password, "POST",
        QStringLiteral("/rest/v1/team_thread_messages"),
        { { "thread_id", thread[0]["id"] }, { "team_id", teams[0]["id"] },
            { "author_id", me["id"] }, { "encrypted_body", "Z2FyYmFnZSBmb3IgZXZlcg==" },
            { "body_nonce", "bm8ga2V5IGF0IGFsbA==" }, { "gsk_version", teams[0]["gsk_version"] } });
    ASSERT_TRUE(garbage.is_array() && garbage.size() == 1u) << garbage.dump();

    // The coach removes that player: the key is replaced in one completion, and the notice says
    // what could not come along.
    const QString claims = QStringLiteral("/rest/v1/rpc/claim_gsk_rotation");
    const QString completions = QStringLiteral("/rest/v1/rpc/complete_gsk_rotation");
    const int claimsBefore = requestsTo(claims);
    const int completionsBefore = requestsTo(completions);
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(openMembersFromBoard(coach, 2));
    const QString removedHandle = QStringLiteral("@hal_garbage") + suffix;
    ASSERT_TRUE(memberMenu(coach, removedHandle, QStringLiteral("Remove")));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFor(QStringLiteral("Remove Member?"), 10));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFor(
        QStringLiteral("Member removed. 1 item could not be carried over to the new key."), 60));
    shot(QStringLiteral("team-garbage-removed"));
    // The removed player's device, on the team's tab, is told by the member channel.
    EXPECT_TRUE(step(removed,
        QStringLiteral("wait You have been removed from ") + teamName + QStringLiteral(". 60")));
    EXPECT_FALSE(waitFor(QStringLiteral("Failed to remove member"), 1));
    EXPECT_TRUE(waitGone(removedHandle, 20));
    EXPECT_EQ(requestsTo(claims) - claimsBefore, 1);
    EXPECT_EQ(requestsTo(completions) - completionsBefore, 1);

    // The team is on its new key with no rekey pending; the message stays as it was written.
    const Json after = readAs(
        coachEmail, password, QStringLiteral("/rest/v1/teams?select=gsk_version,pending_rekey"));
    ASSERT_TRUE(after.is_array() && after.size() == 1u) << after.dump();
    EXPECT_EQ(after[0]["gsk_version"], teams[0]["gsk_version"].get<int>() + 1);
    EXPECT_EQ(after[0]["pending_rekey"], false);
    const Json left = readAs(coachEmail, password,
        QStringLiteral("/rest/v1/team_thread_messages?select=gsk_version&id=eq.")
            + QString::fromStdString(garbage[0]["id"].get<std::string>()));
    ASSERT_TRUE(left.is_array() && left.size() == 1u) << left.dump();
    EXPECT_EQ(left[0]["gsk_version"], teams[0]["gsk_version"]);

    // The coach's board reads the team under the new key.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    EXPECT_TRUE(waitFor(QStringLiteral("1 member"), 60));
    EXPECT_TRUE(waitFor(teamName, 20));
    shot(QStringLiteral("team-garbage-coach-board"));
}

} // namespace
} // namespace velmora::testing
