#pragma once

#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"

#include "domain/analytics/analytics_events.h"

#include <optional>

#include <QPointF>
#include <QPointer>

class QKeyEvent;
class QStackedWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

class CommunityGalleryWidget;
class DiscoverTutorialTab;
class LibraryTab;

// The discover destination ("/help"): the community feed, the drill library and the tutorials as
// three tabs over the bottom navigation. It opens on the route's tab, records each tab the user
// looks at (the door only with the first) and remembers the tab the user last chose for the
// bottom navigation; opening the screen alone does not change what is remembered. UI thread.
class DiscoverScreen : public HolderWidget {
public:
    // The on-screen order of the tabs.
    static constexpr HelpTab kTabOrder[]
        = { HelpTab::community, HelpTab::library, HelpTab::tutorial };

    DiscoverScreen(state::ProviderContainer& container, routing::AppRouter& router,
        HelpTab initialTab, std::optional<QString> activityId, std::optional<QString> entryId,
        std::optional<analytics::LibraryDoor> door, QWidget* parent = nullptr);

    // Registers the screen for the route "help".
    static void registerRoute();
    // The tab of a route value: a tab name, case-sensitive; community otherwise.
    static HelpTab tabFromName(const std::optional<QString>& name);

    HelpTab currentTab() const { return m_tab; }
    // The user's choice of a tab (a tap on its label).
    void selectTab(HelpTab tab);
    // The neighbouring tab in `step`'s direction (Ctrl+Tab, a swipe); none past either end.
    void stepTab(int step);
    CommunityGalleryWidget* gallery() const { return m_gallery; }
    LibraryTab* libraryTab() const { return m_library; }
    DiscoverTutorialTab* tutorialTab() const { return m_tutorial; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TabBar;
    void trackTab(HelpTab tab);

    routing::AppRouter* m_router;
    HelpTab m_tab;
    std::optional<analytics::LibraryDoor> m_door;
    std::optional<HelpTab> m_lastTracked;
    TabBar* m_bar = nullptr;
    QStackedWidget* m_pages = nullptr;
    CommunityGalleryWidget* m_gallery = nullptr;
    LibraryTab* m_library = nullptr;
    DiscoverTutorialTab* m_tutorial = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // A press on the pages that may become a horizontal swipe; none once it cannot. Once the
    // drag is plainly sideways the swipe is claimed: the pressed widget's press is called off
    // and the rest of the drag is the swipe's alone, so that it never reads as a tap.
    struct Swipe {
        QPointF from;
        QPointer<QWidget> pressed;
        // Not with another button, nor inside something that scrolls sideways itself.
        bool possible = true;
        bool claimed = false;
    };
    std::optional<Swipe> m_swipe;
    bool m_callingOff = false;
    // The pages slide from one tab to the next: the two pages drawn side by side over the pages.
    class PageSlide;
    PageSlide* m_slide = nullptr;

public:
    ~DiscoverScreen() override;
};

} // namespace velmora
