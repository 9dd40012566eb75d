#pragma once

#include "presentation/widgets/holder_widget.h"

#include <optional>

class QStackedWidget;

namespace velmora {

namespace routing {
class AppRouter;
}

class LibraryTab;

// The discover page ("/help") while its community and tutorial tabs are still to come: the
// three tabs (community, library, tutorial), the drill library in the library tab, "Coming
// soon" in the other two, and the bottom navigation. UI thread.
class LibraryDiscoverFrame : public HolderWidget {
public:
    enum class Tab { community, library, tutorial };

    LibraryDiscoverFrame(state::ProviderContainer& container, routing::AppRouter& router,
        Tab initialTab, std::optional<QString> activity, std::optional<QString> entry,
        std::optional<QString> from, QWidget* parent = nullptr);

    // Registers the page for the route "help".
    static void registerRoute();

    Tab currentTab() const { return m_tab; }
    void selectTab(Tab tab);
    LibraryTab* libraryTab() const { return m_library; }

private:
    class TabBar;

    Tab m_tab;
    TabBar* m_bar;
    QStackedWidget* m_pages;
    LibraryTab* m_library = nullptr;
};

} // namespace velmora
