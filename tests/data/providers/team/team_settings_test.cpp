/*
 * Switches a team's leaderboard setting from the owner's device and checks that the new value
 * reaches the backend row and the loaded team, and that a refused write leaves an error state and
 * the locally stored team unchanged.
 */
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_settings_controller.h"
#include "data/repositories/team/local_team_repository.h"

#include "team_device.h"

namespace velmora::testing {
namespace {

using TeamSettingsTest = TeamStandinTest;

TEST_F(TeamSettingsTest, TheLeaderboardSwitchWritesTheRowThenTheCachedTeam)
{
    TeamDevice owning(owner, crypto, signedInAs(owner.userId()));
    const std::optional<Team> before = await(owning.container().readFuture(currentTeamProvider));
    ASSERT_TRUE(before);
    // Held until the test ends, so the controller has a listener across both switches and the
    // reads of its state.
    auto watching = owning.container().listen(
        teamSettingsControllerProvider, [](const auto&, const auto&) {});
    const auto controller = owning.container().notifier(teamSettingsControllerProvider);
    // Taking the opposite of the present value makes the first write a real change whatever the
    // default is.
    const bool wanted = !before->leaderboardEnabled();
    await(controller->setLeaderboardEnabled(team.id(), wanted));
    EXPECT_FALSE(owning.container().read(teamSettingsControllerProvider).hasError());
    EXPECT_EQ(await(owner.teams->getTeamChecked(team.id()))->leaderboardEnabled(), wanted);
    EXPECT_EQ(
        await(owning.container().readFuture(currentTeamProvider))->leaderboardEnabled(), wanted);

    // Unreachable: the error state, and the cached team as it was.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "PATCH" },
        { "path_prefix", "/rest/v1/teams" } });
    await(controller->setLeaderboardEnabled(team.id(), !wanted));
    EXPECT_TRUE(owning.container().read(teamSettingsControllerProvider).hasError());
    const auto cache = owning.container().read(localTeamRepositoryProvider);
    // The team is read straight from the local repository, not through currentTeamProvider, so a
    // new fetch cannot supply the value.
    await(cache->initialize());
    const std::optional<Team> cached = await(cache->getTeam(team.id()));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->leaderboardEnabled(), wanted);
    control("DELETE", "/faults");
    settle();
}

} // namespace
} // namespace velmora::testing
