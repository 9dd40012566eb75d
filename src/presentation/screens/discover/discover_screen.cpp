/*
 * Runs a page of three tabs in which a label click, an arrow key, Ctrl+Tab and a sideways drag all
 * end in selectTab. That one method moves the bar, the page stack and the slide animation
 * together, stores the choice and records the view. kTabOrder is the shared key to positions: the
 * labels, the stacked pages and the slide's direction all follow it, so an index means the same
 * tab in each. Drags are watched through an event filter on the application, because the widgets
 * inside the pages get the mouse events first.
 */
#include "presentation/screens/discover/discover_screen.h"

#include "core/analytics/analytics_service.h"
#include "core/animation/animation_controller.h"
#include "core/animation/curves.h"
#include "core/async/scheduler.h"
#include "core/subscription.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/discover/discover_tutorial_tab.h"
#include "presentation/screens/library/library_tab.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_gallery_widget.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/state/provider_container.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

// Library leaves the switch by `break`, so the last return serves it and would also catch a value
// outside the enum.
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

// Gives the index in kTabOrder, such as 1 for library. A tab absent from the array would give its
// size, one past the last valid index.
int positionOf(HelpTab tab)
{
    const auto* found = std::find(
        std::begin(DiscoverScreen::kTabOrder), std::end(DiscoverScreen::kTabOrder), tab);
    return static_cast<int>(found - std::begin(DiscoverScreen::kTabOrder));
}

// `label` is a translation key, turned into text when the bar is built; the icon waits for
// setCurrent, as its colour depends on which tab is chosen.
struct TabLook {
    char32_t icon;
    const char* label;
};

TabLook tabLookOf(HelpTab tab)
{
    switch (tab) {
    case HelpTab::community:
        return { outlined(Icons::people), "discover.community" };
    case HelpTab::library:
        return { outlined(Icons::menuBook), "discover.library" };
    case HelpTab::tutorial:
        return { outlined(Icons::school), "discover.tutorial" };
    }
    return { outlined(Icons::people), "discover.community" };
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
            // The filter gets the arrow keys before the button does; QPushButton would use them
            // itself to move the focus without choosing a tab.
            button->installEventFilter(this);
            row->addWidget(button, 1);
            m_buttons.push_back(button);
        }
        // Moved only after the loop: each click handler copies `onSelect`, and an earlier move
        // would leave the later copies empty.
        m_onSelect = std::move(onSelect);
    }
    // The arrow keys on a label go to the neighbouring tab, its label taking the focus.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Left ? -1 : key->key() == Qt::Key_Right ? 1 : 0;
        if (step == 0 || key->modifiers() != Qt::NoModifier)
            return false;
        const auto at = std::find(m_buttons.begin(), m_buttons.end(), watched);
        if (at == m_buttons.end())
            return false;
        const auto index = std::distance(m_buttons.begin(), at) + step;
        if (index >= 0 && index < static_cast<std::ptrdiff_t>(m_buttons.size())) {
            m_buttons[static_cast<std::size_t>(index)]->setFocus(Qt::TabFocusReason);
            m_onSelect(kTabOrder[index]);
        }
        // The key is used up at the ends as well. Right on the tutorial label gives index 3, so
        // nothing moves, and the button's own arrow handling stays out of it too.
        return true;
    }
    void setCurrent(HelpTab tab)
    {
        const AppTheme& theme = currentTheme();
        // A theme without a valid tertiary colour falls back to its secondary one.
        const QColor accent
            = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
        for (std::size_t i = 0; i < m_buttons.size(); ++i) {
            const bool current = kTabOrder[i] == tab;
            const QColor ink = current ? accent : theme.scheme.onSurfaceVariant;
            m_buttons[i]->setChecked(current);
            m_buttons[i]->setIcon(CommunityParts::glyphIcon(tabLookOf(kTabOrder[i]).icon, ink, 18));
            // The chosen label's background is put together first, as a finished rgba string; its
            // alpha of 51 out of 255 is the 20 %.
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
    std::function<void(HelpTab)> m_onSelect;
};

// The page left and the page coming in, side by side, moving a page's width over 300 ms; the
// stack already shows the new page beneath, so input reaches it once the slide is gone.
class DiscoverScreen::PageSlide : public QWidget {
public:
    explicit PageSlide(QWidget* parent)
        : QWidget(parent)
        , m_run(std::chrono::milliseconds(300))
    {
        setObjectName(QStringLiteral("discoverPageSlide"));
        // Mouse events pass through to the page below, even while the pictures cover it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
        m_moved = m_run.addListener([this] { update(); });
        m_ended = m_run.addStatusListener([this](AnimationStatus status) {
            if (status != AnimationStatus::completed)
                return;
            hide();
            // Lets go of the two page-sized pictures, which are needed only while the slide runs.
            m_from = {};
            m_to = {};
        });
    }
    // `towards` is 1 when the new page comes in from the right, -1 from the left.
    void start(QPixmap from, QPixmap to, int towards)
    {
        m_from = std::move(from);
        m_to = std::move(to);
        m_towards = towards;
        // Fitted anew at each start, since the pages may have been resized since the last slide,
        // and raised above the page just shown.
        setGeometry(parentWidget()->rect());
        raise();
        show();
        // Starts from 0, so a tab change during a slide begins again with the new pair of
        // pictures.
        m_run.forward(0.0);
    }
    bool isMoving() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Hides the real new page beneath, which would otherwise show through where a picture does
        // not reach.
        painter.fillRect(rect(), palette().window());
        // With a width of 800 and an eased value of 0.5, `towards` 1 gives a shift of 400: the old
        // page is drawn at -400 and the new one at 400. With -1 the shift is -400, which puts the
        // old page at 400 and the new one at -400.
        const double shift = Curves::ease.transform(m_run.value()) * width() * m_towards;
        painter.drawPixmap(QPointF(-shift, 0), m_from);
        painter.drawPixmap(QPointF(m_towards * width() - shift, 0), m_to);
    }

private:
    AnimationController m_run;
    // Declared after m_run, so both subscriptions are destroyed before the controller they listen
    // to.
    Subscription m_moved;
    Subscription m_ended;
    QPixmap m_from;
    QPixmap m_to;
    int m_towards = 1;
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
    // No back control: a back request pops, else goes to the role's home.
    routing::setBackAction(*this, [this] { leaveScreen(*m_router); });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new TabBar([this](HelpTab tab) { selectTab(tab); }, this);
    column->addWidget(m_bar);
    m_pages = new QStackedWidget(this);
    // Pages are added in kTabOrder, which makes a page's stack index equal to positionOf its tab.
    // Library occurs once there, so the two ids are moved from only once.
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
    // A plain child of the stack, not added as a page, so it can lie over whichever page is
    // current.
    m_slide = new PageSlide(m_pages);
    // A horizontal drag on the pages changes the tab; the pages' own drags (the gallery's
    // vertical one, its horizontal rows) go on as they were.
    qApp->installEventFilter(this);
    column->addWidget(new AppBottomNav(container, router, 3, this));
    // Set directly rather than through selectTab, which would return at once because m_tab already
    // holds this tab, and which also stores a choice the user has not made.
    m_bar->setCurrent(m_tab);
    m_pages->setCurrentIndex(positionOf(m_tab));
    // The callback holds its own share of the flag and can therefore test it after the screen is
    // gone. If the user has changed tab before that frame, trackTab finds the tab already recorded
    // and does nothing.
    const std::shared_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (*alive)
            trackTab(m_tab);
    });
}

// Clears the flag for a post-frame callback that is still queued. The application's event filter
// needs no removal, as Qt drops a destroyed object from it.
DiscoverScreen::~DiscoverScreen()
{
    *m_alive = false;
}

// A missing name compares unequal to both strings and so ends at community, as does "Library" with
// a capital.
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
    const int from = positionOf(m_tab);
    const int to = positionOf(tab);
    m_tab = tab;
    m_bar->setCurrent(tab);
    if (isVisible() && m_pages->currentWidget()) {
        // The old page must be grabbed before the index changes and the new one after it, when it
        // is the current page. A hidden screen skips the pictures and just switches.
        QPixmap leaving = m_pages->currentWidget()->grab();
        m_pages->setCurrentIndex(to);
        m_slide->start(std::move(leaving), m_pages->currentWidget()->grab(), to > from ? 1 : -1);
    } else {
        m_pages->setCurrentIndex(to);
    }
    container().notifier(discoverTabProvider)->set(tab);
    trackTab(tab);
}

// From library at 1, a step of 1 selects tutorial at 2; from there the index would be 3 and
// nothing happens.
void DiscoverScreen::stepTab(int step)
{
    const int index = positionOf(m_tab) + step;
    if (index >= 0 && index < static_cast<int>(std::size(kTabOrder)))
        selectTab(kTabOrder[index]);
}

void DiscoverScreen::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // QWidget uses Tab for moving the focus only without Ctrl, so these presses arrive here. Qt
    // usually reports Shift+Tab as Key_Backtab; the second branch takes either form.
    if (ctrl && event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier)) {
        stepTab(1);
    } else if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Tab)) {
        stepTab(-1);
    } else {
        HolderWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

namespace {

// Whether `widget`, between it and `top`, sits in something that scrolls sideways itself.
bool inSidewaysScroller(const QWidget* widget, const QWidget* top)
{
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        // Only an area with something to scroll counts: when the content fits the width, the bar's
        // maximum is normally 0 and a swipe may start there.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w);
            area && area->horizontalScrollBar()->maximum() > 0)
            return true;
    }
    return false;
}

// Least sideways distance between press and release that changes the tab: 80 does, 79 does not.
constexpr double kSwipeDistance = 80;
// Past this the drag is either the page's scrolling or a swipe.
constexpr double kClaimDistance = 12;

} // namespace

bool DiscoverScreen::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The release sent further down passes through this same filter. Without m_callingOff it would
    // read as the end of the claimed swipe, about a million pixels to the left, and step to the
    // next tab at once.
    if (m_callingOff
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease))
        return false;
    // An application filter also sees the events of window objects, which are not widgets, and
    // those of widgets outside the pages; both are left alone.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isVisible() || !m_pages->isAncestorOf(widget))
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = mouse->globalPosition();
    if (type == QEvent::MouseButtonPress) {
        // A press no child took is offered to each parent in turn: the first keeps the swipe.
        if (m_swipe && !m_swipe->claimed && m_swipe->from == at && m_swipe->pressed
            && widget->isAncestorOf(m_swipe->pressed))
            return false;
        // Remembers the innermost widget pressed. A press with another button, or inside a
        // sideways scroller, is stored as not possible, so the moves that follow are ignored. The
        // press itself still reaches its widget.
        m_swipe = Swipe { at, widget,
            mouse->button() == Qt::LeftButton && !inSidewaysScroller(widget, m_pages), false };
        return false;
    }
    if (!m_swipe || !m_swipe->possible)
        return false;
    const QPointF moved = at - m_swipe->from;
    if (!m_swipe->claimed) {
        // Mostly vertical: the page's own scrolling, not a swipe.
        if (std::abs(moved.y()) > std::abs(moved.x()) && std::abs(moved.y()) > kClaimDistance) {
            m_swipe.reset();
            return false;
        }
        // Released before it was claimed: an ordinary click, which goes on to the widget.
        if (type == QEvent::MouseButtonRelease) {
            m_swipe.reset();
            return false;
        }
        // Still undecided, and the widget keeps getting the moves. A drag of (10, 3) waits here,
        // (5, 20) was dropped above, and (20, 5) goes on to be claimed, as does an even (20, 20).
        if (std::abs(moved.x()) <= kClaimDistance)
            return false;
        m_swipe->claimed = true;
        // The press that began the swipe ends away from what it pressed: nothing is tapped.
        if (QWidget* pressed = m_swipe->pressed) {
            const QPointF away(-1e6, -1e6);
            QMouseEvent off(QEvent::MouseButtonRelease, away, pressed->mapToGlobal(away),
                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            m_callingOff = true;
            QApplication::sendEvent(pressed, &off);
            m_callingOff = false;
        }
        return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        // `moved` was worked out before this reset and stays valid. Then -90 steps to the next
        // tab, 90 to the previous one, and -60 changes nothing, though the release is still
        // swallowed because the widget has already had one.
        m_swipe.reset();
        if (std::abs(moved.x()) >= kSwipeDistance)
            stepTab(moved.x() < 0 ? 1 : -1);
    }
    return true;
}

void DiscoverScreen::trackTab(HelpTab tab)
{
    if (m_lastTracked == tab)
        return;
    // Must be read before m_lastTracked is set, since an empty m_lastTracked is what marks the
    // first view, the one that carries the door.
    const std::optional<analytics::LibraryDoor> door = m_lastTracked ? std::nullopt : m_door;
    m_lastTracked = tab;
    track(analytics::HelpTabView(eventTab(tab), door));
}

void DiscoverScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("help"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            // An absent argument and a null one both become nullopt, so the screen has a single
            // form of "not given".
            const auto value = [&](const char* name) -> std::optional<QString> {
                const QVariant found = arguments.value(QString::fromLatin1(name));
                if (!found.isValid() || found.isNull())
                    return std::nullopt;
                return found.toString();
            };
            // Stays empty for an origin other than these two, and the first view is then recorded
            // without a door.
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
