#pragma once

#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The records of team study's gamification: the player's local profile, the backend's team
// counters of a player and one week's team leaderboard. Immutable values; readers of the map
// forms throw FormatError (or the core readers' errors) on a value of the wrong kind.
namespace velmora {

// The study streak: kept in the stored form, never advanced.
class StreakData {
public:
    struct Fields {
        int64_t currentStreak = 0;
        int64_t longestStreak = 0;
        std::optional<DateTime> lastActiveDate {};
        int64_t freezesUsedThisWeek = 0;
        std::optional<DateTime> freezeWeekStart {};
        std::vector<bool> weekDays = std::vector<bool>(7, false);

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    StreakData() = default; // the zero streak
    explicit StreakData(Fields fields)
        : m(std::move(fields))
    {
    }
    static const StreakData& zero();

    int64_t currentStreak() const { return m.currentStreak; }
    int64_t longestStreak() const { return m.longestStreak; }
    const std::optional<DateTime>& lastActiveDate() const { return m.lastActiveDate; }
    int64_t freezesUsedThisWeek() const { return m.freezesUsedThisWeek; }
    const std::optional<DateTime>& freezeWeekStart() const { return m.freezeWeekStart; }
    const std::vector<bool>& weekDays() const { return m.weekDays; }

    Json toJson() const;
    static StreakData fromJson(const Json& json);

    friend bool operator==(const StreakData&, const StreakData&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One unlocked achievement; the id is the catalogue id's name ("firstSteps").
class AchievementRecord {
public:
    struct Fields {
        QString achievementId {};
        DateTime unlockedAt {};
        int64_t progress = 0;
        int64_t target = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    AchievementRecord() = default;
    explicit AchievementRecord(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& achievementId() const { return m.achievementId; }
    const DateTime& unlockedAt() const { return m.unlockedAt; }
    int64_t progress() const { return m.progress; }
    int64_t target() const { return m.target; }

    Json toJson() const;
    // `achievementId` and `unlockedAt` are required.
    static AchievementRecord fromJson(const Json& json);

    friend bool operator==(const AchievementRecord&, const AchievementRecord&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One player's gamification profile in the current team, stored on the device.
class PlayerProfile {
public:
    struct Fields {
        QString userId {};
        int64_t totalPoints = 0;
        int64_t weeklyPoints = 0;
        std::optional<DateTime> weeklyPointsResetDate {};
        int64_t totalViews = 0;
        int64_t totalCompletions = 0;
        int64_t totalWatchTimeSeconds = 0;
        int64_t notesAdded = 0;
        int64_t bookmarksAdded = 0;
        int64_t practiceMarks = 0;
        int64_t plansCompleted = 0;
        int64_t firstViewCompletions = 0;
        StreakData streak {};
        std::vector<AchievementRecord> achievements {};
        std::optional<DateTime> lastAchievementCheck {};
        int64_t exercisesRight = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    PlayerProfile() = default;
    explicit PlayerProfile(Fields fields)
        : m(std::move(fields))
    {
    }
    // Every count 0, no times, the zero streak, no achievements.
    static PlayerProfile empty(const QString& userId);

    const QString& userId() const { return m.userId; }
    int64_t totalPoints() const { return m.totalPoints; }
    int64_t weeklyPoints() const { return m.weeklyPoints; }
    const std::optional<DateTime>& weeklyPointsResetDate() const { return m.weeklyPointsResetDate; }
    int64_t totalViews() const { return m.totalViews; }
    int64_t totalCompletions() const { return m.totalCompletions; }
    int64_t totalWatchTimeSeconds() const { return m.totalWatchTimeSeconds; }
    int64_t notesAdded() const { return m.notesAdded; }
    int64_t bookmarksAdded() const { return m.bookmarksAdded; }
    int64_t practiceMarks() const { return m.practiceMarks; }
    int64_t plansCompleted() const { return m.plansCompleted; }
    int64_t firstViewCompletions() const { return m.firstViewCompletions; }
    const StreakData& streak() const { return m.streak; }
    const std::vector<AchievementRecord>& achievements() const { return m.achievements; }
    const std::optional<DateTime>& lastAchievementCheck() const { return m.lastAchievementCheck; }
    int64_t exercisesRight() const { return m.exercisesRight; }
    const Fields& fields() const { return m; }

    // All sixteen keys in field order; absent times as null.
    Json toJson() const;
    // A text `userId` is required; the rest default.
    static PlayerProfile fromJson(const Json& json);

    friend bool operator==(const PlayerProfile&, const PlayerProfile&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One leaderboard row; the name is filled in from the team's members.
class LeaderboardEntry {
public:
    struct Fields {
        QString userId {};
        std::optional<QString> displayName {};
        int64_t points = 0;
        int64_t strategiesViewed = 0;
        int64_t completedCount = 0;
        int64_t rank = 0;

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> userId {};
        CopyArg<QString> displayName {};
        std::optional<int64_t> points {};
        std::optional<int64_t> strategiesViewed {};
        std::optional<int64_t> completedCount {};
        std::optional<int64_t> rank {};
    };

    LeaderboardEntry() = default;
    explicit LeaderboardEntry(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& userId() const { return m.userId; }
    const std::optional<QString>& displayName() const { return m.displayName; }
    int64_t points() const { return m.points; }
    int64_t strategiesViewed() const { return m.strategiesViewed; }
    int64_t completedCount() const { return m.completedCount; }
    int64_t rank() const { return m.rank; }

    LeaderboardEntry copyWith(const Changes& changes) const;
    Json toJson() const;
    // A ranking object of `get_team_leaderboard`: a text "user_id" and whole-number counts
    // (a fraction, or a number written with a decimal point, fails); no display name.
    static LeaderboardEntry fromRpc(const Json& ranking);

    friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One week's ranking of a team, rows in the backend's order.
class LeaderboardData {
public:
    struct Fields {
        QString teamId {};
        DateTime weekStart {};
        DateTime weekEnd {};
        std::vector<LeaderboardEntry> rankings {};
        std::optional<DateTime> fetchedAt {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> teamId {};
        std::optional<DateTime> weekStart {};
        std::optional<DateTime> weekEnd {};
        std::optional<std::vector<LeaderboardEntry>> rankings {};
        CopyArg<DateTime> fetchedAt {};
    };

    LeaderboardData() = default;
    explicit LeaderboardData(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& teamId() const { return m.teamId; }
    const DateTime& weekStart() const { return m.weekStart; }
    const DateTime& weekEnd() const { return m.weekEnd; }
    const std::vector<LeaderboardEntry>& rankings() const { return m.rankings; }
    const std::optional<DateTime>& fetchedAt() const { return m.fetchedAt; }

    LeaderboardData copyWith(const Changes& changes) const;
    Json toJson() const;
    // The result of `get_team_leaderboard`, fetched at `fetchedAt`: "week_start" and "week_end"
    // are required ISO-8601 texts, "rankings" an optional list of ranking objects.
    static LeaderboardData fromRpc(const QString& teamId, const Json& result, DateTime fetchedAt);

    friend bool operator==(const LeaderboardData&, const LeaderboardData&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A player's counters in one team as `get_player_gamification_stats` reports them.
struct GamificationStats {
    int64_t totalViews = 0;
    int64_t totalCompletions = 0;
    int64_t totalWatchTimeSeconds = 0;
    int64_t firstViewCompletions = 0;
    int64_t plansCompleted = 0;
    int64_t exercisesRight = 0;
    QStringList unlockedAchievementIds;
    int64_t totalPoints = 0;
    int64_t weeklyPoints = 0;

    // Fails only on a count that is present, not null and not a number.
    static GamificationStats fromRpc(const Json& result);
};

} // namespace velmora
