#include "presentation/providers/team/study/plan_readiness_providers.h"

#include "presentation/providers/team/study/study_inputs.h"

#include "core/state/ref.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProviderFamily<std::optional<ReadinessMap>, QString> teamPlanReadinessProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& planId) -> Task<std::optional<ReadinessMap>> {
        try {
            const std::shared_ptr<StudyBackend> backend = ref.read(studyBackendProvider);
            Task<Json> fetching = backend->fetchTeamPlanReadiness(planId);
            const Json rows = co_await fetching;
            co_return readinessFromRows(rows);
        } catch (const std::exception&) {
            co_return std::nullopt;
        }
    }
};

const state::FutureProviderFamily<std::optional<Json>, QString> teamPlanStudyRowsProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& planId) -> Task<std::optional<Json>> {
        try {
            const std::shared_ptr<StudyBackend> backend = ref.read(studyBackendProvider);
            Task<Json> fetching = backend->fetchTeamPlanProgress(planId);
            Json rows = co_await fetching;
            co_return std::optional<Json>(std::move(rows));
        } catch (const std::exception&) {
            co_return std::nullopt;
        }
    }
};

} // namespace velmora
