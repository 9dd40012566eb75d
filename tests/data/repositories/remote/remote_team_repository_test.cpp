/*
 * Drives RemoteTeamRepository as several accounts at once against a test backend with its row
 * rules in force. The fixture holds an owner on its own device and a player on another account;
 * newTeam() creates a team through the repository and addMember() puts people in by SQL. Tests
 * then call the repository as one person and check the result through another person's view, or
 * through ownerHolds(), which evaluates a condition in the owner's database. Later fixtures reuse
 * this setup for team content, key rotation and refused writes.
 */
#include "data/repositories/team/remote_team_repository.h"
#include "data/repositories/team_analytics/team_analytics_repository.h"

#include "data/models/team/member_position_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/services/crypto/crypto_service.h"

#include "core/errors/business_exceptions.h"

#include "core/async_test_support.h"
#include "standin_backend.h"

#include <QUuid>

namespace velmora::testing {
namespace {

// The two team exceptions flattened into plain values, so that a table of cases can state the
// expected outcome. An empty optional means that the exception carried no such value, which is
// itself checked.
struct Refusal {
    QString type {};
    QString message {};
    QString code {};
    std::optional<QString> operation {};
    std::optional<QString> reason {};
    std::optional<QString> teamId {};
    bool hasCause = false;
};

// The reason comes from the refusal's name for an ownership refusal and from reason() for a denied
// access. Other standard exceptions become type other with just their text, so a wrong type shows
// up as a failed comparison. The pointer must not be null.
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
        // Declared after the device, so it is destroyed first and the repository never outlasts
        // the device it was built from.
        std::unique_ptr<RemoteTeamRepository> teams;
        // Must not be called on the owner: its device pointer stays null, because the owner uses
        // the fixture's device. Tests take device->userId instead.
        QString userId() const { return device->userId; }
    };

    void SetUp() override
    {
        StandinBackendTest::SetUp();
        owner.teams = std::make_unique<RemoteTeamRepository>(device->backend(), nullptr);
        // The player is a separate account and belongs to no team until addMember is called.
        player = member(otherAccount());
    }

    Member member(std::unique_ptr<Device> d)
    {
        // The device moves into the result before its backend is taken; after this line d is
        // empty, so the next one has to go through m.device.
        Member m { std::move(d), nullptr };
        m.teams = std::make_unique<RemoteTeamRepository>(m.device->backend(), nullptr);
        return m;
    }

    QString publicKey() const
    {
        // Each call makes a new key pair and drops the private half, which is enough where nothing
        // sealed to the key has to be opened.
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
        // Runs as the database owner, past the row rules. Each row gets the time of its own
        // insert, so the order of the calls becomes the joining order.
        ownerSql(QStringLiteral("INSERT INTO public.team_members (team_id, user_id, role, status, "
                                "public_key, joined_at) VALUES ('%1', '%2', '%3', 'active', "
                                "'cGs=', now())")
                     .arg(team.id(), who.userId(), QLatin1String(role)));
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
    // The repository returns the sealed name and its nonce as stored and does not open them.
    EXPECT_EQ(team.decryptedName(), std::nullopt);
    // The audit entry is checked directly in the database, since it is part of creating a team but
    // not of the returned value.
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
    // The creator becomes an active member at key version 1, but without a wrapped key: creating
    // the team does not store one.
    EXPECT_EQ(self->wrappedGsk(), std::nullopt);

    // Someone else sees nothing, and that is an answer, not a failure.
    EXPECT_EQ(await(player.teams->getTeamChecked(team.id())), std::nullopt);
    EXPECT_TRUE(await(player.teams->getUserTeamsChecked()).empty());
    EXPECT_TRUE(await(player.teams->getTeamMembersChecked(team.id())).empty());

    await(owner.teams->updateTeam(team.id(), true));
    // An empty optional means leave the setting alone. It must neither fail nor reset the true
    // written just before, which the next line reads back.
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
    // Three cases for the shown name: a display name is used as it is, a NULL one falls back to
    // the handle with an @ in front, and a member without a profile stays unnamed.
    ownerSql(
        QStringLiteral("INSERT INTO public.user_profiles (user_id, display_name, handle) VALUES "
                       "('%1', 'Ana', 'ana_p'), ('%2', NULL, 'coach_c')")
            .arg(player.userId(), coach.userId()));
    // Joining order puts the owner at 0, then player, coach and the unnamed member at 1, 2 and 3,
    // and the checks below rely on those places.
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
    // The fault's prefix also matches get_team_member_names, so the members are read but their
    // names are not. The list must still have all four.
    const std::vector<TeamMember> unnamedList = await(coach.teams->getTeamMembers(team.id()));
    ASSERT_EQ(unnamedList.size(), 4u);
    EXPECT_EQ(unnamedList[1].displayName(), std::nullopt);
    control("DELETE", "/faults");
    fault({ { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/team_members" },
        { "body", R"({"code":"XX000","message":"refused"})" } });
    // The plain reads turn a failure into an empty answer, and the Checked ones raise it. A caller
    // that must tell no members from could not ask needs the second kind.
    EXPECT_TRUE(await(coach.teams->getTeamMembers(team.id())).empty());
    EXPECT_TRUE(await(coach.teams->getUserTeams()).empty());
    EXPECT_EQ(await(coach.teams->getMember(team.id(), coach.userId())), std::nullopt);
    EXPECT_NE(failureOf(coach.teams->getTeamMembersChecked(team.id())), nullptr);
    EXPECT_NE(failureOf(coach.teams->getUserTeamsChecked()), nullptr);
    EXPECT_NE(failureOf(coach.teams->getMemberChecked(team.id(), coach.userId())), nullptr);
    control("DELETE", "/faults");

    // The removed are left out, and an all-removed team makes no names call.
    await(owner.teams->removeMember(team.id(), unnamed.userId()));
    // Four members less the removed one. The row itself is not counted any more, whether or not it
    // still exists.
    EXPECT_EQ(await(owner.teams->getTeamMembers(team.id())).size(), 3u);
    control("DELETE", "/journal");
    // The removed member's own read finds no one, so there are no ids to look names up for, and
    // the call for them must not be made.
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
    // One request per change: both role changes went through the procedure.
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
        // Holds the call without starting it; it runs when the loop invokes it. The lambdas
        // capture by reference, and the one for removing the owner is itself a coroutine, so the
        // array must live until its task has been awaited, as it does here.
        std::function<Task<void>()> call;
        // Removing the owner is the one case without an operation name and without a cause; the
        // others keep the backend's error as their cause.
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
    // Each call is refused and so leaves the team as it was, which is why one team can serve all
    // the cases in turn.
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
    // A refusal with no mapping of its own keeps the backend's text after a fixed beginning and
    // carries no reason.
    const Refusal other
        = refusalOf(failureOf(owner.teams->transferOwnership(id, stranger.userId())));
    EXPECT_TRUE(other.message.startsWith(QStringLiteral("Failed to transfer ownership: ")));
    EXPECT_TRUE(other.message.contains(QStringLiteral("Not an active member")))
        << other.message.toStdString();
    EXPECT_EQ(other.reason, std::nullopt);

    // What succeeds: a transfer, a player leaving, a dissolution.
    await(owner.teams->transferOwnership(id, player.userId()));
    // The order matters: until ownership has moved, the owner's leaving is refused, as the first
    // case shows, and the player could not dissolve the team either.
    EXPECT_EQ(await(owner.teams->getTeam(id))->ownerId(), player.userId());
    await(owner.teams->leaveTeam(id));
    // The former owner has left and now sees as little as a stranger does.
    EXPECT_EQ(await(owner.teams->getTeamChecked(id)), std::nullopt);
    await(player.teams->dissolveTeam(id));
    // The row stays for the former members, marked dissolved, so they tell it from a removal.
    EXPECT_TRUE(await(player.teams->getTeamChecked(id)).has_value());
    // The same dissolved team that is still found by its id is left out of the list of teams.
    EXPECT_TRUE(await(player.teams->getUserTeamsChecked()).empty());
}

TEST_F(RemoteTeamRepositoryTest, FailedSeedingRollsTheTeamBack)
{
    fault({ { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/team_members" },
        { "method", "POST" }, { "body", R"({"code":"XX000","message":"seed refused"})" } });
    // The POST that adds the first member fails after the team itself has been started. The caller
    // gets a create failure without a team id, because no team is left to name.
    const Refusal got = refusalOf(failureOf(owner.teams->createTeam(
        QStringLiteral("bmFtZQ=="), QStringLiteral("bm9uY2U="), publicKey())));
    EXPECT_EQ(got.type, QStringLiteral("TeamAccessDeniedException"));
    EXPECT_TRUE(got.message.startsWith(QStringLiteral("Failed to create team: ")));
    EXPECT_TRUE(got.message.contains(QStringLiteral("seed refused")));
    EXPECT_EQ(got.operation, QStringLiteral("create"));
    EXPECT_EQ(got.teamId, std::nullopt);
    // The account belongs to this test alone, so a row with this owner could only be a remainder
    // of the failed creation.
    EXPECT_TRUE(ownerHolds(QStringLiteral("NOT EXISTS (SELECT 1 FROM public.teams WHERE owner_id "
                                          "= '%1')")
                               .arg(device->userId)));
    // The creation must not be logged when it did not last.
    EXPECT_TRUE(journal("/rest/v1/team_audit_log").empty());
    control("DELETE", "/faults");

    // Signed out: nothing to create with, nothing to list.
    auto signedOut = std::make_unique<Device>();
    // A client with the public key only and no account signed in.
    signedOut->client = std::make_unique<BackendClient>(
        QUrl(s_standin->baseUrl()), s_standin->anonKey(), signedOut->http);
    RemoteTeamRepository anonymous(signedOut->backend(), nullptr);
    // Without a session the list is empty, even from the checked read, while creating a team is a
    // failure.
    EXPECT_TRUE(await(anonymous.getUserTeamsChecked()).empty());
    EXPECT_EQ(refusalOf(failureOf(anonymous.createTeam(
                            QStringLiteral("bmFtZQ=="), QStringLiteral("bm9uY2U="), publicKey())))
                  .type,
        QStringLiteral("TeamAccessDeniedException"));
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

class RemoteTeamContentTest : public RemoteTeamRepositoryTest { };

TEST_F(RemoteTeamContentTest, FolderManifestMovesOnFromTheVersionRead)
{
    const Team team = newTeam();
    const auto none = await(owner.teams->fetchTeamFolders(team.id()));
    EXPECT_EQ(none.encryptedFolders, std::nullopt);
    EXPECT_EQ(none.nonce, std::nullopt);
    // Version 0 stands for no manifest yet, and it is also the number that the first write has to
    // pass.
    EXPECT_EQ(none.version, 0);
    EXPECT_EQ(await(owner.teams->updateTeamFolders(
                  team.id(), QStringLiteral("Zm9sZGVycw=="), 0, QStringLiteral("bm9uY2U="), 1)),
        1);
    const auto stored = await(owner.teams->fetchTeamFolders(team.id()));
    EXPECT_EQ(stored.encryptedFolders, QStringLiteral("Zm9sZGVycw=="));
    EXPECT_EQ(stored.nonce, QStringLiteral("bm9uY2U="));
    EXPECT_EQ(stored.version, 1);
    // The store is at version 1 and this write still names 0, so it is refused instead of
    // overwriting folders that its sender has not seen.
    const std::string stale = describe(failureOf(owner.teams->updateTeamFolders(
        team.id(), QStringLiteral("eA=="), 0, QStringLiteral("eQ=="), 1)));
    EXPECT_NE(stale.find("Folder manifest conflict"), std::string::npos) << stale;
    // No row for a stranger: nothing, version 0.
    EXPECT_EQ(await(player.teams->fetchTeamFolders(team.id())).version, 0);
}

TEST_F(RemoteTeamContentTest, SharedPlaysListArchiveFileAndGo)
{
    const Team team = newTeam();
    // Builds one row of the shared plays; only the id and the sharing time vary, which is what the
    // order check needs.
    const auto row = [&](const char* id, const char* sharedAt) {
        return Json { { "id", id }, { "team_id", team.id().toStdString() }, { "strategy_id", "s" },
            { "wrapped_dek", "d2s=" }, { "dek_wrap_nonce", "bm4=" }, { "gsk_version", 1 },
            { "encrypted_data", "ZW5j" }, { "data_nonce", "ZG4=" }, { "data_size_bytes", 3 },
            { "content_checksum", "c" }, { "shared_by", device->userId.toStdString() },
            { "shared_at", sharedAt }, { "status", "active" } };
    };
    const QString first = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString second = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The temporary byte array behind constData() lives until the end of the statement, and row()
    // copies the text into the Json before that.
    await(owner.teams->upsertTeamStrategy(row(first.toUtf8().constData(), "2025-01-01T00:00:00Z")));
    await(
        owner.teams->upsertTeamStrategy(row(second.toUtf8().constData(), "2025-01-02T00:00:00Z")));
    const Json listed = await(owner.teams->fetchTeamStrategyListRows(team.id()));
    ASSERT_EQ(listed.size(), 2u);
    // The newest comes first: the play shared on 2 January stands ahead of the one from 1 January,
    // although it was inserted later.
    EXPECT_EQ(TeamStrategy::fromSupabase(listed[0]).id(), second);
    EXPECT_EQ(TeamStrategy::fromSupabase(listed[1]).wrappedDek(), QStringLiteral("d2s="));

    await(owner.teams->setTeamStrategyFolder(first, QStringLiteral("folder-1")));
    await(owner.teams->archiveTeamStrategy(second));
    Json rows = await(owner.teams->fetchTeamStrategyRows(team.id()));
    // Goes by id and not by position, since setting a folder and archiving may change the order.
    // The archived play must still be among these rows.
    for (const Json& r : rows) {
        const TeamStrategy play = TeamStrategy::fromSupabase(r);
        if (play.id() == first) {
            EXPECT_EQ(play.folderId(), QStringLiteral("folder-1"));
        } else {
            EXPECT_EQ(play.status(), TeamStrategyStatus::archived);
            EXPECT_TRUE(play.updatedAt().has_value());
        }
    }
    // An empty folder takes the play out of its folder and is a valid write, not a missing
    // argument.
    await(owner.teams->setTeamStrategyFolder(first, std::nullopt));
    await(owner.teams->unarchiveTeamStrategy(second));
    await(owner.teams->deleteTeamStrategy(first));
    rows = await(owner.teams->fetchTeamStrategyRows(team.id()));
    // With the first play deleted, the one left is the second, and it is active again after the
    // archiving.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(TeamStrategy::fromSupabase(rows[0]).status(), TeamStrategyStatus::active);
}

TEST_F(RemoteTeamContentTest, RemindersAndPositions)
{
    const Team team = newTeam();
    const QString planId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The plan is stored first because the reminders name it.
    await(owner.teams->upsertTrainingPlan(Json { { "id", planId.toStdString() },
        { "team_id", team.id().toStdString() }, { "encrypted_data", "ZQ==" },
        { "data_nonce", "bg==" }, { "gsk_version", 1 }, { "plan_type", "training" },
        { "status", "published" }, { "created_by", device->userId.toStdString() } }));
    EXPECT_EQ(await(owner.teams->fetchTrainingPlanRows(team.id())).size(), 1u);
    // Inserted out of order, 3, 1, 2 January, so that the checks below can tell sorting by time
    // from the order of insertion.
    for (const char* at :
        { "2030-01-03T00:00:00Z", "2030-01-01T00:00:00Z", "2030-01-02T00:00:00Z" }) {
        await(owner.teams->insertPlanReminder(Json { { "team_id", team.id().toStdString() },
            { "plan_id", planId.toStdString() }, { "remind_at", at }, { "offset_minutes", 30 },
            { "created_by", device->userId.toStdString() } }));
    }
    Json reminders = await(owner.teams->fetchPlanReminders(planId));
    ASSERT_EQ(reminders.size(), 3u);
    await(owner.teams->cancelPlanReminder(
        QString::fromStdString(reminders[0]["id"].get<std::string>())));
    // The firing time is written by SQL, as the repository is not what fires a reminder here.
    ownerSql(
        QStringLiteral("UPDATE public.team_plan_reminders SET fired_at = now() WHERE id = '%1'")
            .arg(QString::fromStdString(reminders[2]["id"].get<std::string>())));
    reminders = await(owner.teams->fetchPlanReminders(planId));
    ASSERT_EQ(reminders.size(), 1u);
    // Cancelled and fired reminders drop out. In time order the first and last go and 2 January
    // remains; in insertion order 1 January would remain, so this also proves the sorting.
    // Instants are compared because the database may write the same time in another form.
    EXPECT_EQ(DateTime::parse(QString::fromStdString(reminders[0]["remind_at"].get<std::string>())),
        DateTime::parse(QStringLiteral("2030-01-02T00:00:00Z")));

    await(owner.teams->upsertMemberPosition(
        Json { { "team_id", team.id().toStdString() }, { "user_id", device->userId.toStdString() },
            { "encrypted_position", "ZXA=" }, { "position_nonce", "cG4=" }, { "gsk_version", 1 },
            { "assigned_by", device->userId.toStdString() } }));
    const Json positions = await(owner.teams->fetchMemberPositionRows(team.id()));
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(EncryptedMemberPositions::fromSupabase(positions[0]).encryptedPosition,
        QStringLiteral("ZXA="));
    // A position is found by team and member together, not by an id of its own.
    await(owner.teams->deleteMemberPosition(team.id(), device->userId));
    EXPECT_TRUE(await(owner.teams->fetchMemberPositionRows(team.id())).empty());
}

TEST_F(RemoteTeamContentTest, ThreadsAndReadMarks)
{
    const Team team = newTeam();
    const Json thread = await(owner.teams->insertThread(
        Json { { "team_id", team.id().toStdString() }, { "anchor_type", "plan" },
            { "plan_id", "p" }, { "created_by", device->userId.toStdString() } }));
    const QString threadId = QString::fromStdString(thread["id"].get<std::string>());
    // A new thread has no message yet, so its last message time is null and readers must allow for
    // that.
    EXPECT_TRUE(thread["last_message_at"].is_null());
    await(owner.teams->upsertThreadRead(threadId, device->userId));
    const auto reads = await(owner.teams->fetchThreadReads(device->userId));
    // A thread that was not marked gives an empty value here, so this one check covers both the
    // entry and its time.
    EXPECT_TRUE(reads.value(threadId).has_value());
    await(owner.teams->setThreadStatus(threadId, QStringLiteral("resolved")));
    // A resolved thread stays in the list with its new status; it is not removed.
    EXPECT_EQ(await(owner.teams->fetchThreadRows(team.id()))[0]["status"], "resolved");
}

TEST_F(RemoteTeamContentTest, RotationStepsFailWithTheirOwnMessages)
{
    const Team team = newTeam();
    // Nothing was claimed: every staging call is refused.
    try {
        // The message must name the plan, so that a failed rotation tells which item stopped it;
        // the backend's own error is kept as the cause.
        await(owner.teams->stagePlanPayload(
            team.id(), QStringLiteral("plan-9"), QStringLiteral("bg=="), QStringLiteral("ZQ==")));
        // Reached only if the call returned. An exception of another type is not caught below and
        // fails the test as well.
        ADD_FAILURE() << "staged without a claim";
    } catch (const GskRotationException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Could not stage plan plan-9: ")))
            << e.message().toStdString();
        EXPECT_EQ(e.code(), QStringLiteral("GSK_ROTATION_FAILED"));
        EXPECT_EQ(e.teamId(), team.id());
        EXPECT_EQ(e.teamOperation(), QStringLiteral("gsk_rotation"));
        EXPECT_TRUE(e.cause().has_value());
    }
    try {
        // The player was not added to this team, so it is the membership that is lacking and not
        // the version.
        await(player.teams->claimGskRotation(team.id(), 1));
        ADD_FAILURE() << "a stranger claimed";
    } catch (const GskRotationException& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Could not claim GSK rotation: ")));
    }
    // The owner claims, stages its own envelope and nothing else, and completes at the next
    // version (a member holding a key without a staged envelope would refuse the completion).
    await(owner.teams->claimGskRotation(team.id(), 1));
    // The steps have to come in this order: claim, stage, complete. Without the claim above the
    // staging is refused, as the first part of the test shows.
    await(owner.teams->stageMemberEnvelope(team.id(), device->userId, QStringLiteral("ZXBo"),
        QStringLiteral("bm9uY2U="), QStringLiteral("d3JhcA==")));
    // An empty batch is accepted and reports 0 staged messages.
    EXPECT_EQ(await(owner.teams->stageThreadMessages(team.id(), Json::array())), 0);
    // Completing names the next version, 2 after the claim at 1, and puts the newly sealed name in
    // place in the same step.
    await(owner.teams->completeGskRotation(team.id(), std::nullopt, QStringLiteral("bmV3"),
        std::nullopt, QStringLiteral("bm9uY2VuZXc="), 2));
    const auto after = await(owner.teams->getTeam(team.id()));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->gskVersion(), 2);
    EXPECT_EQ(after->encryptedName(), QStringLiteral("bmV3"));
}

// Writes the row rules refuse answer no row and no error; each reports its refusal, for each role
// that may not make it, and leaves the row as it was. The owner's same writes go through.
class TeamsTest : public RemoteTeamRepositoryTest { };

TEST_F(TeamsTest, AWriteTheRulesRefuseIsReportedAsRefused)
{
    const Team team = newTeam();
    const QString t = team.id();
    const QString play = QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(owner.teams->upsertTeamStrategy(
        Json { { "id", play.toStdString() }, { "team_id", t.toStdString() }, { "strategy_id", "s" },
            { "wrapped_dek", "d2s=" }, { "dek_wrap_nonce", "bm4=" }, { "gsk_version", 1 },
            { "encrypted_data", "ZW5j" }, { "data_nonce", "ZG4=" }, { "content_checksum", "c" },
            { "shared_by", device->userId.toStdString() }, { "status", "active" } }));
    // Three kinds of people without the right: a plain player, a member who was removed, and a
    // coach who became a player again.
    Member removed = member(otherAccount());
    Member demoted = member(otherAccount());
    addMember(team, player, "player");
    addMember(team, removed, "player");
    addMember(team, demoted, "coach");
    // Selecting by user alone is enough, since the account was made for this test and is in no
    // other team.
    ownerSql(
        QStringLiteral("UPDATE public.team_members SET status = 'removed' WHERE user_id = '%1'")
            .arg(removed.userId()));
    ownerSql(QStringLiteral("UPDATE public.team_members SET role = 'player' WHERE user_id = '%1'")
                 .arg(demoted.userId()));
    // The player's question, and the one the demoted coach asked.
    const auto question = [&](const Member& viewer) {
        // Returns the id of the new view, because that is what resolveClarification needs to name
        // the question.
        const QString view = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ownerSql(QStringLiteral("INSERT INTO public.team_strategy_views (id, team_id, "
                                "team_strategy_id, viewer_id, completion_status, feedback_text) "
                                "VALUES ('%1', '%2', '%3', '%4', 'needs_clarification', 'Why?')")
                     .arg(view, t, play, viewer.userId()));
        return view;
    };
    const QString playersQuestion = question(player);
    const QString plan = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ownerSql(QStringLiteral("INSERT INTO public.team_training_plans (id, team_id, gsk_version, "
                            "status, created_by) VALUES ('%1', '%2', 1, 'published', '%3')")
                 .arg(plan, t, device->userId));
    ownerSql(QStringLiteral("INSERT INTO public.team_member_positions (team_id, user_id, "
                            "gsk_version, assigned_by) VALUES ('%1', '%2', 1, '%3')")
                 .arg(t, player.userId(), device->userId));

    struct Write {
        const char* name;
        std::function<Task<void>(RemoteTeamRepository&)> write;
        // An SQL condition that is true while the row is untouched and false once the write has
        // gone through. The same table therefore proves both the refusals and, further down, the
        // owner's success.
        QString unchanged; // holds for the owner's database afterwards
        // Clears what the caller sees: a removed member sees nothing left to clear.
        bool clearsWhatIsSeen = false;
    };
    // The play's id is joined in directly, so %2 is the only marker left and arg() fills it with a
    // column name. With status it becomes a SELECT of that play's status, ready to be compared.
    const QString playRow = QStringLiteral("(SELECT %2 FROM public.team_strategies WHERE id = '")
        + play + QStringLiteral("')");
    // The order counts for the owner's pass, which really carries the writes out: deleting the
    // play comes last, because archiving, filing and pushing need its row.
    const Write writes[] = {
        { "leaderboard", [&](RemoteTeamRepository& r) { return r.updateTeam(t, true); },
            QStringLiteral("NOT (SELECT leaderboard_enabled FROM public.teams WHERE id = '%1')")
                .arg(t) },
        { "archive", [&](RemoteTeamRepository& r) { return r.archiveTeamStrategy(play); },
            playRow.arg(QStringLiteral("status")) + QStringLiteral(" = 'active'") },
        { "folder",
            [&](RemoteTeamRepository& r) {
                return r.setTeamStrategyFolder(play, QStringLiteral("folder-1"));
            },
            playRow.arg(QStringLiteral("folder_id")) + QStringLiteral(" IS NULL") },
        { "push",
            [&](RemoteTeamRepository& r) {
                return r.updateTeamStrategy(play, Json { { "content_checksum", "pushed" } });
            },
            playRow.arg(QStringLiteral("content_checksum")) + QStringLiteral(" = 'c'") },
        { "delete plan", [&](RemoteTeamRepository& r) { return r.deleteTrainingPlan(plan); },
            QStringLiteral("EXISTS (SELECT 1 FROM public.team_training_plans WHERE id = '%1')")
                .arg(plan) },
        { "clear positions",
            [&](RemoteTeamRepository& r) { return r.deleteMemberPosition(t, player.userId()); },
            QStringLiteral("EXISTS (SELECT 1 FROM public.team_member_positions WHERE user_id = "
                           "'%1')")
                .arg(player.userId()),
            true },
        { "delete play", [&](RemoteTeamRepository& r) { return r.deleteTeamStrategy(play); },
            QStringLiteral("EXISTS (SELECT 1 FROM public.team_strategies WHERE id = '%1')")
                .arg(play) },
    };
    for (Member* who : { &player, &removed, &demoted }) {
        for (const Write& w : writes) {
            // The removed member sees no positions, so clearing them finds nothing and raises no
            // error; there would be no refusal to check.
            if (w.clearsWhatIsSeen && who == &removed)
                continue;
            SCOPED_TRACE(std::string(w.name) + " by " + who->userId().toStdString());
            std::exception_ptr error;
            // Caught by hand because the reason inside the exception is checked too, which
            // EXPECT_THROW does not allow.
            try {
                await(w.write(*who->teams));
            } catch (...) {
                error = std::current_exception();
            }
            // Must stop the test here: refusalOf would otherwise rethrow a null pointer.
            ASSERT_TRUE(error) << "a refused write read as done";
            const Refusal refusal = refusalOf(error);
            EXPECT_EQ(refusal.type, QStringLiteral("TeamAccessDeniedException"))
                << refusal.message.toStdString();
            EXPECT_EQ(refusal.reason, QStringLiteral("insufficient_permissions"));
            // The error alone is not enough; the row has to be as it was, seen with the owner's
            // rights.
            EXPECT_TRUE(ownerHolds(w.unchanged));
        }
        SCOPED_TRACE("resolve by " + who->userId().toStdString());
        TeamAnalyticsRepository analytics(who->device->backend(), nullptr);
        // Resolving answers false when refused, unlike the team writes, which throw.
        EXPECT_FALSE(await(analytics.resolveClarification(playersQuestion, who->userId())));
    }
    EXPECT_TRUE(ownerHolds(QStringLiteral(
        "(SELECT resolved_at FROM public.team_strategy_views WHERE id = '%1') IS NULL")
                               .arg(playersQuestion)));

    // A player who asked and was then made a coach cannot resolve their own question; the
    // owner can, as every write above.
    ownerSql(QStringLiteral("UPDATE public.team_members SET role = 'coach' WHERE user_id = '%1'")
                 .arg(demoted.userId()));
    const QString ownQuestion = question(demoted);
    TeamAnalyticsRepository asker(demoted.device->backend(), nullptr);
    // The asker has a coach's role at this moment, so the false comes from the question being
    // their own. The owner's success two lines down shows that the question could be resolved.
    EXPECT_FALSE(await(asker.resolveClarification(ownQuestion, demoted.userId())));
    TeamAnalyticsRepository ownersAnalytics(device->backend(), nullptr);
    EXPECT_TRUE(await(ownersAnalytics.resolveClarification(ownQuestion, device->userId)));
    // The owner runs every entry, including the one skipped for the removed member, and each
    // condition must now turn false.
    for (const Write& w : writes) {
        SCOPED_TRACE(std::string(w.name) + " by the owner");
        EXPECT_NO_THROW(await(w.write(*owner.teams)));
        EXPECT_FALSE(ownerHolds(w.unchanged));
    }
    // Clearing positions that are already clear is no refusal; deleting what is gone is one.
    EXPECT_NO_THROW(await(owner.teams->deleteMemberPosition(t, player.userId())));
    // The demoted member never had positions, so even a player may ask to clear them: there is
    // nothing the rules would have to hold back.
    EXPECT_NO_THROW(await(player.teams->deleteMemberPosition(t, demoted.userId())));
    // The plan went in the owner's pass above. A delete that touches no row is reported as denied,
    // even for the owner, because the answer looks the same as a refusal by the rules.
    EXPECT_THROW(await(owner.teams->deleteTrainingPlan(plan)), TeamAccessDeniedException);
}

} // namespace
} // namespace velmora::testing
