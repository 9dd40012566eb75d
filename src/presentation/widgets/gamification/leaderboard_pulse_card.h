#pragma once

#include "presentation/widgets/holder_widget.h"

namespace velmora {

namespace routing {
class AppRouter;
}

namespace gamification {

class LeaderboardCompact;

// The team hub's place for the week's standings: the compact leaderboard of the current team,
// whose "View All" opens "/leaderboard". Shows nothing while the board loads, fails or is off
// for the team. UI thread.
class LeaderboardPulseCard : public HolderWidget {
public:
    LeaderboardPulseCard(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    LeaderboardCompact* compact() const { return m_compact; }

protected:
    void rebuild() override;

private:
    routing::AppRouter* m_router;
    LeaderboardCompact* m_compact = nullptr;
};

} // namespace gamification
} // namespace velmora
