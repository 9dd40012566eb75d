/*
 * Turns Escape, Alt+Left, the Back key and the mouse's back button into leaving the top page. An
 * event filter recognises them with isLeaveEvent() and calls leaveTopPage(), which clicks the
 * page's marked back button or else runs an action set by setBackAction(). Apart from that,
 * keepEscapeWhile() attaches conditions to widgets, and keepsEscape() asks whether one of them
 * holds now.
 */
#include "presentation/routing/leave_keys.h"

#include "presentation/routing/navigator.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <utility>

namespace velmora::routing {

namespace {

const char* const kBackControl = "velmoraBackControl";

// The leave keys heard before the widgets: all but Escape.
bool isBeforeWidgets(const QEvent* event)
{
    // The type is tested first because the cast below is valid for key events only.
    if (event->type() != QEvent::KeyPress || !isLeaveEvent(event))
        return false;
    return static_cast<const QKeyEvent*>(event)->key() != Qt::Key_Escape;
}

// Watches the navigator's window: a key or a press no widget took ends there. The window is
// known once the navigator is shown inside it.
class LeaveKeys final : public QObject {
public:
    explicit LeaveKeys(Navigator* navigator)
        : QObject(navigator)
        , m_navigator(navigator)
    {
        navigator->installEventFilter(this);
        // The mouse's back button, Alt+Left and the Back key before any widget: a field or a
        // list would take them for its own (a list scrolls on any Left), and no widget has a
        // use of its own for them. Escape is left to the widgets first.
        QCoreApplication::instance()->installEventFilter(this);
        // Covers a navigator that already sits in a window; later moves arrive as Show or
        // ParentChange.
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The navigator's events arrive through both filters, its own and the application's. A
        // second follow() changes nothing, because the window is already known.
        if (watched == m_navigator) {
            if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
                follow();
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress || isBeforeWidgets(event)) {
            auto* widget = qobject_cast<QWidget*>(watched);
            // The application's filter sees events for other windows and for objects that are not
            // widgets; these pass on. leaveTopPage() acts when called, so it must stay last,
            // behind the checks.
            if (widget && m_window && widget->window() == m_window && isLeaveEvent(event)
                && m_navigator && m_navigator->isVisible() && leaveTopPage(*m_navigator)) {
                event->accept();
                return true;
            }
            return false;
        }
        // Only Escape can still leave here, since the other leave events returned above. It counts
        // once it reaches the window itself, so a widget that accepts it keeps it.
        if (watched == m_window && m_navigator && m_navigator->isVisible() && isLeaveEvent(event)
            && leaveTopPage(*m_navigator)) {
            event->accept();
            return true;
        }
        return false;
    }

private:
    void follow()
    {
        QWidget* top = m_navigator ? m_navigator->window() : nullptr;
        // window() returns the navigator itself while it has no window around it, and there is
        // nothing to follow yet.
        if (!top || top == m_navigator || top == m_window)
            return;
        // The old window must stop reporting its keys once the navigator has moved.
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = top;
        top->installEventFilter(this);
    }

    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_window;
};

} // namespace

namespace {

const char* const kBackAction = "velmoraBackAction";

// A child of its holder, so it is destroyed with it, and found from the page by object name.
class BackAction final : public QObject {
public:
    BackAction(QWidget& holder, std::function<void()> back)
        : QObject(&holder)
        , m_back(std::move(back))
    {
        setObjectName(QLatin1String(kBackAction));
    }
    void run() const
    {
        if (m_back)
            m_back();
    }

private:
    std::function<void()> m_back;
};

// The back action of a shown holder on `page`, or null.
const BackAction* backActionOf(const QWidget* page)
{
    // BackAction has no Q_OBJECT, so findChildren() tells it from other objects by name alone.
    // Nothing else may carry that name.
    for (const BackAction* each :
        page->findChildren<const BackAction*>(QLatin1String(kBackAction))) {
        const auto* holder = static_cast<const QWidget*>(each->parent());
        // isVisibleTo() expects an ancestor, so a holder that is the page itself is accepted
        // separately.
        if (holder == page || holder->isVisibleTo(page))
            return each;
    }
    return nullptr;
}

} // namespace

void setBackAction(QWidget& holder, std::function<void()> back)
{
    // The holder owns the new object. A second call does not replace the first action, which is
    // still found first.
    new BackAction(holder, std::move(back));
}

void markBackControl(QAbstractButton* control)
{
    control->setProperty(kBackControl, true);
}

QAbstractButton* backControlOf(const QWidget* page)
{
    if (!page)
        return nullptr;
    for (QAbstractButton* each : page->findChildren<QAbstractButton*>()) {
        // Hidden and disabled buttons are skipped: click() does nothing on a disabled one, yet
        // leaveTopPage() would report the event as handled.
        if (each->property(kBackControl).toBool() && each->isVisibleTo(page) && each->isEnabled())
            return each;
    }
    return nullptr;
}

bool isLeaveEvent(const QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Arrow keys may carry the keypad flag, so it is masked out: Alt+Keypad+Left still equals
        // Alt. Alt+Shift+Left does not match, while the Back key counts with any modifiers.
        const Qt::KeyboardModifiers modifiers
            = key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        return (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
            || (key->key() == Qt::Key_Left && modifiers == Qt::AltModifier)
            || key->key() == Qt::Key_Back;
    }
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
    return false;
}

bool leaveTopPage(Navigator& navigator)
{
    QWidget* page = navigator.topPage();
    // A modal route over the page keys itself (its barrier takes Escape).
    if (!page || navigator.topRoute() != page)
        return false;
    // A usable back button wins over a back action. With neither, the result is false and the
    // event goes on.
    if (QAbstractButton* back = backControlOf(page)) {
        back->click();
        return true;
    }
    if (const BackAction* action = backActionOf(page)) {
        action->run();
        return true;
    }
    return false;
}

namespace {

const char* const kEscapeKeeper = "velmoraEscapeKeeper";

class EscapeKeeper final : public QObject {
public:
    EscapeKeeper(QWidget& widget, std::function<bool()> atWork)
        : QObject(&widget)
        , m_atWork(std::move(atWork))
    {
        setObjectName(QLatin1String(kEscapeKeeper));
    }
    // An empty condition counts as not at work.
    bool atWork() const { return m_atWork && m_atWork(); }

private:
    std::function<bool()> m_atWork;
};

} // namespace

void keepEscapeWhile(QWidget& widget, std::function<bool()> atWork)
{
    new EscapeKeeper(widget, std::move(atWork));
}

bool keepsEscape(const QWidget* content)
{
    if (!content)
        return false;
    // The search covers everything below `content` as well as keepers set on `content` itself,
    // which are its direct children. One at work is enough.
    const QList<QObject*> keepers = content->findChildren<QObject*>(QLatin1String(kEscapeKeeper));
    return std::any_of(keepers.begin(), keepers.end(), [](const QObject* each) {
        const auto* keeper = dynamic_cast<const EscapeKeeper*>(each);
        return keeper && keeper->atWork();
    });
}

void installLeaveKeys(Navigator* navigator)
{
    // Owned by the navigator as its parent.
    new LeaveKeys(navigator);
}

Navigator* navigatorOf(const QWidget* inside)
{
    // Starts at the parent, so a navigator passed in is not its own answer.
    for (QWidget* each = inside ? inside->parentWidget() : nullptr; each;
         each = each->parentWidget()) {
        if (auto* navigator = dynamic_cast<Navigator*>(each))
            return navigator;
    }
    return nullptr;
}

} // namespace velmora::routing
