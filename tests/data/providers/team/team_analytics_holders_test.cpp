/*
 * Reads the analytics providers on a TeamDevice, first for a user without a team, then for a coach
 * whose team has one play and one view of it. The rows are written straight to the database, so
 * the figures and the alert can be traced back to them.
 */
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/repositories/team_analytics/team_analytics_repository.h"

#include "team_device.h"

namespace velmora::testing {
namespace {

// A coach's analytics of the team's plays, names filled in from the members.
class TeamAnalyticsHoldersTest : public TeamStandinTest {
protected:
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
        player = joined(TeamRole::player);
    }
    // Loads the team, then listens so that the provider stays in use while its future is awaited.
    // The subscription ends on return and the result is handed back by value.
    template<typename P> auto watched(TeamDevice& d, const P& provider)
    {
        (void)await(d.container().readFuture(currentTeamProvider));
        auto watching = d.container().listen(provider, [](const auto&, const auto&) {});
        return await(d.container().readFuture(provider));
    }

    Member coach;
    Member player;
};

TEST_F(TeamAnalyticsHoldersTest, WithoutATeamEverythingIsEmpty)
{
    Member outsider = member(otherAccount());
    TeamDevice alone(outsider, crypto, signedInAs(outsider.userId()));
    // With no team there is no id to report, so the empty figures carry an empty one.
    EXPECT_EQ(watched(alone, teamOverviewStatsProvider), TeamOverviewStats::empty(QString()));
    // Seven zeros, one for each day, rather than an empty list.
    EXPECT_EQ(watched(alone, weeklyViewDataProvider).dailyCounts(), (std::array<int64_t, 7> {}));
    EXPECT_EQ(watched(alone, strategyAnalyticsProvider(QStringLiteral("p"))),
        StrategyAnalytics::empty(QStringLiteral("p")));
    EXPECT_TRUE(watched(alone, analyticsAlertsProvider).empty());
    settle();
}

TEST_F(TeamAnalyticsHoldersTest, FiguresAndAlertsOfTheTeamsPlays)
{
    // Goes into the row's id column, while strategy_id is just 'x'; the view, the provider
    // argument and the alert all refer to the play by this id.
    const QString play
        = QStringLiteral("strategy_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The test never opens the play, so its encrypted columns only have to be filled.
    ownerSql(QStringLiteral("INSERT INTO public.team_strategies (id, team_id, strategy_id, "
                            "content_checksum, encrypted_data, data_nonce, wrapped_dek, "
                            "dek_wrap_nonce, gsk_version, shared_at) VALUES ('%1', '%2', 'x', 'c', "
                            "'\\x00', '\\x00', '\\x00', '\\x00', 1, now())")
                 .arg(play, team.id()));
    // This single row feeds every figure below: one view, one clarification with its text, and one
    // alert.
    ownerSql(QStringLiteral("INSERT INTO public.team_strategy_views (id, team_id, "
                            "team_strategy_id, viewer_id, completion_status, feedback_text) "
                            "VALUES ('%1', '%2', '%3', '%4', 'needs_clarification', 'Why?')")
                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), team.id(), play,
                     player.userId()));
    std::vector<state::Override> analytics;
    // The repository works over the coach's own backend connection. The lambda captures this, so
    // it must not run after the fixture is gone.
    analytics.push_back(teamAnalyticsRepositoryProvider.overrideWith([this](state::Ref&) {
        return std::make_shared<TeamAnalyticsRepository>(coach.device->backend(), nullptr);
    }));
    TeamDevice coaching(coach, crypto, signedInAs(coach.userId()), std::move(analytics));
    const StrategyAnalytics figures = watched(coaching, strategyAnalyticsProvider(play));
    EXPECT_EQ(figures.totalViews(), 1);
    ASSERT_EQ(figures.clarifications().size(), 1u);
    EXPECT_EQ(figures.clarifications()[0].feedbackText(), QStringLiteral("Why?"));
    EXPECT_EQ(watched(coaching, teamOverviewStatsProvider).teamId(), team.id());
    const std::vector<AnalyticsAlert> alerts = watched(coaching, analyticsAlertsProvider);
    // A second alert would mean that the play also counted as unseen, although its only player has
    // a view.
    ASSERT_EQ(alerts.size(), 1u) << "the one player viewed it; one question is open";
    // The number counts the players who flagged the play: one row with needs_clarification gives
    // 1.
    EXPECT_EQ(alerts[0].message(), QStringLiteral("1 player(s) flagged this strategy"));
    EXPECT_EQ(alerts[0].strategyId(), play);
    settle();
}

} // namespace
} // namespace velmora::testing
