/*
 * Sends REST, RPC and realtime requests as several signed-up accounts and checks the statuses,
 * error texts and rows that come back, so the team rules are tested from the client's side. Each
 * test gets a fresh fixture: a new team with an owner, a coach and a player, and a fourth account
 * that stays outside until a test lets it in. Within a test the steps build on one another, and
 * several case tables are ordered scripts in which one row's success sets up the next row's
 * refusal. A state such as a suspended team is written by SQL through a control endpoint. The
 * encrypted columns hold fixed texts, so what is checked is storage, access and versioning, not
 * cryptography.
 */
#include "standin/channel_client.h"
#include "standin/standin_fixture.h"

#include <QCryptographicHash>
#include <functional>
#include <map>

namespace velmora::test {
namespace {

using Json = nlohmann::ordered_json;

// A team made the way the application makes one, with members brought in by invitation.
class TeamsTest : public StandinSuite {
protected:
    // The steps follow their dependencies: accounts first, because the team row names its owner;
    // then the team, whose id the later rows need; then the owner's own membership; then the
    // invitations the other two join by. A fatal failure in SetUp makes GoogleTest skip the test
    // body, so no test runs on a half-built team.
    void SetUp() override
    {
        StandinSuite::SetUp();
        owner = client().signUp(uniqueEmail("owner"));
        coach = client().signUp(uniqueEmail("coach"));
        player = client().signUp(uniqueEmail("player"));
        outsider = client().signUp(uniqueEmail("outsider"));
        for (const Account* a : { &owner, &coach, &player, &outsider }) {
            ASSERT_FALSE(a->accessToken.isEmpty());
        }
        // Asks for the inserted row in the response. Without this header a successful insert need
        // not return a body, and the team's id could not be read from it.
        const Headers rep { { "Prefer", "return=representation" } };
        HttpResult r = client().rest("POST", "/teams", &owner,
            { { "owner_id", owner.userId.toStdString() }, { "encrypted_name", "bmFtZQ==" },
                { "name_nonce", "bm9uY2U=" } },
            rep);
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
        // An insert answers with an array of rows even when one row was sent, hence the [0]. The
        // request named no id, so this one comes from the server, and the helpers below use it for
        // each request about the team.
        teamId = QString::fromStdString(r.json()[0]["id"].get<std::string>());
        // Neither column was sent, so these are the server's own starting values. The invitations
        // and content rows in the tests carry key version 1 to agree with it.
        EXPECT_EQ(r.json()[0]["gsk_version"], 1);
        EXPECT_EQ(r.json()[0]["status"], "active");
        // Owning the team row and being a member of it are separate records: the creator writes
        // their own membership with the role owner. Member counts in later tests include this row.
        r = client().rest("POST", "/team_members", &owner,
            { { "team_id", teamId.toStdString() }, { "user_id", owner.userId.toStdString() },
                { "role", "owner" }, { "status", "active" }, { "public_key", "cGs=" },
                { "gsk_version", 1 }, { "joined_at", "2026-03-01T10:00:00Z" } });
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
        // Written before the two joins so that it is the oldest entry of the log.
        // RolesOwnershipAndLeaving sorts the log by creation time and expects this action first.
        r = client().rest("POST", "/team_audit_log", &owner,
            { { "team_id", teamId.toStdString() }, { "actor_id", owner.userId.toStdString() },
                { "action", "team_created" }, { "details", Json::object() } });
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
        // An invitation takes one join by default, so the coach and the player each need their
        // own. Afterwards the team has exactly three active members and no unused invitation,
        // which later counts rely on.
        ASSERT_TRUE(join(coach, invite("coach")).status == 200);
        ASSERT_TRUE(join(player, invite("player")).status == 200);
    }

    // A new invitation's token hash; the owner creates it unless another account is given.
    std::string invite(
        const char* role, const Json& extra = Json::object(), const Account* by = nullptr)
    {
        // The counter makes each hash new. In the first test of a process SetUp hashes "1coach"
        // and "2player", and the test's own first player invitation hashes "3player". The hex form
        // is 64 characters long, the same length as the made-up hashes some tests send.
        const std::string hash = QCryptographicHash::hash(
            QByteArray::number(++s_tokens) + role, QCryptographicHash::Sha256)
                                     .toHex()
                                     .toStdString();
        // The defaults describe a link that works: current key version, one use and an expiry far
        // ahead. A test therefore states just the column it wants to differ.
        Json row = { { "team_id", teamId.toStdString() },
            { "created_by", (by ? by : &owner)->userId.toStdString() }, { "token_hash", hash },
            { "encrypted_gsk_for_invite", "Z3Nr" }, { "gsk_invite_nonce", "bm9uY2U=" },
            { "gsk_version_at_creation", 1 }, { "role", role }, { "max_uses", 1 },
            { "expires_at", "2099-01-01T00:00:00Z" } };
        // Keys in extra replace those of the same name and new keys are added. { "max_uses", 2 }
        // turns the 1 into 2, while { "revoked_at", nullptr } adds a column that is sent as an
        // explicit null.
        row.update(extra);
        const HttpResult r = client().rest("POST", "/team_invitations", by ? by : &owner, row);
        // GoogleTest's ASSERT macros need a function returning void, so a failed insert is only
        // recorded here. The hash is returned all the same, and the caller's next step then works
        // with an invitation that may not exist.
        EXPECT_EQ(r.status, 201) << r.body.toStdString();
        return hash;
    }
    // Takes the arguments by value, so adding the team id does not alter the constant case tables
    // they often come from. Functions that are not given a team id, such as get_team_plan_progress
    // or delete_my_account, are called through rest() directly.
    HttpResult call(const char* function, Json arguments, const Account* as)
    {
        arguments["p_team_id"] = teamId.toStdString();
        return client().rest("POST", QStringLiteral("/rpc/") + function, as, arguments);
    }
    // No user id is passed: the joiner is whoever the request is made as. The public key is the
    // same text for all joiners, so no test can tell members apart by it.
    HttpResult join(const Account& who, const std::string& hash)
    {
        return call("join_team",
            { { "p_token_hash", hash }, { "p_public_key", "cHVi" },
                { "p_public_key_algorithm", "X25519" } },
            &who);
    }
    // Gives an empty string when the body has no message, so a search for an expected text fails
    // as it should when a call succeeded by mistake. The body must be a JSON object, because
    // value() throws on an array. A search for an empty text would match in any message, so tables
    // that use one for success skip the check.
    std::string message(const HttpResult& r) const
    {
        return r.json().value("message", std::string());
    }
    // Reads as the owner, so it works while that account can still see the team. The result is an
    // array, and callers take element 0.
    Json member(const Account& who)
    {
        return client()
            .rest("GET", "/team_members?team_id=eq." + teamId + "&user_id=eq." + who.userId, &owner)
            .json();
    }

    // Static because GoogleTest builds a new fixture object for each test. A plain member would
    // restart at 0 and give the same hashes again to the next test's invitations.
    static inline int s_tokens = 0;
    Account owner;
    Account coach;
    Account player;
    Account outsider;
    QString teamId;
};

// The outsider joins in the first half and stays a member for the case table. That makes the
// refusals sharper: a member holding a revoked or expired link is told about the link, not about
// the membership.
TEST_F(TeamsTest, InvitationsPreviewAndJoin)
{
    const std::string hash = invite("player", { { "max_uses", 2 } });
    // Previewed before joining, so this also shows that someone outside the team can read the
    // role, the wrapped key and the encrypted name by knowing the token hash.
    HttpResult r = call("preview_invite", { { "p_token_hash", hash } }, &outsider);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["role"], "player");
    // Byte columns come back as base64 of the stored bytes, which are the text the client wrote.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(r.json()["encrypted_gsk"])), "Z3Nr");
    EXPECT_EQ(
        QByteArray::fromBase64(QByteArray::fromStdString(r.json()["encrypted_name"])), "bmFtZQ==");
    r = join(outsider, hash);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["role"], "player");
    EXPECT_EQ(r.json()["gsk_version"], 1);
    EXPECT_FALSE(r.json()["member_id"].get<std::string>().empty());
    // Read back from the membership table, because the join's own answer does not prove that the
    // row was stored as active.
    EXPECT_EQ(member(outsider)[0]["status"], "active");

    // Each case makes one invitation, tries to join by it and looks for the text inside the error
    // message. Only a part of the message has to match.
    struct Case {
        const char* name;
        Json invitation; // columns of a fresh invitation; null: the one above
        const Account* joiner;
        const char* text;
    };
    // The order of the server's checks shows in the last case: the invitation has both an old key
    // version and a revoke, yet the answer must name the key rotation. Someone with such a link
    // learns that a new one is needed because the key changed.
    const Case cases[] = {
        { "already a member", nullptr, &outsider, "Already a team member" },
        { "revoked", { { "revoked_at", "2026-01-01T00:00:00Z" } }, &outsider,
            "Invalid or expired invitation" },
        { "expired", { { "expires_at", "2020-01-01T00:00:00Z" } }, &outsider,
            "Invalid or expired invitation" },
        { "older key", { { "gsk_version_at_creation", 0 } }, &outsider,
            "expired after key rotation" },
        { "older key, revoked by the rotation",
            { { "gsk_version_at_creation", 0 }, { "revoked_at", "2026-01-01T00:00:00Z" } },
            &outsider, "expired after key rotation" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A revoke is a later write: a new invitation is never made revoked.
        Json columns = c.invitation.is_null() ? Json::object() : c.invitation;
        // Noted before the column is erased, since the erase would lose it. For the last case the
        // columns shrink to the key version 0, the invitation is made with that alone, and the
        // PATCH then adds the revoke.
        const bool revoke = columns.contains("revoked_at");
        columns.erase("revoked_at");
        const std::string h = invite("player", columns);
        if (revoke) {
            ASSERT_LT(
                client()
                    .rest("PATCH", QString::fromStdString("/team_invitations?token_hash=eq." + h),
                        &owner, { { "revoked_at", "2026-01-01T00:00:00Z" } })
                    .status,
                300);
        }
        r = join(*c.joiner, h);
        EXPECT_NE(message(r).find(c.text), std::string::npos) << r.body.toStdString();
        // Faults of the link itself must be told in the same words by the preview and by the join.
        // Being a member already is a matter of the join, so that case is not previewed.
        if (std::string(c.name) != "already a member") {
            r = call("preview_invite", { { "p_token_hash", h } }, c.joiner);
            EXPECT_NE(message(r).find(c.text), std::string::npos) << r.body.toStdString();
        }
    }
    // A used-up link and an unknown hash.
    const std::string once = invite("player");
    // The outsider has to leave first, or the join would be refused for membership. Their return
    // then takes the single use of the link, one of one, so the next account finds it used up.
    ASSERT_EQ(call("leave_team", Json::object(), &outsider).status, 204);
    ASSERT_EQ(join(outsider, once).status, 200); // a member who left may come back
    // A new account with no tie to the team, so the two refusals below can only be about the link.
    const Account late = client().signUp(uniqueEmail("late"));
    EXPECT_NE(message(join(late, once)).find("Invalid or expired invitation"), std::string::npos);
    // 64 characters, the length of a real hash, but not one that invite() made. The answer is the
    // same as for a used-up link, so a caller cannot learn from it whether a hash exists.
    EXPECT_NE(message(join(late, std::string(64, 'a'))).find("Invalid or expired invitation"),
        std::string::npos);
    // Players do not invite.
    const HttpResult refused = client().rest("POST", "/team_invitations", &player,
        { { "team_id", teamId.toStdString() }, { "created_by", player.userId.toStdString() },
            { "token_hash", std::string(64, 'b') }, { "expires_at", "2099-01-01T00:00:00Z" } });
    // The row named the player as its creator, so the refusal does not come from inviting in
    // someone else's name. It rests on the role.
    EXPECT_EQ(refused.status, 403);
}

// An ownerless team still writable takes no new members; nor does a suspended one.
TEST_F(TeamsTest, AnInvitationIsMadeOnlyForAnActiveTeam)
{
    const std::string t = teamId.toStdString();
    // Invites as the coach, since one of the states takes the owner away. The helper invite() is
    // not used because it expects success. The token hash is made from the stem, and the three
    // stems differ, so no offer collides with another.
    const auto offer = [&](const char* stem) {
        return client().rest("POST", "/team_invitations", &coach,
            { { "team_id", t }, { "created_by", coach.userId.toStdString() },
                { "token_hash",
                    QCryptographicHash::hash(stem, QCryptographicHash::Sha256)
                        .toHex()
                        .toStdString() },
                { "gsk_version_at_creation", 1 }, { "role", "player" },
                { "expires_at", "2099-01-01T00:00:00Z" } });
    };
    // Each text serves three times: as the SET clause, as the trace label and as the stem of the
    // token hash. The second one changes the status alone, so in that round the team is suspended
    // and still has no owner from the first.
    const char* states[] = {
        "status = 'archived', owner_id = NULL, ownerless_since = now() - interval '1 day'",
        "status = 'suspended'",
    };
    for (const char* state : states) {
        SCOPED_TRACE(state);
        ASSERT_EQ(client()
                      .control("POST", "/sql",
                          { { "sql",
                              "UPDATE public.teams SET " + std::string(state) + " WHERE id = '" + t
                                  + "'" } })
                      .status,
            200);
        // The message is compared whole here, not searched for a part, so both states must give
        // exactly this wording.
        const HttpResult refused = offer(state);
        EXPECT_EQ(refused.status, 400) << refused.body.toStdString();
        EXPECT_EQ(message(refused), "Team is read-only: its owner left");
    }
    // Puts back all three columns the loop changed. The same offer by the same coach then
    // succeeds, which ties the two refusals to the state of the team and not to the account or the
    // form of the row.
    ASSERT_EQ(client()
                  .control("POST", "/sql",
                      { { "sql",
                          "UPDATE public.teams SET status = 'active', owner_id = '"
                              + owner.userId.toStdString()
                              + "', ownerless_since = NULL WHERE id = '" + t + "'" } })
                  .status,
        200);
    EXPECT_EQ(offer("active").status, 201);
}

// A link's uses are counted by the server from zero, and a revoke stays, dated by the server.
TEST_F(TeamsTest, AnInvitationsUsesAndRevokeAreTheServers)
{
    // If the -5 were kept and uses were compared with max_uses, this one-use link would take six
    // joins before its count reached 1. The explicit null checks that naming revoked_at does no
    // harm when it revokes nothing.
    const std::string hash
        = invite("player", { { "current_uses", -5 }, { "revoked_at", nullptr } });
    const QString row = QString::fromStdString("/team_invitations?token_hash=eq." + hash);
    const Json made = client().rest("GET", row, &owner).json();
    ASSERT_EQ(made.size(), 1u) << made.dump();
    EXPECT_EQ(made[0]["current_uses"], 0);
    // Takes the count from 0 to 1, the limit. The next join, by an account that was never a
    // member, must fail.
    ASSERT_EQ(join(outsider, hash).status, 200);
    const Account late = client().signUp(uniqueEmail("late-joiner"));
    EXPECT_NE(message(join(late, hash)).find("Invalid or expired invitation"), std::string::npos)
        << "a one-use link took a second join";

    const std::string open = invite("player", { { "max_uses", 5 } });
    const QString openRow = QString::fromStdString("/team_invitations?token_hash=eq." + open);
    // The client sends a date far in the future. The server has to accept the revoke itself and
    // put its own time in place of that date, which the read below checks.
    ASSERT_LT(client()
                  .rest("PATCH", openRow, &owner, { { "revoked_at", "2099-01-01T00:00:00Z" } })
                  .status,
        300);
    const Json revoked = client().rest("GET", openRow, &owner).json();
    ASSERT_EQ(revoked.size(), 1u);
    // rfind with position 0 looks only at the start of the text, so this passes when the stored
    // time does not begin with the year that was sent.
    EXPECT_EQ(revoked[0]["revoked_at"].get<std::string>().rfind("2099", 0), std::string::npos)
        << "dated by the server";
    // The status is left unchecked because the rule is about the stored row: whether the write is
    // refused or ignored, the time read afterwards must equal the earlier one.
    client().rest("PATCH", openRow, &owner, { { "revoked_at", nullptr } });
    EXPECT_EQ(
        client().rest("GET", openRow, &owner).json()[0]["revoked_at"], revoked[0]["revoked_at"])
        << "a revoke taken back";
    // This link allowed five uses and none was taken, so neither the count nor the account
    // explains the refusal. Only the revoke does.
    EXPECT_NE(message(join(late, open)).find("Invalid or expired invitation"), std::string::npos);
}

// Plays one team's life through in order: refused and allowed role changes, a transfer,
// departures, and at the end its dissolution by the new owner.
TEST_F(TeamsTest, RolesOwnershipAndLeaving)
{
    struct Case {
        const char* function;
        Json arguments;
        const Account* as;
        int status;
        const char* text; // empty: success
    };
    const std::string p = player.userId.toStdString();
    const std::string c = coach.userId.toStdString();
    const std::string o = owner.userId.toStdString();
    // The rows run in this order on one team, so moving one changes the meaning of those after it.
    // The player is raised to coach and put back, and must be a player again when refused the
    // removal of a member. The transfer turns the owner into a coach, and so the same leave_team
    // that was refused earlier now succeeds. The last row works because the coach has become the
    // owner.
    const Case cases[] = {
        { "set_member_role", { { "p_user_id", p }, { "p_new_role", "coach" } }, &coach, 403,
            "Insufficient permissions" },
        { "set_member_role", { { "p_user_id", p }, { "p_new_role", "owner" } }, &owner, 400,
            "Invalid role" },
        { "set_member_role", { { "p_user_id", p }, { "p_new_role", "coach" } }, &owner, 204, "" },
        { "set_member_role", { { "p_user_id", p }, { "p_new_role", "player" } }, &owner, 204, "" },
        { "transfer_ownership", { { "p_new_owner_id", c } }, &coach, 403,
            "Insufficient permissions" },
        { "transfer_ownership", { { "p_new_owner_id", outsider.userId.toStdString() } }, &owner,
            400, "Not an active member" },
        { "leave_team", Json::object(), &owner, 400, "Owner cannot leave" },
        { "leave_team", Json::object(), &outsider, 400, "Not an active member" },
        { "claim_team", Json::object(), &coach, 400, "Team has an owner" },
        { "dissolve_team", Json::object(), &coach, 403, "Insufficient permissions" },
        { "remove_team_member", { { "p_user_id", c } }, &player, 403, "Insufficient permissions" },
        { "remove_team_member", { { "p_user_id", o } }, &coach, 403, "Insufficient permissions" },
        { "get_team_member_names", Json::object(), &outsider, 403, "Insufficient permissions" },
        { "transfer_ownership", { { "p_new_owner_id", c } }, &owner, 204, "" },
        { "leave_team", Json::object(), &owner, 204, "" }, // a coach now
        { "remove_team_member", { { "p_user_id", p } }, &coach, 200, "" }, // the new owner
    };
    // A mismatch does not stop the loop. As the rows share one team, a failure in one can bring
    // failures in later rows, so the first one reported is the one to look at.
    for (const Case& k : cases) {
        const HttpResult r = call(k.function, k.arguments, k.as);
        EXPECT_EQ(r.status, k.status) << k.function << " " << r.body.toStdString();
        // A row with an empty text expects success, and a 204 has no body from which a message
        // could be read.
        if (*k.text) {
            EXPECT_NE(message(r).find(k.text), std::string::npos)
                << k.function << " " << r.body.toStdString();
        }
    }
    // Asked by the coach, who is the only member left and now the owner.
    const Json team = client().rest("GET", "/teams?id=eq." + teamId, &coach).json();
    ASSERT_EQ(team.size(), 1u);
    EXPECT_EQ(team[0]["owner_id"], c);
    // Members who held the team key are gone, so the team is marked as needing a new one.
    // Completing a key rotation clears the mark, as
    // KeyRotationStagesEverythingAndSwitchesAtCompletion checks.
    EXPECT_EQ(team[0]["pending_rekey"], true);
    // Members who left or were removed read nothing of the team any more.
    for (const Account* gone : { &owner, &player }) {
        // Row rules filter a read instead of refusing it: a former member gets an empty list, not
        // an error status.
        EXPECT_EQ(client().rest("GET", "/teams?id=eq." + teamId, gone).json(), Json::array());
        EXPECT_EQ(client().rest("GET", "/team_audit_log", gone).json(), Json::array());
    }
    const Json names = call("get_team_member_names", Json::object(), &coach).json();
    // Of the three members one left and one was removed. The names must cover current members
    // only.
    EXPECT_EQ(names.size(), 1u);
    const Json log
        = client().rest("GET", "/team_audit_log?select=action&order=created_at.asc", &coach).json();
    // Asserted before the index below, which needs an entry to exist. The bound is a minimum, so
    // further kinds of entries may be added without breaking the test.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[0]["action"], "team_created");
    // Its dissolution ends every membership; the row stays, marked, for its former members.
    EXPECT_EQ(call("dissolve_team", Json::object(), &coach).status, 204);
    EXPECT_EQ(
        client().rest("GET", "/team_members?status=eq.active&team_id=eq." + teamId, &coach).json(),
        Json::array());
    EXPECT_EQ(
        client().rest("GET", "/teams?id=eq." + teamId, &coach).json()[0]["status"], "dissolved");
}

// The team is made ownerless by SQL while all three memberships stay active. The claim can then be
// tried without deleting an account.
TEST_F(TeamsTest, AnOwnerlessTeamIsClaimedByAMember)
{
    ASSERT_EQ(client()
                  .control("POST", "/sql",
                      { { "sql",
                          "UPDATE public.teams SET owner_id = NULL, status = 'archived', "
                          "ownerless_since = now() WHERE id = '"
                              + teamId.toStdString() + "'" } })
                  .status,
        200);
    // Having no owner does not open the team to everyone: the claim still asks for a membership.
    HttpResult r = call("claim_team", Json::object(), &outsider);
    EXPECT_EQ(r.status, 403);
    EXPECT_NE(message(r).find("Insufficient permissions"), std::string::npos);
    // The claimer is a player, not the coach, which shows that membership is enough and no higher
    // role is needed.
    r = call("claim_team", Json::object(), &player);
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    const Json team = client().rest("GET", "/teams?id=eq." + teamId, &player).json()[0];
    EXPECT_EQ(team["owner_id"], player.userId.toStdString());
    EXPECT_EQ(team["status"], "active");
    EXPECT_TRUE(team["ownerless_since"].is_null());
    // A claim has to change two records, the owner on the team row and the role on the claimer's
    // membership. This checks the second. The read goes through the former owner, whose membership
    // the SQL above left in place.
    EXPECT_EQ(member(player)[0]["role"], "owner");
}

// Reaches the ownerless state by the real path, an account deletion, where the test before it
// writes the columns itself. It also checks that what the owner shared outlives the account.
TEST_F(TeamsTest, AnOwnersAccountDeletionLeavesTheTeamOwnerlessWithWhatItShares)
{
    const Headers rep { { "Prefer", "return=representation" } };
    // The owner shares a play before leaving, so there is a row that points at the account about
    // to be deleted. It must lose the pointer and not be deleted with it.
    HttpResult r = client().rest("POST", "/team_strategies", &owner,
        { { "team_id", teamId.toStdString() }, { "shared_by", owner.userId.toStdString() },
            { "encrypted_data", "ZGF0YQ==" }, { "data_nonce", "bm9uY2U=" },
            { "wrapped_dek", "ZGVr" }, { "dek_wrap_nonce", "bm9uY2U=" }, { "gsk_version", 1 },
            { "content_checksum", "c1" } },
        rep);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    // Called without the team id: the deletion concerns the account, and its effect on the team
    // follows on the server.
    r = client().rest("POST", "/rpc/delete_my_account", &owner, { { "p_unpublish_posts", false } });
    ASSERT_LT(r.status, 300) << r.body.toStdString();

    // Read as the player, since the owner can no longer make requests. The three checks that
    // follow describe the same state as the SQL in AnOwnerlessTeamIsClaimedByAMember: no owner,
    // archived, and a time since when.
    const Json teams = client().rest("GET", "/teams?id=eq." + teamId, &player).json();
    ASSERT_EQ(teams.size(), 1u) << "the team stays";
    EXPECT_TRUE(teams[0]["owner_id"].is_null());
    EXPECT_EQ(teams[0]["status"], "archived");
    EXPECT_FALSE(teams[0]["ownerless_since"].is_null());
    const Json shared
        = client().rest("GET", "/team_strategies?team_id=eq." + teamId, &player).json();
    ASSERT_EQ(shared.size(), 1u) << "what it shared stays";
    EXPECT_TRUE(shared[0]["shared_by"].is_null());
    const Json members
        = client()
              .rest("GET", "/team_members?team_id=eq." + teamId + "&select=role", &coach)
              .json();
    // Three memberships minus the owner's leaves the coach and the player.
    EXPECT_EQ(members.size(), 2u) << "the owner's membership went with the account";

    // A member takes it over; a second claim meets an owner.
    EXPECT_EQ(call("claim_team", Json::object(), &coach).status, 204);
    r = call("claim_team", Json::object(), &player);
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(message(r).find("Team has an owner"), std::string::npos) << r.body.toStdString();
}

// The manifest is guarded by a version number: a writer sends the version it last read, and the
// write is taken only if that is still the stored one. This keeps two editors from overwriting
// each other unnoticed.
TEST_F(TeamsTest, FolderManifestMovesOnFromTheVersionRead)
{
    // One set of arguments serves all three calls. It is right for the first, which finds version
    // 0 and moves it to 1, and out of date for the owner, who still says 0 when the stored version
    // is 1.
    const Json args = { { "p_expected_version", 0 }, { "p_encrypted_folders", "Zm9sZA==" },
        { "p_folders_nonce", "bg==" }, { "p_gsk_version", 1 } };
    HttpResult r = call("update_team_folders", args, &coach);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json(), (Json { { "version", 1 } }));
    r = call("update_team_folders", args, &owner);
    EXPECT_NE(message(r).find("Folder manifest conflict"), std::string::npos)
        << r.body.toStdString();
    // The player may read the manifest, as the query below does, but may not write it.
    r = call("update_team_folders", args, &player);
    EXPECT_EQ(r.status, 403);
    const Json row
        = client()
              .rest(
                  "GET", "/teams?select=encrypted_folders,folders_version&id=eq." + teamId, &player)
              .json()[0];
    // Still 1, so neither the conflicting write nor the forbidden one moved the version on.
    EXPECT_EQ(row["folders_version"], 1);
}

// Some columns of a thread belong to the server. On an insert the client's values for them are
// replaced without an error, while an update that names the message counter is refused.
TEST_F(TeamsTest, ThreadsCountTheirMessagesAndKeepWhoResolvedThem)
{
    const std::string t = teamId.toStdString();
    // Claims nine messages and a resolver for a thread that is only just being opened. The insert
    // must succeed and store neither.
    HttpResult r = client().rest("POST", "/team_threads", &player,
        { { "team_id", t }, { "anchor_type", "plan" }, { "plan_id", "p1" },
            { "created_by", player.userId.toStdString() }, { "message_count", 9 },
            { "resolved_by", player.userId.toStdString() } },
        { { "Prefer", "return=representation" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    Json thread = r.json()[0];
    const std::string id = thread["id"];
    EXPECT_EQ(thread["message_count"], 0);
    EXPECT_TRUE(thread["last_message_at"].is_null());
    EXPECT_TRUE(thread["resolved_by"].is_null());
    // Starting from the server's 0 the two messages give 2. Had the 9 been kept, the count would
    // come to 11.
    for (int i = 0; i < 2; ++i) {
        r = client().rest("POST", "/team_thread_messages", &player,
            { { "thread_id", id }, { "team_id", t }, { "author_id", player.userId.toStdString() },
                { "encrypted_body", "b2xk" }, { "body_nonce", "bjE=" }, { "gsk_version", 1 } });
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
    }
    // Fetches the row anew on each call and as the coach, so the checks see what another member
    // sees and not what the writer was told.
    const auto readThread = [&] {
        return client()
            .rest("GET", "/team_threads?id=eq." + QString::fromStdString(id), &coach)
            .json()[0];
    };
    thread = readThread();
    EXPECT_EQ(thread["message_count"], 2);
    EXPECT_FALSE(thread["last_message_at"].is_null());

    // The counters are the server's: a write naming one is refused whole.
    r = client().rest("PATCH", "/team_threads?id=eq." + QString::fromStdString(id), &coach,
        { { "status", "resolved" }, { "message_count", 0 } });
    EXPECT_GE(r.status, 400) << r.body.toStdString();
    // The refused request also carried a valid change of status. The thread still being open shows
    // that the whole write was dropped and not just the counter.
    EXPECT_EQ(readThread()["status"], "open");
    r = client().rest("PATCH", "/team_threads?id=eq." + QString::fromStdString(id), &coach,
        { { "status", "resolved" } });
    ASSERT_LT(r.status, 300) << r.body.toStdString();
    thread = readThread();
    // The request named the status and nothing else. Who resolved the thread and when were filled
    // in by the server from the account that made the call.
    EXPECT_EQ(thread["resolved_by"], coach.userId.toStdString());
    EXPECT_FALSE(thread["resolved_at"].is_null());
    EXPECT_EQ(thread["message_count"], 2);
    r = client().rest("PATCH", "/team_threads?id=eq." + QString::fromStdString(id), &coach,
        { { "status", "open" } });
    ASSERT_LT(r.status, 300) << r.body.toStdString();
    // Reopening clears the time again, so an open thread does not look as if it had been resolved.
    EXPECT_TRUE(readThread()["resolved_at"].is_null());

    // A read mark sent without its team takes the thread's.
    r = client().rest("POST", "/team_thread_reads", &player,
        { { "thread_id", id }, { "user_id", player.userId.toStdString() },
            { "last_read_at", "2030-01-01T00:00:00Z" } },
        { { "Prefer", "return=representation" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    EXPECT_EQ(r.json()[0]["team_id"], t);
}

// Every team table: an outsider and a caller without a session read and change nothing; a player
// reads the team's content and writes only their own rows.
TEST_F(TeamsTest, RowRulesOverEveryTeamTable)
{
    const std::string t = teamId.toStdString();
    // These tables take ids chosen by the client. Starting them with eight characters of the
    // team's id keeps them apart from the rows that other tests write for their own teams.
    const std::string planId = teamId.left(8).toStdString() + "-plan";
    const std::string shareId = teamId.left(8).toStdString() + "-play";
    // The plan, the play and the thread are made before the table because its rows refer to them
    // or build on their ids. Progress, results and reminders name the plan, and read marks and
    // messages name the thread.
    ASSERT_EQ(client()
                  .rest("POST", "/team_training_plans", &coach,
                      { { "id", planId }, { "team_id", t }, { "status", "published" },
                          { "gsk_version", 1 } })
                  .status,
        201);
    ASSERT_EQ(client()
                  .rest("POST", "/team_strategies", &coach,
                      { { "id", shareId }, { "team_id", t }, { "encrypted_data", "ZA==" },
                          { "gsk_version", 1 } })
                  .status,
        201);
    // Makes an update or a delete return the rows it touched. Without it, a request that changed
    // nothing and one that changed something could give the same bodiless success.
    const Headers rep { { "Prefer", "return=representation" } };
    HttpResult r = client().rest("POST", "/team_threads", &player,
        { { "team_id", t }, { "anchor_type", "plan" }, { "plan_id", planId },
            { "created_by", player.userId.toStdString() } },
        rep);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const std::string threadId = r.json()[0]["id"];
    const std::string p = player.userId.toStdString();
    struct Case {
        const char* table;
        Json row; // written by `writer`
        const Account* writer;
        bool playerMayWrite; // a row of this kind written by the player for themself
    };
    // The split is by whose statement a row is, not by whom it names. A position names the player
    // but is set by the coach, so the player may not write it. Progress, answers, read marks,
    // messages and preferences are the player's own.
    const Case cases[] = {
        { "team_strategies", { { "team_id", t }, { "id", shareId + "-2" }, { "gsk_version", 1 } },
            &coach, false },
        { "team_training_plans",
            { { "team_id", t }, { "id", planId + "-2" }, { "gsk_version", 1 } }, &coach, false },
        { "team_plan_reminders",
            { { "team_id", t }, { "plan_id", planId }, { "remind_at", "2026-05-01T10:00:00Z" } },
            &coach, false },
        { "team_member_positions", { { "team_id", t }, { "user_id", p }, { "gsk_version", 1 } },
            &coach, false },
        { "team_plan_progress",
            { { "team_id", t }, { "plan_id", planId }, { "user_id", p }, { "status", "viewed" } },
            &player, true },
        { "team_exercise_results",
            { { "team_id", t }, { "plan_id", planId }, { "user_id", p }, { "item_key", "q1" },
                { "outcome", "right" } },
            &player, true },
        { "team_thread_reads", { { "team_id", t }, { "thread_id", threadId }, { "user_id", p } },
            &player, true },
        { "team_thread_messages",
            { { "team_id", t }, { "thread_id", threadId },
                { "author_id", player.userId.toStdString() }, { "encrypted_body", "Yg==" },
                { "gsk_version", 1 } },
            &player, true },
        { "team_notification_prefs", { { "team_id", t }, { "user_id", p } }, &player, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        // The rightful writer goes first, so a row exists for the intruders to look for. It also
        // shows that the row is well formed, and a later refusal of nearly the same row is then
        // about the caller.
        r = client().rest("POST", "/" + table, c.writer, c.row);
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
        // The player tries the coach's row. Where the table has a client-chosen id it gets the
        // ending "-p", since a repeated id could fail as a duplicate before permission was tested.
        if (!c.playerMayWrite) {
            Json copy = c.row;
            if (copy.contains("id")) {
                copy["id"] = copy["id"].get<std::string>() + "-p";
            }
            EXPECT_EQ(client().rest("POST", "/" + table, &player, copy).status, 403);
        }
        const QString filter = "team_id=eq." + teamId;
        // Counted after the insert and compared at the end of the round. For team_strategies the
        // writer sees two rows, the one made before the loop and the one ending in "-2".
        const size_t visible
            = client().rest("GET", "/" + table + "?" + filter, c.writer).json().size();
        EXPECT_GE(visible, 1u);
        // The casts give both entries one type, which a braced list in a range-for needs. A null
        // account stands for a request without a session.
        for (const Account* intruder :
            { static_cast<const Account*>(&outsider), static_cast<const Account*>(nullptr) }) {
            SCOPED_TRACE(intruder ? "outsider" : "no session");
            r = client().rest("GET", "/" + table + "?" + filter, intruder);
            // Two answers count as seeing nothing: a 401, or a list that the row rules have
            // emptied. The status is tested first, so an error body is not compared with a list.
            EXPECT_TRUE(r.status == 401 || r.json() == Json::array()) << r.body.toStdString();
            // The filter covers all the team's rows, so if even one of them were open to the
            // intruder it would turn up in the returned rows.
            r = client().rest("PATCH", "/" + table + "?" + filter, intruder,
                { { "updated_at", "2000-01-01T00:00:00Z" } }, rep);
            EXPECT_TRUE(r.status == 401 || r.status == 403 || r.json() == Json::array())
                << r.body.toStdString();
            r = client().rest("DELETE", "/" + table + "?" + filter, intruder, nullptr, rep);
            EXPECT_TRUE(r.status == 401 || r.status == 403 || r.json() == Json::array())
                << r.body.toStdString();
            // The row is made as acceptable as it can be: the outsider names themself as its user
            // or author, and the id is new. What is left to refuse is that they are not in the
            // team. The loop variable owner hides the fixture's account of that name. Without a
            // session there is no id to put in, so the row keeps naming the player.
            Json theirs = c.row;
            for (const char* owner : { "user_id", "author_id" }) {
                if (theirs.contains(owner) && intruder) {
                    theirs[owner] = intruder->userId.toStdString();
                }
            }
            if (theirs.contains("id")) {
                theirs["id"] = theirs["id"].get<std::string>() + "-x";
            }
            // An insert has no existing rows to filter out, so an empty list is not an acceptable
            // answer here. It has to be an error status.
            r = client().rest("POST", "/" + table, intruder, theirs);
            EXPECT_TRUE(r.status == 401 || r.status == 403) << r.status << r.body.toStdString();
        }
        // The writer's view must be unchanged. This catches damage that the intruder's own answers
        // would not show.
        EXPECT_EQ(
            client().rest("GET", "/" + table + "?" + filter, c.writer).json().size(), visible);
    }
    // Members of the team read the team's embedded row through their membership.
    r = client().rest("GET",
        "/team_members?select=team_id,teams(*)&user_id=eq." + player.userId + "&status=eq.active",
        &player);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // One row, because the player belongs to this team alone. The embedded team comes back only if
    // the player may read both tables.
    ASSERT_EQ(r.json().size(), 1u);
    EXPECT_EQ(r.json()[0]["teams"]["id"], t);
}

// The status may go back and forth, but the time of completion is set once. The test walks through
// viewed 1 of 3, completed 3 of 3, viewed 3 of 4 and completed 4 of 4, and the time from the
// second step must still be there after the fourth.
TEST_F(TeamsTest, PlanProgressKeepsWhenItFirstTurnedCompleted)
{
    const std::string t = teamId.toStdString();
    const std::string plan = teamId.left(8).toStdString() + "-stamp";
    ASSERT_EQ(client()
                  .rest("POST", "/team_training_plans", &coach,
                      { { "id", plan }, { "team_id", t }, { "status", "published" },
                          { "gsk_version", 1 } })
                  .status,
        201);
    // The merge-duplicates preference turns the insert into an upsert. A second report for the
    // same plan and player updates the row instead of failing as a duplicate, so there is one row
    // throughout.
    const auto write = [&](const char* status, int done, int total) {
        return client()
            .rest("POST", "/team_plan_progress", &player,
                { { "plan_id", plan }, { "team_id", t }, { "user_id", player.userId.toStdString() },
                    { "status", status }, { "items_completed", done }, { "total_items", total } },
                { { "Prefer", "resolution=merge-duplicates" } })
            .status;
    };
    // Reads as the coach through the function for progress, which is given a plan id and no team
    // id. That is why it does not go through call().
    const auto read = [&] {
        return client()
            .rest("POST", QStringLiteral("/rpc/get_team_plan_progress"), &coach,
                { { "p_plan_id", plan } })
            .json();
    };
    ASSERT_EQ(write("viewed", 1, 3), 201);
    Json rows = read();
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_TRUE(rows[0]["completed_at"].is_null());
    ASSERT_EQ(write("completed", 3, 3), 201);
    rows = read();
    ASSERT_FALSE(rows[0]["completed_at"].is_null()) << rows.dump();
    // Kept as a copy, because rows is overwritten by the next read.
    const Json first = rows[0]["completed_at"];
    // A play added to the plan brings the status back; the first finish stays.
    ASSERT_EQ(write("viewed", 3, 4), 201);
    rows = read();
    EXPECT_EQ(rows[0]["status"], "viewed");
    EXPECT_EQ(rows[0]["completed_at"], first);
    ASSERT_EQ(write("completed", 4, 4), 201);
    // A server that stamped each turn to completed would show a later time here.
    EXPECT_EQ(read()[0]["completed_at"], first);
}

// A player who parts from the team and is invited again starts the team's plans afresh, as their
// device does: the coach's progress rows and readiness hold nothing of the earlier membership.
TEST_F(TeamsTest, APlayerInvitedAgainStartsTheirStudyAfresh)
{
    const std::string t = teamId.toStdString();
    // The departure is stored as a function because it has to happen in the middle of a round,
    // after the player has done some work and before the new invitation.
    struct Parting {
        const char* name;
        std::function<HttpResult()> part;
    };
    // Being removed and leaving go through different server functions, and both must clear the
    // earlier work. The rounds run on the same team, so the second starts with the player who was
    // invited back in the first.
    const Parting partings[] = {
        { "removed by the coach",
            [&] {
                return call(
                    "remove_team_member", { { "p_user_id", player.userId.toStdString() } }, &coach);
            } },
        { "left", [&] { return call("leave_team", Json::object(), &player); } },
    };
    // Numbers the plans "-again1" and "-again2", so the second round does not repeat an id and its
    // counts concern its own plan only.
    int round = 0;
    for (const Parting& p : partings) {
        SCOPED_TRACE(p.name);
        const std::string plan = teamId.left(8).toStdString() + "-again" + std::to_string(++round);
        ASSERT_EQ(client()
                      .rest("POST", "/team_training_plans", &coach,
                          { { "id", plan }, { "team_id", t }, { "status", "published" },
                              { "gsk_version", 1 } })
                      .status,
            201);
        // A completed plan and, below, one right answer: together they make the player ready,
        // which gives the fresh start something to clear.
        ASSERT_EQ(client()
                      .rest("POST", "/team_plan_progress", &player,
                          { { "plan_id", plan }, { "team_id", t },
                              { "user_id", player.userId.toStdString() }, { "status", "completed" },
                              { "items_completed", 1 }, { "total_items", 1 } })
                      .status,
            201);
        ASSERT_EQ(client()
                      .rest("POST", "/team_exercise_results", &player,
                          { { "plan_id", plan }, { "team_id", t },
                              { "user_id", player.userId.toStdString() }, { "item_key", "i1" },
                              { "kind", "next_position" }, { "level", 0 }, { "outcome", "right" } })
                      .status,
            201);
        const auto rows = [&](const char* function) {
            return client()
                .rest("POST", QStringLiteral("/rpc/") + function, &coach, { { "p_plan_id", plan } })
                .json();
        };
        // These two checks show that there was work to lose. Without them the empty results after
        // the return would prove nothing.
        ASSERT_EQ(rows("get_team_plan_progress").size(), 1u);
        ASSERT_EQ(rows("get_team_plan_readiness")[0]["ready"], true);

        // Only after the departure can the player join again, since a member is turned away. A new
        // invitation is needed because each one takes a single join.
        const HttpResult r = p.part();
        ASSERT_LT(r.status, 300) << r.body.toStdString();
        ASSERT_EQ(join(player, invite("player")).status, 200);

        EXPECT_EQ(rows("get_team_plan_progress"), Json::array());
        // The two functions differ for a member without work: progress returns no row, while
        // readiness still lists the player, with no answers and not ready.
        const Json ready = rows("get_team_plan_readiness");
        ASSERT_EQ(ready.size(), 1u) << ready.dump();
        EXPECT_EQ(ready[0]["user_id"], player.userId.toStdString());
        EXPECT_EQ(ready[0]["answered"], 0);
        EXPECT_EQ(ready[0]["ready"], false) << ready.dump();
        // Asked by the player about their own answers, so the earlier results are gone for them
        // too and not merely hidden from the coach.
        EXPECT_EQ(
            client()
                .rest("GET", "/team_exercise_results?plan_id=eq." + QString::fromStdString(plan),
                    &player)
                .json(),
            Json::array());
    }
}

TEST_F(TeamsTest, PlanProgressReadinessAndTheWeeklyLeaderboard)
{
    const std::string t = teamId.toStdString();
    const std::string plan = teamId.left(8).toStdString() + "-week";
    ASSERT_EQ(client()
                  .rest("POST", "/team_training_plans", &coach,
                      { { "id", plan }, { "team_id", t }, { "status", "published" },
                          { "gsk_version", 1 } })
                  .status,
        201);
    // The progress comes first because readiness needs a finished plan. The same completion is
    // counted by the leaderboard at the end.
    ASSERT_EQ(
        client()
            .rest("POST", "/team_plan_progress", &player,
                { { "plan_id", plan }, { "team_id", t }, { "user_id", player.userId.toStdString() },
                    { "status", "completed" }, { "items_completed", 3 }, { "total_items", 3 } })
            .status,
        201);
    ASSERT_EQ(client()
                  .rest("POST", "/team_player_achievements", &player,
                      { { "team_id", t }, { "player_id", player.userId.toStdString() },
                          { "achievement_id", "planStudent1" }, { "points_awarded", 20 } },
                      { { "Prefer", "resolution=merge-duplicates" } })
                  .status,
        201);
    // The player is a member but names the coach as the one who earned the achievement. Points can
    // be recorded only for oneself.
    EXPECT_EQ(client()
                  .rest("POST", "/team_player_achievements", &player,
                      { { "team_id", t }, { "player_id", coach.userId.toStdString() },
                          { "achievement_id", "firstSteps" }, { "points_awarded", 10 } })
                  .status,
        403);
    const Json planArgs = { { "p_plan_id", plan } };
    // Returns the whole response and takes the caller, because the same functions are tried by
    // accounts that must be refused, where the status matters and not the rows.
    auto rows = [&](const char* function, const Account* as) {
        return client().rest("POST", QStringLiteral("/rpc/") + function, as, planArgs);
    };
    // Progress on a plan is open to the player and the coach, while readiness, below, is refused
    // to the player. The outsider gets a 403 from the function, where a plain table read would
    // give an empty list.
    EXPECT_EQ(rows("get_team_plan_progress", &player).json().size(), 1u);
    EXPECT_EQ(rows("get_team_plan_progress", &coach).json().size(), 1u);
    EXPECT_EQ(rows("get_team_plan_progress", &outsider).status, 403);
    EXPECT_EQ(rows("get_team_plan_readiness", &player).status, 403);
    Json ready = rows("get_team_plan_readiness", &coach).json();
    // One row although the team has three members: the owner and the coach are not listed as
    // students.
    ASSERT_EQ(ready.size(), 1u) << ready.dump();
    EXPECT_EQ(ready[0]["user_id"], player.userId.toStdString());
    EXPECT_EQ(ready[0]["answered"], 0);
    EXPECT_TRUE(ready[0]["last_answered_at"].is_null());
    EXPECT_EQ(ready[0]["ready"], true) << "completed, nothing answered wrong";
    // The latest answer of each item counts: "off" on one item, then right on it again.
    const auto answer = [&](const char* item, const char* outcome) {
        // A plain insert without the merge preference, so a repeated item adds a row. The answers
        // form a history, and readiness has to pick the latest of each item.
        return client()
            .rest("POST", "/team_exercise_results", &player,
                { { "plan_id", plan }, { "team_id", t }, { "user_id", player.userId.toStdString() },
                    { "item_key", item }, { "kind", "next_position" }, { "level", 0 },
                    { "outcome", outcome } })
            .status;
    };
    // Three items with one answer each give answered 3, right 1 and close 1. The "off" on i2 keeps
    // the player from being ready even though the plan is completed.
    ASSERT_EQ(answer("i1", "right"), 201);
    ASSERT_EQ(answer("i2", "off"), 201);
    ASSERT_EQ(answer("i3", "close"), 201);
    ready = rows("get_team_plan_readiness", &coach).json();
    ASSERT_EQ(ready.size(), 1u) << ready.dump();
    EXPECT_EQ(ready[0]["answered"], 3);
    EXPECT_EQ(ready[0]["right"], 1);
    EXPECT_EQ(ready[0]["close"], 1);
    EXPECT_TRUE(ready[0]["last_answered_at"].is_string());
    EXPECT_EQ(ready[0]["ready"], false);
    // The fourth row corrects i2. Rows are counted, so answered becomes 4, but the latest answers
    // are now right, right and close. The player is ready, which shows that "close" does not stand
    // in the way.
    ASSERT_EQ(answer("i2", "right"), 201);
    ready = rows("get_team_plan_readiness", &coach).json();
    EXPECT_EQ(ready[0]["answered"], 4);
    EXPECT_EQ(ready[0]["ready"], true) << ready.dump();

    // The leaderboard is off until the owner turns it on, and even a member is told so instead of
    // getting an empty list.
    HttpResult r = call("get_team_leaderboard", Json::object(), &player);
    EXPECT_NE(message(r).find("Leaderboard disabled"), std::string::npos) << r.body.toStdString();
    ASSERT_EQ(
        client()
            .rest("PATCH", "/teams?id=eq." + teamId, &owner, { { "leaderboard_enabled", true } })
            .status,
        204);
    // The player may not change the setting. The row rules leave no row to update, so the answer
    // is an empty list and not an error, and the leaderboard can still be read afterwards.
    EXPECT_EQ(
        client()
            .rest("PATCH", "/teams?id=eq." + teamId, &player, { { "leaderboard_enabled", false } },
                { { "Prefer", "return=representation" } })
            .json(),
        Json::array());
    r = call("get_team_leaderboard", Json::object(), &player);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_TRUE(r.json()["week_start"].is_string());
    // The 20 points come from the achievement and the completed count of 1 from the plan, so two
    // sources meet in one entry.
    const Json top = r.json()["rankings"][0];
    EXPECT_EQ(top["user_id"], player.userId.toStdString());
    EXPECT_EQ(top["points"], 20);
    EXPECT_EQ(top["completed_count"], 1);
    EXPECT_EQ(top["rank"], 1);
    // All three members are ranked, including the owner and the coach, who have earned nothing.
    EXPECT_EQ(r.json()["rankings"].size(), 3u);
    EXPECT_EQ(call("get_team_leaderboard", Json::object(), &outsider).status, 403);

    // Personal plans are their owner's alone.
    ASSERT_EQ(client()
                  .rest("POST", "/personal_plans", &player,
                      { { "id", plan + "-mine" }, { "user_id", player.userId.toStdString() },
                          { "encrypted_data", "ZA==" }, { "data_nonce", "bg==" } })
                  .status,
        201);
    // The request has no filter, so it is the row rules alone that keep the player's plan from the
    // coach, although they share a team.
    EXPECT_EQ(client().rest("GET", "/personal_plans", &coach).json(), Json::array());
    EXPECT_EQ(client().rest("GET", "/personal_plans", &player).json().size(), 1u);
}

// Follows a change of the team key from version 1 to 2. One member claims the rotation, puts the
// re-encrypted values aside one by one, and the completion then moves them all into place
// together. Until then members go on reading the old values. Old content is "b2xk" and new content
// "bmV3" throughout, so each check shows which side of the switch a row is on.
TEST_F(TeamsTest, KeyRotationStagesEverythingAndSwitchesAtCompletion)
{
    const std::string t = teamId.toStdString();
    const std::string play = teamId.left(8).toStdString() + "-rot-play";
    const std::string plan = teamId.left(8).toStdString() + "-rot-plan";
    ASSERT_EQ(client()
                  .rest("POST", "/team_strategies", &coach,
                      { { "id", play }, { "team_id", t }, { "wrapped_dek", "b2xk" },
                          { "dek_wrap_nonce", "bjE=" }, { "gsk_version", 1 } })
                  .status,
        201);
    ASSERT_EQ(
        client()
            .rest("POST", "/team_training_plans", &coach,
                { { "id", plan }, { "team_id", t }, { "encrypted_data", "b2xk" },
                    { "data_nonce", "bjE=" }, { "gsk_version", 1 }, { "status", "published" } })
            .status,
        201);
    ASSERT_EQ(client()
                  .rest("POST", "/team_member_positions", &coach,
                      { { "team_id", t }, { "user_id", player.userId.toStdString() },
                          { "encrypted_position", "b2xk" }, { "position_nonce", "bjE=" },
                          { "gsk_version", 1 } })
                  .status,
        201);
    HttpResult r = client().rest("POST", "/team_threads", &player,
        { { "team_id", t }, { "anchor_type", "strategy" }, { "strategy_id", play },
            { "created_by", player.userId.toStdString() } },
        { { "Prefer", "return=representation" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const std::string thread = r.json()[0]["id"];
    r = client().rest("POST", "/team_thread_messages", &player,
        { { "thread_id", thread }, { "team_id", t }, { "author_id", player.userId.toStdString() },
            { "encrypted_body", "b2xk" }, { "body_nonce", "bjE=" }, { "gsk_version", 1 } },
        { { "Prefer", "return=representation" } });
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const std::string messageId = r.json()[0]["id"];
    // Left unused on purpose. It carries key version 1 and so has to be revoked when the rotation
    // completes.
    const std::string openInvite = invite("player");

    // Refusals before and around the claim.
    struct Refusal {
        const char* function;
        Json arguments;
        const Account* as;
        int status;
        const char* text;
    };
    // All of these must be refused while no rotation is under way. The first two lack the right,
    // the third starts from version 2 when the team is at 1, and the last tries to stage without a
    // claim. Their order does not matter, but they must come before the claim that succeeds.
    const Refusal before[] = {
        { "claim_gsk_rotation", { { "p_from_version", 1 } }, &player, 403,
            "Insufficient permissions" },
        { "claim_gsk_rotation", { { "p_from_version", 1 } }, &outsider, 403,
            "Insufficient permissions" },
        { "claim_gsk_rotation", { { "p_from_version", 2 } }, &coach, 400, "GSK version mismatch" },
        { "stage_strategy_dek",
            { { "p_strategy_id", play }, { "p_wrapped_dek", "x" }, { "p_dek_wrap_nonce", "y" } },
            &coach, 400, "No rotation claimed" },
    };
    for (const Refusal& c : before) {
        SCOPED_TRACE(c.function);
        r = call(c.function, c.arguments, c.as);
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        EXPECT_NE(message(r).find(c.text), std::string::npos) << r.body.toStdString();
    }
    // The version given is the one the claimer believes to be current, so a member with an
    // outdated view cannot start a rotation.
    ASSERT_EQ(call("claim_gsk_rotation", { { "p_from_version", 1 } }, &coach).status, 204);
    // The claim is exclusive, and even the owner cannot take it over from the coach.
    r = call("claim_gsk_rotation", { { "p_from_version", 1 } }, &owner);
    EXPECT_NE(message(r).find("Rotation already in progress"), std::string::npos)
        << r.body.toStdString();

    struct Stage {
        const char* function;
        Json arguments;
    };
    // One entry for each kind of content that is staged singly: a member's copy of the team key, a
    // play's own key, a plan and a position. Messages are staged in batches further down. Only the
    // player's envelope is among them, which the first attempt to complete depends on.
    const Stage stages[] = {
        { "stage_member_envelope",
            { { "p_user_id", player.userId.toStdString() }, { "p_wrapped_gsk", "bmV3" },
                { "p_gsk_wrap_nonce", "bjI=" }, { "p_ephemeral_key", "ZXBo" } } },
        { "stage_strategy_dek",
            { { "p_strategy_id", play }, { "p_wrapped_dek", "bmV3" },
                { "p_dek_wrap_nonce", "bjI=" } } },
        { "stage_plan_payload",
            { { "p_plan_id", plan }, { "p_encrypted_data", "bmV3" }, { "p_data_nonce", "bjI=" } } },
        { "stage_position_payload",
            { { "p_user_id", player.userId.toStdString() }, { "p_encrypted_position", "bmV3" },
                { "p_position_nonce", "bjI=" } } },
    };
    // Each call is made twice with the same arguments, by the coach and then by the owner. Since
    // nothing but the caller differs, the refusal is about who holds the claim.
    for (const Stage& c : stages) {
        SCOPED_TRACE(c.function);
        r = call(c.function, c.arguments, &coach);
        EXPECT_EQ(r.status, 204) << r.body.toStdString();
        r = call(c.function, c.arguments, &owner);
        EXPECT_NE(message(r).find("No rotation claimed"), std::string::npos)
            << "only the claimer stages: " << r.body.toStdString();
    }
    // Messages go as a list in one call, and the answer is the number staged, here 1.
    r = call("stage_thread_messages",
        { { "p_items",
            Json::array({ { { "id", messageId }, { "body", "bmV3" }, { "nonce", "bjI=" } } }) } },
        &coach);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json(), 1);
    // The claim alone does not allow an envelope for just anyone: the new key can be wrapped only
    // for active members.
    r = call("stage_member_envelope",
        { { "p_user_id", outsider.userId.toStdString() }, { "p_wrapped_gsk", "x" },
            { "p_gsk_wrap_nonce", "y" }, { "p_ephemeral_key", "z" } },
        &coach);
    EXPECT_NE(message(r).find("Not an active member"), std::string::npos) << r.body.toStdString();

    // A byte column as REST returns it: PostgreSQL's hex text of the stored bytes.
    const auto bytes = [](const Json& v) {
        // The stored text b2xk arrives as \x6232786b. The two-character prefix is cut off and the
        // rest is turned back into the four characters. The preview of an invitation uses base64
        // for its byte columns, so this helper would not fit there.
        const QByteArray text = QByteArray::fromStdString(v.get<std::string>());
        return QByteArray::fromHex(text.startsWith("\\x") ? text.mid(2) : text);
    };
    // Reads as the player, who takes no part in the rotation, and reads anew each time. It
    // therefore serves both for the old value before the switch and for the new one after it.
    const auto playRow = [&] {
        return client()
            .rest("GET", "/team_strategies?id=eq." + QString::fromStdString(play), &player)
            .json()[0];
    };
    EXPECT_EQ(bytes(playRow()["wrapped_dek"]), "b2xk") << "staged values stay hidden";
    EXPECT_EQ(client().rest("GET", "/team_gsk_staged_strategies", &player).json(), Json::array());

    // The new version must be exactly one above the current: 3 is refused when the team is at 1.
    // The refusal must not end the claim, because the staging and the completion below still rely
    // on it.
    r = call("complete_gsk_rotation",
        { { "p_new_version", 3 }, { "p_encrypted_name", "bg==" }, { "p_name_nonce", "bg==" } },
        &coach);
    EXPECT_NE(message(r).find("GSK version mismatch"), std::string::npos) << r.body.toStdString();
    // Sent twice, unchanged. The first attempt fails for the missing envelopes and the second
    // succeeds, so a refused completion loses nothing that was staged.
    const Json complete { { "p_new_version", 2 }, { "p_encrypted_name", "bmV3bmFtZQ==" },
        { "p_name_nonce", "bjI=" }, { "p_encrypted_folders", "Zm9s" },
        { "p_folders_nonce", "bjI=" } };
    // Every active member holding a key needs an envelope of the new key first.
    r = call("complete_gsk_rotation", complete, &coach);
    EXPECT_NE(
        message(r).find("Rotation incomplete: a member has no staged envelope"), std::string::npos)
        << r.body.toStdString();
    // The player's envelope was staged above, so these two complete the set. The coach needs one
    // as well, although it is the coach who carries out the rotation.
    for (const Account* a : { &owner, &coach }) {
        r = call("stage_member_envelope",
            { { "p_user_id", a->userId.toStdString() }, { "p_wrapped_gsk", "bmV3" },
                { "p_gsk_wrap_nonce", "bjI=" }, { "p_ephemeral_key", "ZXBo" } },
            &coach);
        ASSERT_EQ(r.status, 204) << r.body.toStdString();
    }
    r = call("complete_gsk_rotation", complete, &coach);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // Only the open invitation is counted. The two that SetUp made had already spent their single
    // use.
    EXPECT_EQ(r.json()["invitations_revoked"], 1);

    // From here on the checks go through each kind of content once, read by the player. A kind
    // left on the old key would be unreadable to members once they hold only the new one.
    const Json team = client().rest("GET", "/teams?id=eq." + teamId, &player).json()[0];
    EXPECT_EQ(team["gsk_version"], 2);
    EXPECT_EQ(team["pending_rekey"], false);
    EXPECT_EQ(bytes(team["encrypted_name"]), "bmV3bmFtZQ==");
    // The folders were re-encrypted too and count as a new write, so their version moves from 0 to
    // 1. A client still holding version 0 will then meet a conflict and not overwrite them.
    EXPECT_EQ(team["folders_version"], 1);
    const Json row = playRow();
    EXPECT_EQ(bytes(row["wrapped_dek"]), "bmV3");
    EXPECT_EQ(row["gsk_version"], 2);
    const Json m = member(player)[0];
    EXPECT_EQ(bytes(m["wrapped_gsk"]), "bmV3");
    EXPECT_EQ(bytes(m["gsk_wrap_ephemeral_key"]), "ZXBo");
    EXPECT_EQ(m["gsk_version"], 2);
    EXPECT_EQ(bytes(client()
                        .rest("GET", "/team_training_plans?id=eq." + QString::fromStdString(plan),
                            &player)
                        .json()[0]["encrypted_data"]),
        "bmV3");
    EXPECT_EQ(
        bytes(client()
                  .rest("GET", "/team_thread_messages?id=eq." + QString::fromStdString(messageId),
                      &player)
                  .json()[0]["encrypted_body"]),
        "bmV3");
    EXPECT_EQ(bytes(client()
                        .rest("GET", "/team_member_positions?team_id=eq." + teamId, &player)
                        .json()[0]["encrypted_position"]),
        "bmV3");
    // Revoked by the rotation, and still named for it.
    EXPECT_NE(
        message(join(outsider, openInvite)).find("expired after key rotation"), std::string::npos)
        << "the open invitation of the old key was revoked";
    EXPECT_EQ(
        client()
            .rest("GET", "/team_invitations?token_hash=eq." + QString::fromStdString(openInvite),
                &owner)
            .json()[0]["revoked_at"]
            .is_null(),
        false);
    // Completion releases the claim: the coach who held it can no longer stage.
    r = call("stage_strategy_dek",
        { { "p_strategy_id", play }, { "p_wrapped_dek", "x" }, { "p_dek_wrap_nonce", "y" } },
        &coach);
    EXPECT_NE(message(r).find("No rotation claimed"), std::string::npos) << "the claim ended";
    // The next rotation starts from version 2 and may be claimed by someone else, so neither the
    // old version nor the old claimer lingers.
    EXPECT_EQ(call("claim_gsk_rotation", { { "p_from_version", 2 } }, &owner).status, 204);
}

// Views are rows of their own: the viewer writes them, the owner and coaches read the team's and
// mark questions resolved; the figures are counted from the rows.
TEST_F(TeamsTest, ViewRowsTheirRulesAndTheFiguresFromThem)
{
    const std::string t = teamId.toStdString();
    // Only the first play is viewed. The second exists to show how the figures look for a play
    // without views.
    const std::string play = teamId.left(8).toStdString() + "-stats";
    const std::string other = teamId.left(8).toStdString() + "-other";
    for (const std::string& id : { play, other }) {
        ASSERT_EQ(client()
                      .rest("POST", "/team_strategies", &coach,
                          { { "id", id }, { "team_id", t }, { "gsk_version", 1 } })
                      .status,
            201);
    }
    const std::string p = player.userId.toStdString();
    // Pads the number to twelve digits, so 3 gives 00000000-0000-4000-8000-000000000003. The
    // client chooses the id of a view, and that is what lets a later update or a repeated upload
    // find the same row.
    auto uuid = [](int n) {
        return QStringLiteral("00000000-0000-4000-8000-%1")
            .arg(n, 12, 10, QChar('0'))
            .toStdString();
    };
    // The viewer is always the account making the request. The cases in which the two differ write
    // their row out in full instead.
    auto start = [&](int n, const std::string& strategy, const Account* as, const char* at) {
        return client().rest("POST", "/team_strategy_views", as,
            { { "id", uuid(n) }, { "team_id", t }, { "team_strategy_id", strategy },
                { "viewer_id", as->userId.toStdString() }, { "viewed_at", at } });
    };
    // Asks for the row back, because an accepted update may still have had some of its columns
    // dropped. An empty list means that the caller could not update the row at all.
    auto finish = [&](int n, const Account* as, Json columns) {
        return client().rest("PATCH",
            QString::fromStdString("/team_strategy_views?id=eq." + uuid(n)), as, columns,
            { { "Prefer", "return=representation" } });
    };
    // The figures further down rest on three views: the player's first, completed after 30
    // seconds; the player's second, 10 seconds and a question; and the coach's, 5 seconds.
    ASSERT_EQ(start(1, play, &player, "2026-03-02T10:00:00Z").status, 201);
    ASSERT_LT(finish(1, &player,
                  { { "view_duration_seconds", 30 }, { "completion_status", "completed" },
                      { "frames_viewed", 10 }, { "total_frames", 10 } })
                  .status,
        300);
    ASSERT_EQ(start(2, play, &player, "2026-03-03T10:00:00Z").status, 201);
    ASSERT_LT(finish(2, &player,
                  { { "view_duration_seconds", 10 }, { "completion_status", "needs_clarification" },
                      { "feedback_text", "Who covers the wing?" },
                      { "feedback_at", "2026-03-03T10:01:00Z" } })
                  .status,
        300);
    // A view queued offline arrives whole, as an upsert on its id; sent twice it stays one row.
    for (int i = 0; i < 2; ++i) {
        const HttpResult r = client().rest("POST", "/team_strategy_views?on_conflict=id", &coach,
            { { "id", uuid(3) }, { "team_id", t }, { "team_strategy_id", play },
                { "viewer_id", coach.userId.toStdString() },
                { "viewed_at", "2026-03-04T10:00:00Z" }, { "view_duration_seconds", 5 },
                { "completion_status", "viewed" }, { "frames_viewed", 2 }, { "total_frames", 10 } },
            { { "Prefer", "resolution=merge-duplicates" } });
        ASSERT_EQ(r.status, 201) << r.body.toStdString();
    }

    // Nobody files a view for someone else, under another team's play, or from outside the team.
    EXPECT_EQ(client()
                  .rest("POST", "/team_strategy_views", &player,
                      { { "id", uuid(4) }, { "team_id", t }, { "team_strategy_id", play },
                          { "viewer_id", coach.userId.toStdString() } })
                  .status,
        403);
    EXPECT_EQ(start(5, play, &outsider, "2026-03-02T10:00:00Z").status, 403);
    // The viewer cannot resolve their own question; a coach resolves it and changes nothing else.
    HttpResult r = finish(2, &player,
        { { "resolved_by", p }, { "resolved_at", "2026-03-05T00:00:00Z" },
            { "view_duration_seconds", 11 } });
    // The update succeeds, but only in part: the two resolve columns are dropped while the
    // duration goes from 10 to 11. The average below therefore counts 11 for this view.
    ASSERT_LT(r.status, 300) << r.body.toStdString();
    EXPECT_TRUE(r.json()[0]["resolved_at"].is_null());
    EXPECT_EQ(r.json()[0]["view_duration_seconds"], 11);
    r = finish(2, &coach,
        { { "resolved_by", coach.userId.toStdString() }, { "resolved_at", "2026-03-05T00:00:00Z" },
            { "completion_status", "completed" }, { "viewer_id", coach.userId.toStdString() } });
    // Of the four columns sent by the coach just the two that resolve the question take effect.
    // The status and the viewer checked below are still what the player wrote.
    ASSERT_LT(r.status, 300) << r.body.toStdString();
    ASSERT_EQ(r.json().size(), 1u);
    EXPECT_EQ(r.json()[0]["resolved_by"], coach.userId.toStdString());
    EXPECT_EQ(r.json()[0]["completion_status"], "needs_clarification");
    EXPECT_EQ(r.json()[0]["viewer_id"], p);
    EXPECT_EQ(finish(1, &outsider, { { "resolved_by", p } }).json(), Json::array());
    // A player reads their own views only; the owner and coaches read the team's.
    const QString all = "/team_strategy_views?team_id=eq." + teamId;
    // The player made two of the three views. The owner made none and sees all three, so the wider
    // access comes from the role.
    EXPECT_EQ(client().rest("GET", all, &player).json().size(), 2u);
    EXPECT_EQ(client().rest("GET", all, &owner).json().size(), 3u);
    EXPECT_EQ(client().rest("GET", all, &outsider).json(), Json::array());

    // Without a play's id the figures cover the whole team: two plays, of which one was viewed,
    // with three views by two people.
    r = call("get_team_strategy_stats", Json::object(), &coach);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    EXPECT_EQ(r.json()["team_id"], t);
    EXPECT_EQ(r.json()["total_strategies"], 2);
    EXPECT_EQ(r.json()["total_views"], 3);
    EXPECT_EQ(r.json()["unique_viewers"], 2);
    EXPECT_EQ(r.json()["strategies_with_views"], 1);
    // The JSON library treats 3 and 3.0 as equal, so the comparison above would accept either. A
    // client that reads the field as an integer needs this stricter check.
    EXPECT_TRUE(r.json()["total_views"].is_number_integer());
    // One of the three views was completed, which gives 33.3 percent. A question asked counts as
    // not completed.
    EXPECT_NEAR(r.json()["avg_completion_rate"].get<double>(), 100.0 / 3, 1e-9);
    r = call("get_team_strategy_stats", { { "p_team_strategy_id", play } }, &owner);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json one = r.json();
    EXPECT_EQ(one["strategy_id"], play);
    EXPECT_EQ(one["total_views"], 3);
    EXPECT_EQ(one["unique_viewers"], 2);
    // (30 + 11 + 5) / 3 is about 15.33 seconds. These are the durations the clients sent, unlike
    // the watch time in the player's own statistics below.
    EXPECT_NEAR(one["avg_duration_seconds"].get<double>(), (30 + 11 + 5) / 3.0, 1e-9);
    EXPECT_EQ(one["completed_count"], 1);
    EXPECT_EQ(one["needs_clarification_count"], 1);
    ASSERT_EQ(one["viewer_breakdown"].size(), 2u) << one.dump();
    // The coach comes first with one view against the player's two, so the list does not put the
    // most views at the top. The coach's view bears the latest date of the three.
    EXPECT_EQ(one["viewer_breakdown"][0]["viewer_id"], coach.userId.toStdString());
    EXPECT_EQ(one["viewer_breakdown"][1]["viewer_id"], p);
    EXPECT_EQ(one["viewer_breakdown"][1]["view_count"], 2);
    // Taken from the view of 3 March. The completed one of 2 March is older and does not show
    // here, though it still counts in completed_count.
    EXPECT_EQ(one["viewer_breakdown"][1]["latest_status"], "needs_clarification");
    ASSERT_EQ(one["clarifications"].size(), 1u);
    // A question stays in the list after it has been resolved, together with the name of the one
    // who resolved it.
    EXPECT_EQ(one["clarifications"][0]["view_id"], uuid(2));
    EXPECT_EQ(one["clarifications"][0]["feedback_text"], "Who covers the wing?");
    EXPECT_EQ(one["clarifications"][0]["resolved_by"], coach.userId.toStdString());
    // A play without views gives zeros and an empty list. The average is 0.0 and not null,
    // although there is nothing to divide by.
    r = call("get_team_strategy_stats", { { "p_team_strategy_id", other } }, &owner);
    EXPECT_EQ(r.json()["total_views"], 0);
    EXPECT_EQ(r.json()["avg_duration_seconds"], 0.0);
    EXPECT_EQ(r.json()["viewer_breakdown"], Json::array());
    EXPECT_EQ(call("get_team_strategy_stats", Json::object(), &player).status, 403);
    EXPECT_EQ(call("get_team_strategy_stats", Json::object(), &outsider).status, 403);

    ASSERT_EQ(client()
                  .rest("POST", "/team_player_achievements", &player,
                      { { "team_id", t }, { "player_id", player.userId.toStdString() },
                          { "achievement_id", "firstSteps" }, { "points_awarded", 10 } })
                  .status,
        201);
    // These statistics are about the caller, so a player may ask for them where the team's figures
    // were refused.
    r = call("get_player_gamification_stats", Json::object(), &player);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // Repeated views of one play count once here, whereas the team figures counted each of them.
    EXPECT_EQ(r.json()["total_views"], 1) << "two views of one play";
    EXPECT_EQ(r.json()["total_completions"], 1);
    // The durations that the player sent add up to 41 seconds, yet none of it counts. The views
    // were opened and finished within moments by the server's clock, and the early start times
    // sent with them do not help.
    EXPECT_EQ(r.json()["total_watch_time_seconds"], 0)
        << "none stood open on the server's clock, whatever start it was given";
    EXPECT_EQ(r.json()["first_view_completions"], 1);
    EXPECT_EQ(r.json()["unlocked_achievement_ids"], Json::array({ "firstSteps" }));
    EXPECT_EQ(r.json()["total_points"], 10);
    EXPECT_EQ(r.json()["weekly_points"], 10);
    EXPECT_EQ(r.json()["plans_completed"], 0);
    // The coach asks about the same team and gets no points, so the player's ten were not added up
    // for the team.
    r = call("get_player_gamification_stats", Json::object(), &coach);
    EXPECT_EQ(r.json()["total_points"], 0) << "the caller's own counters";
    EXPECT_EQ(call("get_player_gamification_stats", Json::object(), &outsider).status, 403);
}

// The team's channels as the application opens them: a member hears each of the team's tables
// (a coach the invitations, which players do not read), an outsider on the very same channels
// nothing, and the team's own channel no other team.
TEST_F(TeamsTest, EveryTeamChannelReachesMembersOnly)
{
    const std::string t = teamId.toStdString();
    const std::string p = player.userId.toStdString();
    struct Listened {
        const char* topic;
        const char* table;
        const char* event;
        const char* column;
    };
    // Two rows share the topic team_threads, because threads and their messages are heard on one
    // channel. The teams table is matched by its own id, the others by their team_id.
    const Listened listened[] = {
        { "teams", "teams", "UPDATE", "id" },
        { "team_strategies", "team_strategies", "*", "team_id" },
        { "team_training_plans", "team_training_plans", "*", "team_id" },
        { "team_member_positions", "team_member_positions", "*", "team_id" },
        { "team_threads", "team_threads", "*", "team_id" },
        { "team_threads", "team_thread_messages", "*", "team_id" },
        { "team_members", "team_members", "*", "team_id" },
        { "team_invitations", "team_invitations", "*", "team_id" },
    };
    // Groups the eight rows by topic into seven channels, since a channel is joined once with all
    // its bindings. A new entry starts as a null value, which push_back turns into an array.
    std::map<std::string, Json> bindings;
    for (const Listened& l : listened) {
        bindings[std::string("realtime:") + l.topic + ":" + t].push_back(
            { { "event", l.event }, { "schema", "public" }, { "table", l.table },
                { "filter", std::string(l.column) + "=eq." + t } });
    }
    const std::string invitations = "realtime:team_invitations:" + t;
    // Three separate connections, so that what reaches one account is not mixed with what reaches
    // another. The name member hides the fixture's method of that name within this test.
    ChannelClient member(*s_standin);
    ChannelClient staff(*s_standin);
    ChannelClient outside(*s_standin);
    // The coach's connection joins the invitations channel and the player's joins all the others,
    // following who may read each table. The outsider joins each of them.
    for (const auto& [topic, b] : bindings) {
        ChannelClient& listener = topic == invitations ? staff : member;
        const auto joined
            = listener.join(topic, b, (topic == invitations ? coach : player).accessToken);
        ASSERT_TRUE(joined);
        ASSERT_EQ((*joined)["payload"]["status"], "ok") << joined->dump();
        // The server lists the bindings it accepted. A shorter list would mean that one table is
        // not being listened to, which would otherwise show only as a missing message later.
        ASSERT_EQ((*joined)["payload"]["response"]["postgres_changes"].size(), b.size());
        // Only the presence of an answer is checked. What the outsider must not get is a change,
        // and that is looked at after all the writes.
        ASSERT_TRUE(outside.join(topic, b, outsider.accessToken));
    }

    const Account newcomer = client().signUp(uniqueEmail("newcomer"));
    const Headers rep { { "Prefer", "return=representation" } };
    // Filled by one write and read by a later one. The lambdas capture them by reference, so each
    // sees the value at the time it runs and not the empty text it had when the table was built.
    std::string threadId;
    std::string hash;
    // The helper invite() returns a hash, while the table needs a response. This wraps a status in
    // one. Whether the insert succeeded is checked inside invite().
    auto created = [](int status) {
        HttpResult r;
        r.status = status;
        return r;
    };
    struct Write {
        const char* topic;
        const char* table;
        const char* type; // empty: any
        std::function<HttpResult()> write;
    };
    // The order matters: the thread refers to the plan made before it, the message to the thread,
    // and the join at the end uses the invitation created just above it.
    const Write writes[] = {
        { "teams", "teams", "UPDATE",
            [&] {
                return client().rest(
                    "PATCH", "/teams?id=eq." + teamId, &owner, { { "leaderboard_enabled", true } });
            } },
        { "team_strategies", "team_strategies", "INSERT",
            [&] {
                return client().rest("POST", "/team_strategies", &coach,
                    { { "id", t + "-rt" }, { "team_id", t }, { "gsk_version", 1 } });
            } },
        { "team_training_plans", "team_training_plans", "INSERT",
            [&] {
                return client().rest("POST", "/team_training_plans", &coach,
                    { { "id", t + "-rt-plan" }, { "team_id", t }, { "gsk_version", 1 },
                        { "status", "published" } });
            } },
        { "team_member_positions", "team_member_positions", "INSERT",
            [&] {
                return client().rest("POST", "/team_member_positions", &coach,
                    { { "team_id", t }, { "user_id", p }, { "gsk_version", 1 } });
            } },
        { "team_threads", "team_threads", "INSERT",
            [&] {
                HttpResult r = client().rest("POST", "/team_threads", &player,
                    { { "team_id", t }, { "anchor_type", "plan" }, { "plan_id", t + "-rt-plan" },
                        { "created_by", p } },
                    rep);
                // On failure the body holds an error and no row, so the id is left empty and the
                // loop reports the status.
                threadId = r.status == 201 ? r.json()[0]["id"].get<std::string>() : "";
                return r;
            } },
        { "team_threads", "team_thread_messages", "INSERT",
            [&] {
                return client().rest("POST", "/team_thread_messages", &player,
                    { { "team_id", t }, { "thread_id", threadId }, { "author_id", p },
                        { "encrypted_body", "Yg==" }, { "gsk_version", 1 } });
            } },
        { "team_invitations", "team_invitations", "INSERT",
            [&] {
                hash = invite("player");
                return created(201);
            } },
        { "team_members", "team_members", "", [&] { return join(newcomer, hash); } },
    };
    // Each write is followed by a wait for its own change before the next begins, so a missing
    // message is reported under the table that caused it.
    for (const Write& w : writes) {
        SCOPED_TRACE(w.table);
        const HttpResult r = w.write();
        ASSERT_LT(r.status, 300) << r.status << " " << r.body.toStdString();
        const std::string topic = std::string("realtime:") + w.topic + ":" + t;
        ChannelClient& listener = topic == invitations ? staff : member;
        // The table is matched as well as the topic. A message in a thread also moves the thread's
        // counters, and both changes can arrive on the same channel, so the topic alone could pick
        // the wrong one.
        const auto heard = listener.next([&](const Json& m) {
            return isChange(m) && m["topic"] == topic && m["payload"]["data"]["table"] == w.table;
        });
        ASSERT_TRUE(heard);
        if (*w.type) {
            EXPECT_EQ((*heard)["payload"]["data"]["type"], w.type);
        }
    }
    // Whatever reached the member has reached the outsider by now, if it ever would.
    EXPECT_FALSE(outside.hasMessage(isChange));

    // The player's own second team: its row changes, but the first team's channel stays quiet.
    HttpResult r = client().rest("POST", "/teams", &player,
        { { "owner_id", p }, { "encrypted_name", "bmFtZQ==" }, { "name_nonce", "bm9uY2U=" } }, rep);
    ASSERT_EQ(r.status, 201) << r.body.toStdString();
    const QString second = QString::fromStdString(r.json()[0]["id"].get<std::string>());
    // The player becomes a member of the second team and may therefore read its row. If the
    // channel stays quiet, it is because of its filter and not for lack of access.
    ASSERT_EQ(client()
                  .rest("POST", "/team_members", &player,
                      { { "team_id", second.toStdString() }, { "user_id", p }, { "role", "owner" },
                          { "status", "active" } })
                  .status,
        201);
    // The one returned row proves that the update took place. Otherwise the silence checked next
    // could simply mean that nothing had changed.
    ASSERT_EQ(client()
                  .rest("PATCH", "/teams?id=eq." + second, &player,
                      { { "leaderboard_enabled", true } }, rep)
                  .json()
                  .size(),
        1u);
    // Waiting out the time limit is the expected result. The channel is bound to the first team's
    // id, so a change to the second must not be delivered on it.
    EXPECT_FALSE(member.next(
        [&](const Json& m) { return isChange(m) && m["topic"] == "realtime:teams:" + t; }, 1000));
}

} // namespace
} // namespace velmora::test
