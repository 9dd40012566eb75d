#pragma once

#include "core/date_time.h"
#include "data/models/training_plan_models.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// Whether a plan session belongs to a team or to the user alone.
enum class PlanSource { team, personal };
template<> struct EnumInfo<PlanSource> {
    static constexpr const char* typeName = "PlanSource";
    static constexpr std::array<const char*, 2> names { "team", "personal" };
};

// One dated plan of the merged calendar (team and personal plans together).
struct ScheduledSession {
    QString id;
    QString name;
    DateTime start;
    PlanSource source = PlanSource::personal;
    TrainingPlanType type = TrainingPlanType::training;
    // The number of items of the plan.
    int64_t itemCount = 0;
    std::optional<int64_t> minutes {};
    // A team plan in draft status, as a coach sees it; never set on a personal plan.
    bool isDraft = false;

    friend bool operator==(const ScheduledSession&, const ScheduledSession&) = default;
    // Agrees with ==.
    std::size_t hash() const;
    // "ScheduledSession(name, team, start, items: n, draft: b)".
    QString toString() const;
};

// A calendar week: `start` inclusive, `end` exclusive.
struct PlannerWeek {
    DateTime start;
    DateTime end;

    friend bool operator==(const PlannerWeek&, const PlannerWeek&) = default;
    // The week (Monday 00:00 to the next Monday 00:00, both local midnights) of the calendar
    // day `at` names in its own zone kind: a UTC value counts by its UTC date.
    static PlannerWeek containing(const DateTime& at);
    bool contains(const DateTime& at) const { return !at.isBefore(start) && at.isBefore(end); }
    // The Sunday at local midnight.
    DateTime lastDay() const;
    // "PlannerWeek(start – end)".
    QString toString() const;
};

} // namespace velmora
