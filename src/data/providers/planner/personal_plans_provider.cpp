#include "data/providers/planner/personal_plans_provider.h"

#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/repositories/planner/local_personal_plan_repository.h"

#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProvider<std::vector<PersonalPlan>> personalPlansProvider {
    Lifetime::autoDispose,
    [](Ref ref) -> Task<std::vector<PersonalPlan>> {
        const auto repository = ref.watch(localPersonalPlanRepository);
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        co_await repository->initialize();
        std::vector<PersonalPlan> plans;
        if (userId)
            plans = co_await repository->getPlans(*userId);
        std::vector<PersonalPlan> local = co_await repository->getPlans(QStringLiteral("local"));
        plans.insert(plans.end(), local.begin(), local.end());
        co_return plans;
    }
};

} // namespace velmora
