#pragma once

#include "data/models/training_plan_models.h"

#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// The current team's training plans of every status, by scheduled time, each opened with the
// team's key of its version; a plan whose key this device cannot get is left out. Empty
// without a team. Invalidating it reloads them. Disposed when unwatched.
extern const state::FutureProvider<std::vector<TrainingPlan>> trainingPlansProvider;

} // namespace velmora
