/*
 * Checks the usage figures a coach reads for a team's plays: the team overview, the figures of one
 * play, and the views per weekday. Rows are inserted by SQL, read through the repository, and
 * compared with the counts they should give. Two clocks are at work: the virtual scheduler ages
 * held results, while wallClock decides which week is current. Injected faults show what each read
 * returns on failure, and the request journal tells a held result from a fresh read.
 */
#include "data/repositories/team_analytics/team_analytics_repository.h"

#include "core/async/virtual_scheduler.h"

#include "team_standin_fixture.h"

#include <QDateTime>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Local wall-clock time as the system stamps it.
DateTime local(int year, int month, int day, int hour, int minute)
{
    // The fields are resolved in the machine's own time zone, so the weekday tests do not depend
    // on running in one particular zone.
    const QDateTime at(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
    return DateTime::fromMillisecondsSinceEpoch(at.toMSecsSinceEpoch(), false);
}

// A coach reading the figures of the team's plays on the stand-in, on a virtual clock.
class TeamAnalyticsRepositoryTest : public TeamStandinTest {
protected:
    // Declared before scope, which takes a reference to it: the clock is then built first and
    // destroyed after the scope has ended.
    VirtualScheduler clock;
    ScopedCurrentScheduler scope { clock };

    void SetUp() override
    {
        TeamStandinTest::SetUp();
        coach = joined(TeamRole::coach);
        player = joined(TeamRole::player);
        play = newPlay();
        // The lambda reads wallClock on each call, so a test moves the date by assigning to the
        // member, without building a new repository. Advancing the scheduler does not change it.
        repository = std::make_unique<TeamAnalyticsRepository>(
            coach.device->backend(), nullptr, [this] { return wallClock; });
    }

    // The row goes in by SQL, so the repository under test has no part in preparing its own data.
    // A play without views still counts in totalStrategies.
    QString newPlay()
    {
        const QString id
            = QStringLiteral("strategy_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        ownerSql(QStringLiteral("INSERT INTO public.team_strategies (id, team_id) VALUES "
                                "('%1', '%2')")
                     .arg(id, team.id()));
        return id;
    }
    // Each view belongs to the same player and lasts 10 seconds, which makes the expected average
    // 10.0 however many are added. The time is written in UTC, and a missing question becomes SQL
    // NULL.
    void view(const QString& strategy, const DateTime& at, const char* status = "viewed",
        const char* question = nullptr)
    {
        ownerSql(
            QStringLiteral("INSERT INTO public.team_strategy_views (id, team_id, "
                           "team_strategy_id, viewer_id, viewed_at, view_duration_seconds, "
                           "completion_status, feedback_text) VALUES ('%1', '%2', '%3', "
                           "'%4', '%5', 10, '%6', %7)")
                .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), team.id(), strategy,
                    player.userId(), at.toUtc().toIso8601(), QLatin1String(status),
                    question ? u'\'' + QLatin1String(question) + u'\'' : QStringLiteral("NULL")));
    }
    // Counts requests that reached the backend. An unchanged count after a read means the result
    // came from the cache.
    size_t statsCalls() { return journal("/rest/v1/rpc/get_team_strategy_stats").size(); }
    // The default count is far above the number of reads a test makes, so the fault lasts until it
    // is deleted. Passing 1 fails the next call alone.
    void failStats(int count = 100)
    {
        fault(Json { { "kind", "status" }, { "status", 400 },
            { "path_prefix", "/rest/v1/rpc/get_team_strategy_stats" }, { "count", count } });
    }

    Member coach;
    Member player;
    QString play;
    // Its week runs from Monday 2 March to Sunday 8 March.
    DateTime wallClock = local(2026, 3, 4, 12, 0); // a Wednesday
    std::unique_ptr<TeamAnalyticsRepository> repository;
};

TEST_F(TeamAnalyticsRepositoryTest, OverviewIsHeldFor300Seconds)
{
    view(play, local(2026, 3, 2, 9, 0), "completed");
    const TeamOverviewStats first = await(repository->getTeamOverview(team.id()));
    EXPECT_EQ(first.teamId(), team.id());
    EXPECT_EQ(first.totalViews(), 1);
    EXPECT_EQ(first.avgCompletionRate(), 100.0);
    // Added behind the cache's back: a held result still says 1 view and a fresh read says 2.
    view(play, local(2026, 3, 2, 9, 30));
    clock.advance(299s);
    EXPECT_EQ(await(repository->getTeamOverview(team.id())), first);
    EXPECT_EQ(statsCalls(), 1u);
    // The hold ends at exactly 300 seconds: 299 still answers from the cache, 299 + 1 reads again.
    clock.advance(1s);
    EXPECT_EQ(await(repository->getTeamOverview(team.id())).totalViews(), 2);
    EXPECT_EQ(statsCalls(), 2u);
    repository->clearCache();
    (void)await(repository->getTeamOverview(team.id()));
    EXPECT_EQ(statsCalls(), 3u) << "a cleared cache reads again";

    // Failing reads: the team's last result of any age, never another team's.
    clock.advance(1000s);
    // By now the held overview is 1000 seconds old, so a read is attempted and refused. The answer
    // is the old result with its 2 views, not zeros.
    failStats();
    const TeamOverviewStats held = await(repository->getTeamOverview(team.id()));
    EXPECT_EQ(held.totalViews(), 2);
    // A random id has nothing held. Zeros under that id show that the fallback is kept per team.
    const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(await(repository->getTeamOverview(other)), TeamOverviewStats::empty(other));
    control("DELETE", "/faults");
    EXPECT_EQ(await(repository->getTeamOverview(other)), TeamOverviewStats::empty(other))
        << "not a member of that team: refused, zeros";
}

TEST_F(TeamAnalyticsRepositoryTest, AFailingFirstReadGivesZerosAndHoldsNothing)
{
    // Fails one call, so the second read below reaches the backend. Had the zeros been held, it
    // would still report 0 strategies instead of the one play from SetUp().
    failStats(1);
    EXPECT_EQ(await(repository->getTeamOverview(team.id())), TeamOverviewStats::empty(team.id()));
    EXPECT_EQ(await(repository->getTeamOverview(team.id())).totalStrategies(), 1)
        << "the failure was not cached";
}

TEST_F(TeamAnalyticsRepositoryTest, StrategyFiguresAndTheirFallback)
{
    view(play, local(2026, 3, 2, 9, 0), "completed");
    // Same viewer, one hour later. Two views therefore give one breakdown entry with a count of 2,
    // whose latest status is that of the 10:00 view.
    view(play, local(2026, 3, 2, 10, 0), "needs_clarification", "Which side?");
    const StrategyAnalytics figures = await(repository->getStrategyAnalytics(team.id(), play));
    EXPECT_EQ(figures.strategyId(), play);
    EXPECT_EQ(figures.totalViews(), 2);
    EXPECT_EQ(figures.avgDurationSeconds(), 10.0);
    EXPECT_EQ(figures.completedCount(), 1);
    ASSERT_EQ(figures.viewerBreakdown().size(), 1u);
    EXPECT_EQ(figures.viewerBreakdown()[0].viewCount(), 2);
    EXPECT_EQ(figures.viewerBreakdown()[0].latestStatus(), QStringLiteral("needs_clarification"));
    // Of the two views, just the one marked needs_clarification is listed.
    ASSERT_EQ(figures.clarifications().size(), 1u);
    const ClarificationEntry asked = figures.clarifications()[0];
    EXPECT_EQ(asked.feedbackText(), QStringLiteral("Which side?"));
    EXPECT_EQ(asked.resolvedAt(), std::nullopt);

    EXPECT_TRUE(await(repository->resolveClarification(asked.viewId(), coach.userId())));
    clock.advance(299s);
    // Equality with the earlier figures means the entry still shows as unresolved here. The change
    // appears once the 300 seconds are over.
    EXPECT_EQ(await(repository->getStrategyAnalytics(team.id(), play)), figures)
        << "resolving leaves the cache";
    clock.advance(1s);
    const StrategyAnalytics resolved = await(repository->getStrategyAnalytics(team.id(), play));
    EXPECT_EQ(resolved.clarifications().at(0).resolvedBy(), coach.userId());
    EXPECT_TRUE(resolved.clarifications().at(0).resolvedAt().has_value());

    // A failed read gives empty figures, not the held ones.
    clock.advance(300s);
    // The last result has just passed its 300 seconds, so the read goes to the backend and meets
    // the fault. getTeamOverview() would return its old result in this position.
    failStats();
    EXPECT_EQ(
        await(repository->getStrategyAnalytics(team.id(), play)), StrategyAnalytics::empty(play));
    control("DELETE", "/faults");
    // The player may not resolve; a failure is false.
    TeamAnalyticsRepository players(player.device->backend(), nullptr);
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "PATCH" },
        { "path_prefix", "/rest/v1/team_strategy_views" } });
    EXPECT_FALSE(await(repository->resolveClarification(asked.viewId(), coach.userId())));
}

TEST_F(TeamAnalyticsRepositoryTest, WeekCountsByLocalWeekday)
{
    // A second play, because the weekly counts cover the whole team and not one play.
    const QString other = newPlay();
    view(play, local(2026, 3, 1, 23, 30)); // the Sunday before: another week
    view(play, local(2026, 3, 2, 0, 10)); // Monday 00:10
    view(other, local(2026, 3, 2, 18, 0));
    view(play, local(2026, 3, 4, 11, 0));
    // Later than wallClock, which is still Wednesday noon, but counted all the same: the range
    // covers the full week and does not stop at the present.
    view(play, local(2026, 3, 8, 23, 30)); // Sunday 23:30
    const WeeklyViewData week = await(repository->getWeeklyViews(team.id()));
    EXPECT_EQ(week.weekStart(), local(2026, 3, 2, 0, 0));
    // Index 0 is Monday. The 2 joins the views at 00:10 and 18:00 from different plays, index 2 is
    // Wednesday and index 6 is Sunday.
    EXPECT_EQ(week.dailyCounts(), (std::array<int64_t, 7> { 2, 0, 1, 0, 0, 0, 1 }));

    // On a Sunday the week still starts on the Monday before.
    wallClock = local(2026, 3, 8, 23, 45);
    EXPECT_EQ(await(repository->getWeeklyViews(team.id())).weekStart(), local(2026, 3, 2, 0, 0));
    // 1 April 2026 is a Wednesday, so two days back gives 30 March at midnight.
    EXPECT_EQ(
        TeamAnalyticsRepository::weekStartOf(local(2026, 4, 1, 8, 0)), local(2026, 3, 30, 0, 0))
        << "back into the previous month";

    // Both the stats function and reads of the views table are refused. The scheduler has not
    // moved since the last good read, so a held week would hide the failure; the zeros below show
    // that none is used.
    failStats();
    fault(Json { { "kind", "status" }, { "status", 400 }, { "method", "GET" },
        { "path_prefix", "/rest/v1/team_strategy_views" } });
    const WeeklyViewData failed = await(repository->getWeeklyViews(team.id()));
    EXPECT_EQ(failed.weekStart(), wallClock) << "the current time, not the Monday";
    EXPECT_EQ(failed.dailyCounts(), (std::array<int64_t, 7> {}));
}

} // namespace
} // namespace velmora::testing
