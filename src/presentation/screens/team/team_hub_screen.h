#pragma once

#include "presentation/widgets/holder_widget.h"

namespace velmora {

namespace routing {
class AppRouter;
}

class TeamHubView;

// The screen at "/team": the title bar "Team" with help, the team hub and the bottom
// navigation on the library's destination. UI thread.
class TeamHubScreen : public HolderWidget {
public:
    TeamHubScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    TeamHubView* view() const { return m_view; }

    // The factories of the team area's routes: the hub, creating, inviting and joining.
    static void registerRoutes();

private:
    TeamHubView* m_view;
};

} // namespace velmora
