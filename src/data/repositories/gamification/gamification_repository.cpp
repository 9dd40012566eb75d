/*
 * Sends a player's gamification reads and writes to the backend through one request runner. Both
 * methods build their JSON first, wrap the client call in a lambda, hand it to the runner under an
 * operation name and await the outcome. No result is kept between calls and no failure is caught
 * here, so errors surface where the task is awaited.
 */
#include "data/repositories/gamification/gamification_repository.h"

#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

GamificationRepository::GamificationRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
{
}

Task<GamificationStats> GamificationRepository::fetchStats(QString teamId)
{
    const BackendClient* client = m_backend.client;
    const Json params { { "p_team_id", teamId.toStdString() } };
    // The lambda carries its own copy of the params and of the client pointer, but not of the
    // client, which must outlive the request.
    Task<Json> call = m_runner.run<Json>(
        [client, params] {
            return client->rpc(QStringLiteral("get_player_gamification_stats"), params);
        },
        QStringLiteral("gamification.fetchStats"));
    const Json result = co_await call;
    if (!result.is_object())
        throw FormatError(QStringLiteral("The gamification stats are not a map"));
    co_return GamificationStats::fromRpc(result);
}

Task<void> GamificationRepository::recordAchievementUnlock(
    QString achievementId, int64_t pointsAwarded, QString teamId)
{
    // A missing and an empty player id both end the task normally, so a caller cannot tell a
    // skipped unlock from a stored one.
    const std::optional<QString> playerId = m_backend.currentUserId();
    if (!playerId || playerId->isEmpty())
        co_return;
    const BackendClient* client = m_backend.client;
    const Json row { { "team_id", teamId.toStdString() }, { "player_id", playerId->toStdString() },
        { "achievement_id", achievementId.toStdString() }, { "points_awarded", pointsAwarded } };
    Task<RestResult> call = m_runner.run<RestResult>(
        [client, row] {
            return client->from(QStringLiteral("team_player_achievements"))
                .upsert(row, QStringLiteral("team_id,player_id,achievement_id"))
                .execute();
        },
        QStringLiteral("gamification.recordAchievementUnlock"),
        { .direction = QStringLiteral("upload") });
    co_await call;
}

} // namespace velmora
