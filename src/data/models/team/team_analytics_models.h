/*
 * Defines value records for a coach's statistics: team totals, figures of one play with its
 * viewers and clarification requests, views per weekday, and alerts. Backend results enter through
 * the static fromRpc readers, with StrategyAnalytics owning its nested viewer and clarification
 * records by value. After construction a record is only read; copyWith returns a changed copy and
 * leaves the original alone. Equality compares the whole content, so a newly fetched record can be
 * compared with the one held to see whether anything has changed.
 */
#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The records of a coach's view of how the players study the team's plays. Built by the
// `fromRpc` readers of "get_team_strategy_stats" or by code; written only. A reader fails with
// FormatError on an integer figure that is not a JSON integer (3.0 included), a missing
// required text, a list entry that is no object or a date that does not parse.

// Figures of one team.
class TeamOverviewStats {
public:
    // Each figure has an initializer, so a default-built record holds zeros and not undefined
    // numbers.
    struct Fields {
        QString teamId {};
        int64_t totalStrategies = 0;
        int64_t totalViews = 0;
        int64_t uniqueViewers = 0;
        // Sent by the backend as its own figure, not worked out from totalStrategies and
        // totalViews.
        int64_t strategiesWithViews = 0;
        double avgCompletionRate = 0.0; // percent
        int64_t strategiesNeedingAttention = 0; // always 0 as read

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    // All members are plain optionals, because no field of this record can be empty. Only those
    // set are replaced.
    struct Changes {
        std::optional<QString> teamId {};
        std::optional<int64_t> totalStrategies {};
        std::optional<int64_t> totalViews {};
        std::optional<int64_t> uniqueViewers {};
        std::optional<int64_t> strategiesWithViews {};
        std::optional<double> avgCompletionRate {};
        std::optional<int64_t> strategiesNeedingAttention {};
    };

    TeamOverviewStats() = default;
    // Takes the fields by value and moves them in, so a caller that passes a temporary or uses
    // std::move pays for no copy of the text.
    explicit TeamOverviewStats(Fields fields)
        : m(std::move(fields))
    {
    }
    // All figures 0 for the team.
    static TeamOverviewStats empty(const QString& teamId);
    // Throws instead of returning a partial record. Missing figures are not an error and are read
    // as 0.
    static TeamOverviewStats fromRpc(const Json& result);

    // Refers into this object, so the reference must not outlive it. Copy the struct to build a
    // variant from it.
    const Fields& fields() const { return m; }
    const QString& teamId() const { return m.teamId; }
    int64_t totalStrategies() const { return m.totalStrategies; }
    int64_t totalViews() const { return m.totalViews; }
    int64_t uniqueViewers() const { return m.uniqueViewers; }
    int64_t strategiesWithViews() const { return m.strategiesWithViews; }
    double avgCompletionRate() const { return m.avgCompletionRate; }
    int64_t strategiesNeedingAttention() const { return m.strategiesNeedingAttention; }

    TeamOverviewStats copyWith(const Changes& changes) const;
    Json toJson() const;
    friend bool operator==(const TeamOverviewStats&, const TeamOverviewStats&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One viewer of one team play.
class PlayerViewSummary {
public:
    struct Fields {
        QString viewerId {};
        // Empty when the backend sends no name; viewerId is then the only way to identify the
        // viewer.
        std::optional<QString> displayName {};
        int64_t viewCount = 0;
        // Independent of viewCount: the reader accepts a count without a time and a time without a
        // count.
        std::optional<DateTime> lastViewed {};
        std::optional<QString> latestStatus {}; // a wire name of ViewCompletionStatus

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    PlayerViewSummary() = default;
    explicit PlayerViewSummary(Fields fields)
        : m(std::move(fields))
    {
    }
    // Reads one element of "viewer_breakdown". Only viewer_id is required.
    static PlayerViewSummary fromRpc(const Json& entry);

    const Fields& fields() const { return m; }
    const QString& viewerId() const { return m.viewerId; }
    const std::optional<QString>& displayName() const { return m.displayName; }
    int64_t viewCount() const { return m.viewCount; }
    const std::optional<DateTime>& lastViewed() const { return m.lastViewed; }
    const std::optional<QString>& latestStatus() const { return m.latestStatus; }

    // A field not named keeps its value; an optional one named empty is cleared.
    struct Changes {
        std::optional<QString> viewerId {};
        // CopyArg separates three cases: not named, named with a value, and named empty. A nested
        // choice like this is needed because the field is itself optional.
        CopyArg<QString> displayName {};
        std::optional<int64_t> viewCount {};
        CopyArg<DateTime> lastViewed {};
        CopyArg<QString> latestStatus {};
    };
    PlayerViewSummary copyWith(const Changes& changes) const;
    Json toJson() const;
    friend bool operator==(const PlayerViewSummary&, const PlayerViewSummary&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// One request for clarification; open while `resolvedAt` is empty.
class ClarificationEntry {
public:
    struct Fields {
        // Identifies the view the request was made on, while viewerId is the person. One viewer
        // can thus appear in several entries.
        QString viewId {};
        QString viewerId {};
        std::optional<QString> displayName {};
        std::optional<QString> feedbackText {};
        std::optional<DateTime> feedbackAt {};
        // The single mark of a resolved request. resolvableBy looks at this field and ignores
        // resolvedBy.
        std::optional<DateTime> resolvedAt {};
        std::optional<QString> resolvedBy {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    ClarificationEntry() = default;
    explicit ClarificationEntry(Fields fields)
        : m(std::move(fields))
    {
    }
    // Reads one element of "clarifications". Both ids are required, and the rest may be absent.
    static ClarificationEntry fromRpc(const Json& entry);

    const Fields& fields() const { return m; }
    const QString& viewId() const { return m.viewId; }
    const QString& viewerId() const { return m.viewerId; }
    const std::optional<QString>& displayName() const { return m.displayName; }
    const std::optional<QString>& feedbackText() const { return m.feedbackText; }
    const std::optional<DateTime>& feedbackAt() const { return m.feedbackAt; }
    const std::optional<DateTime>& resolvedAt() const { return m.resolvedAt; }
    const std::optional<QString>& resolvedBy() const { return m.resolvedBy; }
    // Whether the member `userId` (the team's owner or a coach) may mark it resolved: never the
    // one who asked, as the backend keeps a viewer's own row unresolved.
    bool resolvableBy(const QString& userId) const
    {
        // For an open entry asked by u1, user u2 gives true and u1 gives false. An empty userId
        // skips the comparison, so then only the open state counts. Whether the user is an owner
        // or a coach is not tested here and must be known beforehand.
        return !m.resolvedAt && (userId.isEmpty() || m.viewerId != userId);
    }

    // To resolve an entry, set resolvedAt and resolvedBy in the same change, since neither one
    // fills in the other.
    struct Changes {
        std::optional<QString> viewId {};
        std::optional<QString> viewerId {};
        CopyArg<QString> displayName {};
        CopyArg<QString> feedbackText {};
        CopyArg<DateTime> feedbackAt {};
        CopyArg<DateTime> resolvedAt {};
        CopyArg<QString> resolvedBy {};
    };
    ClarificationEntry copyWith(const Changes& changes) const;
    Json toJson() const;
    friend bool operator==(const ClarificationEntry&, const ClarificationEntry&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// Figures of one team play.
class StrategyAnalytics {
public:
    struct Fields {
        QString strategyId {};
        int64_t totalViews = 0;
        // Counts people, while totalViews counts views: one player watching three times adds 3
        // there and 1 here.
        int64_t uniqueViewers = 0;
        double avgDurationSeconds = 0.0;
        // A separate count from needsClarificationCount; the record does not require the two to
        // add up to uniqueViewers.
        int64_t completedCount = 0;
        int64_t needsClarificationCount = 0;
        // Held by value, so copying the record copies both lists. Use the accessors, which return
        // references, to read without a copy.
        std::vector<PlayerViewSummary> viewerBreakdown {};
        std::vector<ClarificationEntry> clarifications {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> strategyId {};
        std::optional<int64_t> totalViews {};
        std::optional<int64_t> uniqueViewers {};
        std::optional<double> avgDurationSeconds {};
        std::optional<int64_t> completedCount {};
        std::optional<int64_t> needsClarificationCount {};
        // Replaces the whole list. Changing one entry means copying the list, swapping that entry
        // for its own copyWith result and passing the list here.
        std::optional<std::vector<PlayerViewSummary>> viewerBreakdown {};
        std::optional<std::vector<ClarificationEntry>> clarifications {};
    };

    StrategyAnalytics() = default;
    explicit StrategyAnalytics(Fields fields)
        : m(std::move(fields))
    {
    }
    // No views, both lists empty.
    static StrategyAnalytics empty(const QString& strategyId);
    // Also reads the nested lists, so a single malformed viewer or clarification makes the whole
    // call throw.
    static StrategyAnalytics fromRpc(const Json& result);

    const Fields& fields() const { return m; }
    const QString& strategyId() const { return m.strategyId; }
    int64_t totalViews() const { return m.totalViews; }
    int64_t uniqueViewers() const { return m.uniqueViewers; }
    double avgDurationSeconds() const { return m.avgDurationSeconds; }
    int64_t completedCount() const { return m.completedCount; }
    int64_t needsClarificationCount() const { return m.needsClarificationCount; }
    const std::vector<PlayerViewSummary>& viewerBreakdown() const { return m.viewerBreakdown; }
    const std::vector<ClarificationEntry>& clarifications() const { return m.clarifications; }

    StrategyAnalytics copyWith(const Changes& changes) const;
    Json toJson() const;
    friend bool operator==(const StrategyAnalytics&, const StrategyAnalytics&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// Views of a team per day of one week, Monday first.
class WeeklyViewData {
public:
    struct Fields {
        // Stored as given. The caller has to work out the Monday, as neither the constructor nor
        // copyWith moves another day back to it.
        DateTime weekStart {}; // local midnight of the week's Monday
        // Index 0 is Monday and index 6 Sunday, so Wednesday's views are dailyCounts[2]. The empty
        // braces set all seven to 0.
        std::array<int64_t, 7> dailyCounts {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    WeeklyViewData() = default;
    explicit WeeklyViewData(Fields fields)
        : m(std::move(fields))
    {
    }

    const Fields& fields() const { return m; }
    const DateTime& weekStart() const { return m.weekStart; }
    const std::array<int64_t, 7>& dailyCounts() const { return m.dailyCounts; }

    // With just two fields there is no Changes struct. Both arguments must be written out; pass
    // std::nullopt for the one to keep.
    WeeklyViewData copyWith(
        std::optional<DateTime> weekStart, std::optional<std::array<int64_t, 7>> dailyCounts) const;
    Json toJson() const;
    friend bool operator==(const WeeklyViewData&, const WeeklyViewData&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The order is tied to the name table below, and the first value is also the default type of an
// alert.
enum class AnalyticsAlertType {
    lowViewership,
    clarificationNeeded,
    inactivePlayer,
    planIncomplete
};

template<> struct EnumInfo<AnalyticsAlertType> {
    static constexpr const char* typeName = "AnalyticsAlertType";
    // Position decides which name belongs to which value: clarificationNeeded is 1 and so is its
    // name. An added type needs a name at its own position and a larger array size.
    static constexpr std::array<const char*, 4> names { "lowViewership", "clarificationNeeded",
        "inactivePlayer", "planIncomplete" };
};

// One alert for the coach about one team play.
class AnalyticsAlert {
public:
    struct Fields {
        AnalyticsAlertType type = AnalyticsAlertType::lowViewership;
        QString title {};
        QString message {};
        QString strategyId {};
        // Set when the alert concerns one player and empty when it concerns the play as a whole.
        std::optional<QString> playerId {};
        // Has to be supplied by whoever builds the alert; the constructor does not fill in the
        // current time.
        DateTime createdAt {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    AnalyticsAlert() = default;
    explicit AnalyticsAlert(Fields fields)
        : m(std::move(fields))
    {
    }

    const Fields& fields() const { return m; }
    AnalyticsAlertType type() const { return m.type; }
    const QString& title() const { return m.title; }
    const QString& message() const { return m.message; }
    const QString& strategyId() const { return m.strategyId; }
    const std::optional<QString>& playerId() const { return m.playerId; }
    const DateTime& createdAt() const { return m.createdAt; }

    struct Changes {
        std::optional<AnalyticsAlertType> type {};
        std::optional<QString> title {};
        std::optional<QString> message {};
        std::optional<QString> strategyId {};
        // The one CopyArg here, matching the one optional field, so that a player can be removed
        // from an alert as well as replaced.
        CopyArg<QString> playerId {};
        std::optional<DateTime> createdAt {};
    };
    AnalyticsAlert copyWith(const Changes& changes) const;
    Json toJson() const;
    friend bool operator==(const AnalyticsAlert&, const AnalyticsAlert&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
