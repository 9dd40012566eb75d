#pragma once

#include "presentation/screens/settings/settings_subpage.h"

#include <QString>

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

// The page at "/leaderboard": the current team's week, one tile per player in the backend's
// order, the user's own tile tinted; the off state when the team has none, the empty state for a
// week without activity. The refresh button asks again. UI thread.
class LeaderboardScreen : public SettingsSubpage {
public:
    enum class Body { loading, failed, off, empty, list };

    LeaderboardScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    Body body() const { return m_body; }

    static void registerRoute();

protected:
    void rebuild() override;

private:
    Body m_body = Body::loading;
};

} // namespace velmora
