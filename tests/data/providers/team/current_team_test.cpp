#include "data/models/sample_play.h"
#include "data/providers/storage_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/pending_rekey_runner.h"
#include "data/providers/team/team_members.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/team/local_team_repository.h"

#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"

#include "team_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace velmora::testing {
namespace {

using state::AsyncValue;

class CurrentTeamTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
    }

    std::optional<Team> current(TeamDevice& d)
    {
        return await(d.container().readFuture(currentTeamProvider));
    }
    std::shared_ptr<CurrentTeam> holder(TeamDevice& d)
    {
        return d.container().notifier(currentTeamProvider);
    }
    // The entries the device keeps for the team in its secure store.
    static std::vector<QString> teamEntries(const Member& m, const QString& teamId)
    {
        std::vector<QString> keys;
        for (const auto& [key, value] : m.storage->entries) {
            if (key.endsWith(teamId))
                keys.push_back(key);
        }
        return keys;
    }
    std::vector<Team> cachedTeams(TeamDevice& d)
    {
        const auto local = d.container().read(localTeamRepositoryProvider);
        await(local->initialize());
        return await(local->getUserTeams());
    }

    Member coach;
};

TEST_F(CurrentTeamTest, TheTeamLoadsWithItsNameAndIsCached)
{
    TeamDevice device(coach, crypto, signedInAs(coach.userId()));
    const std::optional<Team> team = current(device);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->id(), this->team.id());
    EXPECT_EQ(team->decryptedName(), QStringLiteral("Falcons"));
    const std::vector<Team> cached = cachedTeams(device);
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].decryptedName(), QStringLiteral("Falcons"));
    EXPECT_EQ(device.container().read(gskManagerProvider).gsk, gsk);
}

TEST_F(CurrentTeamTest, WhoIsSignedInDecidesWhatLoads)
{
    TeamDevice device(coach, crypto, signedInAs(coach.userId(), true, AuthStatus::unverified));
    EXPECT_EQ(current(device), std::nullopt);

    // Locked keys: the cached team, without asking the backend.
    device.publishAuth(signedInAs(coach.userId()));
    ASSERT_TRUE(current(device));
    control("DELETE", "/journal");
    device.publishAuth(signedInAs(coach.userId(), false));
    const std::optional<Team> cached = current(device);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->decryptedName(), QStringLiteral("Falcons"));
    EXPECT_TRUE(journal("/rest/v1/").empty());
    // Unlocking loads from the backend again.
    device.publishAuth(signedInAs(coach.userId()));
    ASSERT_TRUE(current(device));
    EXPECT_FALSE(journal("/rest/v1/team_members").empty());
}

TEST_F(CurrentTeamTest, ARemovedMemberLosesEveryTraceOfTheTeam)
{
    TeamDevice device(coach, crypto, signedInAs(coach.userId()));
    ASSERT_TRUE(current(device));
    EXPECT_FALSE(teamEntries(coach, team.id()).empty());

    // A failed read is no evidence: nothing is cleared.
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_members" } });
    device.container().invalidate(currentTeamProvider);
    const std::optional<Team> stillThere = current(device);
    ASSERT_TRUE(stillThere);
    EXPECT_EQ(stillThere->decryptedName(), QStringLiteral("Falcons"));
    EXPECT_EQ(holder(device)->pendingDeparture(), std::nullopt);
    control("DELETE", "/faults");

    await(owner.teams->removeMember(team.id(), coach.userId()));
    device.container().invalidate(currentTeamProvider);
    EXPECT_EQ(current(device), std::nullopt);
    const std::optional<TeamDeparture> departure = holder(device)->consumeDeparture();
    ASSERT_TRUE(departure);
    EXPECT_EQ(departure->kind, TeamDepartureKind::removed);
    EXPECT_EQ(departure->teamName, QStringLiteral("Falcons"));
    EXPECT_EQ(holder(device)->consumeDeparture(), std::nullopt);
    EXPECT_TRUE(teamEntries(coach, team.id()).empty());
    EXPECT_TRUE(cachedTeams(device).empty());
    EXPECT_EQ(device.container().read(gskManagerProvider), GskState {});
}

TEST_F(CurrentTeamTest, AMemberListWithoutTheUserIsCheckedWithTheBackendFirst)
{
    TeamDevice device(coach, crypto, signedInAs(coach.userId()));
    ASSERT_TRUE(current(device));

    // Still an active member: the team only loads again, nothing is cleared or told.
    control("DELETE", "/journal");
    await(holder(device)->handleRemoval(team.id(), QStringLiteral("Falcons")));
    EXPECT_FALSE(journal("/rest/v1/team_members").empty()) << "asked the backend";
    ASSERT_TRUE(current(device));
    EXPECT_EQ(holder(device)->pendingDeparture(), std::nullopt);
    EXPECT_FALSE(teamEntries(coach, team.id()).empty());

    // No answer is no evidence either.
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_members" } });
    await(holder(device)->handleRemoval(team.id(), QStringLiteral("Falcons")));
    EXPECT_EQ(holder(device)->pendingDeparture(), std::nullopt);
    EXPECT_FALSE(teamEntries(coach, team.id()).empty());
    control("DELETE", "/faults");

    // Removed: the landing follows with the notice, and the team's keys are gone.
    await(owner.teams->removeMember(team.id(), coach.userId()));
    await(holder(device)->handleRemoval(team.id(), QStringLiteral("Falcons")));
    EXPECT_EQ(holder(device)->consumeDeparture(),
        (TeamDeparture { QStringLiteral("Falcons"), TeamDepartureKind::removed }));
    EXPECT_EQ(current(device), std::nullopt);
    EXPECT_TRUE(teamEntries(coach, team.id()).empty());
}

// The member list no longer holds the user because the team was dissolved: its row, which the
// backend keeps for former members, says so, and the notice is the dissolved one.
TEST_F(CurrentTeamTest, AMemberListWithoutTheUserOfADissolvedTeamSaysDissolved)
{
    TeamDevice device(coach, crypto, signedInAs(coach.userId()));
    ASSERT_TRUE(current(device));
    // The kept row as this device may read it: the team no longer active, the member gone.
    ownerSql(QStringLiteral("UPDATE public.teams SET status = 'archived', owner_id = '%1' WHERE "
                            "id = '%2'")
                 .arg(coach.userId(), team.id()));
    ownerSql(QStringLiteral("UPDATE public.team_members SET status = 'removed' WHERE team_id = "
                            "'%1' AND user_id = '%2'")
                 .arg(team.id(), coach.userId()));
    await(holder(device)->handleRemoval(team.id(), QStringLiteral("Falcons")));
    EXPECT_EQ(holder(device)->consumeDeparture(),
        (TeamDeparture { QStringLiteral("Falcons"), TeamDepartureKind::dissolved }));
    EXPECT_TRUE(teamEntries(coach, team.id()).empty());
}

TEST_F(CurrentTeamTest, LeavingNeedsATeamAndLeavesANotice)
{
    Member player = joined(TeamRole::player);
    TeamDevice device(player, crypto, signedInAs(player.userId()));
    ASSERT_TRUE(current(device));
    await(holder(device)->leaveTeam());
    EXPECT_EQ(current(device), std::nullopt);
    EXPECT_EQ(holder(device)->consumeDeparture(),
        (TeamDeparture { QStringLiteral("Falcons"), TeamDepartureKind::left }));
    EXPECT_TRUE(teamEntries(player, team.id()).empty());

    control("DELETE", "/journal");
    try {
        await(holder(device)->leaveTeam());
        ADD_FAILURE() << "left";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No team to leave"));
    }
    EXPECT_TRUE(journal("/rest/v1/").empty());

    // The owner must hand over first.
    TeamDevice ownerDevice(owner, crypto, signedInAs(owner.userId()));
    ASSERT_TRUE(current(ownerDevice));
    EXPECT_ANY_THROW(await(holder(ownerDevice)->leaveTeam()));
    EXPECT_TRUE(current(ownerDevice));
}

// A player's copies of the team's plays live in the player's own boxes; leaving takes them all,
// and leaves the player's own plays.
TEST_F(CurrentTeamTest, APlayerWhoLeavesKeepsNoCopyOfTheTeamsPlays)
{
    Member player = joined(TeamRole::player);
    TeamDevice device(player, crypto, signedInAs(player.userId()));
    ASSERT_TRUE(current(device));
    await(device.container().notifier(userRoleManagerProvider)->setRole(UserRole::player));
    const DualStorageRepository pair
        = await(device.container().readFuture(dualStorageRepositoryProvider));
    const std::shared_ptr<StorageRepository> written
        = await(device.container().readFuture(roleAwareStorageRepositoryProvider));
    ASSERT_EQ(written, pair.player);
    const auto play = [](const QString& id, bool teamCopy) {
        Json metadata = Json::object();
        if (teamCopy) {
            metadata["isReceivedShare"] = true;
            metadata["isTeamCopy"] = true;
            metadata["teamStrategyId"] = "row-1";
        }
        return samplePlay().copyWith({ .id = id, .metadata = JsonMap(std::move(metadata)) });
    };
    const QString copyId = QStringLiteral("teamcopy_Ab3dE6gH");
    const QString ownId = QStringLiteral("strategy_Own3dE6g");
    await(written->strategies().createStrategy(play(copyId, true)));
    await(written->strategies().createStrategy(play(ownId, false)));
    ASSERT_TRUE(await(written->strategies().getStrategy(copyId)));

    await(holder(device)->leaveTeam());
    for (const std::shared_ptr<StorageRepository>& storage : { pair.coach, pair.player }) {
        EXPECT_EQ(await(storage->strategies().getStrategy(copyId)), std::nullopt);
    }
    EXPECT_TRUE(await(pair.player->strategies().getStrategy(ownId)));
}

// Leaving before the library's storage has opened: the copies on disk go once it opens.
TEST_F(CurrentTeamTest, TeamCopiesLeftWhileStorageOpensGoOnceItIsOpen)
{
    Member player = joined(TeamRole::player);
    // The boxes this device will find once its storage opens.
    TeamDevice disk(player, crypto, signedInAs(player.userId()));
    const DualStorageRepository pair
        = await(disk.container().readFuture(dualStorageRepositoryProvider));
    Completer<void> storageOpens;
    TeamDevice device(player, crypto, signedInAs(player.userId()),
        { dualStorageRepositoryProvider.overrideWith(
            [&storageOpens, pair](state::Ref&) -> Task<DualStorageRepository> {
                Task<void> opening = storageOpens.task();
                co_await opening;
                co_return pair;
            }) });
    ASSERT_TRUE(current(device));
    Json metadata
        = Json { { "isReceivedShare", true }, { "isTeamCopy", true }, { "teamStrategyId", "r-1" } };
    const QString copyId = QStringLiteral("teamcopy_Zz3dE6gH");
    await(pair.player->strategies().createStrategy(
        samplePlay().copyWith({ .id = copyId, .metadata = JsonMap(std::move(metadata)) })));

    await(holder(device)->leaveTeam());
    EXPECT_EQ(current(device), std::nullopt);
    ASSERT_TRUE(await(pair.player->strategies().getStrategy(copyId))) << "not open yet";
    storageOpens.complete();
    drainMicrotasks();
    EXPECT_EQ(await(pair.player->strategies().getStrategy(copyId)), std::nullopt);
}

// A departure not told yet outlives a new team: joining elsewhere before the hub shows it does
// not swallow the notice.
TEST_F(CurrentTeamTest, ADepartureNoticeOutlivesALoadThatFindsATeam)
{
    Member player = joined(TeamRole::player);
    TeamDevice device(player, crypto, signedInAs(player.userId()));
    ASSERT_TRUE(current(device));
    await(owner.teams->removeMember(team.id(), player.userId()));
    device.container().invalidate(currentTeamProvider);
    EXPECT_EQ(current(device), std::nullopt);
    ASSERT_TRUE(holder(device)->pendingDeparture());

    // Back in the team (a new invitation) before the hub told the removal.
    const QString token = tokenOf(invite().inviteUrl);
    await(player.invites->joinTeam(team.id(), token));
    device.container().invalidate(currentTeamProvider);
    ASSERT_TRUE(current(device));
    const std::optional<TeamDeparture> told = holder(device)->consumeDeparture();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->kind, TeamDepartureKind::removed);
    EXPECT_EQ(holder(device)->consumeDeparture(), std::nullopt);
}

TEST_F(CurrentTeamTest, CreatingATeamKeepsItsKeyOnTheDevice)
{
    Member founder = member(otherAccount());
    TeamDevice device(founder, crypto, signedInAs(founder.userId()));
    EXPECT_EQ(current(device), std::nullopt);
    founder.keys->clearKeys();
    await(holder(device)->createTeam(QStringLiteral("Hawks")));
    const AsyncValue<std::optional<Team>> refused = device.container().read(currentTeamProvider);
    ASSERT_TRUE(refused.hasError());
    try {
        std::rethrow_exception(refused.error());
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral(
                "Cannot create team: encryption keys not available. Sign in with password."));
    }

    founder.keys->setActiveDek(founder.dek);
    await(holder(device)->createTeam(QStringLiteral("Hawks")));
    const std::optional<Team> created = current(device);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->decryptedName(), QStringLiteral("Hawks"));
    const auto cached = await(founder.teamCrypto->getCachedGsk(created->id()));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->version, 1);
    EXPECT_TRUE(await(founder.teamCrypto->getStoredTeamKeypair(created->id())));
    // A fresh load names it from the cached key.
    device.container().invalidate(currentTeamProvider);
    EXPECT_EQ(current(device)->decryptedName(), QStringLiteral("Hawks"));
}

TEST_F(CurrentTeamTest, RemovingAMemberRotatesTheKeyAtOnce)
{
    Member player = joined(TeamRole::player);
    TeamDevice ownerDevice(owner, crypto, signedInAs(owner.userId()));
    ASSERT_TRUE(current(ownerDevice));
    const auto actions = ownerDevice.container().notifier(teamMemberActionsProvider(team.id()));

    // With the keys locked and nothing held, nobody is removed.
    ownerDevice.container().notifier(gskManagerProvider)->clearGsk();
    owner.keys->clearKeys();
    try {
        await(actions->removeMember(player.userId()));
        ADD_FAILURE() << "removed";
    } catch (const TeamAccessDeniedException& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("dek_unavailable"));
        EXPECT_EQ(e.code(), QStringLiteral("TEAM_ACCESS_DENIED"));
    }
    EXPECT_TRUE(await(owner.teams->getMemberChecked(team.id(), player.userId())));

    owner.keys->setActiveDek(owner.dek);
    const MemberRemoval removal = await(actions->removeMember(player.userId()));
    EXPECT_TRUE(removal.rekeyed);
    EXPECT_EQ(removal.itemsLeft, 0);
    EXPECT_EQ(await(owner.teams->getTeamChecked(team.id()))->gskVersion(), 2);
    EXPECT_EQ(ownerDevice.container().read(gskManagerProvider).gskVersion, 2);
    auto watchingMembers = ownerDevice.container().listen(
        teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    const std::vector<TeamMember> members
        = await(ownerDevice.container().readFuture(teamMembersProvider(team.id())));
    for (const TeamMember& m : members)
        EXPECT_NE(m.userId(), player.userId());

    // The coach's device takes the new key from its envelope.
    TeamDevice coachDevice(coach, crypto, signedInAs(coach.userId()));
    const std::optional<Team> seen = current(coachDevice);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->gskVersion(), 2);
    EXPECT_EQ(coachDevice.container().read(gskManagerProvider).gsk,
        ownerDevice.container().read(gskManagerProvider).gsk);
    auto coachMembers = coachDevice.container().listen(
        teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    EXPECT_EQ(await(coachDevice.container().readFuture(teamMembersProvider(team.id()))).size(), 2u);
    EXPECT_EQ(coachDevice.container().read(isTeamCoachProvider), true);
    const struct {
        std::optional<QString> userId;
        QString label;
    } labels[] = {
        { std::nullopt, QStringLiteral("Former member") },
        { coach.userId(), QStringLiteral("You") },
        { player.userId(), player.userId().left(8) }, // removed: not listed
        { QStringLiteral("abcde"), QStringLiteral("abcde") },
    };
    for (const auto& c : labels) {
        EXPECT_EQ(coachDevice.container().read(memberDisplayLabelProvider(c.userId)), c.label)
            << c.userId.value_or(QStringLiteral("none")).toStdString();
    }
    EXPECT_FALSE(
        coachDevice.container().read(memberDisplayLabelProvider(owner.userId())).isEmpty());
}

// The backend refuses every completion: the member is gone all the same, which the removal says
// instead of failing, and the team waits for its new key.
TEST_F(CurrentTeamTest, ARemovalWhoseReKeyingFailsStillRemovesTheMember)
{
    Member player = joined(TeamRole::player);
    TeamDevice ownerDevice(owner, crypto, signedInAs(owner.userId()));
    ASSERT_TRUE(current(ownerDevice));
    auto watchingMembers = ownerDevice.container().listen(
        teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    ASSERT_EQ(await(ownerDevice.container().readFuture(teamMembersProvider(team.id()))).size(), 3u);
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "POST" },
        { "path_prefix", "/rest/v1/rpc/complete_gsk_rotation" },
        { "body", Json { { "code", "P0001" }, { "message", "Rotation refused" } } } });
    const auto actions = ownerDevice.container().notifier(teamMemberActionsProvider(team.id()));
    const MemberRemoval removal = await(actions->removeMember(player.userId()));
    control("DELETE", "/faults");
    EXPECT_FALSE(removal.rekeyed);
    const std::optional<Team> row = await(owner.teams->getTeamChecked(team.id()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->gskVersion(), 1);
    EXPECT_TRUE(row->pendingRekey()) << "renewed at the next team load";
    const std::vector<TeamMember> members
        = await(ownerDevice.container().readFuture(teamMembersProvider(team.id())));
    EXPECT_EQ(members.size(), 2u) << "the list was reloaded";
    for (const TeamMember& m : members)
        EXPECT_NE(m.userId(), player.userId());
}

// The team reloads while a removal's rotation waits for its completion: the reload finds the team
// marked as waiting for its key, and the rotation under way is the only one; the removal tells
// what it left under the old key, and the hub is not told it again over that notice.
TEST_F(CurrentTeamTest, ARemovalsRotationIsToldOnceWhenTheTeamReloadsMidway)
{
    Member player = joined(TeamRole::player);
    ownerSql(QStringLiteral("WITH t AS (INSERT INTO public.team_threads (team_id, anchor_type, "
                            "created_by) VALUES ('%1', 'plan', '%2') RETURNING id) "
                            "INSERT INTO public.team_thread_messages (thread_id, team_id, "
                            "author_id, encrypted_body, body_nonce, gsk_version) SELECT t.id, "
                            "'%1', '%2', 'Z2FyYmFnZQ==', 'bm8ga2V5', 1 FROM t")
                 .arg(team.id(), player.userId()));
    TeamDevice ownerDevice(owner, crypto, signedInAs(owner.userId()));
    auto runner = ownerDevice.container().listen(
        pendingRekeyRunnerProvider, [](const std::optional<bool>&, const bool&) {});
    ASSERT_TRUE(current(ownerDevice));
    auto watchingMembers = ownerDevice.container().listen(
        teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    ASSERT_EQ(await(ownerDevice.container().readFuture(teamMembersProvider(team.id()))).size(), 3u);
    control("DELETE", "/journal");
    fault(Json { { "kind", "latency" }, { "latency_ms", 1500 }, { "count", 1 },
        { "path_prefix", "/rest/v1/rpc/complete_gsk_rotation" } });
    const auto actions = ownerDevice.container().notifier(teamMemberActionsProvider(team.id()));
    Task<MemberRemoval> removing = actions->removeMember(player.userId());
    QElapsedTimer waited;
    waited.start();
    while (journal("/rest/v1/rpc/stage_member_envelope").empty() && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ownerDevice.container().invalidate(currentTeamProvider);
    const std::optional<Team> midway = current(ownerDevice);
    ASSERT_TRUE(midway);
    EXPECT_TRUE(midway->pendingRekey()) << "reloaded before the completion";
    const MemberRemoval removal = await(std::move(removing));
    EXPECT_TRUE(removal.rekeyed);
    EXPECT_EQ(removal.itemsLeft, 1);
    const auto reloadedTeam = [&] {
        const auto value = ownerDevice.container().read(currentTeamProvider);
        return !value.isLoading() && value.value() && *value.value()
            && (*value.value())->gskVersion() == 2;
    };
    while (!reloadedTeam() && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(journal("/rest/v1/rpc/claim_gsk_rotation").size(), 1u);
    EXPECT_EQ(journal("/rest/v1/rpc/complete_gsk_rotation").size(), 1u);
    EXPECT_EQ(ownerDevice.container().read(rekeyItemsLeftProvider), 0);
    const std::optional<Team> row = await(owner.teams->getTeamChecked(team.id()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->gskVersion(), 2);
    EXPECT_FALSE(row->pendingRekey());
    EXPECT_EQ(ownerDevice.container().read(gskManagerProvider).gskVersion, 2);
}

TEST_F(CurrentTeamTest, APendingRekeyRunsOnceOnACoachingDeviceOnly)
{
    Member leaving = joined(TeamRole::player);
    Member staying = joined(TeamRole::player);
    // Before going, the leaving player writes a message no key opens.
    ownerSql(QStringLiteral("WITH t AS (INSERT INTO public.team_threads (team_id, anchor_type, "
                            "created_by) VALUES ('%1', 'plan', '%2') RETURNING id) "
                            "INSERT INTO public.team_thread_messages (thread_id, team_id, "
                            "author_id, encrypted_body, body_nonce, gsk_version) SELECT t.id, "
                            "'%1', '%2', 'Z2FyYmFnZQ==', 'bm8ga2V5', 1 FROM t")
                 .arg(team.id(), leaving.userId()));
    await(leaving.teams->leaveTeam(team.id()));
    ASSERT_TRUE(await(owner.teams->getTeamChecked(team.id()))->pendingRekey());

    control("DELETE", "/journal");
    TeamDevice playerDevice(staying, crypto, signedInAs(staying.userId()));
    auto playerRunner = playerDevice.container().listen(
        pendingRekeyRunnerProvider, [](const std::optional<bool>&, const bool&) {});
    ASSERT_TRUE(current(playerDevice));
    await(playerDevice.container().readFuture(teamMembersProvider(team.id())));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(journal("/rest/v1/rpc/claim_gsk_rotation").empty()) << "a player never re-keys";

    TeamDevice ownerDevice(owner, crypto, signedInAs(owner.userId()));
    auto ownerRunner = ownerDevice.container().listen(
        pendingRekeyRunnerProvider, [](const std::optional<bool>&, const bool&) {});
    ASSERT_TRUE(current(ownerDevice));
    await(ownerDevice.container().readFuture(teamMembersProvider(team.id())));
    QElapsedTimer waited;
    waited.start();
    const auto reloadedTeam = [&] {
        const auto value = ownerDevice.container().read(currentTeamProvider);
        return !value.isLoading() && value.value() && *value.value()
            && (*value.value())->gskVersion() == 2;
    };
    while (!reloadedTeam() && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ownerDevice.container().read(gskManagerProvider).gskVersion, 2);
    const std::optional<Team> reloaded = current(ownerDevice);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->gskVersion(), 2);
    EXPECT_FALSE(reloaded->pendingRekey());
    EXPECT_EQ(journal("/rest/v1/rpc/claim_gsk_rotation").size(), 1u);
    EXPECT_EQ(ownerDevice.container().read(rekeyItemsLeftProvider), 1)
        << "held for the hub to tell the coach";
}

} // namespace
} // namespace velmora::testing
