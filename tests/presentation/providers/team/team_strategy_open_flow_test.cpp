#include "presentation/providers/team/access/team_strategy_open_flow.h"
#include "presentation/routing/route_table.h"

#include "data/providers/auth_provider.h"
#include "data/providers/provider_test_support.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "presentation/providers/team/team_fakes.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Ids come from other members' rows: whatever they hold stays inside its own segment or value.
TEST(TeamStrategyOpenFlow, TheEditorLocationEncodesEverySegmentAndValue)
{
    const TeamStrategy record(
        { .id = QStringLiteral("row/1&x=2"), .teamId = QStringLiteral("t #1") });
    const struct {
        std::optional<QString> preset;
        const char* location;
    } cases[] = {
        { std::nullopt,
            "/strategy-editor/teamcopy_a%2F..%3Fb?teamStrategyId=row%2F1%26x%3D2&teamId=t%20%231"
            "&return=%2Fteam%2Fstrategies" },
        { QStringLiteral("Wide view"),
            "/strategy-editor/teamcopy_a%2F..%3Fb?teamStrategyId=row%2F1%26x%3D2&teamId=t%20%231"
            "&presetId=Wide%20view&return=%2Fteam%2Fstrategies" },
    };
    for (const auto& c : cases) {
        const QString location
            = TeamStrategyOpenFlow::editorLocation(QStringLiteral("teamcopy_a/..?b"), record,
                QStringLiteral("/team/strategies"), c.preset);
        EXPECT_EQ(location, QLatin1String(c.location));
        const QUrlQuery query(QUrl(location).query());
        EXPECT_EQ(query.queryItemValue(QStringLiteral("teamStrategyId"), QUrl::FullyDecoded),
            QStringLiteral("row/1&x=2"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("teamId"), QUrl::FullyDecoded),
            QStringLiteral("t #1"));
    }
}

// The editor a member reaches: a player of the team gets the player's view (where a play can be
// flagged as unclear), whoever the account says it is; owners and coaches keep the editing one.
TEST(TeamStrategyOpenFlow, APlayerOfTheTeamOpensThePlayInThePlayersView)
{
    const TeamStrategy record({ .id = QStringLiteral("r1"), .teamId = QStringLiteral("t1") });
    const QString location = TeamStrategyOpenFlow::editorLocation(
        QStringLiteral("teamcopy_s1"), record, QStringLiteral("/team/strategies"), std::nullopt);
    const struct {
        std::optional<TeamRole> role;
        bool playerView;
    } cases[] = {
        { TeamRole::player, true },
        { TeamRole::coach, false },
        { TeamRole::owner, false },
        { std::nullopt, false },
    };
    for (const auto& c : cases) {
        routing::RouteContext context;
        context.extra = TeamStrategyOpenFlow::editorExtra(c.role);
        const auto found = routing::findRoute(routing::RouteLocation::parse(location));
        ASSERT_TRUE(found);
        const QString arguments = found->first->arguments(found->second, context).text();
        EXPECT_TRUE(arguments.contains(
            c.playerView ? QStringLiteral("readOnly: true") : QStringLiteral("readOnly: false")))
            << arguments.toStdString();
    }
}

class TeamStrategyOpenFlowRole : public testing::ProviderTest {
protected:
    // The team's members come in `delay` after they are asked for; the user is "user-1".
    void useMembers(std::vector<TeamMember> members, std::chrono::milliseconds delay)
    {
        overrideWith(currentUserIdProvider.overrideWithValue(
            std::optional<QString>(QStringLiteral("user-1"))));
        overrideWith(currentTeamProvider.overrideWith(
            [] { return std::make_shared<testing::StudyTeam>(); }));
        overrideWith(teamMembersProvider.overrideWith(
            [members, delay](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                Task<void> waiting = Scheduler::current().delay(delay);
                co_await waiting;
                co_return members;
            }));
    }
    std::optional<TeamRole> settledRole()
    {
        Task<std::optional<TeamRole>> asking
            = TeamStrategyOpenFlow::memberRole(container(), QStringLiteral("team-1"));
        for (int i = 0; i < 500 && !asking.isReady(); ++i) {
            drainMicrotasks();
            scheduler().advance(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(asking.isReady());
        return asking.result();
    }
};

// Screens such as the team library hold neither the members nor the role: the role that decides
// the player's view is still the one the members give once they have come in.
TEST_F(TeamStrategyOpenFlowRole, TheRoleWaitsForMembersThatNothingElseHolds)
{
    const struct {
        std::vector<TeamMember> members;
        std::optional<TeamRole> role;
    } cases[] = {
        { { testing::teamMember("coach-1", TeamRole::owner),
              testing::teamMember("user-1", TeamRole::player) },
            TeamRole::player },
        { { testing::teamMember("user-1", TeamRole::coach) }, TeamRole::coach },
        { { testing::teamMember("coach-1", TeamRole::owner) }, std::nullopt },
    };
    for (const auto& c : cases) {
        useMembers(c.members, std::chrono::milliseconds(40));
        EXPECT_EQ(settledRole(), c.role);
        dropContainer();
    }
}

} // namespace
} // namespace velmora
