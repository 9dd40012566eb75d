#pragma once

#include "presentation/screens/settings/settings_subpage.h"

#include "data/models/notification_preferences.h"

namespace velmora {

namespace routing {
class AppRouter;
}

// The page at "/settings/notifications": four switches over the team notification
// preferences of the current team, or the hint to join a team while there is none. UI thread.
class NotificationSettingsScreen : public SettingsSubpage {
public:
    enum class Body { noTeam, loading, failed, switches };

    NotificationSettingsScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    Body body() const { return m_body; }
    // Saves `preferences`; a failure shows "Could not save — try again." and goes no further.
    Task<void> save(NotificationPreferences preferences);

    static void registerRoute();

protected:
    void rebuild() override;

private:
    Body m_body = Body::noTeam;
};

} // namespace velmora
