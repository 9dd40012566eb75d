/*
 * Serves a team's leaderboard from memory while it is fresh, otherwise from the backend, and when
 * the request fails falls back to the remembered board of that team, however old, or to an empty
 * one. A single slot holds the last board read, so reading another team's board replaces it. A
 * refusal that says the leaderboard is disabled empties the slot and is thrown to the caller
 * instead.
 */
#include "data/repositories/gamification/leaderboard_repository.h"

#include "data/services/backend/backend_client.h"

#include "core/errors/base_exception.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

namespace {

constexpr int64_t freshForUs = 300LL * 1000000;
constexpr int64_t weekUs = 604800LL * 1000000;

// The failure's text with the texts of the causes it wraps: the backend's refusal may arrive
// wrapped by the request executor.
QString failureText(const std::exception_ptr& failure)
{
    QString text;
    std::exception_ptr next = failure;
    // Each round adds one failure's text and steps to the cause it wraps. Clearing next first ends
    // the walk at a failure that is no AppException or has no cause, and the limit of eight ends
    // it for a circular chain.
    for (int depth = 0; next && depth < 8; ++depth) {
        const ErrorCause cause = ErrorCause::of(next);
        text += cause.text() + u'\n';
        next = nullptr;
        if (!cause.exception())
            break;
        try {
            std::rethrow_exception(cause.exception());
        } catch (const AppException& e) {
            if (e.cause())
                next = e.cause()->exception();
        } catch (...) {
        }
    }
    return text;
}

} // namespace

LeaderboardRepository::LeaderboardRepository(
    RemoteBackend backend, std::shared_ptr<RequestExecutor> executor, Clock clock)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
    , m_clock(clock ? std::move(clock) : Clock([] { return DateTime::now(); }))
{
}

Task<LeaderboardData> LeaderboardRepository::getLeaderboard(QString teamId)
{
    const DateTime now = m_clock();
    // The comparison is strict: a board fetched at 10:00:00 is still used at 10:04:59, while at
    // 10:05:00 the backend is asked again.
    if (m_remembered && m_remembered->teamId() == teamId && m_remembered->fetchedAt()
        && now.microsecondsSinceEpoch - m_remembered->fetchedAt()->microsecondsSinceEpoch
            < freshForUs)
        co_return *m_remembered;
    std::exception_ptr failure;
    try {
        const BackendClient* client = m_backend.client;
        const Json params { { "p_team_id", teamId.toStdString() } };
        Task<Json> call = m_runner.run<Json>(
            [client, params] {
                return client->rpc(QStringLiteral("get_team_leaderboard"), params);
            },
            QStringLiteral("leaderboard.getLeaderboard"));
        const Json result = co_await call;
        if (!result.is_object())
            throw FormatError(QStringLiteral("The leaderboard is not a map"));
        // The clock is read again because the request may have taken a while; now still holds the
        // time before it.
        LeaderboardData board = LeaderboardData::fromRpc(teamId, result, m_clock());
        // Reached only after the reply was parsed, so a failed read leaves the earlier board in
        // place as the fallback.
        m_remembered = board;
        co_return board;
    } catch (...) {
        failure = std::current_exception();
    }
    // The match is on the wording and is case-sensitive; any other text goes on to the fallbacks
    // below.
    if (failureText(failure).contains(QStringLiteral("Leaderboard disabled"))) {
        m_remembered.reset();
        TeamException::Options options;
        options.teamId = teamId;
        options.teamOperation = QStringLiteral("leaderboard");
        options.cause = ErrorCause::of(failure);
        throw LeaderboardDisabledException(
            QStringLiteral("Leaderboard disabled for this team"), options);
    }
    if (m_remembered && m_remembered->teamId() == teamId)
        co_return *m_remembered;
    // The empty board is not remembered, so the next call asks the backend again.
    co_return LeaderboardData({ teamId, now, now.addMicroseconds(weekUs), {}, std::nullopt });
}

} // namespace velmora
