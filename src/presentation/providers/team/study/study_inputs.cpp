#include "presentation/providers/team/study/study_inputs.h"

#include "data/models/strategy.h"
#include "data/models/team/team_strategy_models.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/team/team_sharing_service.h"

#include "core/platform_errors.h"
#include "core/state/ref.h"

#include <nlohmann/json.hpp>

namespace velmora {

using state::Lifetime;
using state::Ref;

namespace {

class RemoteStudyBackend final : public StudyBackend {
public:
    RemoteStudyBackend(std::shared_ptr<RemoteTeamRepository> remote,
        std::shared_ptr<TeamSharingService> sharing, std::shared_ptr<GskManager> keys)
        : m_remote(std::move(remote))
        , m_sharing(std::move(sharing))
        , m_keys(std::move(keys))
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
    Task<void> insertExerciseResult(Json row) override
    {
        return m_remote->insertExerciseResult(std::move(row));
    }
    Task<Strategy> obtainPlay(TeamStrategy record) override
    {
        const std::shared_ptr<GskManager> keys = m_keys;
        const std::shared_ptr<TeamSharingService> sharing = m_sharing;
        Task<std::optional<QByteArray>> gettingKey
            = keys->ensureGsk(record.teamId(), record.gskVersion());
        const std::optional<QByteArray> gsk = co_await gettingKey;
        if (!gsk)
            throw StateError(QStringLiteral("The team's key is not available"));
        Task<Strategy> opening = sharing->decryptTeamStrategy(*gsk, record);
        co_return co_await opening;
    }

private:
    std::shared_ptr<RemoteTeamRepository> m_remote;
    std::shared_ptr<TeamSharingService> m_sharing;
    std::shared_ptr<GskManager> m_keys;
};

} // namespace

const state::Provider<std::shared_ptr<StudyBackend>> studyBackendProvider { Lifetime::kept,
    [](Ref& ref) -> std::shared_ptr<StudyBackend> {
        return std::make_shared<RemoteStudyBackend>(ref.watch(remoteTeamRepositoryProvider),
            ref.watch(teamSharingServiceProvider), ref.notifier(gskManagerProvider));
    } };

const state::FutureProvider<std::vector<TeamStrategy>> studyTeamStrategiesProvider {
    Lifetime::autoDispose,
    [](Ref& ref) -> Task<std::vector<TeamStrategy>> {
        Task<std::optional<Team>> teamLoad = ref.watchFuture(currentTeamProvider);
        const std::optional<Team> team = co_await teamLoad;
        std::vector<TeamStrategy> out;
        if (!team)
            co_return out;
        const std::shared_ptr<RemoteTeamRepository> remote = ref.read(remoteTeamRepositoryProvider);
        Task<Json> fetching = remote->fetchTeamStrategyRows(team->id());
        const Json rows = co_await fetching;
        if (!rows.is_array())
            co_return out;
        for (const Json& row : rows) {
            try {
                out.push_back(TeamStrategy::fromSupabase(row));
            } catch (const std::exception&) {
                // A row another client wrote in a form we cannot read is not a play to study.
            }
        }
        co_return out;
    }
};

} // namespace velmora
