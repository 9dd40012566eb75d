#pragma once

#include "data/models/json_fwd.h"
#include "data/models/team/plan_readiness.h"

#include "core/state/future_provider.h"

#include <QString>

#include <optional>

namespace velmora {

// The coach's view of a plan's players, by plan id; each fetches once per creation, and a
// failed call (or a row that does not read) gives none. Disposed when unwatched.
extern const state::FutureProviderFamily<std::optional<ReadinessMap>, QString>
    teamPlanReadinessProvider;
// The plan's rows of "get_team_plan_progress" as the backend returns them.
extern const state::FutureProviderFamily<std::optional<Json>, QString> teamPlanStudyRowsProvider;

} // namespace velmora
