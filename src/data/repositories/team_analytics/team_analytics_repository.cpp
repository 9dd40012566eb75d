/*
 * Reads a team's strategy statistics and weekly view counts from the backend, and marks
 * clarifications on views as resolved. The overview and per-strategy figures share one path: a
 * cache check, then stats() through the request runner, then parsing and storing with the time of
 * reading. Weekly views and clarifications bypass that cache and go to the view table directly.
 * Failed requests and unreadable answers do not reach the caller as exceptions; they become an
 * older overview, an empty record, zero counts or false.
 */
#include "data/repositories/team_analytics/team_analytics_repository.h"

#include "data/services/backend/backend_client.h"
#include "data/services/backend/rest_query.h"
#include "data/services/backend/rest_rows.h"

#include "core/async/scheduler.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <QDateTime>
#include <QTimeZone>

#include <array>

namespace velmora {

namespace {

// Cache ages are measured on the scheduler's clock. The injected wall clock serves only to choose
// the calendar week, so the two must not be mixed.
std::chrono::microseconds clockNow()
{
    return Scheduler::current().now();
}

// Converts through UTC milliseconds, so the instant stays the same and only its calendar reading
// becomes local.
QDateTime localQt(const DateTime& value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toUtc().millisecondsSinceEpoch(), Qt::LocalTime);
}

DateTime fromQt(const QDateTime& value)
{
    return DateTime::fromMillisecondsSinceEpoch(value.toMSecsSinceEpoch(), false);
}

} // namespace

// An empty wallClock function is replaced by the system's current time, so m_wallClock can be
// called without a check.
TeamAnalyticsRepository::TeamAnalyticsRepository(RemoteBackend backend,
    std::shared_ptr<RequestExecutor> executor, std::function<DateTime()> wallClock)
    : m_backend(std::move(backend))
    , m_runner(std::move(executor))
    , m_wallClock(wallClock ? std::move(wallClock) : [] { return DateTime::now(); })
{
}

// The comparison is strict: an entry aged exactly cacheLifetime counts as expired.
bool TeamAnalyticsRepository::fresh(std::chrono::microseconds readAt) const
{
    return clockNow() - readAt < cacheLifetime;
}

Task<Json> TeamAnalyticsRepository::stats(Json params, QString label)
{
    const BackendClient* client = m_backend.client;
    // The call captures copies of the client pointer and params, not this object. It passes params
    // without moving them, so they remain intact if the call runs again.
    Task<Json> calling = m_runner.run<Json>(
        [client, params] { return client->rpc(QStringLiteral("get_team_strategy_stats"), params); },
        std::move(label));
    Json result = co_await calling;
    // This exception lands in the catch blocks of both callers, which then take their fallback as
    // for a failed request.
    if (!result.is_object())
        throw FormatError(QStringLiteral("get_team_strategy_stats: an object is required"));
    co_return result;
}

// One team is held at a time, so asking for another team replaces the slot once its read succeeds.
Task<TeamOverviewStats> TeamAnalyticsRepository::getTeamOverview(QString teamId)
{
    const bool held = m_overview && m_overviewTeam == teamId;
    if (held && fresh(m_overviewReadAt))
        co_return *m_overview;
    try {
        Json params = Json::object();
        params["p_team_id"] = toJson(teamId);
        Task<Json> reading
            = stats(std::move(params), QStringLiteral("teamAnalytics.getTeamOverview"));
        const Json result = co_await reading;
        // Parsing comes before any member is changed, so an answer that does not parse leaves the
        // earlier overview and its age as they were.
        TeamOverviewStats overview = TeamOverviewStats::fromRpc(result);
        m_overview = overview;
        m_overviewTeam = teamId;
        m_overviewReadAt = clockNow();
        co_return overview;
    } catch (...) {
    }
    // An expired overview of the same team is preferred to an empty one. The slot is tested again,
    // not taken from `held`, because it may have changed during the co_await.
    if (m_overview && m_overviewTeam == teamId)
        co_return *m_overview;
    co_return TeamOverviewStats::empty(teamId);
}

Task<StrategyAnalytics> TeamAnalyticsRepository::getStrategyAnalytics(
    QString teamId, QString teamStrategyId)
{
    // These iterators are used only before the first co_await; another call may change the maps
    // while this one is suspended.
    const auto held = m_strategies.constFind(teamStrategyId);
    const auto readAt = m_strategyReadAt.constFind(teamStrategyId);
    if (held != m_strategies.constEnd() && readAt != m_strategyReadAt.constEnd() && fresh(*readAt))
        co_return *held;
    try {
        Json params = Json::object();
        params["p_team_id"] = toJson(teamId);
        params["p_team_strategy_id"] = toJson(teamStrategyId);
        Task<Json> reading
            = stats(std::move(params), QStringLiteral("teamAnalytics.getStrategyAnalytics"));
        const Json result = co_await reading;
        StrategyAnalytics analytics = StrategyAnalytics::fromRpc(result);
        m_strategies.insert(teamStrategyId, analytics);
        m_strategyReadAt.insert(teamStrategyId, clockNow());
        co_return analytics;
    } catch (...) {
    }
    // A failed read gives the empty record even when an expired entry is still in the map.
    co_return StrategyAnalytics::empty(teamStrategyId);
}

DateTime TeamAnalyticsRepository::weekStartOf(const DateTime& localNow)
{
    const QDate today = localQt(localNow).date();
    // Qt numbers Monday 1 to Sunday 7, so Wednesday moves back 1 - 3 = -2 days and Sunday 1 - 7 =
    // -6. Stepping by calendar days, then taking midnight, holds across a clock change, where a
    // day is not 24 hours.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    return fromQt(QDateTime(monday, QTime(0, 0), Qt::LocalTime));
}

Task<WeeklyViewData> TeamAnalyticsRepository::getWeeklyViews(QString teamId)
{
    const DateTime now = m_wallClock();
    try {
        const DateTime weekStart = weekStartOf(now);
        const BackendClient* client = m_backend.client;
        // The local Monday midnight is sent as a UTC time, so the backend's filter starts at the
        // same instant as the local week.
        const QString since = weekStart.toUtc().toIso8601();
        Task<Json> reading = m_runner.run<Json>(
            [client, teamId, since] {
                RestQuery query = client->from(QStringLiteral("team_strategy_views"));
                query.select(QStringLiteral("viewed_at"))
                    .eq(QStringLiteral("team_id"), toJson(teamId))
                    .gte(QStringLiteral("viewed_at"), toJson(since))
                    .order(QStringLiteral("viewed_at"), false, false);
                return restRows(std::move(query));
            },
            QStringLiteral("teamAnalytics.getWeeklyViews"));
        const Json rows = co_await reading;
        if (!rows.is_array())
            throw FormatError(QStringLiteral("team_strategy_views: a list is required"));
        // Index 0 is Monday and 6 is Sunday, in local time.
        std::array<int64_t, 7> counts {};
        for (const Json& row : rows) {
            const Json* at
                = row.is_object() && row.contains("viewed_at") ? &row["viewed_at"] : nullptr;
            // One malformed row abandons the whole tally instead of giving a partial count.
            if (!at || !at->is_string())
                throw FormatError(QStringLiteral("A view without \"viewed_at\""));
            const DateTime viewed = DateTime::parse(toQString(at->get<std::string>()));
            // A view on a local Sunday gives 7 - 1 = 6. An invalid date has day 0 and gives -1,
            // which the range check below drops.
            const int index = localQt(viewed).date().dayOfWeek() - 1;
            if (index >= 0 && index < 7)
                ++counts[static_cast<std::size_t>(index)];
        }
        co_return WeeklyViewData({ weekStart, counts });
    } catch (...) {
    }
    co_return WeeklyViewData({ now, {} });
}

// False covers both a write that resolved nothing and a request that failed; the caller cannot
// tell them apart.
Task<bool> TeamAnalyticsRepository::resolveClarification(QString viewId, QString resolvedBy)
{
    const BackendClient* client = m_backend.client;
    RunOptions options;
    options.direction = QStringLiteral("upload");
    try {
        Task<Json> writing = m_runner.run<Json>(
            [client, viewId, resolvedBy] {
                // Each attempt carries its own time.
                Json changes = Json::object();
                changes["resolved_at"] = toJson(DateTime::nowUtc().toIso8601());
                changes["resolved_by"] = toJson(resolvedBy);
                RestQuery query = client->from(QStringLiteral("team_strategy_views"));
                query.update(changes)
                    .eq(QStringLiteral("id"), toJson(viewId))
                    .returning(QStringLiteral("id, resolved_at"));
                return restRows(std::move(query));
            },
            QStringLiteral("teamAnalytics.resolveClarification"), std::move(options));
        const Json rows = co_await writing;
        // A refused write answers no row, and the viewer's own row comes back unresolved.
        co_return rows.is_array() && !rows.empty() && rows[0].is_object()
            && rows[0].contains("resolved_at") && !rows[0]["resolved_at"].is_null();
    } catch (...) {
        co_return false;
    }
}

// Both strategy maps are emptied together, since getStrategyAnalytics needs an entry in each to
// count as a hit.
void TeamAnalyticsRepository::clearCache()
{
    m_overview.reset();
    m_overviewTeam.clear();
    m_overviewReadAt = {};
    m_strategies.clear();
    m_strategyReadAt.clear();
}

} // namespace velmora
