#include "data/providers/team/current_team.h"
#include "data/providers/team/team_invitations.h"

#include "core/errors/business_exceptions.h"

#include "team_device.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Its creates wait, once their row is written, until the test lets them end.
class HeldInviteService final : public TeamInviteService {
public:
    using TeamInviteService::TeamInviteService;
    Task<TeamInviteResult> createInvitation(QString teamId, QByteArray gsk, int64_t gskVersion,
        TeamRole role, int64_t maxUses, std::chrono::milliseconds lifetime) override
    {
        Task<TeamInviteResult> creating = TeamInviteService::createInvitation(
            std::move(teamId), std::move(gsk), gskVersion, role, maxUses, lifetime);
        TeamInviteResult result = co_await creating;
        written = true;
        Task<void> holding = gate.task();
        co_await holding;
        co_return result;
    }
    bool written = false;
    Completer<void> gate;
};

class TeamInvitationsTest : public TeamStandinTest {
protected:
    // The list as a watching screen gets it (an unwatched one is gone before it loads).
    std::vector<TeamInvitation> listed(TeamDevice& d)
    {
        auto watching = d.container().listen(
            teamInvitationsProvider(team.id()), [](const auto&, const auto&) {});
        return await(d.container().readFuture(teamInvitationsProvider(team.id())));
    }
    std::shared_ptr<TeamInvitationActions> actions(TeamDevice& d)
    {
        return d.container().notifier(teamInvitationActionsProvider(team.id()));
    }
    // The ids of the list shown now, without waiting for a load.
    QStringList shownIds(TeamDevice& d)
    {
        const auto state = d.container().read(teamInvitationsProvider(team.id()));
        QStringList ids;
        for (const TeamInvitation& i : state.value().value_or(std::vector<TeamInvitation> {}))
            ids << i.id();
        return ids;
    }
};

TEST_F(TeamInvitationsTest, ANewInvitationIsListedFirstAndARevokedOneLeavesTheList)
{
    TeamDevice device(owner, crypto, signedInAs(owner.userId()));
    ASSERT_TRUE(await(device.container().readFuture(currentTeamProvider)));
    const TeamInviteResult older
        = await(actions(device)->createInvitation(3600s, 5, TeamRole::player));
    const TeamInviteResult newer
        = await(actions(device)->createInvitation(604800s, 1, TeamRole::coach));
    EXPECT_TRUE(newer.inviteUrl.contains(QStringLiteral("/join?t=") + team.id()));
    EXPECT_TRUE(newer.inviteUrl.contains(QLatin1Char('#')));

    std::vector<TeamInvitation> list = listed(device);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id(), newer.invitation.id());
    EXPECT_EQ(list[0].role(), TeamRole::coach);
    EXPECT_EQ(list[0].maxUses(), 1);
    EXPECT_TRUE(list[0].keepsTokenFor(owner.userId()));
    // Seven days ahead, within the minute the request took.
    const int64_t left
        = list[0].expiresAt().microsecondsSinceEpoch - DateTime::nowUtc().microsecondsSinceEpoch;
    EXPECT_GT(left, (604800 - 60) * int64_t(1000000));
    EXPECT_LE(left, 604800 * int64_t(1000000));

    await(actions(device)->revokeInvitation(newer.invitation.id()));
    list = listed(device);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id(), older.invitation.id());
}

TEST_F(TeamInvitationsTest, TheShownListFollowsEditsAtOnceAndSurvivesAnOfflineLoad)
{
    TeamDevice device(owner, crypto, signedInAs(owner.userId()));
    ASSERT_TRUE(await(device.container().readFuture(currentTeamProvider)));
    auto watching = device.container().listen(
        teamInvitationsProvider(team.id()), [](const auto&, const auto&) {});
    const QString first
        = await(actions(device)->createInvitation(3600s, 5, TeamRole::player)).invitation.id();
    EXPECT_EQ(listed(device).size(), 1u);

    // With the backend's answer held back, the new invitation shows first all the same.
    fault(Json { { "kind", "latency" }, { "latency_ms", 2000 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_invitations" }, { "count", 1 } });
    const QString second
        = await(actions(device)->createInvitation(3600s, 1, TeamRole::coach)).invitation.id();
    EXPECT_EQ(shownIds(device), QStringList({ second, first }));
    await(actions(device)->revokeInvitation(first));
    EXPECT_EQ(shownIds(device), QStringList({ second }));
    control("DELETE", "/faults");

    // Unreachable: the last list, not an error.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_invitations" } });
    device.container().invalidate(teamInvitationsProvider(team.id()));
    const std::vector<TeamInvitation> offline = listed(device);
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_EQ(offline[0].id(), second);
    control("DELETE", "/faults");
    settle();
}

TEST_F(TeamInvitationsTest, ACreateFinishingAfterAReloadListsTheInvitationOnce)
{
    const auto held = std::make_shared<HeldInviteService>(
        crypto, nullptr, owner.keys, owner.device->backend(), owner.teamCrypto);
    TeamDevice device(owner, crypto, signedInAs(owner.userId()), {}, held);
    ASSERT_TRUE(await(device.container().readFuture(currentTeamProvider)));
    auto watching = device.container().listen(
        teamInvitationsProvider(team.id()), [](const auto&, const auto&) {});
    EXPECT_TRUE(listed(device).empty());

    // The row is written; a reload (as the row's realtime change brings) lists it before the
    // create has ended.
    Task<TeamInviteResult> creating = actions(device)->createInvitation(3600s, 5, TeamRole::player);
    ASSERT_TRUE(until([&] { return held->written; }));
    device.container().invalidate(teamInvitationsProvider(team.id()));
    ASSERT_EQ(listed(device).size(), 1u);
    held->gate.complete();
    const QString id = await(std::move(creating)).invitation.id();
    EXPECT_EQ(shownIds(device), QStringList { id });
    EXPECT_EQ(listed(device).size(), 1u);
    settle();
}

TEST_F(TeamInvitationsTest, AReadOnlyTeamMakesNoInvitation)
{
    ownerSql(QStringLiteral("UPDATE public.teams SET status = 'archived', owner_id = NULL, "
                            "ownerless_since = now() WHERE id = '%1'")
                 .arg(team.id()));
    TeamDevice device(owner, crypto, signedInAs(owner.userId()));
    const std::optional<Team> current = await(device.container().readFuture(currentTeamProvider));
    ASSERT_TRUE(current);
    ASSERT_EQ(current->status(), TeamStatus::archived);
    try {
        await(actions(device)->createInvitation(604800s, 1, TeamRole::player));
        FAIL() << "an invitation was made";
    } catch (const TeamReadOnlyException& e) {
        EXPECT_EQ(e.toString(),
            QStringLiteral(
                "TeamReadOnlyException: Team is read-only: its owner left (Code: TEAM_READ_ONLY)"));
    }
    EXPECT_TRUE(listed(device).empty());
}

TEST_F(TeamInvitationsTest, WithoutTheTeamsCurrentKeyNoLinkIsMade)
{
    // A member whose device lost every copy of the key (the cached one, the backup, its own
    // envelope) cannot hand the team's key to a newcomer.
    Member coach = joined(TeamRole::coach);
    TeamDevice device(coach, crypto, signedInAs(coach.userId()));
    ASSERT_TRUE(await(device.container().readFuture(currentTeamProvider)));
    ownerSql(
        QStringLiteral("UPDATE public.teams SET gsk_version = 9 WHERE id = '%1'").arg(team.id()));
    device.container().invalidate(currentTeamProvider);
    ASSERT_EQ(await(device.container().readFuture(currentTeamProvider))->gskVersion(), 9);
    try {
        await(actions(device)->createInvitation(604800s, 1, TeamRole::player));
        FAIL() << "an invitation was made";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Current GSK not available for team ") + team.id());
    }
}

} // namespace
} // namespace velmora::testing
