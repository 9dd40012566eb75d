#pragma once

#include "data/models/team/team_models.h"
#include "presentation/widgets/holder_widget.h"

#include <optional>

class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// The body of the team area: progress while the current team loads, "Failed to load team" with
// "Retry", the landing view without a team (telling a departure once) and the board with one.
// Owners and coaches are told when the team's key was rotated, once the view is shown. UI thread.
class TeamHubView : public HolderWidget {
public:
    enum class Face { loading, failed, landing, board };

    TeamHubView(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    Face face() const { return m_face; }
    QWidget* shown() const { return m_shown; }

    // Whether the signed-in user is owner or coach of `team`, by the member list read once;
    // false while it is not loaded.
    static bool canInvite(state::ProviderContainer& container, const Team& team);

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    void tellDeparture();
    void tellRotation();
    void show(QWidget* widget, Face face);

    routing::AppRouter* m_router;
    QVBoxLayout* m_layout;
    QWidget* m_shown = nullptr;
    Face m_face = Face::loading;
    std::optional<Team> m_boardTeam;
    // The team whose key was rotated while the view was hidden, until it is told.
    std::optional<QString> m_rotatedTeamId;
    // The group-key version that rotation gave.
    int64_t m_rotatedVersion = 0;
};

} // namespace velmora
