#pragma once

#include "data/models/team/team_analytics_models.h"

#include <cstdint>
#include <vector>

namespace velmora {

// The coach's alerts about the team's plays. Holds no state.
class TeamAnalyticsService {
public:
    // With at least one active player, "Low viewership" for each play fewer than half of them
    // viewed; then "Clarification needed" for each play with open questions. Plays in the order
    // given; stamped with the current local time.
    std::vector<AnalyticsAlert> computeAlerts(
        const std::vector<StrategyAnalytics>& figures, int64_t activePlayers) const;
};

} // namespace velmora
