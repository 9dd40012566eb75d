/*
 * Builds the two plan repositories on whatever box opener is current. Both go through one template
 * that watches the opener and ties the close to the entry's disposal, so setting a new opener
 * closes the old repository and a later read makes a fresh one.
 */
#include "data/providers/local_plan_cache_providers.h"

#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/training_plan/local_training_plan_repository.h"

#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

namespace {

// The repository of the current opener; its close never fails, so the task is not awaited.
template<typename Repository> std::shared_ptr<Repository> closedOnDispose(Ref& ref)
{
    auto repository = std::make_shared<Repository>(ref.watch(boxOpenerProvider));
    // The callback holds its own share of the repository, so it is still there to be closed when
    // nobody else kept it.
    ref.onDispose([repository] { repository->close(); });
    return repository;
}

} // namespace

const state::StateProvider<std::shared_ptr<const BoxOpener>> boxOpenerProvider { Lifetime::kept,
    std::shared_ptr<const BoxOpener>() };

const state::Provider<std::shared_ptr<LocalPersonalPlanRepository>>
    localPersonalPlanRepositoryProvider { Lifetime::kept,
        [](Ref& ref) { return closedOnDispose<LocalPersonalPlanRepository>(ref); } };

const state::Provider<std::shared_ptr<LocalTrainingPlanRepository>>
    localTrainingPlanRepositoryProvider { Lifetime::kept,
        [](Ref& ref) { return closedOnDispose<LocalTrainingPlanRepository>(ref); } };

} // namespace velmora
