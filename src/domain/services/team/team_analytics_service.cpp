/*
 * Turns viewing figures into alerts in two passes over the same list, one for low viewership and
 * one for clarification requests. A strategy can appear in both, and the viewership alerts come
 * ahead of the others.
 */
#include "domain/services/team/team_analytics_service.h"

namespace velmora {

std::vector<AnalyticsAlert> TeamAnalyticsService::computeAlerts(
    const std::vector<StrategyAnalytics>& figures, int64_t activePlayers) const
{
    std::vector<AnalyticsAlert> alerts;
    // Guards the division below: with no active players there is no share to judge, so the first
    // pass is skipped while the second still runs.
    if (activePlayers > 0) {
        for (const StrategyAnalytics& play : figures) {
            const double share
                = static_cast<double>(play.uniqueViewers()) / static_cast<double>(activePlayers);
            // Exactly half is enough: 5 of 10 gives 0.5 and no alert, 4 of 10 gives 0.4 and one.
            if (share >= 0.5)
                continue;
            alerts.push_back(AnalyticsAlert({ .type = AnalyticsAlertType::lowViewership,
                .title = QStringLiteral("Low viewership"),
                .message = QStringLiteral("Only %1/%2 players have viewed this strategy")
                               .arg(play.uniqueViewers())
                               .arg(activePlayers),
                .strategyId = play.strategyId(),
                .createdAt = DateTime::now() }));
        }
    }
    for (const StrategyAnalytics& play : figures) {
        if (play.needsClarificationCount() <= 0)
            continue;
        alerts.push_back(AnalyticsAlert({ .type = AnalyticsAlertType::clarificationNeeded,
            .title = QStringLiteral("Clarification needed"),
            .message = QStringLiteral("%1 player(s) flagged this strategy")
                           .arg(play.needsClarificationCount()),
            .strategyId = play.strategyId(),
            .createdAt = DateTime::now() }));
    }
    return alerts;
}

} // namespace velmora
