#include "data/repositories/team/remote_team_repository.h"

#include "data/services/crypto/crypto_service.h"

#include "core/errors/business_exceptions.h"

#include "standin_backend.h"

namespace velmora::testing {
namespace {

struct Refusal {
    QString type {};
    QString message {};
    QString code {};
    std::optional<QString> operation {};
    std::optional<QString> reason {};
    std::optional<QString> teamId {};
    bool hasCause = false;
};

Refusal refusalOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TeamOwnershipRefusedException& e) {
        return { QStringLiteral("TeamOwnershipRefusedException"), e.message(),
            e.code().value_or(QString()), e.teamOperation(), e.refusal().name(), e.teamId(),
            e.cause().has_value() };
    } catch (const TeamAccessDeniedException& e) {
        return { QStringLiteral("TeamAccessDeniedException"), e.message(),
            e.code().value_or(QString()), e.teamOperation(), e.reason(), e.teamId(),
            e.cause().has_value() };
    } catch (const std::exception& e) {
        return { .type = QStringLiteral("other"), .message = QString::fromUtf8(e.what()) };
    }
}

QStringList idsOfTeams(const std::vector<Team>& teams)
{
    QStringList ids;
    for (const Team& team : teams)
        ids.push_back(team.id());
    return ids;
}

class RemoteTeamRepositoryTest : public StandinBackendTest {
protected:
    // One member's device: its own account, client and repository.
    struct Member {
        std::unique_ptr<Device> device;
        std::unique_ptr<RemoteTeamRepository> teams;
        QString userId() const { return device->userId; }
    };

    void SetUp() override
    {
        StandinBackendTest::SetUp();
        owner.teams = std::make_unique<RemoteTeamRepository>(device->backend(), nullptr);
        player = member(otherAccount());
    }

    Member member(std::unique_ptr<Device> d)
    {
        Member m { std::move(d), nullptr };
        m.teams = std::make_unique<RemoteTeamRepository>(m.device->backend(), nullptr);
        return m;
    }

    QString publicKey() const
    {
        return QString::fromLatin1(crypto.generateX25519KeyPair().publicKey.toBase64());
    }

    Team newTeam()
    {
        return await(owner.teams->createTeam(
            QStringLiteral("c2VhbGVkIG5hbWU="), QStringLiteral("bm9uY2Vub25jZTE="), publicKey()));
    }

    // A member row as joining by invitation leaves it.
    void addMember(const Team& team, const Member& who, const char* role)
    {
        ownerSql(QStringLiteral("INSERT INTO public.team_members (team_id, user_id, role, status, "
                                "public_key, joined_at) VALUES ('%1', '%2', '%3', 'active', "
                                "'cGs=', now())")
                     .arg(team.id(), who.userId(), QLatin1String(role)));
    }

    // Whether `condition` holds as the database owner sees the rows.
    bool ownerHolds(const QString& condition)
    {
        const Json answer = control("POST", "/sql",
            Json { { "sql",
                QStringLiteral("DO $$ BEGIN IF NOT (%1) THEN RAISE EXCEPTION 'no'; END IF; END $$")
                    .arg(condition)
                    .toStdString() } });
        return !(answer.is_object() && answer.contains("message"));
    }

    CryptoService crypto;
    Member owner { nullptr, nullptr };
    Member player { nullptr, nullptr };
};

TEST_F(RemoteTeamRepositoryTest, CreatedTeamIsReadBackByItsMembersOnly)
{
    const Team team = newTeam();
    EXPECT_EQ(team.ownerId(), device->userId);
    EXPECT_EQ(team.gskVersion(), 1);
    EXPECT_EQ(team.encryptedName(), QStringLiteral("c2VhbGVkIG5hbWU="));
    EXPECT_EQ(team.nameNonce(), QStringLiteral("bm9uY2Vub25jZTE="));
    EXPECT_EQ(team.status(), TeamStatus::active);
    EXPECT_EQ(team.decryptedName(), std::nullopt);
    EXPECT_TRUE(ownerHolds(QStringLiteral("EXISTS (SELECT 1 FROM public.team_audit_log WHERE "
                                          "team_id = '%1' AND action = 'team_created')")
                               .arg(team.id())));

    EXPECT_EQ(await(owner.teams->getTeam(team.id())), team);
    EXPECT_EQ(idsOfTeams(await(owner.teams->getUserTeams())), QStringList { team.id() });
    const auto self = await(owner.teams->getMember(team.id(), device->userId));
    ASSERT_TRUE(self);
    EXPECT_EQ(self->role(), TeamRole::owner);
    EXPECT_EQ(self->status(), TeamMemberStatus::active);
    EXPECT_EQ(self->gskVersion(), 1);
    EXPECT_EQ(self->wrappedGsk(), std::nullopt);

    // Someone else sees nothing, and that is an answer, not a failure.
    EXPECT_EQ(await(player.teams->getTeamChecked(team.id())), std::nullopt);
    EXPECT_TRUE(await(player.teams->getUserTeamsChecked()).empty());
    EXPECT_TRUE(await(player.teams->getTeamMembersChecked(team.id())).empty());

    await(owner.teams->updateTeam(team.id(), true));
    await(owner.teams->updateTeam(team.id(), std::nullopt));
    EXPECT_TRUE(await(owner.teams->getTeam(team.id()))->leaderboardEnabled());
}

TEST_F(RemoteTeamRepositoryTest, MembersComeNamedInJoiningOrder)
{
    const Team team = newTeam();
    Member coach = member(otherAccount());
    Member unnamed = member(otherAccount());
    addMember(team, player, "player");
    addMember(team, coach, "coach");
    addMember(team, unnamed, "player");
    ownerSql(
        QStringLiteral("INSERT INTO public.user_profiles (user_id, display_name, handle) VALUES "
                       "('%1', 'Ana', 'ana_p'), ('%2', NULL, 'coach_c')")
            .arg(player.userId(), coach.userId()));
    const std::vector<TeamMember> members = await(coach.teams->getTeamMembers(team.id()));
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].userId(), device->userId);
    EXPECT_EQ(members[1].displayName(), QStringLiteral("Ana"));
    EXPECT_EQ(members[2].displayName(), QStringLiteral("@coach_c"));
    EXPECT_EQ(members[2].role(), TeamRole::coach);
    EXPECT_EQ(members[3].displayName(), std::nullopt);

    // A failed lookup leaves the names out; a failed read gives none, or raises when checked.
    fault({ { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/rpc/get_team" },
        { "body", R"({"code":"XX000","message":"refused"})" } });
    const std::vector<TeamMember> unnamedList = await(coach.teams->getTeamMembers(team.id()));
    ASSERT_EQ(unnamedList.size(), 4u);
    EXPECT_EQ(unnamedList[1].displayName(), std::nullopt);
    control("DELETE", "/faults");
    fault({ { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/team_members" },
        { "body", R"({"code":"XX000","message":"refused"})" } });
    EXPECT_TRUE(await(coach.teams->getTeamMembers(team.id())).empty());
    EXPECT_TRUE(await(coach.teams->getUserTeams()).empty());
    EXPECT_EQ(await(coach.teams->getMember(team.id(), coach.userId())), std::nullopt);
    EXPECT_NE(failureOf(coach.teams->getTeamMembersChecked(team.id())), nullptr);
    EXPECT_NE(failureOf(coach.teams->getUserTeamsChecked()), nullptr);
    EXPECT_NE(failureOf(coach.teams->getMemberChecked(team.id(), coach.userId())), nullptr);
    control("DELETE", "/faults");

    // The removed are left out, and an all-removed team makes no names call.
    await(owner.teams->removeMember(team.id(), unnamed.userId()));
    EXPECT_EQ(await(owner.teams->getTeamMembers(team.id())).size(), 3u);
    control("DELETE", "/journal");
    EXPECT_TRUE(await(unnamed.teams->getTeamMembers(team.id())).empty());
    EXPECT_TRUE(journal("/rest/v1/rpc/get_team_member_names").empty());
}

TEST_F(RemoteTeamRepositoryTest, RolesGoByName)
{
    // The backend takes only role names: an index would be refused.
    const Team team = newTeam();
    addMember(team, player, "player");
    await(owner.teams->updateMemberRole(team.id(), player.userId(), TeamRole::coach));
    EXPECT_EQ(await(owner.teams->getMember(team.id(), player.userId()))->role(), TeamRole::coach);
    await(owner.teams->updateMemberRole(team.id(), player.userId(), TeamRole::player));
    EXPECT_EQ(await(player.teams->getMember(team.id(), player.userId()))->role(), TeamRole::player);
    EXPECT_EQ(journal("/rest/v1/rpc/set_member_role", "POST").size(), 2u);
}

TEST_F(RemoteTeamRepositoryTest, RefusalsBecomeTeamExceptions)
{
    const Team team = newTeam();
    Member stranger = member(otherAccount());
    addMember(team, player, "player");
    const QString id = team.id();
    const struct {
        const char* name;
        std::function<Task<void>()> call;
        Refusal expected;
    } cases[] = {
        { "owner leaves", [&] { return owner.teams->leaveTeam(id); },
            { "TeamAccessDeniedException", "Transfer ownership or dissolve the team first",
                "TEAM_ACCESS_DENIED", "leave", "owner_must_transfer", id, true } },
        { "stranger leaves", [&] { return stranger.teams->leaveTeam(id); },
            { "TeamAccessDeniedException", "You are not a member of this team",
                "TEAM_ACCESS_DENIED", "leave", "not_member", id, true } },
        { "player dissolves", [&] { return player.teams->dissolveTeam(id); },
            { "TeamAccessDeniedException", "Only the owner can dissolve the team",
                "TEAM_ACCESS_DENIED", "dissolve", "insufficient_permissions", id, true } },
        { "player transfers", [&] { return player.teams->transferOwnership(id, player.userId()); },
            { "TeamAccessDeniedException", "Only the owner can transfer ownership",
                "TEAM_ACCESS_DENIED", "transfer_ownership", "insufficient_permissions", id,
                true } },
        { "claim of an owned team", [&] { return player.teams->claimTeam(id); },
            { "TeamOwnershipRefusedException", "Ownership change refused: Team has an owner",
                "TEAM_OWNERSHIP_REFUSED", "claim_team", "hasOwner", id, true } },
        { "player removes the owner",
            [&]() -> Task<void> { co_await player.teams->removeMember(id, device->userId); },
            { "TeamAccessDeniedException", "You do not have permission to remove this member",
                "TEAM_ACCESS_DENIED", std::nullopt, "insufficient_permissions", id, false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Refusal got = refusalOf(failureOf(c.call()));
        EXPECT_EQ(got.type, c.expected.type);
        EXPECT_EQ(got.message, c.expected.message);
        EXPECT_EQ(got.code, c.expected.code);
        EXPECT_EQ(got.operation, c.expected.operation);
        EXPECT_EQ(got.reason, c.expected.reason);
        EXPECT_EQ(got.teamId, c.expected.teamId);
        EXPECT_EQ(got.hasCause, c.expected.hasCause);
    }
    const Refusal other
        = refusalOf(failureOf(owner.teams->transferOwnership(id, stranger.userId())));
    EXPECT_TRUE(other.message.startsWith(QStringLiteral("Failed to transfer ownership: ")));
    EXPECT_TRUE(other.message.contains(QStringLiteral("Not an active member")))
        << other.message.toStdString();
    EXPECT_EQ(other.reason, std::nullopt);

    // What succeeds: a transfer, a player leaving, a dissolution.
    await(owner.teams->transferOwnership(id, player.userId()));
    EXPECT_EQ(await(owner.teams->getTeam(id))->ownerId(), player.userId());
    await(owner.teams->leaveTeam(id));
    EXPECT_EQ(await(owner.teams->getTeamChecked(id)), std::nullopt);
    await(player.teams->dissolveTeam(id));
    EXPECT_EQ(await(player.teams->getTeamChecked(id)), std::nullopt);
}

TEST_F(RemoteTeamRepositoryTest, FailedSeedingRollsTheTeamBack)
{
    fault({ { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/team_members" },
        { "method", "POST" }, { "body", R"({"code":"XX000","message":"seed refused"})" } });
    const Refusal got = refusalOf(failureOf(owner.teams->createTeam(
        QStringLiteral("bmFtZQ=="), QStringLiteral("bm9uY2U="), publicKey())));
    EXPECT_EQ(got.type, QStringLiteral("TeamAccessDeniedException"));
    EXPECT_TRUE(got.message.startsWith(QStringLiteral("Failed to create team: ")));
    EXPECT_TRUE(got.message.contains(QStringLiteral("seed refused")));
    EXPECT_EQ(got.operation, QStringLiteral("create"));
    EXPECT_EQ(got.teamId, std::nullopt);
    EXPECT_TRUE(ownerHolds(QStringLiteral("NOT EXISTS (SELECT 1 FROM public.teams WHERE owner_id "
                                          "= '%1')")
                               .arg(device->userId)));
    EXPECT_TRUE(journal("/rest/v1/team_audit_log").empty());
    control("DELETE", "/faults");

    // Signed out: nothing to create with, nothing to list.
    auto signedOut = std::make_unique<Device>();
    signedOut->client = std::make_unique<BackendClient>(
        QUrl(s_standin->baseUrl()), s_standin->anonKey(), signedOut->http);
    RemoteTeamRepository anonymous(signedOut->backend(), nullptr);
    EXPECT_TRUE(await(anonymous.getUserTeamsChecked()).empty());
    EXPECT_EQ(refusalOf(failureOf(anonymous.createTeam(
                            QStringLiteral("bmFtZQ=="), QStringLiteral("bm9uY2U="), publicKey())))
                  .type,
        QStringLiteral("TeamAccessDeniedException"));
}

} // namespace
} // namespace velmora::testing
