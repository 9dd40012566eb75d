#include "presentation/providers/team/study/study_inputs.h"

#include "data/models/strategy.h"
#include "data/models/team/team_strategy_models.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_view_provider.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/team/team_view_service.h"

#include "core/state/ref.h"

#include <nlohmann/json.hpp>

namespace velmora {

using state::Lifetime;
using state::Ref;

namespace {

class RemoteStudyBackend final : public StudyBackend {
public:
    RemoteStudyBackend(
        std::shared_ptr<RemoteTeamRepository> remote, std::shared_ptr<TeamStrategies> plays)
        : m_remote(std::move(remote))
        , m_plays(std::move(plays))
    {
    }
    Task<void> upsertPlanProgress(Json row) override
    {
        return m_remote->upsertPlanProgress(std::move(row));
    }
    Task<Json> fetchTeamPlanProgress(QString planId) override
    {
        return m_remote->fetchTeamPlanProgress(std::move(planId));
    }
    Task<Json> fetchTeamPlanReadiness(QString planId) override
    {
        return m_remote->fetchTeamPlanReadiness(std::move(planId));
    }
    Task<void> insertExerciseResult(Json row) override
    {
        return m_remote->insertExerciseResult(std::move(row));
    }
    Task<Strategy> obtainPlay(TeamStrategy record) override
    {
        return m_plays->decryptStrategy(std::move(record));
    }

private:
    std::shared_ptr<RemoteTeamRepository> m_remote;
    std::shared_ptr<TeamStrategies> m_plays;
};

} // namespace

const state::Provider<std::shared_ptr<StudyBackend>> studyBackendProvider { Lifetime::kept,
    [](Ref& ref) -> std::shared_ptr<StudyBackend> {
        return std::make_shared<RemoteStudyBackend>(
            ref.watch(remoteTeamRepositoryProvider), ref.notifier(teamStrategiesProvider));
    } };

const state::Provider<std::shared_ptr<TeamViewRecorder>> studyViewRecorderProvider {
    Lifetime::autoDispose,
    [](Ref& ref) -> std::shared_ptr<TeamViewRecorder> { return ref.watch(teamViewServiceProvider); }
};

} // namespace velmora
