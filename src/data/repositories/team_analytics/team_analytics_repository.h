#pragma once

#include "data/models/team/team_analytics_models.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The read side of the team's viewing figures: "get_team_strategy_stats" and the view rows.
// Results younger than 300 s (on the scheduler's clock) come from memory. The reads never fail:
// a failed read gives its fallback and is not cached. UI thread.
class TeamAnalyticsRepository {
public:
    static constexpr std::chrono::seconds cacheLifetime { 300 };

    // `wallClock` gives the local time the week is counted from (the system clock by default).
    TeamAnalyticsRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor,
        std::function<DateTime()> wallClock = {});

    // The team's figures. A failed read gives the team's last result of any age, else zeros
    // under the team's id; a result held for another team is never handed out.
    Task<TeamOverviewStats> getTeamOverview(QString teamId);
    // A failed read gives empty figures under the asked id (an older result is not used).
    Task<StrategyAnalytics> getStrategyAnalytics(QString teamId, QString teamStrategyId);
    // This week's views per day, Monday first; a failed read (or a row without a readable
    // "viewed_at") gives seven zeros from the current time. Not cached.
    Task<WeeklyViewData> getWeeklyViews(QString teamId);
    // Stamps "resolved_at" (now, UTC) and "resolved_by" on the view row; false on any failure.
    // The caches are left as they are.
    Task<bool> resolveClarification(QString viewId, QString resolvedBy);
    void clearCache();

    // Local midnight of the Monday of the week that holds `localNow`.
    static DateTime weekStartOf(const DateTime& localNow);

private:
    bool fresh(std::chrono::microseconds readAt) const;
    Task<Json> stats(Json params, QString label);

    RemoteBackend m_backend;
    RepositoryRunner m_runner;
    std::function<DateTime()> m_wallClock;
    std::optional<TeamOverviewStats> m_overview;
    QString m_overviewTeam;
    std::chrono::microseconds m_overviewReadAt {};
    QHash<QString, StrategyAnalytics> m_strategies;
    QHash<QString, std::chrono::microseconds> m_strategyReadAt;
};

} // namespace velmora
