#include "presentation/screens/discover/discover_screen.h"

#include "core/analytics/analytics_service.h"
#include "core/async/scheduler.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/discover/discover_tutorial_tab.h"
#include "presentation/screens/library/library_tab.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_gallery_widget.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/state/provider_container.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

analytics::HelpTab eventTab(HelpTab tab)
{
    switch (tab) {
    case HelpTab::community:
        return analytics::HelpTab::community;
    case HelpTab::tutorial:
        return analytics::HelpTab::tutorial;
    case HelpTab::library:
        break;
    }
    return analytics::HelpTab::library;
}

int positionOf(HelpTab tab)
{
    const auto* found = std::find(
        std::begin(DiscoverScreen::kTabOrder), std::end(DiscoverScreen::kTabOrder), tab);
    return static_cast<int>(found - std::begin(DiscoverScreen::kTabOrder));
}

struct TabLook {
    char32_t icon;
    const char* label;
};

TabLook tabLookOf(HelpTab tab)
{
    switch (tab) {
    case HelpTab::community:
        return { Icons::people, "discover.community" };
    case HelpTab::library:
        return { Icons::menuBook, "discover.library" };
    case HelpTab::tutorial:
        return { Icons::school, "discover.tutorial" };
    }
    return { Icons::people, "discover.community" };
}

} // namespace

// The three labels; the chosen one sits on a rounded block of the accent at 20 %.
class DiscoverScreen::TabBar : public QWidget {
public:
    TabBar(std::function<void(HelpTab)> onSelect, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("discoverTabBar"));
        setFixedHeight(60);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 16, 6);
        row->setSpacing(8);
        for (const HelpTab tab : kTabOrder) {
            auto* button = new QPushButton(CommunityParts::text(tabLookOf(tab).label), this);
            button->setCheckable(true);
            button->setFixedHeight(48);
            button->setCursor(Qt::PointingHandCursor);
            button->setIconSize(QSize(18, 18));
            QObject::connect(
                button, &QPushButton::clicked, this, [onSelect, tab] { onSelect(tab); });
            row->addWidget(button, 1);
            m_buttons.push_back(button);
        }
    }
    void setCurrent(HelpTab tab)
    {
        const AppTheme& theme = currentTheme();
        const QColor accent
            = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            const bool current = kTabOrder[i] == tab;
            const QColor ink = current ? accent : theme.scheme.onSurfaceVariant;
            m_buttons[i]->setChecked(current);
            m_buttons[i]->setIcon(CommunityParts::glyphIcon(tabLookOf(kTabOrder[i]).icon, ink, 18));
            m_buttons[i]->setStyleSheet(
                QStringLiteral("QPushButton { border: none; border-radius: 24px; color: %1;"
                               " font-weight: %2; background: %3; font-size: 14px; }")
                    .arg(ink.name(), current ? QStringLiteral("600") : QStringLiteral("400"),
                        current ? QStringLiteral("rgba(%1,%2,%3,51)")
                                      .arg(accent.red())
                                      .arg(accent.green())
                                      .arg(accent.blue())
                                : QStringLiteral("transparent")));
        }
    }

private:
    std::vector<QPushButton*> m_buttons;
};

DiscoverScreen::DiscoverScreen(state::ProviderContainer& container, routing::AppRouter& router,
    HelpTab initialTab, std::optional<QString> activityId, std::optional<QString> entryId,
    std::optional<analytics::LibraryDoor> door, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_tab(initialTab)
    , m_door(door)
{
    setObjectName(QStringLiteral("DiscoverScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new TabBar([this](HelpTab tab) { selectTab(tab); }, this);
    column->addWidget(m_bar);
    m_pages = new QStackedWidget(this);
    for (const HelpTab tab : kTabOrder) {
        switch (tab) {
        case HelpTab::community:
            m_gallery = new CommunityGalleryWidget(container, &router, m_pages);
            m_pages->addWidget(m_gallery);
            break;
        case HelpTab::library:
            m_library
                = new LibraryTab(container, &router, std::move(activityId), std::move(entryId));
            m_pages->addWidget(m_library);
            break;
        case HelpTab::tutorial:
            m_tutorial = new DiscoverTutorialTab(container, &router, m_pages);
            m_pages->addWidget(m_tutorial);
            break;
        }
    }
    column->addWidget(m_pages, 1);
    column->addWidget(new AppBottomNav(container, router, 3, this));
    m_bar->setCurrent(m_tab);
    m_pages->setCurrentIndex(positionOf(m_tab));
    const std::shared_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (*alive)
            trackTab(m_tab);
    });
}

DiscoverScreen::~DiscoverScreen()
{
    *m_alive = false;
}

HelpTab DiscoverScreen::tabFromName(const std::optional<QString>& name)
{
    if (name == QStringLiteral("library"))
        return HelpTab::library;
    if (name == QStringLiteral("tutorial"))
        return HelpTab::tutorial;
    return HelpTab::community;
}

void DiscoverScreen::selectTab(HelpTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_bar->setCurrent(tab);
    m_pages->setCurrentIndex(positionOf(tab));
    container().notifier(discoverTabProvider)->set(tab);
    trackTab(tab);
}

void DiscoverScreen::trackTab(HelpTab tab)
{
    if (m_lastTracked == tab)
        return;
    const std::optional<analytics::LibraryDoor> door = m_lastTracked ? std::nullopt : m_door;
    m_lastTracked = tab;
    track(analytics::HelpTabView(eventTab(tab), door));
}

void DiscoverScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("help"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            const auto value = [&](const char* name) -> std::optional<QString> {
                const QVariant found = arguments.value(QString::fromLatin1(name));
                if (!found.isValid() || found.isNull())
                    return std::nullopt;
                return found.toString();
            };
            std::optional<analytics::LibraryDoor> door;
            if (value("origin") == QStringLiteral("home"))
                door = analytics::LibraryDoor::home;
            else if (value("origin") == QStringLiteral("playbook"))
                door = analytics::LibraryDoor::playbook;
            return new DiscoverScreen(router.container(), router, tabFromName(value("initialTab")),
                value("activityId"), value("entry"), door, parent);
        });
}

} // namespace velmora
