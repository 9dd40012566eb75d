/*
 * Checks the gamification profile, the backend statistics and the leaderboard: reading, writing,
 * defaults, equality and copying. Profiles go through JSON text and back, with one local and one
 * UTC time to show that the time kind survives. Numbers with a fraction are cut towards zero, and
 * missing profile counters take defaults, but a value of the wrong type makes the read throw. The
 * statistics reader is looser about its list of achievement ids, where unusable entries are
 * dropped.
 */
#include "data/models/gamification/gamification_models.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

// Counted in microseconds since the epoch; the flag marks UTC. The trailing 456 would be lost if a
// time were written in whole milliseconds, and the round trip would then fail.
const DateTime localTime { 1'740'000'000'123'456, false };
const DateTime utcTime { 1'740'000'500'000'000, true };

// The reset date and the note, bookmark and practice counters are left unset on purpose of
// contrast: the profile mixes filled and default fields, and the key test expects all of them to
// be written.
PlayerProfile fullProfile()
{
    PlayerProfile::Fields f;
    f.userId = "user-1";
    f.totalPoints = 135;
    f.weeklyPoints = 35;
    f.totalViews = 7;
    f.totalCompletions = 3;
    f.totalWatchTimeSeconds = 3599;
    f.plansCompleted = 1;
    f.firstViewCompletions = 2;
    // The values are positional, so they must follow the order in which the fields are declared.
    // The list at the end holds one flag for each of seven days.
    f.streak = StreakData(
        { 3, 9, localTime, 1, utcTime, { true, false, true, false, false, false, true } });
    f.achievements = { AchievementRecord({ "firstSteps", utcTime, 1, 1 }),
        AchievementRecord({ "teamPlayer", localTime, 1, 1 }) };
    f.lastAchievementCheck = localTime;
    f.exercisesRight = 12;
    return PlayerProfile(f);
}

TEST(GamificationModelsTest, ProfilesRoundTripThroughJsonText)
{
    const PlayerProfile profile = fullProfile();
    const Json written = profile.toJson();
    std::vector<std::string> keys;
    // Walking the object yields the keys in written order, so the comparison below fails on a
    // moved key as well as on a missing one.
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "userId", "totalPoints", "weeklyPoints",
            "weeklyPointsResetDate", "totalViews", "totalCompletions", "totalWatchTimeSeconds",
            "notesAdded", "bookmarksAdded", "practiceMarks", "plansCompleted",
            "firstViewCompletions", "streak", "achievements", "lastAchievementCheck",
            "exercisesRight" }));
    // An unset date is written as null and its key is kept.
    EXPECT_TRUE(written["weeklyPointsResetDate"].is_null());
    // Going through dumped text, not just the JSON object, also checks that numbers and times
    // survive being printed and parsed.
    const PlayerProfile back = PlayerProfile::fromJson(Json::parse(written.dump()));
    EXPECT_EQ(back, profile);
    EXPECT_EQ(back.hash(), profile.hash());
    // The local and the UTC time must each keep their own kind; converting both to one kind would
    // keep the instant but fail here.
    EXPECT_EQ(back.lastAchievementCheck()->isUtc, false);
    EXPECT_EQ(back.achievements()[0].unlockedAt().isUtc, true);
    EXPECT_TRUE(profile.toString().startsWith("PlayerProfile(userId: user-1, totalPoints: 135"));
    EXPECT_TRUE(profile.streak().toString().startsWith("StreakData(currentStreak: 3"));
    EXPECT_TRUE(
        profile.achievements()[0].toString().startsWith("AchievementRecord(achievementId: "));
}

TEST(GamificationModelsTest, ProfileReadingDefaultsAndFailures)
{
    // The user id alone is enough for a profile, and the result must equal the empty one.
    EXPECT_EQ(
        PlayerProfile::fromJson(Json::parse(R"({"userId": "u"})")), PlayerProfile::empty("u"));
    EXPECT_EQ(PlayerProfile::empty("u").streak(), StreakData::zero());
    EXPECT_EQ(StreakData::zero().weekDays(), std::vector<bool>(7, false));
    const auto read = [](const char* text) { return PlayerProfile::fromJson(Json::parse(text)); };
    EXPECT_EQ(read(R"({"userId": "u", "totalViews": 12.0})").totalViews(), 12);
    // The fraction is cut towards zero: 3.9 gives 3, and in the next check -2.5 gives -2, where
    // rounding down would give -3.
    EXPECT_EQ(read(R"({"userId": "u", "totalViews": 3.9, "weeklyPoints": -2.5})").totalViews(), 3);
    EXPECT_EQ(read(R"({"userId": "u", "weeklyPoints": -2.5})").weeklyPoints(), -2);
    // A list of three days is kept at three and not padded to seven, so code that indexes the week
    // must check its length.
    EXPECT_EQ(
        read(R"({"userId": "u", "streak": {"weekDays": [true, false, true]}})").streak().weekDays(),
        (std::vector<bool> { true, false, true }));
    // A record without progress reads as 0, while its id and unlock time are required, as the
    // failure list shows.
    const PlayerProfile partial = read(
        R"({"userId": "u", "achievements": [{"achievementId": "firstSteps", "unlockedAt": "2025-03-02T10:00:00.000Z", "target": 5}]})");
    ASSERT_EQ(partial.achievements().size(), 1u);
    EXPECT_EQ(partial.achievements()[0].progress(), 0);
    EXPECT_EQ(partial.achievements()[0].target(), 5);
    // Absent keys may have defaults, but present values must have the right type: "12" is not read
    // as a number and 1 is not read as a day flag. One bad achievement fails the whole profile.
    const char* failures[] = {
        R"({})",
        R"({"userId": 5})",
        R"({"userId": "u", "totalViews": "12"})",
        R"({"userId": "u", "streak": [1]})",
        R"({"userId": "u", "achievements": {"a": 1}})",
        R"({"userId": "u", "achievements": [{"unlockedAt": "2025-03-02T10:00:00Z"}]})",
        R"({"userId": "u", "achievements": [{"achievementId": "firstSteps"}]})",
        R"({"userId": "u", "lastAchievementCheck": "yesterday"})",
        R"({"userId": "u", "streak": {"weekDays": [1]}})",
        R"([1, 2])",
    };
    for (const char* text : failures)
        EXPECT_ANY_THROW(read(text)) << text;
}

TEST(GamificationModelsTest, StatsFromTheBackendFunction)
{
    // The 2.7 is cut to 2 and the null counter becomes 0. In the id list, the 7 and the null are
    // skipped, while the repeated firstSteps stays, so the result has three entries in their
    // original order.
    const GamificationStats stats = GamificationStats::fromRpc(Json::parse(R"({
        "total_views": 4, "total_completions": 2.7, "total_watch_time_seconds": 65,
        "first_view_completions": 1, "plans_completed": null, "exercises_right": 11,
        "unlocked_achievement_ids": ["firstSteps", 7, null, "teamPlayer", "firstSteps"],
        "total_points": 35, "weekly_points": 10})"));
    EXPECT_EQ(stats.totalViews, 4);
    EXPECT_EQ(stats.totalCompletions, 2);
    EXPECT_EQ(stats.totalWatchTimeSeconds, 65);
    EXPECT_EQ(stats.firstViewCompletions, 1);
    EXPECT_EQ(stats.plansCompleted, 0);
    EXPECT_EQ(stats.exercisesRight, 11);
    EXPECT_EQ(
        stats.unlockedAchievementIds, (QStringList { "firstSteps", "teamPlayer", "firstSteps" }));
    EXPECT_EQ(stats.totalPoints, 35);
    EXPECT_EQ(stats.weeklyPoints, 10);
    // A text where the list belongs gives an empty list, not an error; a text in place of a
    // counter, checked below, does throw.
    EXPECT_TRUE(
        GamificationStats::fromRpc(Json::parse(R"({"unlocked_achievement_ids": "firstSteps"})"))
            .unlockedAchievementIds.isEmpty());
    EXPECT_ANY_THROW(GamificationStats::fromRpc(Json::parse(R"({"total_views": "4"})")));
}

TEST(GamificationModelsTest, LeaderboardsCompareRowByRow)
{
    // Positional again: user id, display name, points, strategies viewed, completed count, rank.
    // The getters checked on the copy further down confirm this order.
    const LeaderboardEntry a({ "a", std::nullopt, 30, 4, 2, 1 });
    const LeaderboardEntry b({ "b", std::nullopt, 20, 3, 1, 2 });
    // Seven days are 604,800,000,000 microseconds, more than 32 bits can hold, so the LL on the
    // first factor is needed to keep the product from overflowing where int is 32 bits.
    const LeaderboardData board(
        { "team", utcTime, utcTime.addMicroseconds(7LL * 86400 * 1000000), { a, b }, localTime });
    const LeaderboardData same(
        { "team", utcTime, utcTime.addMicroseconds(7LL * 86400 * 1000000), { a, b }, localTime });
    EXPECT_EQ(board, same);
    EXPECT_EQ(board.hash(), same.hash());
    // The rows are the same and only their order changes, which must be enough to make two boards
    // unequal.
    const LeaderboardData swapped
        = board.copyWith({ .rankings = std::vector<LeaderboardEntry> { b, a } });
    EXPECT_NE(board, swapped);
    // Naming a field with nullopt clears it, while leaving it out keeps the old value. The display
    // name checks below show both: cleared in one copy, still "Ann" when only the points change.
    EXPECT_EQ(board.copyWith({ .fetchedAt = std::nullopt }).fetchedAt(), std::nullopt);
    const LeaderboardEntry named = a.copyWith({ .displayName = QString("Ann") });
    EXPECT_EQ(named.displayName(), "Ann");
    EXPECT_EQ(named.userId(), "a");
    EXPECT_EQ(named.points(), 30);
    EXPECT_EQ(named.strategiesViewed(), 4);
    EXPECT_EQ(named.completedCount(), 2);
    EXPECT_EQ(named.rank(), 1);
    EXPECT_EQ(named.copyWith({ .displayName = std::nullopt }).displayName(), std::nullopt);
    EXPECT_EQ(named.copyWith({ .points = 5 }).displayName(), "Ann");
    const Json json = board.toJson();
    EXPECT_EQ(json["rankings"][0]["userId"], "a");
    // The object is const, so indexing cannot add a missing key; the null must have been written.
    EXPECT_TRUE(json["rankings"][0]["displayName"].is_null());
    EXPECT_TRUE(board.toString().startsWith("LeaderboardData(teamId: team"));
    EXPECT_TRUE(a.toString().startsWith("LeaderboardEntry(userId: a"));
}

} // namespace
} // namespace velmora
