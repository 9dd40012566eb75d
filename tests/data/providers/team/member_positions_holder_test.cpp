#include "data/providers/team/current_team.h"
#include "data/providers/team/member_positions.h"

#include "core/errors/business_exceptions.h"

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

    OrderedMap<QString, MemberPositionAssignment> positions(TeamDevice& d)
    {
        (void)await(d.container().readFuture(currentTeamProvider));
        return await(d.container().readFuture(memberPositionsProvider));
    }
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
    const auto mine = positions(coaching);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine.find(player.userId())->positionCodes(),
        (QStringList { QStringLiteral("GK"), QStringLiteral("CB") }));

    TeamDevice playing(player, crypto, signedInAs(player.userId()));
    EXPECT_EQ(positions(playing).find(player.userId())->positionCodes(),
        (QStringList { QStringLiteral("GK"), QStringLiteral("CB") }));

    // The backend refuses the read: the positions the device cached.
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_member_positions" } });
    playing.container().invalidate(memberPositionsProvider);
    EXPECT_EQ(positions(playing).size(), 2u);
    control("DELETE", "/faults");

    await(holder->clearPositions(player.userId()));
    EXPECT_EQ(positions(coaching).find(player.userId()), nullptr);
    playing.container().invalidate(memberPositionsProvider);
    EXPECT_EQ(positions(playing).size(), 1u);
    settle();
}

TEST_F(MemberPositionsHolderTest, AssigningNeedsATeam)
{
    Member outsider = member(otherAccount());
    TeamDevice alone(outsider, crypto, signedInAs(outsider.userId()));
    EXPECT_TRUE(positions(alone).isEmpty());
    const std::exception_ptr error
        = failureOf(alone.container()
                        .notifier(memberPositionsProvider)
                        ->assignPositions(assignment(outsider, { QStringLiteral("GK") })));
    try {
        std::rethrow_exception(error);
    } catch (const TeamSharingException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No active team"));
        EXPECT_EQ(e.code(), QStringLiteral("NO_TEAM"));
    } catch (...) {
        ADD_FAILURE() << "another failure";
    }
    await(alone.container().notifier(memberPositionsProvider)->clearPositions(outsider.userId()));
}

} // namespace
} // namespace velmora::testing
