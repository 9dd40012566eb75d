#pragma once

#include "data/models/team/team_models.h"

#include "core/state/future_provider.h"

#include <optional>

namespace velmora {

// The team the signed-in user works in: the first of the user's active memberships, none
// without a user or a team (a failed read counts as none). Read again when the user changes.
// Kept.
extern const state::FutureProvider<std::optional<Team>> currentTeamProvider;

} // namespace velmora
