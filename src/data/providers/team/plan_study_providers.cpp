/*
 * Builds the on-device stores for plan study progress and exercise memory, and reads one plan's
 * progress through the first. Both stores are rebuilt when the box opener is replaced, and the
 * progress provider watches its store, so that change reaches it as well.
 */
#include "data/providers/team/plan_study_providers.h"

#include "data/providers/local_plan_cache_providers.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/team/local_plan_study_repository.h"

#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::Provider<std::shared_ptr<LocalPlanStudyRepository>> localPlanStudyRepositoryProvider {
    Lifetime::kept,
    [](Ref& ref) {
        return std::make_shared<LocalPlanStudyRepository>(ref.watch(boxOpenerProvider));
    }
};

const state::Provider<std::shared_ptr<LocalExerciseMemoryRepository>>
    localExerciseMemoryRepositoryProvider { Lifetime::kept,
        [](Ref& ref) {
            return std::make_shared<LocalExerciseMemoryRepository>(ref.watch(boxOpenerProvider));
        } };

const state::FutureProviderFamily<std::optional<PlanStudyProgress>, QString>
    planStudyProgressProvider { Lifetime::autoDispose,
        [](Ref& ref, const QString& planId) -> Task<std::optional<PlanStudyProgress>> {
            const std::shared_ptr<LocalPlanStudyRepository> store
                = ref.watch(localPlanStudyRepositoryProvider);
            // The provider hands out the store unopened, so initialize has to complete before the
            // read.
            Task<void> opening = store->initialize();
            co_await opening;
            Task<std::optional<PlanStudyProgress>> reading = store->getProgress(planId);
            co_return co_await reading;
        } };

} // namespace velmora
