#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class LocalExerciseMemoryRepository;
class LocalPlanStudyRepository;
class PlanStudyProgress;

// One uninitialised store each over the current box opener. Kept.
extern const state::Provider<std::shared_ptr<LocalPlanStudyRepository>>
    localPlanStudyRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalExerciseMemoryRepository>>
    localExerciseMemoryRepositoryProvider;
// The stored study progress of a plan, or none; disposed when unwatched.
extern const state::FutureProviderFamily<std::optional<PlanStudyProgress>, QString>
    planStudyProgressProvider;

} // namespace velmora
