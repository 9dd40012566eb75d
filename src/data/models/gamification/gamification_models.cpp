/*
 * Converts gamification records to and from their map forms, and gives them hashes, text forms and
 * changed copies. Device records use camelCase keys and read back through fromJson, while backend
 * results use snake_case keys and enter through fromRpc. Outer records delegate to inner ones: a
 * profile to its streak and achievements, a leaderboard to its rows. Strictness differs by source:
 * a leaderboard fails as a whole on one bad row, whereas the player counters tolerate a result
 * that is no object and skip unusable achievement ids.
 */
#include "data/models/gamification/gamification_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

namespace {

// Reads a list of booleans under the key. A list that is present keeps its own length, so [true,
// false] yields two flags, and code that indexes weekDays should check the size first.
std::vector<bool> readFlags(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    // Seven false flags equal the initialiser of StreakData's weekDays, so a record without the
    // key reads like the zero streak.
    if (!value)
        return std::vector<bool>(7, false);
    std::vector<bool> flags;
    for (const Json& element : expectArray(*value, key))
        flags.push_back(readBool(element, key));
    return flags;
}

Json writeFlags(const std::vector<bool>& flags)
{
    // Starting from an explicit array makes an empty input come out as [] and not as null, which
    // is what a default-built Json holds.
    Json out = Json::array();
    // std::vector<bool> packs its elements as bits; naming the type bool hands push_back a plain
    // boolean, not a proxy object.
    for (const bool flag : flags)
        out.push_back(flag);
    return out;
}

// Works for a record type R that offers toJson(). Order is kept, and an empty vector is written as
// [].
template<typename R> Json writeList(const std::vector<R>& records)
{
    Json out = Json::array();
    for (const R& record : records)
        out.push_back(record.toJson());
    return out;
}

} // namespace

// --- StreakData ------------------------------------------------------------------------------

const StreakData& StreakData::zero()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // the program's static objects are destroyed.
    static const StreakData instance;
    return instance;
}

Json StreakData::toJson() const
{
    return ObjectWriter(6)
        .add("currentStreak", m.currentStreak)
        .add("longestStreak", m.longestStreak)
        .add("lastActiveDate", jsonOptionalDateTime(m.lastActiveDate))
        .add("freezesUsedThisWeek", m.freezesUsedThisWeek)
        .add("freezeWeekStart", jsonOptionalDateTime(m.freezeWeekStart))
        .add("weekDays", writeFlags(m.weekDays))
        .take();
}

StreakData StreakData::fromJson(const Json& json)
{
    expectRecordObject(json, "StreakData");
    // The values fill Fields by position, and several neighbours share the type int64_t, so
    // swapping two of them would still compile. Keep this order equal to the declaration order in
    // Fields. Braced values are evaluated left to right, so with several bad keys the first one
    // listed is the one reported.
    return StreakData({ intOr(json, "currentStreak", 0), intOr(json, "longestStreak", 0),
        optionalDateTime(json, "lastActiveDate"), intOr(json, "freezesUsedThisWeek", 0),
        optionalDateTime(json, "freezeWeekStart"), readFlags(json, "weekDays") });
}

std::size_t StreakData::hash() const
{
    // Equality is defaulted over Fields and picks up a new member by itself, but this list does
    // not. A member left out here keeps equal values hashing alike and merely makes collisions
    // more likely.
    return hashRecord("StreakData", m.currentStreak, m.longestStreak, m.lastActiveDate,
        m.freezesUsedThisWeek, m.freezeWeekStart, m.weekDays);
}

QString StreakData::toString() const
{
    return TextForm("StreakData")
        .field("currentStreak", m.currentStreak)
        .field("longestStreak", m.longestStreak)
        .field("lastActiveDate", m.lastActiveDate)
        .field("freezesUsedThisWeek", m.freezesUsedThisWeek)
        .field("freezeWeekStart", m.freezeWeekStart)
        .field("weekDays", m.weekDays)
        .text();
}

// --- AchievementRecord -----------------------------------------------------------------------

Json AchievementRecord::toJson() const
{
    // unlockedAt is a plain DateTime, not an optional one, so it takes the non-optional writer,
    // and fromJson requires it in turn.
    return ObjectWriter(4)
        .add("achievementId", jsonText(m.achievementId))
        .add("unlockedAt", jsonDateTime(m.unlockedAt))
        .add("progress", m.progress)
        .add("target", m.target)
        .take();
}

AchievementRecord AchievementRecord::fromJson(const Json& json)
{
    expectRecordObject(json, "AchievementRecord");
    // An achievement without an id or a time is refused, while missing counts become 0. Progress
    // is not compared with target, so a record with progress 0 and target 0 is accepted.
    return AchievementRecord(
        { requiredString(json, "achievementId"), requiredDateTime(json, "unlockedAt"),
            intOr(json, "progress", 0), intOr(json, "target", 0) });
}

std::size_t AchievementRecord::hash() const
{
    return hashRecord("AchievementRecord", m.achievementId, m.unlockedAt, m.progress, m.target);
}

QString AchievementRecord::toString() const
{
    return TextForm("AchievementRecord")
        .field("achievementId", m.achievementId)
        .field("unlockedAt", m.unlockedAt)
        .field("progress", m.progress)
        .field("target", m.target)
        .text();
}

// --- PlayerProfile ---------------------------------------------------------------------------

PlayerProfile PlayerProfile::empty(const QString& userId)
{
    // Everything except the id comes from the initialisers in Fields, so the initialiser of a new
    // member also decides what an empty profile holds.
    Fields fields;
    fields.userId = userId;
    return PlayerProfile(std::move(fields));
}

Json PlayerProfile::toJson() const
{
    // The streak and the achievements are written by their own toJson, so a change to their keys
    // changes the stored profile as well.
    return ObjectWriter(16)
        .add("userId", jsonText(m.userId))
        .add("totalPoints", m.totalPoints)
        .add("weeklyPoints", m.weeklyPoints)
        .add("weeklyPointsResetDate", jsonOptionalDateTime(m.weeklyPointsResetDate))
        .add("totalViews", m.totalViews)
        .add("totalCompletions", m.totalCompletions)
        .add("totalWatchTimeSeconds", m.totalWatchTimeSeconds)
        .add("notesAdded", m.notesAdded)
        .add("bookmarksAdded", m.bookmarksAdded)
        .add("practiceMarks", m.practiceMarks)
        .add("plansCompleted", m.plansCompleted)
        .add("firstViewCompletions", m.firstViewCompletions)
        .add("streak", m.streak.toJson())
        .add("achievements", writeList(m.achievements))
        .add("lastAchievementCheck", jsonOptionalDateTime(m.lastAchievementCheck))
        .add("exercisesRight", m.exercisesRight)
        .take();
}

PlayerProfile PlayerProfile::fromJson(const Json& json)
{
    expectRecordObject(json, "PlayerProfile");
    // Members are assigned by name onto a default Fields, so a key that is absent leaves or
    // restores the default and the order of the counts carries no meaning.
    Fields f;
    f.userId = requiredString(json, "userId");
    f.totalPoints = intOr(json, "totalPoints", 0);
    f.weeklyPoints = intOr(json, "weeklyPoints", 0);
    f.weeklyPointsResetDate = optionalDateTime(json, "weeklyPointsResetDate");
    f.totalViews = intOr(json, "totalViews", 0);
    f.totalCompletions = intOr(json, "totalCompletions", 0);
    f.totalWatchTimeSeconds = intOr(json, "totalWatchTimeSeconds", 0);
    f.notesAdded = intOr(json, "notesAdded", 0);
    f.bookmarksAdded = intOr(json, "bookmarksAdded", 0);
    f.practiceMarks = intOr(json, "practiceMarks", 0);
    f.plansCompleted = intOr(json, "plansCompleted", 0);
    f.firstViewCompletions = intOr(json, "firstViewCompletions", 0);
    // Without this key the profile keeps the zero streak. A value that is present must be an
    // object, and its own keys may again be missing: {} also gives a zero streak.
    if (const Json* streak = presentMember(json, "streak"))
        f.streak = StreakData::fromJson(expectObject(*streak, "streak"));
    // An absent key leaves the list empty. A present one is read as AchievementRecord values, each
    // of which needs an id and an unlock time.
    if (const Json* achievements = presentMember(json, "achievements"))
        f.achievements = readRecordList<AchievementRecord>(*achievements, "achievements");
    f.lastAchievementCheck = optionalDateTime(json, "lastAchievementCheck");
    f.exercisesRight = intOr(json, "exercisesRight", 0);
    return PlayerProfile(std::move(f));
}

std::size_t PlayerProfile::hash() const
{
    // The streak and the achievement list are passed whole, so two profiles that differ only
    // inside them are still told apart by their contents.
    return hashRecord("PlayerProfile", m.userId, m.totalPoints, m.weeklyPoints,
        m.weeklyPointsResetDate, m.totalViews, m.totalCompletions, m.totalWatchTimeSeconds,
        m.notesAdded, m.bookmarksAdded, m.practiceMarks, m.plansCompleted, m.firstViewCompletions,
        m.streak, m.achievements, m.lastAchievementCheck, m.exercisesRight);
}

QString PlayerProfile::toString() const
{
    return TextForm("PlayerProfile")
        .field("userId", m.userId)
        .field("totalPoints", m.totalPoints)
        .field("weeklyPoints", m.weeklyPoints)
        .field("weeklyPointsResetDate", m.weeklyPointsResetDate)
        .field("totalViews", m.totalViews)
        .field("totalCompletions", m.totalCompletions)
        .field("totalWatchTimeSeconds", m.totalWatchTimeSeconds)
        .field("notesAdded", m.notesAdded)
        .field("bookmarksAdded", m.bookmarksAdded)
        .field("practiceMarks", m.practiceMarks)
        .field("plansCompleted", m.plansCompleted)
        .field("firstViewCompletions", m.firstViewCompletions)
        .field("streak", m.streak)
        .field("achievements", m.achievements)
        .field("lastAchievementCheck", m.lastAchievementCheck)
        .field("exercisesRight", m.exercisesRight)
        .text();
}

// --- LeaderboardEntry ------------------------------------------------------------------------

LeaderboardEntry LeaderboardEntry::copyWith(const Changes& c) const
{
    Fields f = m;
    if (c.userId)
        f.userId = *c.userId;
    // displayName may itself be empty, so a plain optional could not tell "leave it" from "clear
    // it". CopyArg carries that difference and is applied to the current name.
    f.displayName = c.displayName.apply(m.displayName);
    // Tests whether a value was given, not whether it is non-zero, so a change of points to 0 does
    // take effect.
    if (c.points)
        f.points = *c.points;
    if (c.strategiesViewed)
        f.strategiesViewed = *c.strategiesViewed;
    if (c.completedCount)
        f.completedCount = *c.completedCount;
    if (c.rank)
        f.rank = *c.rank;
    return LeaderboardEntry(std::move(f));
}

Json LeaderboardEntry::toJson() const
{
    // These camelCase keys are not the ones fromRpc reads; passing this output back to it would
    // fail on the missing "user_id".
    return ObjectWriter(6)
        .add("userId", jsonText(m.userId))
        .add("displayName", jsonOptionalText(m.displayName))
        .add("points", m.points)
        .add("strategiesViewed", m.strategiesViewed)
        .add("completedCount", m.completedCount)
        .add("rank", m.rank)
        .take();
}

std::size_t LeaderboardEntry::hash() const
{
    return hashRecord("LeaderboardEntry", m.userId, m.displayName, m.points, m.strategiesViewed,
        m.completedCount, m.rank);
}

QString LeaderboardEntry::toString() const
{
    return TextForm("LeaderboardEntry")
        .field("userId", m.userId)
        .field("displayName", m.displayName)
        .field("points", m.points)
        .field("strategiesViewed", m.strategiesViewed)
        .field("completedCount", m.completedCount)
        .field("rank", m.rank)
        .text();
}

namespace {

// Reads a leaderboard count strictly: a missing key gives 0, and a present value must be stored as
// an integer.
int64_t wholeCount(const Json& object, const char* key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return 0;
    // The parser stores 12.0 as a floating-point number, so it fails here just as 12.5 does, while
    // 12 passes.
    if (!value->is_number_integer())
        throw FormatError(QStringLiteral("Expected a whole number for ") + QLatin1String(key));
    // The parser keeps non-negative integers as unsigned and negative ones as signed, and both
    // pass the test above. So 7 takes the first branch and -3 the second, each read in its stored
    // type.
    return value->is_number_unsigned() ? static_cast<int64_t>(value->get<uint64_t>())
                                       : value->get<int64_t>();
}

} // namespace

LeaderboardEntry LeaderboardEntry::fromRpc(const Json& ranking)
{
    expectRecordObject(ranking, "LeaderboardEntry");
    // The ranking supplies no name, so displayName starts empty and can be set later through
    // copyWith. The four counts share one type and go in by position, so their order must follow
    // Fields.
    return LeaderboardEntry({ requiredString(ranking, "user_id"), std::nullopt,
        wholeCount(ranking, "points"), wholeCount(ranking, "strategies_viewed"),
        wholeCount(ranking, "completed_count"), wholeCount(ranking, "rank") });
}

// --- LeaderboardData -------------------------------------------------------------------------

LeaderboardData LeaderboardData::copyWith(const Changes& c) const
{
    Fields f = m;
    if (c.teamId)
        f.teamId = *c.teamId;
    if (c.weekStart)
        f.weekStart = *c.weekStart;
    if (c.weekEnd)
        f.weekEnd = *c.weekEnd;
    // A given list replaces the old rows entirely; nothing is merged by user or rank.
    if (c.rankings)
        f.rankings = *c.rankings;
    // fetchedAt is optional in the record too, so it needs CopyArg to allow clearing as well as
    // keeping.
    f.fetchedAt = c.fetchedAt.apply(m.fetchedAt);
    return LeaderboardData(std::move(f));
}

Json LeaderboardData::toJson() const
{
    return ObjectWriter(5)
        .add("teamId", jsonText(m.teamId))
        .add("weekStart", jsonDateTime(m.weekStart))
        .add("weekEnd", jsonDateTime(m.weekEnd))
        .add("rankings", writeList(m.rankings))
        .add("fetchedAt", jsonOptionalDateTime(m.fetchedAt))
        .take();
}

// The team id and the fetch time come from the caller; the result supplies the week's bounds and
// the rows.
LeaderboardData LeaderboardData::fromRpc(
    const QString& teamId, const Json& result, DateTime fetchedAt)
{
    expectRecordObject(result, "LeaderboardData");
    // Rows are appended as they arrive and are not sorted by rank. They are read before the dates,
    // so a bad row is reported ahead of a missing "week_start". No "rankings" key gives an empty
    // list, but both dates are still required.
    std::vector<LeaderboardEntry> rankings;
    if (const Json* list = presentMember(result, "rankings"))
        for (const Json& ranking : expectArray(*list, "rankings"))
            rankings.push_back(LeaderboardEntry::fromRpc(expectObject(ranking, "rankings")));
    return LeaderboardData({ teamId, requiredDateTime(result, "week_start"),
        requiredDateTime(result, "week_end"), std::move(rankings), fetchedAt });
}

std::size_t LeaderboardData::hash() const
{
    return hashRecord("LeaderboardData", m.teamId, m.weekStart, m.weekEnd, m.rankings, m.fetchedAt);
}

QString LeaderboardData::toString() const
{
    return TextForm("LeaderboardData")
        .field("teamId", m.teamId)
        .field("weekStart", m.weekStart)
        .field("weekEnd", m.weekEnd)
        .field("rankings", m.rankings)
        .field("fetchedAt", m.fetchedAt)
        .text();
}

// --- GamificationStats -----------------------------------------------------------------------

GamificationStats GamificationStats::fromRpc(const Json& result)
{
    GamificationStats stats;
    // A result that is not an object yields all-zero counters, where LeaderboardData::fromRpc
    // would throw. The check has to come before the member lookups below, which work on an object.
    if (!result.is_object())
        return stats;
    // Ids are read leniently: a value that is no list is ignored, and entries that are not text
    // are dropped, so ["a", 5, "b"] gives two ids. Order and duplicates are kept.
    if (const Json* ids = presentMember(result, "unlocked_achievement_ids"); ids && ids->is_array())
        for (const Json& id : *ids)
            if (id.is_string())
                stats.unlockedAchievementIds.push_back(
                    QString::fromStdString(id.get<std::string>()));
    // The counts go through intOr and not wholeCount, so the integer-only rule of leaderboard rows
    // is not applied to them.
    stats.totalViews = intOr(result, "total_views", 0);
    stats.totalCompletions = intOr(result, "total_completions", 0);
    stats.totalWatchTimeSeconds = intOr(result, "total_watch_time_seconds", 0);
    stats.firstViewCompletions = intOr(result, "first_view_completions", 0);
    stats.plansCompleted = intOr(result, "plans_completed", 0);
    stats.exercisesRight = intOr(result, "exercises_right", 0);
    stats.totalPoints = intOr(result, "total_points", 0);
    stats.weeklyPoints = intOr(result, "weekly_points", 0);
    return stats;
}

} // namespace velmora
