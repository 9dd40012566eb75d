#include "team_standin_fixture.h"

#include "core/errors/business_exceptions.h"
#include "core/links/app_link_urls.h"
#include "core/platform_errors.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

struct Refusal {
    QString type {};
    QString message {};
    QString code {};
    std::optional<QString> operation {};
    std::optional<QString> reason {};
    std::optional<QString> teamId {};
};

Refusal refusalOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TeamInviteExpiredException& e) {
        return { QStringLiteral("expired"), e.message(), e.code().value_or(QString()),
            e.teamOperation(), std::nullopt, e.teamId() };
    } catch (const TeamAccessDeniedException& e) {
        return { QStringLiteral("denied"), e.message(), e.code().value_or(QString()),
            e.teamOperation(), e.reason(), e.teamId() };
    } catch (const std::exception& e) {
        return { .type = QStringLiteral("other"), .message = QString::fromUtf8(e.what()) };
    }
}

class TeamInviteServiceTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        player = member(otherAccount());
    }

    Member player;
};

TEST_F(TeamInviteServiceTest, LinksCarryTheTokenOnlyInTheirFragment)
{
    const TeamInviteResult created = invite(TeamRole::coach, 3);
    const QString token = tokenOf(created.inviteUrl);
    EXPECT_EQ(created.inviteUrl,
        QStringLiteral("https://") + AppLinkUrls::webDomain() + QStringLiteral("/join?t=")
            + team.id() + QLatin1Char('#') + token);
    EXPECT_EQ(token.size(), 44);
    EXPECT_TRUE(token.endsWith(QLatin1Char('=')));
    const QByteArray tokenBytes = KeyManager::decodeShareKeyFromUrl(token);
    EXPECT_EQ(TeamInviteService::buildInviteDeepLink(team.id(), tokenBytes),
        QStringLiteral("velmora://join?t=") + team.id() + QLatin1Char('#') + token);

    const TeamInvitation& row = created.invitation;
    EXPECT_EQ(row.teamId(), team.id());
    EXPECT_EQ(row.role(), TeamRole::coach);
    EXPECT_EQ(row.maxUses(), 3);
    EXPECT_EQ(row.currentUses(), 0);
    EXPECT_EQ(row.gskVersionAtCreation(), 1);
    EXPECT_EQ(row.tokenHash(), TeamCryptoService::hashInviteToken(tokenBytes));
    EXPECT_EQ(row.tokenHash().size(), 64);
    // Nothing the backend keeps names the token.
    const Json sent = journal("/rest/v1/team_invitations", "POST").at(0);
    EXPECT_EQ(sent.dump().find(token.toStdString()), std::string::npos);
    EXPECT_EQ(sent.dump().find(token.left(43).toStdString()), std::string::npos);

    // Shown again to its creator only, and only in its own row.
    EXPECT_EQ(await(owner.invites->inviteUrlOf(row)), created.inviteUrl);
    EXPECT_EQ(await(player.invites->inviteUrlOf(row)), std::nullopt);
    TeamInvitation::Fields moved = row.fields();
    moved.teamId = QStringLiteral("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(await(owner.invites->inviteUrlOf(TeamInvitation(moved))), std::nullopt);
    owner.keys->clearKeys();
    EXPECT_EQ(await(owner.invites->inviteUrlOf(row)), std::nullopt);
}

TEST_F(TeamInviteServiceTest, PreviewAndJoinHandTheGroupKeyOver)
{
    const TeamInviteResult created = invite();
    const QString token = tokenOf(created.inviteUrl);
    const std::vector<TeamInvitation> listed
        = await(owner.invites->getActiveInvitations(team.id()));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id(), created.invitation.id());

    const TeamInvitePreview preview = await(player.invites->previewInvite(team.id(), token));
    EXPECT_EQ(preview.teamName, QStringLiteral("Falcons"));
    EXPECT_EQ(preview.role, TeamRole::player);

    const TeamJoinResult joined = await(player.invites->joinTeam(team.id(), token));
    const TeamMember& m = joined.member;
    EXPECT_EQ(m.teamId(), team.id());
    EXPECT_EQ(m.userId(), player.device->userId);
    EXPECT_EQ(m.role(), TeamRole::player);
    EXPECT_EQ(m.status(), TeamMemberStatus::active);
    EXPECT_EQ(m.gskVersion(), 1);
    EXPECT_EQ(m.publicKeyAlgorithm(), QStringLiteral("X25519"));
    const auto cached = await(player.teamCrypto->getCachedGsk(team.id()));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->gsk, gsk);
    EXPECT_EQ(cached->version, 1);
    const auto pair = await(player.teamCrypto->getStoredTeamKeypair(team.id()));
    ASSERT_TRUE(pair);
    EXPECT_EQ(QString::fromLatin1(pair->publicKey.toBase64()), m.publicKey());
    const auto remote = await(owner.teams->getMember(team.id(), player.device->userId));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->id(), m.id());
    EXPECT_EQ(remote->publicKey(), m.publicKey());
    // The account's backup of the team keys was written.
    const auto backup = await(player.teams->fetchUserEncryptedTeamKeys(player.userId()));
    ASSERT_TRUE(backup);
    EXPECT_TRUE((*backup)["encrypted_team_keys"].is_string()) << backup->dump();
}

// Only the account's backup of the team keys may fail quietly: a join whose group key cannot be
// kept on the device fails, as the team could not be read with it.
TEST_F(TeamInviteServiceTest, AJoinFailsWhenTheGroupKeyCannotBeKept)
{
    fault(Json { { "kind", "status" }, { "status", 500 },
        { "path_prefix", "/rest/v1/user_encryption" }, { "method", "PATCH" } });
    fault(Json { { "kind", "status" }, { "status", 500 },
        { "path_prefix", "/rest/v1/user_encryption" }, { "method", "POST" } });
    const TeamJoinResult joined
        = await(player.invites->joinTeam(team.id(), tokenOf(invite().inviteUrl)));
    EXPECT_EQ(joined.member.status(), TeamMemberStatus::active) << "the backup failed quietly";
    ASSERT_TRUE(await(player.teamCrypto->getCachedGsk(team.id())));
    control("DELETE", "/faults");

    Member other = member(otherAccount());
    other.storage->refusedPrefix = QStringLiteral("gsk_");
    const Refusal refusal
        = refusalOf(failureOf(other.invites->joinTeam(team.id(), tokenOf(invite().inviteUrl))));
    EXPECT_EQ(refusal.type, QStringLiteral("denied"));
    EXPECT_TRUE(refusal.message.startsWith(QStringLiteral("Failed to join team: ")))
        << refusal.message.toStdString();
    EXPECT_EQ(refusal.operation, QStringLiteral("join"));
    EXPECT_FALSE(await(other.teamCrypto->getCachedGsk(team.id())));
}

TEST_F(TeamInviteServiceTest, ASecondJoinIsRefusedAndKeepsThePairTheEnvelopeNeeds)
{
    const QString token = tokenOf(invite().inviteUrl);
    const TeamJoinResult joined = await(player.invites->joinTeam(team.id(), token));
    const auto before = await(player.teamCrypto->getTeamKeypairRaw(team.id()));
    ASSERT_TRUE(before);

    const Refusal refusal = refusalOf(failureOf(player.invites->joinTeam(team.id(), token)));
    EXPECT_EQ(refusal.type, QStringLiteral("denied"));
    EXPECT_EQ(refusal.message, QStringLiteral("You are already a member of this team"));
    EXPECT_EQ(refusal.code, QStringLiteral("TEAM_ACCESS_DENIED"));
    EXPECT_EQ(refusal.reason, QStringLiteral("already_member"));
    EXPECT_EQ(refusal.teamId, team.id());
    const auto after = await(player.teamCrypto->getTeamKeypairRaw(team.id()));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->privateKey, before->privateKey);
    EXPECT_EQ(after->publicKey, joined.member.publicKey());
}

// A member whose role may not revoke (a player, as a demoted coach is) is told so; the link
// stays listed and usable.
TEST_F(TeamInviteServiceTest, ARefusedRevokeIsReportedAsRefused)
{
    await(player.invites->joinTeam(team.id(), tokenOf(invite().inviteUrl)));
    const TeamInviteResult kept = invite();

    const Refusal refusal
        = refusalOf(failureOf(player.invites->revokeInvitation(kept.invitation.id())));
    EXPECT_EQ(refusal.type, QStringLiteral("denied"));
    EXPECT_EQ(refusal.code, QStringLiteral("TEAM_ACCESS_DENIED"));
    EXPECT_EQ(refusal.operation, QStringLiteral("teamInvite.revokeInvitation"));
    EXPECT_EQ(refusal.reason, QStringLiteral("insufficient_permissions"));
    bool listed = false;
    for (const TeamInvitation& open : await(owner.invites->getActiveInvitations(team.id())))
        listed = listed || open.id() == kept.invitation.id();
    EXPECT_TRUE(listed);
    const Member other = member(otherAccount());
    EXPECT_NO_THROW(await(other.invites->previewInvite(team.id(), tokenOf(kept.inviteUrl))));

    // An organiser's revoke goes through.
    EXPECT_NO_THROW(await(owner.invites->revokeInvitation(kept.invitation.id())));
}

TEST_F(TeamInviteServiceTest, UnusableLinksAreToldApart)
{
    const TeamInviteResult revoked = invite();
    await(owner.invites->revokeInvitation(revoked.invitation.id()));
    const TeamInviteResult usedUp = invite(TeamRole::player, 1);
    const Member other = member(otherAccount());
    await(other.invites->joinTeam(team.id(), tokenOf(usedUp.inviteUrl)));
    const TeamInviteResult beforeRotation = invite();
    EXPECT_EQ(await(owner.invites->getActiveInvitations(team.id())).size(), 2u)
        << "used up, not revoked: still listed";

    const QString noLonger = QStringLiteral("This invitation is no longer valid");
    struct Case {
        const char* name;
        QString token;
        const char* type;
        QString message;
    };
    std::vector<Case> cases {
        { "revoked", tokenOf(revoked.inviteUrl), "expired", noLonger },
        { "used up", tokenOf(usedUp.inviteUrl), "expired", noLonger },
        { "unknown token", KeyManager::encodeShareKeyForUrl(crypto->generateKey()), "expired",
            noLonger },
        { "not base64url", QStringLiteral("not*base64!"), "denied", QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control("DELETE", "/journal");
        const Refusal preview
            = refusalOf(failureOf(player.invites->previewInvite(team.id(), c.token)));
        const Refusal join = refusalOf(failureOf(player.invites->joinTeam(team.id(), c.token)));
        EXPECT_EQ(preview.type, QLatin1String(c.type));
        EXPECT_EQ(join.type, QLatin1String(c.type));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(
                preview.message.startsWith(QStringLiteral("Failed to preview invitation: ")))
                << preview.message.toStdString();
            EXPECT_EQ(preview.operation, QStringLiteral("preview_invite"));
            EXPECT_TRUE(join.message.startsWith(QStringLiteral("Failed to join team: ")));
            EXPECT_EQ(join.operation, QStringLiteral("join"));
            EXPECT_TRUE(journal("/rest/v1/rpc/").empty()) << "refused before any call";
        } else {
            EXPECT_EQ(preview.message, c.message);
            EXPECT_EQ(join.message, c.message);
            EXPECT_EQ(preview.code, QStringLiteral("TEAM_INVITE_EXPIRED"));
            EXPECT_EQ(join.operation, QStringLiteral("join"));
        }
    }

    // The key moves on: a link made before says so, also once the rotation revoked it.
    ownerSql(
        QStringLiteral("UPDATE public.teams SET gsk_version = 2 WHERE id = '%1'").arg(team.id()));
    const QString rotated
        = QStringLiteral("This invite link expired when the team key was rotated");
    for (const TeamInviteResult* link : { &beforeRotation, &revoked }) {
        EXPECT_EQ(
            refusalOf(failureOf(player.invites->previewInvite(team.id(), tokenOf(link->inviteUrl))))
                .message,
            rotated);
        EXPECT_EQ(
            refusalOf(failureOf(player.invites->joinTeam(team.id(), tokenOf(link->inviteUrl))))
                .message,
            rotated);
    }
}

// Removed and invited again, a player's device has forgotten their study of the team; the
// coach's rows of the player's progress and answers start afresh too.
TEST_F(TeamInviteServiceTest, AgainInvitedAPlayerBringsNoEarlierStudyToTheCoach)
{
    const QString plan = team.id().left(8) + QStringLiteral("-plan");
    ownerSql(QStringLiteral("INSERT INTO public.team_training_plans (id, team_id, status, "
                            "gsk_version) VALUES ('%1', '%2', 'published', 1)")
                 .arg(plan, team.id()));
    await(player.invites->joinTeam(team.id(), tokenOf(invite().inviteUrl)));
    await(player.teams->upsertPlanProgress({ { "plan_id", plan.toStdString() },
        { "team_id", team.id().toStdString() }, { "user_id", player.userId().toStdString() },
        { "status", "completed" }, { "items_completed", 1 }, { "total_items", 1 } }));
    ASSERT_EQ(await(owner.teams->fetchTeamPlanProgress(plan)).size(), 1u);
    ASSERT_EQ(await(owner.teams->fetchTeamPlanReadiness(plan))[0].value("ready", false), true);

    await(owner.teams->removeMember(team.id(), player.userId()));
    await(player.invites->joinTeam(team.id(), tokenOf(invite().inviteUrl)));
    EXPECT_EQ(await(owner.teams->fetchTeamPlanProgress(plan)), Json::array());
    const Json ready = await(owner.teams->fetchTeamPlanReadiness(plan));
    ASSERT_EQ(ready.size(), 1u) << ready.dump();
    EXPECT_EQ(ready[0].value("ready", true), false) << ready.dump();
}

TEST_F(TeamInviteServiceTest, CreatingNeedsTheDataKey)
{
    owner.keys->clearKeys();
    const Refusal refusal = refusalOf(
        failureOf(owner.invites->createInvitation(team.id(), gsk, 1, TeamRole::player, 5, 24h)));
    EXPECT_EQ(refusal.type, QStringLiteral("denied"));
    EXPECT_TRUE(refusal.message.startsWith(QStringLiteral("Failed to create invitation: ")));
    EXPECT_EQ(refusal.operation, QStringLiteral("create_invite"));
    EXPECT_TRUE(journal("/rest/v1/team_invitations", "POST").empty());
}

TEST(TeamInviteByteColumns, FunctionAnswersGiveBackTheStoredText)
{
    EXPECT_EQ(TeamInviteService::rpcByteaToBase64(Json("WjNO\ncg==")), QStringLiteral("Z3Nr"));
    EXPECT_EQ(TeamInviteService::rpcByteaToBase64(Json(" Wj NOcg==\r\n")), QStringLiteral("Z3Nr"));
    EXPECT_THROW(TeamInviteService::rpcByteaToBase64(Json("*")), FormatError);
    EXPECT_EQ(TeamInviteService::creatorTokenBinding(QStringLiteral("t"), QStringLiteral("h")),
        QStringLiteral("team_invitations.encrypted_token_for_creator:t:h"));
}

} // namespace
} // namespace velmora::testing
