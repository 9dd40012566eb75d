#pragma once

#include "data/models/team/team_models.h"

#include "core/state/future_provider.h"

#include <optional>

namespace velmora {

// The team whose notification preferences the settings show: the current team, as a plain
// future the settings pages and tests can stand in for. Kept.
extern const state::FutureProvider<std::optional<Team>> settingsTeamProvider;

} // namespace velmora
