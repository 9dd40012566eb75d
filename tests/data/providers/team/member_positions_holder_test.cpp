/*
 * Assigns and clears positions through the holder on one TeamDevice and reads them back there and
 * on another member's device. Reads go to the backend and fall back to the device's cache when it
 * refuses. The user's own codes and the plan roster are derived from the same positions, so they
 * are checked before and after an assignment. The last test covers the refusals: assigning needs
 * both a current team and its key.
 */
#include "data/providers/activity_preference_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_members.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"

#include "core/errors/business_exceptions.h"

#include "../../services/sharing/sharing_activities.h"
#include "team_device.h"

namespace velmora::testing {
namespace {

// The coach assigns positions; every member's device reads them.
class MemberPositionsHolderTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
        player = joined(TeamRole::player);
    }

    // The current team is loaded first because the positions depend on it. Tests also call this
    // just for that effect, dropping the result, before they assign or listen. Without a team the
    // map is empty.
    OrderedMap<QString, MemberPositionAssignment> positions(TeamDevice& d)
    {
        (void)await(d.container().readFuture(currentTeamProvider));
        return await(d.container().readFuture(memberPositionsProvider));
    }
    // The sport is always soccer, whatever activity the device has selected, and the codes keep
    // the order given.
    MemberPositionAssignment assignment(const Member& who, QStringList codes)
    {
        return MemberPositionAssignment({ .teamId = team.id(),
            .userId = who.userId(),
            .sport = QStringLiteral("soccer"),
            .positionCodes = std::move(codes) });
    }

    Member coach;
    Member player;
};

TEST_F(MemberPositionsHolderTest, AssignedPositionsReachEveryDeviceAndClearAgain)
{
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    EXPECT_TRUE(positions(coaching).isEmpty());
    const auto holder = coaching.container().notifier(memberPositionsProvider);
    await(holder->assignPositions(
        assignment(player, { QStringLiteral("GK"), QStringLiteral("CB") })));
    await(holder->assignPositions(assignment(coach, { QStringLiteral("ST") })));
    // Nothing is invalidated here: the assigning device sees its own changes without being told to
    // reload.
    const auto mine = positions(coaching);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine.find(player.userId())->positionCodes(),
        (QStringList { QStringLiteral("GK"), QStringLiteral("CB") }));

    // Built after both assignments, so its first read fetches them and leaves a cached copy for
    // the refused read below.
    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    EXPECT_EQ(positions(playing).find(player.userId())->positionCodes(),
        (QStringList { QStringLiteral("GK"), QStringLiteral("CB") }));

    // The backend refuses the read: the positions the device cached.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_member_positions" } });
    // Without this the provider could answer from the value it already holds, and the fault would
    // never be met.
    playing.container().invalidate(memberPositionsProvider);
    EXPECT_EQ(positions(playing).size(), 2u);
    control("DELETE", "/faults");

    // The fault has to be gone by now; otherwise the player's next read would fall back to the
    // cache, which still has two entries.
    await(holder->clearPositions(player.userId()));
    EXPECT_EQ(positions(coaching).find(player.userId()), nullptr);
    playing.container().invalidate(memberPositionsProvider);
    // The one left is the coach's own ST.
    EXPECT_EQ(positions(playing).size(), 1u);
    settle();
}

TEST_F(MemberPositionsHolderTest, TheUsersCodesAndThePlanRosterFollowThePositions)
{
    const WithActivities activities;
    // Rugby numbers its positions; the assignments below name soccer all the same.
    const auto rugby = ActivityRegistry::instance().tryGet(u"rugby");
    ASSERT_TRUE(rugby);
    const PositionCatalog catalogue = rugby->positionCatalog();
    ASSERT_GE(catalogue.size(), 3u);
    // A code's rank is its index in the catalogue, so early ranks 0 and late ranks 2.
    const QString early = catalogue[0].code;
    const QString late = catalogue[2].code;

    // Rugby is selected while the assignments say soccer, so the ranks expected below can only
    // come from the selected activity's catalogue.
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()),
        { selectedActivityProvider.overrideWithValue(QStringLiteral("rugby")) });
    (void)positions(coaching);
    // The listeners are kept in named variables so that they last to the end of the test, while
    // the positions change under them.
    auto codesWatch
        = coaching.container().listen(myPositionCodesProvider, [](const auto&, const auto&) {});
    auto rosterWatch
        = coaching.container().listen(planRosterProvider, [](const auto&, const auto&) {});
    // The roster is read synchronously below, so the member list it draws on is awaited first.
    auto membersWatch = coaching.container().listen(
        teamMembersProvider(team.id()), [](const auto&, const auto&) {});
    (void)await(coaching.container().readFuture(teamMembersProvider(team.id())));
    EXPECT_TRUE(coaching.container().read(myPositionCodesProvider).empty());
    std::vector<PlanRosterPlayer> roster = coaching.container().read(planRosterProvider);
    ASSERT_EQ(roster.size(), 1u) << "players only, not the owner or the coach";
    EXPECT_EQ(roster[0].userId, player.userId());
    // A player without positions is still on the roster, only unranked.
    EXPECT_EQ(roster[0].rank, std::nullopt);
    EXPECT_FALSE(roster[0].label.isEmpty());

    const auto holder = coaching.container().notifier(memberPositionsProvider);
    // Given against catalogue order, so a list sorted by rank would fail the check below.
    await(holder->assignPositions(assignment(coach, { late, early })));
    // The unknown code comes first, so the rank must be found by passing over it: "nowhere" gives
    // nothing, then late gives 2.
    await(holder->assignPositions(assignment(player, { QStringLiteral("nowhere"), late })));
    (void)positions(coaching);
    EXPECT_EQ(
        coaching.container().read(myPositionCodesProvider), std::vector<QString>({ late, early }))
        << "in stored order";
    roster = coaching.container().read(planRosterProvider);
    ASSERT_EQ(roster.size(), 1u);
    EXPECT_EQ(roster[0].rank, 2) << "an unknown code has no rank";
    settle();
}

TEST_F(MemberPositionsHolderTest, AssigningNeedsATeam)
{
    // Turns the stored error back into a typed one. Any other exception type escapes the lambda
    // and fails the test; the returned copy outlives the handler.
    const auto refusalOf = [](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const TeamSharingException& e) {
            return e;
        }
    };
    Member outsider = member(otherAccount());
    TeamDevice alone(outsider, crypto, signedInAs(outsider.userId()));
    // Reading without a team gives an empty map, while assigning is refused.
    EXPECT_TRUE(positions(alone).isEmpty());
    const TeamSharingException noTeam = refusalOf(
        failureOf(alone.container()
                      .notifier(memberPositionsProvider)
                      ->assignPositions(assignment(outsider, { QStringLiteral("GK") }))));
    EXPECT_EQ(noTeam.message(), QStringLiteral("No active team"));
    EXPECT_EQ(noTeam.code(), QStringLiteral("NO_TEAM"));
    EXPECT_EQ(noTeam.teamOperation(), QStringLiteral("sharing"));
    EXPECT_EQ(noTeam.teamId(), std::nullopt);
    // Clearing without a team is expected to finish quietly, unlike assigning.
    await(alone.container().notifier(memberPositionsProvider)->clearPositions(outsider.userId()));

    // The coach's keys locked: no key to seal with, refused for the team.
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()));
    (void)positions(coaching);
    // Both steps are needed: a held key would still be used with the member's keys locked, and
    // with them unlocked the team key could be loaded again.
    coaching.container().notifier(gskManagerProvider)->clearGsk();
    coach.keys->clearKeys();
    const TeamSharingException noKey
        = refusalOf(failureOf(coaching.container()
                                  .notifier(memberPositionsProvider)
                                  ->assignPositions(assignment(player, { QStringLiteral("GK") }))));
    EXPECT_EQ(noKey.message(), QStringLiteral("GSK not available"));
    EXPECT_EQ(noKey.code(), QStringLiteral("NO_GSK"));
    EXPECT_EQ(noKey.teamOperation(), QStringLiteral("sharing"));
    // Here a team is known, so the refusal names it, unlike the one before.
    EXPECT_EQ(noKey.teamId(), team.id());
    // The refused assignment leaves no entry behind.
    EXPECT_TRUE(positions(coaching).isEmpty());
}

} // namespace
} // namespace velmora::testing
