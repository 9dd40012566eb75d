/*
 * Stacks a tab bar, one page per tab and the bottom navigation, and reports each tab view to
 * analytics. The tab bar only passes clicks on; the frame holds the current tab and pushes it back
 * to the bar and the page stack. Buttons and pages are both created by walking tabOrder, so a
 * tab's position there is its index in each. The route factory turns loose text arguments into the
 * typed ones of the constructor.
 */
#include "presentation/screens/library/library_discover_frame.h"

#include "core/analytics/analytics_service.h"
#include "domain/analytics/analytics_events.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/library/library_tab.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The switch has no default, so a compiler can warn when a new tab lacks its key; the last return
// serves values outside the enumerators.
const char* tabKey(LibraryDiscoverFrame::Tab tab)
{
    switch (tab) {
    case LibraryDiscoverFrame::Tab::community:
        return "discover.community";
    case LibraryDiscoverFrame::Tab::library:
        return "discover.library";
    case LibraryDiscoverFrame::Tab::tutorial:
        return "discover.tutorial";
    }
    return "discover.library";
}

// The library leaves the switch and shares the final return with any value outside the
// enumerators.
analytics::HelpTab helpTab(LibraryDiscoverFrame::Tab tab)
{
    switch (tab) {
    case LibraryDiscoverFrame::Tab::community:
        return analytics::HelpTab::community;
    case LibraryDiscoverFrame::Tab::tutorial:
        return analytics::HelpTab::tutorial;
    case LibraryDiscoverFrame::Tab::library:
        break;
    }
    return analytics::HelpTab::library;
}

// The one source of the tab order: a page index is looked up here and not taken from the enum's
// value, so reordering this list moves buttons and pages together.
constexpr LibraryDiscoverFrame::Tab tabOrder[] = { LibraryDiscoverFrame::Tab::community,
    LibraryDiscoverFrame::Tab::library, LibraryDiscoverFrame::Tab::tutorial };

// Font and colour are read from the theme once, when the label is made.
QWidget* comingSoon(QWidget* parent)
{
    auto* label = new QLabel(browserText("discover.comingSoon"), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(currentTheme().texts.titleMedium.font());
    label->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    return label;
}

} // namespace

// The three tabs as buttons a user can read; the current one underlined.
class LibraryDiscoverFrame::TabBar : public QWidget {
public:
    // The click handlers copy onSelect and tab, since both are gone when the constructor and its
    // loop have ended. Nothing is marked as current until setCurrent is called.
    TabBar(std::function<void(Tab)> onSelect, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 16, 0);
        row->setSpacing(4);
        for (const Tab tab : tabOrder) {
            auto* button = new QPushButton(browserText(tabKey(tab)), this);
            button->setCheckable(true);
            button->setFlat(true);
            button->setMinimumHeight(40);
            button->setCursor(Qt::PointingHandCursor);
            QObject::connect(
                button, &QPushButton::clicked, this, [onSelect, tab] { onSelect(tab); });
            row->addWidget(button, 1);
            m_buttons.push_back(button);
        }
    }
    // Restyles every button, so the old mark goes with the same call. For the library tab, button
    // 1 gets a 3 pixel line, the primary colour and weight 600; buttons 0 and 2 get 0 pixels, the
    // muted colour and weight 400.
    void setCurrent(Tab tab)
    {
        const AppTheme& theme = currentTheme();
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            const bool current = tabOrder[i] == tab;
            m_buttons[i]->setChecked(current);
            m_buttons[i]->setStyleSheet(
                QStringLiteral("QPushButton { border: none; border-bottom: %1px solid %2;"
                               " color: %3; font-weight: %4; background: transparent; }")
                    .arg(current ? 3 : 0)
                    .arg(theme.scheme.primary.name(),
                        (current ? theme.scheme.primary : browserMutedColor()).name(),
                        current ? QStringLiteral("600") : QStringLiteral("400")));
        }
    }

private:
    // Parallel to tabOrder: entry i is the button of tabOrder[i]. The buttons are children of the
    // bar, which deletes them.
    std::vector<QPushButton*> m_buttons;
};

// The first tab is applied by hand at the end, because selectTab returns at once for a tab that
// already is m_tab.
LibraryDiscoverFrame::LibraryDiscoverFrame(state::ProviderContainer& container,
    routing::AppRouter& router, Tab initialTab, std::optional<QString> activity,
    std::optional<QString> entry, std::optional<QString> from, QWidget* parent)
    : HolderWidget(container, parent)
    , m_tab(initialTab)
{
    setObjectName(QStringLiteral("discoverFrame"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new TabBar([this](Tab tab) { selectTab(tab); }, this);
    column->addWidget(m_bar);
    m_pages = new QStackedWidget(this);
    for (const Tab tab : tabOrder) {
        if (tab == Tab::library) {
            // Moving the arguments inside the loop works because tabOrder holds the library once;
            // a second library entry would receive moved-from values. The tab has no parent here,
            // and the page stack adopts it in addWidget.
            m_library = new LibraryTab(container, &router, std::move(activity), std::move(entry));
            m_pages->addWidget(m_library);
        } else {
            m_pages->addWidget(comingSoon(m_pages));
        }
    }
    column->addWidget(m_pages, 1);
    column->addWidget(new AppBottomNav(container, router, 3, this));
    // An empty from equals neither string, so a missing or unknown origin leaves the door empty.
    // Only this first view carries a door; the views reported by selectTab have none.
    std::optional<analytics::LibraryDoor> door;
    if (from == QStringLiteral("home"))
        door = analytics::LibraryDoor::home;
    else if (from == QStringLiteral("playbook"))
        door = analytics::LibraryDoor::playbook;
    track(analytics::HelpTabView(helpTab(m_tab), door));
    m_bar->setCurrent(m_tab);
    // The position in tabOrder is the page index: the tutorial tab is found at 2 and opens page 2.
    m_pages->setCurrentIndex(static_cast<int>(
        std::find(std::begin(tabOrder), std::end(tabOrder), m_tab) - std::begin(tabOrder)));
}

// Choosing the open tab again does nothing, so it is not counted as another view.
void LibraryDiscoverFrame::selectTab(Tab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    track(analytics::HelpTabView(helpTab(tab)));
    m_bar->setCurrent(tab);
    m_pages->setCurrentIndex(static_cast<int>(
        std::find(std::begin(tabOrder), std::end(tabOrder), tab) - std::begin(tabOrder)));
}

void LibraryDiscoverFrame::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("help"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            // An absent or null argument becomes nullopt, while an empty string stays a value. The
            // lambda refers to arguments and is used only within this factory call.
            const auto text = [&](const char* name) -> std::optional<QString> {
                const QVariant value = arguments.value(QString::fromLatin1(name));
                if (!value.isValid() || value.isNull())
                    return std::nullopt;
                return value.toString();
            };
            // A missing or unknown tab name opens the community tab.
            const QString tab = text("initialTab").value_or(QStringLiteral("community"));
            const Tab initial = tab == QStringLiteral("library") ? Tab::library
                : tab == QStringLiteral("tutorial")              ? Tab::tutorial
                                                                 : Tab::community;
            return new LibraryDiscoverFrame(router.container(), router, initial, text("activityId"),
                text("entry"), text("origin"), parent);
        });
}

} // namespace velmora
