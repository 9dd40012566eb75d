#pragma once

#include "data/models/personal_plan_models.h"

#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// The personal plans the planner shows: the signed-in user's cached plans, then those made
// without an account. Reloads when invalidated or when the user changes. Disposed when
// unwatched.
extern const state::FutureProvider<std::vector<PersonalPlan>> personalPlansProvider;

} // namespace velmora
