#include "data/repositories/gamification/gamification_repository.h"
#include "data/repositories/gamification/leaderboard_repository.h"

#include "../../services/team/team_standin_fixture.h"

#include "data/services/backend/rest_query.h"

#include "core/errors/business_exceptions.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class GamificationRepositoriesTest : public TeamStandinTest {
protected:
    // The base set-up runs first because the steps after it use the team and the owner. The play
    // row goes in before the view row, which refers to it by the id built from the team's id plus
    // "-play".
    void SetUp() override
    {
        TeamStandinTest::SetUp();
        player = joined(TeamRole::player);
        repository = std::make_unique<GamificationRepository>(player.device->backend(), nullptr);
        // One team play viewed to the end: the backend takes only unlocks the player earned.
        ownerSql(QStringLiteral("INSERT INTO public.team_strategies (id, team_id, gsk_version) "
                                "VALUES ('%1-play', '%1', 1)")
                     .arg(team.id()));
        ownerSql(QStringLiteral("INSERT INTO public.team_strategy_views (id, team_id, "
                                "team_strategy_id, viewer_id, completion_status) VALUES "
                                "(gen_random_uuid(), '%1', '%1-play', '%2', 'completed')")
                     .arg(team.id(), player.userId()));
    }

    // The player's unlock rows of one achievement, read by the owner's client.
    int64_t unlockRows(const QString& userId, const char* achievement)
    {
        // Filtering on team, player and achievement together makes the row count meaningful: 0
        // means refused, 1 means recorded, and a duplicate would show up as 2.
        const RestResult result = await(owner.device->client->from("team_player_achievements")
                                            .select()
                                            .eq("team_id", team.id().toStdString())
                                            .eq("player_id", userId.toStdString())
                                            .eq("achievement_id", achievement)
                                            .execute());
        return static_cast<int64_t>(result.rows.size());
    }

    // Writes the team's switch directly in the table. A team starts with it off, which the
    // switched-off test relies on for its first read.
    void enableLeaderboard(bool on)
    {
        ownerSql(QStringLiteral("UPDATE public.teams SET leaderboard_enabled = %1 WHERE id = '%2'")
                     .arg(on ? "true" : "false", team.id()));
    }

    Member player;
    std::unique_ptr<GamificationRepository> repository;
};

TEST_F(GamificationRepositoriesTest, UnlocksAreRecordedOnceAndCounted)
{
    const GamificationStats before = await(repository->fetchStats(team.id()));
    EXPECT_TRUE(before.unlockedAchievementIds.isEmpty());
    EXPECT_EQ(before.totalPoints, 0);
    // The repeated unlock must neither throw nor add points. The total is 10 + 25 = 35; counting
    // the repeat would give 45.
    await(repository->recordAchievementUnlock("firstSteps", 10, team.id()));
    await(repository->recordAchievementUnlock("firstSteps", 10, team.id()));
    await(repository->recordAchievementUnlock("teamPlayer", 25, team.id()));
    const GamificationStats after = await(repository->fetchStats(team.id()));
    EXPECT_EQ(after.unlockedAchievementIds, (QStringList { "firstSteps", "teamPlayer" }));
    EXPECT_EQ(after.totalPoints, 35);
    EXPECT_EQ(after.weeklyPoints, 35);
    // a second client, the owner, sees the one row of the player
    GamificationRepository ownerView(owner.device->backend(), nullptr);
    // Stats belong to the signed-in user, not the team, so the owner gets an empty list although
    // the player's row exists in the same team.
    EXPECT_TRUE(await(ownerView.fetchStats(team.id())).unlockedAchievementIds.isEmpty());
    EXPECT_EQ(unlockRows(player.userId(), "firstSteps"), 1);
}

TEST_F(GamificationRepositoriesTest, ForgedAwardsAreRefused)
{
    struct Case {
        const char* id;
        int64_t points;
    };
    // The first case pairs an id accepted elsewhere at 10 points with 500, and the third differs
    // from that id only in letter case, so both points and exact spelling matter.
    for (const Case& c : { Case { "firstSteps", 500 }, Case { "grandMaster", 10 },
             Case { "firststeps", 10 }, Case { "strategist5", 25 } }) {
        EXPECT_ANY_THROW(await(repository->recordAchievementUnlock(c.id, c.points, team.id())))
            << c.id;
        // An exception alone would not show that nothing was stored, so the table is checked too.
        EXPECT_EQ(unlockRows(player.userId(), c.id), 0) << c.id;
    }
}

TEST_F(GamificationRepositoriesTest, SignedOutSendsNothing)
{
    await(player.device->client->auth().signOut());
    // Counted after signing out, so that only the unlock call can change the number. That call
    // must return quietly rather than throw.
    const std::size_t before = journal("/rest/v1/team_player_achievements").size();
    await(repository->recordAchievementUnlock("firstSteps", 10, team.id()));
    EXPECT_EQ(journal("/rest/v1/team_player_achievements").size(), before);
}

TEST_F(GamificationRepositoriesTest, LeaderboardIsRememberedForFiveMinutes)
{
    enableLeaderboard(true);
    await(repository->recordAchievementUnlock("firstSteps", 10, team.id()));
    DateTime now = DateTime::now();
    // The lambda holds a reference to the local clock, so changing it ages the remembered board
    // without waiting. The clock is declared first and therefore outlives the repository.
    LeaderboardRepository boards(player.device->backend(), nullptr, [&now] { return now; });
    const auto calls = [this] { return journal("/rest/v1/rpc/get_team_leaderboard").size(); };
    const std::size_t start = calls();
    const LeaderboardData first = await(boards.getLeaderboard(team.id()));
    EXPECT_EQ(first.teamId(), team.id());
    EXPECT_EQ(first.fetchedAt(), now);
    // The owner is ranked as well, though without an award. The assertion stops the test here on a
    // wrong size, before the entries are indexed.
    ASSERT_EQ(first.rankings().size(), 2u);
    EXPECT_EQ(first.rankings()[0].userId(), player.userId());
    EXPECT_EQ(first.rankings()[0].points(), 10);
    EXPECT_EQ(first.rankings()[0].rank(), 1);
    EXPECT_FALSE(first.rankings()[0].displayName().has_value());
    EXPECT_EQ(first.weekEnd().microsecondsSinceEpoch - first.weekStart().microsecondsSinceEpoch,
        7LL * 86400 * 1000000);
    // At 299 seconds the board still comes from memory and the request count stays at one. One
    // more second makes exactly 300, which already counts as expired and causes a second request.
    now = now.addMicroseconds(299LL * 1000000);
    EXPECT_EQ(await(boards.getLeaderboard(team.id())), first);
    EXPECT_EQ(calls(), start + 1);
    now = now.addMicroseconds(1000000);
    const LeaderboardData again = await(boards.getLeaderboard(team.id()));
    EXPECT_EQ(calls(), start + 2);
    EXPECT_EQ(again.fetchedAt(), now);
}

TEST_F(GamificationRepositoriesTest, SwitchedOffAndFailingLeaderboards)
{
    DateTime now = DateTime::now();
    LeaderboardRepository boards(player.device->backend(), nullptr, [&now] { return now; });
    // A try block is used instead of EXPECT_THROW because the exception's fields are checked as
    // well.
    try {
        await(boards.getLeaderboard(team.id()));
        FAIL() << "a switched-off leaderboard was read";
    } catch (const LeaderboardDisabledException& e) {
        EXPECT_EQ(e.message(), "Leaderboard disabled for this team");
        EXPECT_EQ(e.code(), "LEADERBOARD_DISABLED");
        EXPECT_EQ(e.teamId(), team.id());
        EXPECT_EQ(e.teamOperation(), "leaderboard");
    }
    enableLeaderboard(true);
    // The earlier refusal is not remembered: with the clock unmoved, the same repository reads the
    // board as soon as the switch is on.
    const LeaderboardData board = await(boards.getLeaderboard(team.id()));
    EXPECT_EQ(board.rankings().size(), 2u);

    // failing: the team's remembered board, whatever its age; another team gets an empty board
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_team_leaderboard" },
        { "status", 400 }, { "body", R"({"message": "boom"})" } });
    // An hour is well past the 300 seconds, so the repository has to ask the backend, meets the
    // fault and falls back to the board it holds.
    now = now.addMicroseconds(3600LL * 1000000);
    EXPECT_EQ(await(boards.getLeaderboard(team.id())), board);
    // Nothing is remembered for this id, so the fallback is a board with no fetch time, whose week
    // starts at the current clock and lasts 604800 seconds, or 7 days.
    const LeaderboardData other
        = await(boards.getLeaderboard("00000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(other.teamId(), "00000000-0000-4000-8000-000000000001");
    EXPECT_TRUE(other.rankings().empty());
    EXPECT_FALSE(other.fetchedAt().has_value());
    EXPECT_EQ(other.weekStart(), now);
    EXPECT_EQ(other.weekEnd(), now.addMicroseconds(604800LL * 1000000));
    // The fault has to go before the next read, or its status 400 would hide the switched-off
    // answer.
    control("DELETE", "/faults");

    // switched off again: the remembered board is forgotten
    enableLeaderboard(false);
    now = now.addMicroseconds(3600LL * 1000000);
    EXPECT_THROW(await(boards.getLeaderboard(team.id())), LeaderboardDisabledException);
    fault({ { "kind", "status" }, { "path_prefix", "/rest/v1/rpc/get_team_leaderboard" },
        { "status", 400 }, { "body", R"({"message": "boom"})" } });
    // With the fault back, a board still in memory would be returned as it was above. An empty one
    // shows that the switched-off answer cleared it.
    const LeaderboardData empty = await(boards.getLeaderboard(team.id()));
    EXPECT_TRUE(empty.rankings().empty());
    EXPECT_FALSE(empty.fetchedAt().has_value());
    control("DELETE", "/faults");
}

TEST(LeaderboardRecordsTest, RankingsReadWholeNumbersOnly)
{
    const Json good = Json::parse(R"({"week_start": "2025-03-02T00:00:00Z",
        "week_end": "2025-03-09T00:00:00Z", "rankings": [{"user_id": "a", "rank": 1}]})");
    const DateTime at { 5, false };
    const LeaderboardData board = LeaderboardData::fromRpc("t", good, at);
    ASSERT_EQ(board.rankings().size(), 1u);
    // A ranking without points reads as 0, and a reply without any rankings gives an empty board;
    // neither is an error.
    EXPECT_EQ(board.rankings()[0].points(), 0);
    EXPECT_EQ(board.fetchedAt(), at);
    EXPECT_TRUE(LeaderboardData::fromRpc("t",
        Json::parse(
            R"({"week_start": "2025-03-02T00:00:00Z", "week_end": "2025-03-09T00:00:00Z"})"),
        at)
                    .rankings()
                    .empty());
    // Each text breaks one rule: fractional points, 12.0 (refused for its written form although
    // its value is whole), no user id, rankings that are not an array, an unreadable week start,
    // and a missing one.
    const char* bad[] = {
        R"({"week_start": "2025-03-02T00:00:00Z", "week_end": "2025-03-09T00:00:00Z", "rankings": [{"user_id": "a", "points": 12.5}]})",
        R"({"week_start": "2025-03-02T00:00:00Z", "week_end": "2025-03-09T00:00:00Z", "rankings": [{"user_id": "a", "points": 12.0}]})",
        R"({"week_start": "2025-03-02T00:00:00Z", "week_end": "2025-03-09T00:00:00Z", "rankings": [{"points": 1}]})",
        R"({"week_start": "2025-03-02T00:00:00Z", "week_end": "2025-03-09T00:00:00Z", "rankings": {"a": 1}})",
        R"({"week_start": "later", "week_end": "2025-03-09T00:00:00Z"})",
        R"({"week_end": "2025-03-09T00:00:00Z"})",
    };
    for (const char* text : bad)
        EXPECT_ANY_THROW(LeaderboardData::fromRpc("t", Json::parse(text), at)) << text;
}

} // namespace
} // namespace velmora::testing
