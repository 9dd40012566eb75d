#pragma once

#include "data/models/team/team_analytics_models.h"

#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora {

class TeamAnalyticsRepository;
class TeamAnalyticsService;

// Over the backend client service and the request executor; a replaced input or an
// invalidation gives a new repository with empty caches. Disposed when nothing listens.
extern const state::Provider<std::shared_ptr<TeamAnalyticsRepository>>
    teamAnalyticsRepositoryProvider;
// Rebuilt with the repository holder. Disposed when nothing listens.
extern const state::Provider<std::shared_ptr<TeamAnalyticsService>> teamAnalyticsServiceProvider;

// The screens' views of the current team's viewing figures; none of them fails but the alerts,
// when the team's play list does. Without a current team: zeros under an empty team id, a week
// of zeros from now, empty figures for the play, no alerts. Disposed when nothing listens.
extern const state::FutureProvider<TeamOverviewStats> teamOverviewStatsProvider;
extern const state::FutureProvider<WeeklyViewData> weeklyViewDataProvider;
// By team play id; viewers and questions without a name take the member's, never replacing a
// name the backend sent.
extern const state::FutureProviderFamily<StrategyAnalytics, QString> strategyAnalyticsProvider;
// Low viewership against the team's active players, then open questions, play by play.
extern const state::FutureProvider<std::vector<AnalyticsAlert>> analyticsAlertsProvider;

} // namespace velmora
