#pragma once

#include "data/models/team/member_position_models.h"
#include "domain/planning/plan_roster.h"

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <vector>

namespace velmora {

// The current team's member positions by user id, each opened with the key of its version: a
// row that does not open is left out, and the team's cache is replaced after each load. Without
// a key, or when the rows cannot be read, the cached positions. Empty without a team; reloaded
// when the keys lock or unlock. Kept; UI thread.
class MemberPositions : public state::AsyncNotifier<OrderedMap<QString, MemberPositionAssignment>> {
public:
    Task<OrderedMap<QString, MemberPositionAssignment>> build() override;

    // TeamSharingException "No active team" (NO_TEAM), "Not signed in" (NO_USER) or "GSK not
    // available" (NO_GSK); the positions reload once the row is stored.
    Task<void> assignPositions(MemberPositionAssignment assignment);
    // Removes the member's row and cached positions; nothing without a current team.
    Task<void> clearPositions(QString userId);

private:
    Task<OrderedMap<QString, MemberPositionAssignment>> load(QString teamId);
};

extern const state::AsyncNotifierProvider<MemberPositions> memberPositionsProvider;

// The position codes of the signed-in user in the current team, in stored order; empty while
// signed out, while the positions have no value, or without an assignment. Disposed when
// unwatched.
extern const state::Provider<std::vector<QString>> myPositionCodesProvider;

// The current team's active players in member order, labelled, each ranked by the smallest
// catalogue number of the selected sport among its position codes (none without one). Disposed
// when unwatched.
extern const state::Provider<std::vector<PlanRosterPlayer>> planRosterProvider;

} // namespace velmora
