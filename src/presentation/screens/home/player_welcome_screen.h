#pragma once

#include "core/animation/animation_controller.h"
#include "core/async/task.h"
#include "core/date_time.h"
#include "presentation/widgets/holder_widget.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

class AppBottomNav;
class PullRefreshWatch;
class HomeSections;

// The player's landing screen at "/player": the team chip and help, the greeting hero, the
// banners, the setup track (first run) or the rail and the now card, the recent plays, the team
// invitation and the in-app message card, over the bottom navigation. UI thread.
class PlayerWelcomeScreenV2 : public HolderWidget {
public:
    static constexpr Scheduler::Milliseconds kFadeDuration { 600 };

    PlayerWelcomeScreenV2(
        state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent = nullptr);
    ~PlayerWelcomeScreenV2() override;

    // Registers the screen for the route "player-welcome".
    static void registerRoute();

    // "/strategy-editor?id=<id>", with "&autoPlay=true" when asked.
    static QString strategyPath(const QString& id, bool autoPlay);
    AppBottomNav* bottomNav() const { return m_nav; }
    // The page's pull to refresh (wheel, drag at the top, F5).
    PullRefreshWatch* pull() const { return m_pull; }

    // The play import dialog for a player; the library reloads after an import.
    Task<void> showImportDialog();
    // Loads the library, the team's plans and the team again; does not wait for them.
    Task<void> refresh();
    // The share sheet with the message asking the coach for an invitation.
    Task<void> askMyCoach();

protected:
    void rebuild() override;

private:
    void push(const QString& location);
    void go(const QString& location);
    void startNextTutorial();
    void skipTutorials();
    void importPlays();

    routing::AppRouter* m_router;
    AnimationController m_fade { kFadeDuration };
    Subscription m_fadeTick;
    AppBottomNav* m_nav = nullptr;
    PullRefreshWatch* m_pull = nullptr;
    std::unique_ptr<HomeSections> m_sections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
