/*
 * Paints a five-slot navigation bar by hand and handles its presses: four slots lead to routes,
 * while the round centre button opens a fan-out menu for a coach and starts an import for a
 * player. The menu is a separate child of the window that reads the bar's animation controller and
 * expanded flag, and hands presses back to the bar, which closes it and runs the named action.
 * Actions installed for the whole process come before the built-in flows. The longer flows are
 * coroutines that may outlive the bar, so they work on copies taken before their first await.
 * Placeholder pages that host the bar are registered at the end.
 */
#include "presentation/widgets/navigation/app_bottom_nav.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/animation/curves.h"
#include "core/json.h"
#include "core/network/error_text.h"
#include "core/state/future_provider.h"
#include "data/models/id_utils.h"
#include "data/models/strategy.h"
#include "data/models/strategy_template.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/sync_events.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/storage/user_role.h"
#include "data/services/sync/sync_coordinator_service.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/activity_choice_fields.h"
#include "presentation/dialogs/create_template_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/route_location.h"
#include "presentation/services/create_strategy_flow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/theme_manager.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/language_follower.h"
#include "presentation/widgets/foundation/ui_text.h"
#include "presentation/widgets/tutorial/themed_showcase.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

using state::Lifetime;

// Holds the tab last shown in the strategy browser. Its meaning depends on the role: index 1 is
// the templates for a coach and the team for a player, so read it together with role().
const state::NotifierProvider<StrategyBrowserTabIndexNotifier> strategyBrowserTabIndexProvider {
    Lifetime::kept
};
const state::NotifierProvider<DiscoverTabNotifier> discoverTabProvider { Lifetime::kept };
const state::NotifierProvider<CenterFabShowcaseActiveNotifier> centerFabShowcaseActiveProvider {
    Lifetime::kept
};

namespace {

// Icons come in pairs: the outlined form for a destination at rest, the plain one for the selected
// destination.
constexpr char32_t kAutoStories = 0xE666;
constexpr char32_t kPersonOutline = 0xE7FF;
constexpr char32_t kHomeOutlined = outlined(ShellIcons::home);
constexpr char32_t kAutoStoriesOutlined = outlined(kAutoStories);
constexpr char32_t kExploreOutlined = outlined(ShellIcons::explore);
constexpr char32_t kAddCircle = 0xE147;
// How far the round button reaches above the bar.
constexpr int kOverhang = 16;
// Diameter of the fanned-out buttons. It has to stay below kFabSize, because paintRoundButton
// tells the centre button from the menu's by diameter alone.
constexpr int kMenuButton = 56;

// One set for every bar in the process. As a function-local static it is built on first use, so
// actions can be installed before any bar exists.
AppBottomNav::Actions& installedActions()
{
    static AppBottomNav::Actions actions;
    return actions;
}

// "React for...": one row per registered activity, in registration order, scrolling when the
// window is short; the id of the one chosen, none when the dialog is dismissed.
Task<std::optional<QString>> chooseReactionActivity(QWidget* context)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new BrowserDialogFrame(uiText("community.reactFor"), 320);
    if (auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle")))
        title->setFont(theme.texts.titleMedium.font());
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
        auto* row = new QPushButton(list);
        row->setObjectName(QStringLiteral("reactFor:") + activity->id());
        row->setProperty("buttonKind", QStringLiteral("text"));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(44);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 0, 8, 0);
        line->setSpacing(12);
        auto* icon = new QLabel(row);
        icon->setPixmap(activityIcon(activity->id(), 24).pixmap(24, 24));
        auto* name = new QLabel(activity->displayName(), row);
        name->setTextFormat(Qt::PlainText);
        name->setFont(theme.texts.bodyLarge.font());
        // The icon and the name lie on top of the row's button and would take the press
        // themselves; letting the mouse through makes the whole row clickable.
        for (QWidget* part : { static_cast<QWidget*>(icon), static_cast<QWidget*>(name) })
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        line->addWidget(name, 1);
        QObject::connect(row, &QPushButton::clicked, dialog,
            [dialog, id = activity->id()] { dialog->finish(id); });
        rows->addWidget(row);
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(list);
    // The list gets its full height up to six tenths of the window's, with a floor of 120. In a
    // window 600 high the room is 360: five rows of 44 (220) show whole, ten (440) scroll.
    const int room = context->window() ? context->window()->height() * 6 / 10 : 420;
    scroll->setFixedHeight(std::min(list->sizeHint().height(), std::max(room, 120)));
    dialog->column()->addWidget(scroll);
    const std::any chosen
        = co_await showBrowserDialog(context, QStringLiteral("react-for"), dialog);
    // The pointer form of any_cast gives null for an empty or differently typed result instead of
    // throwing, so a dialog closed without a choice falls through to nullopt.
    if (const auto* id = std::any_cast<QString>(&chosen))
        co_return *id;
    co_return std::nullopt;
}

// The position in this list is the destination's index everywhere: in m_currentIndex,
// destinationRect and select. The third entry is a placeholder that keeps the centre button's
// slot; having no route, it cannot be selected. Labels are looked up on each call, so a repaint is
// enough to follow a change of language.
std::vector<NavDestination> destinations(const QString& home)
{
    return {
        { kHomeOutlined, ShellIcons::home, uiText("navigation.home"), home },
        { kAutoStoriesOutlined, kAutoStories, uiText("navigation.playbook"),
            QStringLiteral("/strategy-browser") },
        { 0, 0, QString(), std::nullopt },
        { kExploreOutlined, ShellIcons::explore, uiText("navigation.discover"),
            QStringLiteral("/help") },
        { kPersonOutline, ShellIcons::person, uiText("navigation.profile"),
            QStringLiteral("/settings") },
    };
}

// Tells library from everything else. The community tab would read as tutorial here, so
// routeWithTab handles it before calling.
QString helpTabName(HelpTab tab)
{
    return tab == HelpTab::library ? QStringLiteral("library") : QStringLiteral("tutorial");
}

// Draws around the origin after moving the painter to the centre, so scale and rotation act about
// the button's middle. Rotation is in radians and is turned into degrees for QPainter. Opacity
// applies to the shadows as well, which lets a menu button fade in as a whole.
void paintRoundButton(QPainter& painter, QPointF centre, double diameter, const QColor& accent,
    char32_t icon, int iconSize, const QColor& iconColor, double rotation, double scale,
    double opacity)
{
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Two shadows below the button: a glow in its accent and a closer dark one. The create
    // button's are deeper than the menu buttons'.
    const bool create = diameter >= AppBottomNav::kFabSize;
    const auto tinted = [](QColor color, double alpha) {
        color.setAlphaF(alpha);
        return color;
    };
    const double r = diameter / 2;
    const double spread = create ? 2 : 0;
    QPainterPath glow;
    glow.addEllipse(QPointF(0, 0), r + spread, r + spread);
    paintPanelShadow(painter, glow,
        { EditorShadow { tinted(accent, create ? 0.6 : 0.5), QPointF(0, create ? 6 : 4),
            create ? 20.0 : 12.0 } });
    QPainterPath disc;
    disc.addEllipse(QPointF(0, 0), r, r);
    paintPanelShadow(painter, disc,
        { EditorShadow { tinted(Qt::black, create ? 0.25 : 0.15), QPointF(0, create ? 3 : 2),
            create ? 12.0 : 6.0 } });
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(0, 0), diameter / 2, diameter / 2);
    // The rotation comes after the shadows and the disc: it turns the icon alone, and the shadows'
    // downward offsets stay downward.
    painter.rotate(rotation * 180.0 / M_PI);
    paintIcon(painter, QRectF(-diameter / 2, -diameter / 2, diameter, diameter), icon, iconColor,
        iconSize);
    painter.restore();
}

} // namespace

// The open menu over the whole window: the scrim, the centre button where it lay in the bar
// and the menu's buttons fanned out by the animation's value.
class AppBottomNav::Menu : public QWidget, public PaintedParts {
public:
    // A child of the window rather than of the bar, so that it can cover the page above the bar
    // and catch presses there. A widget added to a window already on screen stays hidden until
    // shown, hence the explicit show().
    Menu(AppBottomNav* bar, QWidget* window)
        : QWidget(window)
        , m_bar(bar)
    {
        setObjectName(QStringLiteral("BottomNavMenu"));
        setGeometry(window->rect());
        raise();
        show();
        // Its keys reach it while it is open, whatever had the focus.
        setFocus(Qt::OtherFocusReason);
    }
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            return showPaintedPartTip(this, *this, static_cast<QHelpEvent*>(event));
        return QWidget::event(event);
    }
    // The round buttons, by what they do: they carry icons only.
    int paintedPartCount() const override { return int(buttons.size()); }
    // Asks the bar for its current tab on each call, so the create button's name agrees with what
    // pressing it would start. The index must be below paintedPartCount().
    QString paintedPartName(int index) const override
    {
        const QString& name = buttons[size_t(index)].name;
        if (name == QStringLiteral("create"))
            return m_bar->onTemplatesTab() ? uiText("templates.createNewTemplate")
                                           : uiText("strategies.newStrategy");
        if (name == QStringLiteral("import"))
            return uiText("strategies.importStrategy");
        return uiText("community.quickReaction");
    }
    QRect paintedPartRect(int index) const override
    {
        // Where the button is now and as large as it is drawn: the menu opens with a spring,
        // and a button not drawn yet is no part a user could press.
        const double v = value();
        const QPointF centre = buttonCentre(buttons[size_t(index)], v);
        const double half = kMenuButton / 2.0 * std::clamp(v, 0.0, 1.0);
        return QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half).toRect();
    }
    // The name is the key that pressMenuButton acts on. The offset is the distance from the
    // starting point with the menu fully open; negative y is upwards.
    struct Button {
        QString name;
        char32_t icon;
        QPointF offset;
    };
    // Filled by showOverlay after construction. The order is the paint order, a later button lying
    // over an earlier one, and also the index of the painted parts.
    std::vector<Button> buttons;
    QColor accent;
    QColor onAccent;

    // The same place as the bar's centerButtonRect, worked out in window coordinates: 28 above the
    // bottom edge, in the middle. The two agree while the bar spans the window's bottom edge, so a
    // change of either margin belongs in both, or the button jumps when the menu opens.
    QPointF centre() const { return QPointF(width() / 2.0, height() - 28 - kFabSize / 2.0); }
    // The unclamped value is used on purpose of position: with an offset of (-55, -85), v = 1 puts
    // the button 55 left of and 85 above its start, and an overshoot of v = 1.1 carries it to
    // (-60.5, -93.5) before it settles.
    QPointF buttonCentre(const Button& button, double v) const
    {
        const QPointF base(width() / 2.0, height() - 28 - kMenuButton / 2.0);
        return base + button.offset * v;
    }
    // Opening and closing use different curves, chosen by the bar's flag rather than by the
    // controller's direction. Both "back" curves leave the range 0 to 1, above 1 when opening and
    // below 0 near the end of closing, so callers clamp the result wherever it serves as a size or
    // an opacity.
    double value() const
    {
        const double t = m_bar->m_controller.value();
        return m_bar->m_expanded ? Curves::easeOutBack.transform(t)
                                 : Curves::easeInBack.transform(t);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The scrim is black at 77 of 255, about 30 percent, and does not follow the animation: it
        // is there in full from the first paint until the menu is removed.
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
        const double v = value();
        for (const Button& button : buttons) {
            // Opacity outside 0 to 1 has no meaning and a negative scale would mirror the icon, so
            // both take the clamped value while the position keeps the spring.
            const double shown = std::clamp(v, 0.0, 1.0);
            paintRoundButton(painter, buttonCentre(button, v), kMenuButton, accent, button.icon, 28,
                onAccent, 0, shown, shown);
        }
        // Painted last, so the menu's buttons come out from under it. At v = 1 the turn of 0.785
        // radians is about 45 degrees, which makes the plus a cross, and the button is a tenth
        // larger.
        paintRoundButton(painter, centre(), kFabSize, accent, ShellIcons::add, 34, onAccent,
            0.785 * v, 1 + 0.1 * v, 1.0);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Each press is taken here, wherever it lands, so none reaches the page under the scrim.
        event->accept();
        const QPointF at = event->position();
        const double v = value();
        // The nearest button drawn under the press: while the menu springs open the buttons
        // are small and still overlap, and the first in the list would take a press aimed at
        // another (or at the centre button, under which they all start).
        const Button* hit = nullptr;
        double nearest = 0.0;
        // The hit circle shrinks with the drawing: at v = 0.5 the radius is 14 instead of 28. At
        // zero nothing can be hit, and the press counts as one beside the buttons.
        const double radius = kMenuButton / 2.0 * std::clamp(v, 0.0, 1.0);
        for (const Button& button : buttons) {
            const double distance = QLineF(at, buttonCentre(button, v)).length();
            if (radius > 0 && distance <= radius && (!hit || distance < nearest)) {
                nearest = distance;
                hit = &button;
            }
        }
        if (hit) {
            // pressMenuButton toggles the menu itself, so the toggle below must not run as well: a
            // second one would undo the first.
            m_bar->pressMenuButton(hit->name);
            return;
        }
        m_bar->toggleExpand();
    }
    // Escape closes the open menu as a press beside its buttons does.
    void keyPressEvent(QKeyEvent* event) override
    {
        // While the menu is closing isExpanded() is already false, although the widget still has
        // the keys. Without that test a second Escape would toggle the menu open again.
        if (event->key() != Qt::Key_Escape || !m_bar->isExpanded()) {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        m_bar->toggleExpand();
    }

private:
    // Not owned. The bar outlives the visible menu, since its destructor calls removeOverlay.
    AppBottomNav* m_bar;
};

// Replaces the whole set, for bars that already exist too, because the set is looked up at each
// press. An action left empty falls back to the built-in flow in runAction where there is one.
void AppBottomNav::setActions(Actions actions)
{
    installedActions() = std::move(actions);
}

std::vector<NavDestination> AppBottomNav::coachDestinations()
{
    return destinations(QStringLiteral("/coach"));
}

QString AppBottomNav::paintedPartName(int index) const
{
    // The centre creates for a coach and scans a code in for a player.
    if (index == 2)
        return role() == UserRole::coach ? uiText("navigation.create")
                                         : uiText("strategies.importStrategy");
    // Both roles' bars read alike; only the home route differs.
    const auto destinations = coachDestinations();
    return index >= 0 && size_t(index) < destinations.size() ? destinations[size_t(index)].label
                                                             : QString();
}

bool AppBottomNav::event(QEvent* event)
{
    // The round buttons carry icons only: hovering names them.
    if (event->type() == QEvent::ToolTip)
        return showPaintedPartTip(this, *this, static_cast<QHelpEvent*>(event));
    return HolderWidget::event(event);
}

QRect AppBottomNav::paintedPartRect(int index) const
{
    return index == 2 ? centerButtonRect() : destinationRect(index);
}

std::vector<NavDestination> AppBottomNav::playerDestinations()
{
    return destinations(QStringLiteral("/player"));
}

AppBottomNav::AppBottomNav(state::ProviderContainer& container, routing::AppRouter& router,
    int currentIndex, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_currentIndex(currentIndex)
{
    setObjectName(QStringLiteral("AppBottomNav"));
    installPaintedParts();
    // The height includes the overhang because a widget can neither paint nor be pressed outside
    // its own rectangle, and the round button reaches above the bar.
    setFixedHeight(kHeight + kOverhang);
    setAttribute(Qt::WA_TranslucentBackground);
    // One controller drives two widgets: each step repaints the open menu, if there is one, and
    // the bar.
    m_tick = m_controller.addListener([this] {
        if (m_menu)
            m_menu->update();
        update();
    });
    // The menu is removed when the closing animation has run out, not when closing begins, so that
    // the buttons can be seen folding back. The flag is tested as well, so that a menu opened
    // again meanwhile is kept.
    m_status = m_controller.addStatusListener([this](AnimationStatus status) {
        if (status == AnimationStatus::dismissed && !m_expanded)
            removeOverlay();
    });
    // The destinations paint their labels as they read them.
    followLanguage(this, [this] { update(); });
    rebuild();
}

// The flag is shared with running coroutines, which keep their own copy of the pointer and test it
// after an await. The menu has to be removed by hand because the window is its parent: it would
// otherwise stay on screen with a pointer to a bar that is gone.
AppBottomNav::~AppBottomNav()
{
    *m_alive = false;
    removeOverlay();
}

// Old watches are dropped before the same ones are set, so repeated calls do not add up. The tab
// providers are not watched: they are read at the moment of a press or a tip.
void AppBottomNav::rebuild()
{
    clearWatches();
    watch(requireUserRoleProvider);
    watch(centerFabShowcaseActiveProvider);
    update();
}

UserRole AppBottomNav::role() const
{
    return container().read(requireUserRoleProvider);
}

// The role is part of the test because tab 1 is the team tab for a player.
bool AppBottomNav::onTemplatesTab() const
{
    return m_currentIndex == 1 && role() == UserRole::coach
        && container().read(strategyBrowserTabIndexProvider) == 1;
}

bool AppBottomNav::onCommunityTab() const
{
    return m_currentIndex == 3 && container().read(discoverTabProvider) == HelpTab::community;
}

// Replaces the tour's steps on this bar. A target lacking its key, title or text gets no step, so
// passing two empty targets just clears what was there.
void AppBottomNav::setTourTargets(const TourTarget& bar, const TourTarget& discover)
{
    const auto complete = [](const TourTarget& target) {
        return !target.key.isEmpty() && !target.title.isEmpty() && !target.text.isEmpty();
    };
    const auto settingsOf = [](const TourTarget& target) {
        ThemedShowcase::Settings settings;
        settings.showcaseKey = target.key;
        settings.title = target.title;
        settings.description = target.text;
        settings.showNext = true;
        settings.showPrevious = true;
        return settings;
    };
    for (ThemedShowcase* old : ThemedShowcase::stopsBelow(this, true))
        delete old;
    if (complete(bar)) {
        new ThemedShowcase(this, settingsOf(bar));
        // The round button overhangs the bar: the bar's step lights it as well, in its circle.
        ThemedShowcase::Settings button;
        button.showcaseKey = bar.key;
        button.linked = true;
        button.shape = TourHighlightShape { TourHighlightShape::Kind::circle };
        button.targetPadding = QMargins(6, 6, 6, 6);
        // The area is asked for later, by the showcase, so the closure holds a guarded pointer and
        // answers with no area once the bar has gone. Working out the rectangle at that time also
        // follows a resized bar.
        QPointer<AppBottomNav> self(this);
        button.area = [self]() -> std::optional<QRect> {
            if (!self)
                return std::nullopt;
            return self->centerButtonRect();
        };
        new ThemedShowcase(this, std::move(button));
    }
    if (complete(discover)) {
        ThemedShowcase::Settings settings = settingsOf(discover);
        QPointer<AppBottomNav> self(this);
        settings.area = [self]() -> std::optional<QRect> {
            if (!self)
                return std::nullopt;
            return self->destinationRect(3);
        };
        new ThemedShowcase(this, std::move(settings));
    }
}

// Integer division gives equal slots and leaves a remainder at the right edge: at a width of 412
// each slot is 82 wide, slot 3 starts at 246, and the last 2 pixels belong to none. The slots
// start below the overhang.
QRect AppBottomNav::destinationRect(int index) const
{
    const int slot = width() / 5;
    return QRect(index * slot, kOverhang, slot, kHeight);
}

QRect AppBottomNav::centerButtonRect() const
{
    const int bottom = height() - 28;
    return QRect(width() / 2 - kFabSize / 2, bottom - kFabSize, kFabSize, kFabSize);
}

// Adds the remembered tab to the route, so returning to a screen lands where the user left it.
// With tab index 1 the browser's route becomes "/strategy-browser?tab=templates" for a coach and
// "?tab=team" for a player. The first browser tab and the community tab are the plain routes.
QString AppBottomNav::routeWithTab(const QString& route) const
{
    if (route == QStringLiteral("/strategy-browser")) {
        const int index = container().read(strategyBrowserTabIndexProvider);
        QString tab;
        if (role() == UserRole::coach)
            tab = index == 1 ? QStringLiteral("templates")
                             : (index == 2 ? QStringLiteral("team") : QString());
        else
            tab = index == 1 ? QStringLiteral("team") : QString();
        return tab.isEmpty() ? route : route + QStringLiteral("?tab=") + tab;
    }
    if (route == QStringLiteral("/help")) {
        const HelpTab tab = container().read(discoverTabProvider);
        return tab == HelpTab::community ? route
                                         : route + QStringLiteral("?tab=") + helpTabName(tab);
    }
    return route;
}

// Ignores an index out of range and the centre slot, which has no route.
void AppBottomNav::select(int index)
{
    const auto all = role() == UserRole::coach ? coachDestinations() : playerDestinations();
    if (index < 0 || index >= int(all.size()) || !all[size_t(index)].route)
        return;
    const QString route = *all[size_t(index)].route;
    // The paths are compared without their queries, so pressing Discover on "/help?tab=library"
    // changes nothing. Comparing routes rather than m_currentIndex matters on a page such as
    // team-hub, which lights slot 1 but is not that slot's route: there the press does navigate.
    const QString current
        = m_router->navigator()->currentLocation().section(QLatin1Char('?'), 0, 0);
    if (current == route)
        return;
    m_router->go(routeWithTab(route));
}

// Does nothing while the tour's step for this button is active. A player has no menu, and without
// an installed import action the press has no effect.
void AppBottomNav::pressCenter()
{
    if (container().read(centerFabShowcaseActiveProvider))
        return;
    if (role() == UserRole::coach) {
        toggleExpand();
        return;
    }
    if (installedActions().importStrategy)
        installedActions().importStrategy(UserRole::player);
}

// The flag changes before the controller starts, because both the menu's curve and the status
// listener read it. Closing leaves the overlay in place; the listener removes it at the end of the
// animation.
void AppBottomNav::toggleExpand()
{
    m_expanded = !m_expanded;
    if (m_expanded) {
        showOverlay();
        m_controller.forward();
    } else {
        m_controller.reverse();
    }
    update();
}

QWidget* AppBottomNav::menu() const
{
    return m_menu;
}

// The names in fan order, empty with no menu. A menu still folding back is listed until it is
// removed.
QStringList AppBottomNav::menuButtons() const
{
    QStringList names;
    if (m_menu) {
        for (const Menu::Button& button : m_menu->buttons)
            names << button.name;
    }
    return names;
}

void AppBottomNav::showOverlay()
{
    // An earlier menu may still be folding back when the button is pressed again; removing it
    // first leaves at most one.
    removeOverlay();
    const AppTheme& theme = currentTheme();
    m_menu = new Menu(this, window());
    m_menu->accent = theme.scheme.tertiary;
    m_menu->onAccent = theme.scheme.onTertiary;
    if (role() == UserRole::coach) {
        // The community tab adds a third button, and the outer two move apart and down to make
        // room: (-70, -70), (0, -100) and (70, -70) instead of (-55, -85) and (55, -85). The tab
        // is read once here, so the set stays as it is while the menu is open.
        const bool community = onCommunityTab();
        const char32_t create = onTemplatesTab() ? ShellIcons::libraryAdd : kAddCircle;
        m_menu->buttons.push_back({ QStringLiteral("create"), create,
            community ? QPointF(-70, -70) : QPointF(-55, -85) });
        if (community)
            m_menu->buttons.push_back(
                { QStringLiteral("quickReaction"), ShellIcons::bolt, { 0, -100 } });
        m_menu->buttons.push_back({ QStringLiteral("import"), ShellIcons::qrCodeScanner,
            community ? QPointF(70, -70) : QPointF(55, -85) });
    }
    m_menu->update();
}

void AppBottomNav::removeOverlay()
{
    if (!m_menu)
        return;
    // Hidden at once but deleted later, since this can run from within the menu's own press
    // handler, where deleting it directly would pull the object from under the running call.
    // Clearing m_menu lets paintEvent draw the centre button in the bar again.
    m_menu->hide();
    m_menu->deleteLater();
    m_menu = nullptr;
}

// Closes the menu, then runs the action, so a dialog does not open over an expanded bar. "create"
// turns into "template" on the templates tab; other names pass through unchanged.
void AppBottomNav::pressMenuButton(const QString& name)
{
    const bool templates = onTemplatesTab();
    toggleExpand();
    if (name == QStringLiteral("create"))
        runAction(templates ? QStringLiteral("template") : QStringLiteral("create"));
    else
        runAction(name);
}

// An installed action wins over the built-in flow. The flows are started and not waited for, so
// this returns while they are still running. Import has no built-in flow here, and an unknown name
// does nothing.
void AppBottomNav::runAction(const QString& name)
{
    const Actions& actions = installedActions();
    if (name == QStringLiteral("create")) {
        if (actions.createStrategy)
            actions.createStrategy();
        else
            createStrategyFlow(this, container(), *m_router).then([](const Task<void>& done) {
                (void)done.error();
            });
    } else if (name == QStringLiteral("template")) {
        if (actions.createTemplate)
            actions.createTemplate();
        else
            createNewTemplate().then([](const Task<void>& done) { (void)done.error(); });
    } else if (name == QStringLiteral("import")) {
        if (actions.importStrategy)
            actions.importStrategy(UserRole::coach);
    } else if (name == QStringLiteral("quickReaction")) {
        navigateToQuickReaction().then([](const Task<void>& done) { (void)done.error(); });
    }
}

Task<void> AppBottomNav::createNewTemplate()
{
    // All that is needed from the bar is copied before the first await, as the bar may be
    // destroyed during any of them; no member may be used after that point. The flag turns false
    // as soon as the bar's destructor starts, the guarded pointer only later, in the base classes'
    // destruction, so both are tested.
    const auto alive = m_alive;
    const QPointer<QWidget> context = this;
    state::ProviderContainer& held = container();
    routing::AppRouter* router = m_router;
    try {
        const auto storage = co_await held.readFuture(roleAwareStorageRepositoryProvider);
        std::vector<TemplateGroup> folders = co_await storage->templateGroups().getAllGroups();
        const std::optional<QString> preferred = held.read(selectedActivityProvider);
        // Loading the folders takes time, and the dialog needs a living widget to open over.
        if (!*alive || !context)
            co_return;
        const auto chosen = co_await CreateTemplateDialog::show(context, folders, preferred);
        // A dismissed dialog ends the flow here, before anything has been written.
        if (!chosen || !*alive || !context)
            co_return;
        const auto activity = ActivityRegistry::instance().tryGet(chosen->activityId);
        if (!activity) {
            showAppSnackBar(context, AppSnackKind::error,
                i18n::currentText(QStringLiteral("errors.invalidActivitySelected")));
            co_return;
        }
        const QString id = IdUtils::generateTemplateId();
        FieldConfiguration field = activity->createDefaultFieldConfiguration();
        // A half field counts only if the chosen activity supports it; otherwise the dialog's
        // setting is dropped.
        const bool half = chosen->halfFieldMode && activitySupportsHalfField(chosen->activityId);
        JsonMap metadata;
        if (half) {
            // The flag is merged into a copy of the activity's own properties, so the others
            // survive. It is stored twice, in the field configuration and in the record's
            // metadata, and the two must agree.
            Json settings = field.sportSpecificProperties().json();
            settings["halfFieldMode"] = true;
            field = field.copyWith({ .sportSpecificProperties = JsonMap(settings) });
            metadata = JsonMap(Json { { "halfFieldMode", true } });
        }
        const Strategy record({ .id = id,
            .name = chosen->name,
            .fieldConfiguration = field,
            .frames = std::vector<TimelineFrame> { TimelineFrame::createEmpty() },
            .createdAt = DateTime::now(),
            .description = chosen->description,
            .metadata = metadata,
            .version = 1,
            .activityId = chosen->activityId });
        // From here on the steps do not depend on the bar: if it is destroyed meanwhile, the
        // template is still queued and filed, and only the navigation at the end is left out.
        co_await storage->strategies().createStrategy(record);
        // Queued at once, so another device gets the template with the next sync, not the next
        // start-up's.
        if (const auto coordinator = held.read(syncCoordinatorProvider)) {
            // The queued item takes its values from the stored record, not from the dialog, so
            // both carry the same id, creation time and version.
            Template::Fields queued;
            queued.id = id;
            queued.name = record.name();
            queued.createdAt = record.createdAt();
            queued.version = record.version();
            queued.description = record.description();
            queued.activityId = record.activityId();
            const Template item(std::move(queued));
            co_await coordinator->queueTemplateCreate(item);
        }
        // Moving goes by id, so the template must already exist. With no folder chosen it stays
        // ungrouped.
        if (chosen->groupId)
            co_await storage->templateGroups().moveTemplate(id, chosen->groupId);
        // Invalidated after the last write, so that a reload sees the template in its folder.
        held.invalidate(templatesMetadataCacheProvider);
        held.invalidate(templateGroupsCacheProvider);
        if (*alive && context) {
            // The return route has a "?" and a "=" of its own; encoded, it stays a single value of
            // the outer query.
            router->go(QStringLiteral("/strategy-editor?id=") + routing::encodeComponent(id)
                + QStringLiteral("&return=")
                + routing::encodeComponent(QStringLiteral("/strategy-browser?tab=templates")));
        }
    } catch (...) {
        // Catches a failure of any step above, the dialog included. With the bar gone there is
        // nowhere to show a message, so the error is dropped. C++ allows no co_await inside a
        // handler, so whatever is done here has to be a plain call.
        if (*alive && context) {
            showAppSnackBar(context, AppSnackKind::error,
                i18n::currentText(QStringLiteral("strategies.failedToCreateTemplate"),
                    userErrorText(std::current_exception())));
        }
    }
}

Task<void> AppBottomNav::navigateToQuickReaction()
{
    const auto alive = m_alive;
    const QPointer<QWidget> context = this;
    state::ProviderContainer& held = container();
    routing::AppRouter* router = m_router;
    std::optional<QStringList> filtered;
    try {
        filtered = co_await held.notifier(activityPreferenceProvider)->getCommunityActivityFilter();
    } catch (...) {
        // An unreadable filter counts as none: the user is asked.
    }
    std::optional<QString> sport;
    // The user is asked only when there is a real choice. A filter with one activity decides by
    // itself; with two in the filter and three registered the dialog opens; with a single
    // registered activity that one is taken, whatever the filter says beyond one entry.
    const QStringList& registered = ActivityRegistry::instance().ids();
    if (filtered && filtered->size() == 1)
        sport = filtered->front();
    else if (registered.size() == 1)
        sport = registered.front();
    else if (*alive && context)
        sport = co_await chooseReactionActivity(context);
    // Also ends the flow when the dialog was dismissed or the bar went away while it was open.
    if (!sport || !*alive || !context)
        co_return;
    if (installedActions().quickReaction) {
        installedActions().quickReaction(*sport);
        co_return;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sport"), *sport);
    router->push(QStringLiteral("/quick-reaction?") + query.toString(QUrl::FullyEncoded));
}

void AppBottomNav::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect bar(0, kOverhang, width(), kHeight);
    const auto state = container().read(themeManagerProvider);
    // The theme's state may have no value yet; the bar then takes the plain surface colour. In the
    // dark midnight variant it is black at 204 of 255, or 80 percent, which lets the page show
    // through.
    const bool midnight
        = state.value() && state.value()->preferences.themeVariant == AppThemeVariant::midnightLab;
    painter.fillRect(bar, midnight && theme.isDark() ? QColor(0, 0, 0, 204) : theme.scheme.surface);
    QColor border = theme.scheme.outline;
    border.setAlphaF(0.2);
    painter.fillRect(QRect(0, kOverhang, width(), 1), border);
    const QColor accent = theme.scheme.tertiary;
    const auto all = role() == UserRole::coach ? coachDestinations() : playerDestinations();
    for (int i = 0; i < int(all.size()); ++i) {
        if (i == 2)
            continue;
        const NavDestination& d = all[size_t(i)];
        const QRect slot = destinationRect(i);
        const bool selected = i == m_currentIndex;
        // At a width of 400, slot 1 covers x 80 to 159 and its centre is 119, so the icon box runs
        // from 103 to 135. The selected pill adds 16 on either side, 87 to 151, with the box's
        // height of 32 giving fully round ends.
        const QRectF iconBox(slot.center().x() - 16, slot.top() + 12, 32, 32);
        if (selected) {
            QColor indicator = accent;
            indicator.setAlphaF(0.2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(indicator);
            painter.drawRoundedRect(iconBox.adjusted(-16, 0, 16, 0), 16, 16);
        }
        paintIcon(painter, iconBox, selected ? d.selectedIcon : d.icon,
            selected ? accent : theme.scheme.onSurfaceVariant, 24);
        painter.setPen(selected ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant);
        painter.setFont(theme.texts.labelMedium.font());
        painter.drawText(QRect(slot.left(), slot.top() + 48, slot.width(), 20),
            Qt::AlignHCenter | Qt::AlignTop, d.label);
    }
    // While a menu exists it draws this button itself, above the scrim. Testing m_menu as well as
    // the flag covers the closing animation, when the flag is already false and the button would
    // otherwise appear twice.
    if (!m_expanded && !m_menu) {
        const QRect fab = centerButtonRect();
        paintRoundButton(painter, QRectF(fab).center(), kFabSize, accent,
            role() == UserRole::coach ? ShellIcons::add : ShellIcons::qrCodeScanner, 34,
            theme.scheme.onTertiary, 0, 1, 1);
    }
}

void AppBottomNav::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The circle is tested before the slots because it lies over the middle one and reaches into
    // the overhang. A press in the middle slot but outside the circle is accepted and then ignored
    // by select.
    if (QLineF(at, QRectF(centerButtonRect()).center()).length() <= kFabSize / 2.0) {
        event->accept();
        pressCenter();
        return;
    }
    for (int i = 0; i < 5; ++i) {
        if (destinationRect(i).contains(at)) {
            event->accept();
            select(i);
            return;
        }
    }
    // What is left, such as the overhang beside the round button, goes on to the parent widget.
    event->ignore();
}

// The heading takes all the spare height, which pushes the fixed-height bar to the bottom edge,
// where the open menu expects its centre button. The index is fixed for the page's life, as each
// route builds its own page.
QWidget* makeNavHostPage(state::ProviderContainer& container, routing::AppRouter& router,
    const QString& title, int index, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("NavHostPage"));
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QLabel(title, page);
    heading->setObjectName(QStringLiteral("title"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(currentTheme().texts.headlineSmall.font());
    column->addWidget(heading, 1);
    column->addWidget(new AppBottomNav(container, router, index, page));
    return page;
}

void registerNavHostRoutes()
{
    // The slot each route lights. team-hub has no slot of its own and shares that of the strategy
    // browser.
    const std::pair<const char*, int> hosts[]
        = { { "strategy-browser", 1 }, { "team-hub", 1 }, { "help", 3 }, { "settings", 4 } };
    for (const auto& [name, index] : hosts) {
        const QString route = QString::fromLatin1(name);
        const int at = index;
        // The factory runs long after this loop has ended, so the route and the index are captured
        // by value.
        routing::AppRouter::setScreenFactory(route,
            [route, at](
                const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent) {
                return makeNavHostPage(router.container(), router, route, at, parent);
            });
    }
}

} // namespace velmora
