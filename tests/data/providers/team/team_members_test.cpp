#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_table_channel.h"
#include "data/services/backend/realtime_client.h"

#include "team_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace velmora::testing {
namespace {

// A coach's device over the team of the owner, with a player; live member changes through a
// realtime connection of the coach's account.
class TeamMembersTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
        player = joined(TeamRole::player);
        realtime = std::make_unique<RealtimeClient>(
            QUrl(s_standin->baseUrl().replace("http://", "ws://") + "/realtime/v1/websocket"),
            s_standin->anonKey());
        realtime->setAuth(coach.device->client->auth().currentAccessToken());
    }
    void TearDown() override
    {
        realtime.reset();
        TeamStandinTest::TearDown();
    }

    std::unique_ptr<TeamDevice> coachDevice()
    {
        std::vector<state::Override> extra;
        extra.push_back(teamRealtimeClientProvider.overrideWithValue(realtime.get()));
        return std::make_unique<TeamDevice>(
            coach, crypto, signedInAs(coach.userId()), std::move(extra));
    }
    // The member ids once the list has settled: a member channel's event may start a new load
    // while one is awaited.
    std::vector<QString> listed(TeamDevice& d)
    {
        const auto settled = [&] {
            const auto value = d.container().read(teamMembersProvider(team.id()));
            return !value.isLoading() && value.value();
        };
        EXPECT_TRUE(until(settled));
        std::vector<QString> ids;
        const auto value = d.container().read(teamMembersProvider(team.id()));
        if (value.value()) {
            for (const TeamMember& m : *value.value())
                ids.push_back(m.userId());
        }
        return ids;
    }
    // The stored list keeps no order of its own.
    std::vector<QString> sorted(std::vector<QString> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    Member coach;
    Member player;
    std::unique_ptr<RealtimeClient> realtime;
};

TEST_F(TeamMembersTest, TheListIsTheBackendsElseTheStoredOneWithoutThoseWhoLeft)
{
    const auto d = coachDevice();
    auto watching
        = d->container().listen(teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    const std::vector<QString> all { owner.userId(), coach.userId(), player.userId() };
    EXPECT_EQ(listed(*d), all) << "by joining time";
    pump(1000); // the member channel joins

    // The player is removed; the next load stores the shorter list.
    await(owner.teams->removeMember(team.id(), player.userId()));
    d->container().invalidate(teamMembersProvider(team.id()));
    const std::vector<QString> staying { owner.userId(), coach.userId() };
    EXPECT_EQ(listed(*d), staying);

    // A failed read and an offline device fall back to the stored list, which no longer holds
    // the removed player.
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_members" } });
    d->container().invalidate(teamMembersProvider(team.id()));
    EXPECT_EQ(sorted(listed(*d)), sorted(staying)) << "failed read";
    control("DELETE", "/faults");
    coach.device->online = false;
    d->container().invalidate(teamMembersProvider(team.id()));
    EXPECT_EQ(sorted(listed(*d)), sorted(staying)) << "offline";
    coach.device->online = true;

    // A device that never stored the team has nothing to fall back on.
    fault(Json { { "kind", "status" }, { "status", 500 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_members" } });
    TeamDevice fresh(coach, crypto, signedInAs(coach.userId()));
    auto freshWatching
        = fresh.container().listen(teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    EXPECT_TRUE(listed(fresh).empty());
}

TEST_F(TeamMembersTest, AChangedMemberRowReloadsTheListTheRoleAndTheTeam)
{
    const auto d = coachDevice();
    auto role = d->container().listen(myTeamRoleProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(await(d->container().readFuture(currentTeamProvider)));
    ASSERT_EQ(listed(*d).size(), 3u);
    pump(1000); // the member channel joins
    ASSERT_TRUE(until([&] { return d->container().read(myTeamRoleProvider) == TeamRole::coach; }));
    EXPECT_TRUE(d->container().read(isTeamCoachProvider));

    // The owner demotes the coach on another device: the channel brings it here.
    await(owner.teams->updateMemberRole(team.id(), coach.userId(), TeamRole::player));
    ASSERT_TRUE(until([&] { return d->container().read(myTeamRoleProvider) == TeamRole::player; }))
        << "the member channel reloads the list";
    EXPECT_FALSE(d->container().read(isTeamCoachProvider));

    // A member leaving reloads the list, and the team, which now waits for a new key. The leave
    // crosses the stand-in's change feed and a reload: on a loaded machine that takes longer than
    // the usual wait.
    await(player.teams->leaveTeam(team.id()));
    ASSERT_TRUE(until(
        [&] {
            const auto members = d->container().read(teamMembersProvider(team.id()));
            return !members.isLoading() && members.value() && members.value()->size() == 2u;
        },
        30000));
    ASSERT_TRUE(until([&] {
        const auto current = d->container().read(currentTeamProvider);
        return !current.isLoading() && current.value() && *current.value()
            && (*current.value())->pendingRekey();
    })) << "the team reloads with the member channel";
}

// A member row changed while the list reloads for another reason is still heard: the member
// channel stays open across the reload.
TEST_F(TeamMembersTest, AChangeWhileTheListReloadsIsHeard)
{
    const auto d = coachDevice();
    auto watching
        = d->container().listen(teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    ASSERT_EQ(listed(*d).size(), 3u);
    pump(1000); // the member channel joins
    d->container().invalidate(teamMembersProvider(team.id()));
    await(player.teams->leaveTeam(team.id()));
    EXPECT_TRUE(until(
        [&] {
            const auto members = d->container().read(teamMembersProvider(team.id()));
            return !members.isLoading() && members.value() && members.value()->size() == 2u;
        },
        10000));
}

} // namespace
} // namespace velmora::testing
