// A coach about to be removed writes, with a modified client, a team name that carries the team's
// current key version but opens with no key; the owner removes that coach all the same: the
// team's key is replaced, the name is left as it was, the owner is told, and a name sealed under
// the replaced key is refused afterwards.
#include "team_walk_steps.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, ACoachsUnreadableTeamNameDoesNotStopTheirRemoval)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString teamName = QStringLiteral("Grey Herons");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    const QString ownerEmail = QStringLiteral("olga.name") + suffix + QStringLiteral("@club.org");
    WalkedApp& owner = app();
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(signUpAndCreateTeam(owner, outbox, QStringLiteral("Olga Name") + suffix, ownerEmail,
        QStringLiteral("grey herons"), teamName));
    std::vector<std::unique_ptr<WalkedApp>> members;
    ASSERT_TRUE(joinPlayers(
        owner, outbox, [this] { return secondApp(firstScreenText()); },
        { QStringLiteral("Ned Name") }, { QStringLiteral("ned.name") }, suffix, teamName, 1,
        &members));
    const QString coachHandle = QStringLiteral("@ned_name") + suffix;
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(openMembersFromBoard(owner, 2));
    ASSERT_TRUE(memberMenu(owner, coachHandle, QStringLiteral("Promote to Coach")));
    ASSERT_TRUE(click(QStringLiteral("Promote to Coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Role changed to Coach"), 30));

    // The coach's modified client: a name under the team's current version, sealed under no key.
    const QString coachEmail = QStringLiteral("ned.name") + suffix + QStringLiteral("@club.org");
    const Json teams = readAs(coachEmail, password,
        QStringLiteral("/rest/v1/teams?select=id,gsk_version,encrypted_name,name_nonce"));
    ASSERT_TRUE(teams.is_array() && teams.size() == 1u) << teams.dump();
    const Json teamId = teams[0]["id"];
    const int version = teams[0]["gsk_version"].get<int>();
    const QString renames = QStringLiteral("/rest/v1/rpc/update_team_name");
    const Json garbage { { "p_team_id", teamId }, { "p_encrypted_name", "bm8ga2V5IG9wZW5zIG1l" },
        { "p_name_nonce", "Z2FyYmFnZSBub25jZQ==" }, { "p_gsk_version", version } };
    const Json written = sendAs(coachEmail, password, "POST", renames, garbage);
    ASSERT_FALSE(written.is_object() && written.contains("message")) << written.dump();
    const Json unreadable = readAs(
        coachEmail, password, QStringLiteral("/rest/v1/teams?select=encrypted_name,name_nonce"));
    ASSERT_TRUE(unreadable.is_array() && unreadable.size() == 1u) << unreadable.dump();
    ASSERT_NE(unreadable[0]["encrypted_name"], teams[0]["encrypted_name"]);

    // The owner removes that coach: one claim, one completion, and the notice names the name.
    const QString claims = QStringLiteral("/rest/v1/rpc/claim_gsk_rotation");
    const QString completions = QStringLiteral("/rest/v1/rpc/complete_gsk_rotation");
    const int claimsBefore = requestsTo(claims);
    const int completionsBefore = requestsTo(completions);
    ASSERT_TRUE(memberMenu(owner, coachHandle, QStringLiteral("Remove")));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFor(QStringLiteral("Remove Member?"), 10));
    ASSERT_TRUE(click(QStringLiteral("Remove")));
    ASSERT_TRUE(waitFor(QStringLiteral("Member removed. The team name could not be carried over "
                                       "to the new key, so it no longer shows on new devices."),
        60));
    shot(QStringLiteral("team-name-left-removed"));
    EXPECT_FALSE(waitFor(QStringLiteral("Failed to remove member"), 1));
    EXPECT_TRUE(waitGone(coachHandle, 20));
    EXPECT_EQ(requestsTo(claims) - claimsBefore, 1);
    EXPECT_EQ(requestsTo(completions) - completionsBefore, 1);

    // The team is on its new key with no rekey pending; the name stays as it was written.
    const Json after = readAs(ownerEmail, password,
        QStringLiteral("/rest/v1/teams?select=gsk_version,pending_rekey,encrypted_name,"
                       "name_nonce,name_gsk_version"));
    ASSERT_TRUE(after.is_array() && after.size() == 1u) << after.dump();
    EXPECT_EQ(after[0]["gsk_version"], version + 1);
    EXPECT_EQ(after[0]["pending_rekey"], false);
    EXPECT_EQ(after[0]["encrypted_name"], unreadable[0]["encrypted_name"]);
    EXPECT_EQ(after[0]["name_nonce"], unreadable[0]["name_nonce"]);
    EXPECT_EQ(after[0]["name_gsk_version"], version);

    // A name sealed under the replaced key is refused, also from the owner.
    Json stale = garbage;
    stale["p_encrypted_name"] = "b2xkIGtleSBuYW1l";
    const Json refused = sendAs(ownerEmail, password, "POST", renames, stale);
    ASSERT_TRUE(refused.is_object()) << refused.dump();
    EXPECT_EQ(refused.value("message", std::string()).rfind("Stale group key version", 0), 0u)
        << refused.dump();

    // The owner's board still loads the team under the new key.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    EXPECT_TRUE(waitFor(QStringLiteral("1 member"), 60));
    shot(QStringLiteral("team-name-left-board"));
}

} // namespace
} // namespace velmora::testing
