#pragma once

#include "presentation/screens/settings/settings_subpage.h"

#include "core/async/task.h"

namespace velmora {

namespace routing {
class AppRouter;
}

// The page at "/achievements": the player's points and one badge per catalogue entry, from the
// local profile; pulling the list down past its top (the wheel or a drag) refreshes it from the
// backend. UI thread.
class AchievementGalleryScreen : public SettingsSubpage {
public:
    enum class Body { loading, failed, signedOut, gallery };

    AchievementGalleryScreen(
        state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent = nullptr);

    Body body() const { return m_body; }
    bool isRefreshing() const { return m_refreshing; }
    // The server refresh of the pull; the indicator stays until it has finished.
    Task<void> pullToRefresh();

    // The routes "/achievements" and "/leaderboard".
    static void registerRoutes();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int columnsFor(int width) const;

    Body m_body = Body::loading;
    bool m_refreshing = false;
    int m_columns = 0;
};

} // namespace velmora
