#pragma once

#include "core/animation/animation_controller.h"
#include "core/state/provider.h"
#include "presentation/widgets/common/painted_parts.h"
#include "presentation/widgets/holder_widget.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

namespace routing {
class AppRouter;
}

enum class UserRole;
enum class HelpTab { community, library, tutorial };

// The library's current tab (0 plays, 1 templates, 2 team for a coach; 1 team for a player),
// written by the library screen.
class StrategyBrowserTabIndexNotifier : public state::Notifier<int> {
public:
    int build() override { return 0; }
    void set(int index) { setState(index); }
};
extern const state::NotifierProvider<StrategyBrowserTabIndexNotifier>
    strategyBrowserTabIndexProvider;

// The discover screen's current tab.
class DiscoverTabNotifier : public state::Notifier<HelpTab> {
public:
    HelpTab build() override { return HelpTab::community; }
    void set(HelpTab tab) { setState(tab); }
};
extern const state::NotifierProvider<DiscoverTabNotifier> discoverTabProvider;

// True while the tour step on the centre button is showing: the button then ignores taps.
class CenterFabShowcaseActiveNotifier : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void set(bool active) { setState(active); }
};
extern const state::NotifierProvider<CenterFabShowcaseActiveNotifier>
    centerFabShowcaseActiveProvider;

// One slot of the bar; the centre slot has no route.
struct NavDestination {
    char32_t icon = 0;
    char32_t selectedIcon = 0;
    QString label;
    std::optional<QString> route;
};

// The bottom bar of the main screens: home, playbook, an empty centre slot under the round
// create button, discover and profile. A coach's button opens a fan-out menu (create, quick
// reaction on discover's community tab, import); a player's opens the import dialog at once.
// UI thread.
class AppBottomNav : public HolderWidget, public PaintedParts {
public:
    static constexpr int kHeight = 80;
    static constexpr int kFabSize = 68;
    static constexpr Scheduler::Milliseconds kMenuDuration { 300 };

    // What the bar's buttons start; each defaults to the route of the flow.
    struct Actions {
        std::function<void()> createStrategy;
        std::function<void()> createTemplate;
        std::function<void(UserRole)> importStrategy;
        std::function<void(const QString& activityId)> quickReaction;
    };
    // Replaces the bar's actions process-wide (the flows that land later install theirs).
    static void setActions(Actions actions);

    AppBottomNav(state::ProviderContainer& container, routing::AppRouter& router, int currentIndex,
        QWidget* parent = nullptr);
    ~AppBottomNav() override;

    // A tour stop on the bar: its key, the bubble's title and text.
    struct TourTarget {
        QString key;
        QString title;
        QString text;
    };
    // Marks the bar as a whole and its discover destination as tour stops; a target is marked
    // only when its key, title and text are all given.
    void setTourTargets(const TourTarget& bar, const TourTarget& discover);

    static std::vector<NavDestination> coachDestinations();
    static std::vector<NavDestination> playerDestinations();

    int currentIndex() const { return m_currentIndex; }
    bool isExpanded() const { return m_expanded; }
    // The menu over the window while it is open or closing, else none.
    QWidget* menu() const;
    // The menu's buttons by name ("create", "quickReaction", "import").
    QStringList menuButtons() const;
    void toggleExpand();
    // Taps the destination at `index` (what a click does).
    void select(int index);
    // Taps the round centre button.
    void pressCenter();
    void pressMenuButton(const QString& name);
    // The location a destination leads to, with its remembered tab.
    QString routeWithTab(const QString& route) const;
    QRect destinationRect(int index) const;
    QRect centerButtonRect() const;
    // The destinations and the round centre button, by the labels a user reads.
    int paintedPartCount() const override { return 5; }
    QString paintedPartName(int index) const override;
    QRect paintedPartRect(int index) const override;

protected:
    bool event(QEvent* event) override;
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return { 400, kHeight }; }

private:
    class Menu;
    UserRole role() const;
    bool onTemplatesTab() const;
    bool onCommunityTab() const;
    void showOverlay();
    void removeOverlay();
    void runAction(const QString& name);
    Task<void> navigateToQuickReaction();
    Task<void> createNewTemplate();

    routing::AppRouter* m_router;
    int m_currentIndex;
    bool m_expanded = false;
    AnimationController m_controller { kMenuDuration };
    Subscription m_tick;
    Subscription m_status;
    Menu* m_menu = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A page of a route whose screen has not landed yet that hosts the bar at `index`: the route's
// name and arguments over the bar.
QWidget* makeNavHostPage(state::ProviderContainer& container, routing::AppRouter& router,
    const QString& title, int index, QWidget* parent);
// Registers the hosting pages of "/strategy-browser", "/team", "/help" and "/settings" in the
// router's factory table.
void registerNavHostRoutes();

} // namespace velmora
