#pragma once

#include "data/models/json_fwd.h"
#include "data/models/team/plan_study_models.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

class TeamMember;

// What the backend says of one player's answers on a plan.
struct ReadinessRow {
    int64_t answered = 0;
    int64_t close = 0;
    std::optional<DateTime> lastAnsweredAt; // local time
    bool ready = false;
    int64_t right = 0;
    friend bool operator==(const ReadinessRow&, const ReadinessRow&) = default;
};

// By user id.
using ReadinessMap = OrderedMap<QString, ReadinessRow>;

// The rows of "get_team_plan_readiness": rows without a text "user_id" are skipped, a later row
// of a user replaces the earlier one; "ready" holds only for the boolean true. FormatError when
// the rows are no list, a row is no object or a count is not a number.
ReadinessMap readinessFromRows(const Json& rows);
// The ready rows, counting only users in `userIds` when given.
int64_t readyCount(const ReadinessMap& readiness, const std::optional<QSet<QString>>& userIds);

struct TeamPlanTally {
    int64_t studied = 0;
    int64_t total = 0;
    friend bool operator==(const TeamPlanTally&, const TeamPlanTally&) = default;
};

// The tally over the rows of "get_team_plan_progress": a row counts as finished when it has
// "completed_at", else when its "status" is "completed". `players` none: members not known yet,
// every row counts and the total is the number of rows.
TeamPlanTally tallyOf(const Json& rows, const std::optional<std::vector<QString>>& players);

// A player's standing from a row of "get_team_plan_progress" (none: no row): finished once the
// row has "completed_at" or the status "completed", else by items completed of total.
StudyStanding standingOfRow(const Json* row);

// One player of the coach's readiness list.
struct PlayerLine {
    std::optional<ReadinessRow> readiness;
    StudyStanding standing;
    QString userId;
    friend bool operator==(const PlayerLine&, const PlayerLine&) = default;
};

// A line per active player in the members' order; `studyRows` are the progress rows (rows
// without a text "user_id" skipped, a later row of a user replaces the earlier one).
std::vector<PlayerLine> playerLines(const std::vector<TeamMember>& members,
    const std::optional<ReadinessMap>& readiness, const std::optional<Json>& studyRows);

} // namespace velmora
