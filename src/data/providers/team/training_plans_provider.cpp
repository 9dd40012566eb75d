#include "data/providers/team/training_plans_provider.h"

#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/team/training_plan_service.h"

#include "core/state/ref.h"

#include <nlohmann/json.hpp>

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProvider<std::vector<TrainingPlan>> trainingPlansProvider {
    Lifetime::autoDispose,
    [](Ref& ref) -> Task<std::vector<TrainingPlan>> {
        Task<std::optional<Team>> loading = ref.watchFuture(currentTeamProvider);
        const std::optional<Team> team = co_await loading;
        std::vector<TrainingPlan> plans;
        if (!team)
            co_return plans;
        const std::shared_ptr<RemoteTeamRepository> remote = ref.read(remoteTeamRepositoryProvider);
        const std::shared_ptr<TrainingPlanService> service = ref.read(trainingPlanServiceProvider);
        const std::shared_ptr<GskManager> keys = ref.notifier(gskManagerProvider);
        Task<Json> fetching = remote->fetchTrainingPlanRows(team->id());
        const Json rows = co_await fetching;
        if (!rows.is_array())
            co_return plans;
        for (const Json& row : rows) {
            const EncryptedTrainingPlan sealed = EncryptedTrainingPlan::fromSupabase(row);
            Task<std::optional<QByteArray>> ensuring
                = keys->ensureGsk(team->id(), sealed.gskVersion);
            const std::optional<QByteArray> gsk = co_await ensuring;
            if (!gsk)
                continue;
            try {
                Task<TrainingPlan> opening = service->decryptPlan(sealed, *gsk);
                plans.push_back(co_await opening);
            } catch (...) {
                // A plan sealed under a key this device does not hold stays out.
            }
        }
        co_return plans;
    }
};

} // namespace velmora
