#include "presentation/routing/navigator.h"

#include "presentation/routing/leave_keys.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora::routing {

namespace {

// The dimmed ground under a modal route; it closes the route on a tap outside the content or
// on Escape, and keeps Tab focus inside the content.
class ModalBarrier final : public QWidget {
public:
    ModalBarrier(QWidget* parent, bool dismissible, int alpha, std::function<void()> dismiss)
        : QWidget(parent)
        , m_dismissible(dismissible)
        , m_dismiss(std::move(dismiss))
        , m_alpha(alpha)
    {
        setObjectName(QStringLiteral("ModalBarrier"));
        setFocusPolicy(Qt::StrongFocus);
    }
    void setContent(QWidget* content) { m_content = content; }
    // Run when the content's layout asks for room again (a row shown or hidden, a text changed).
    void setRelayout(std::function<void()> relayout) { m_relayout = std::move(relayout); }
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    bool event(QEvent* event) override
    {
        // The content has no layout above it here: its new size hint reaches the barrier as
        // a layout request, and the content is placed again at its new size.
        if (event->type() == QEvent::LayoutRequest && m_relayout)
            m_relayout();
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(m_alpha * m_opacity))));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_dismissible && m_content
            && !m_content->geometry().contains(event->position().toPoint()))
            m_dismiss();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            // A content at work keeps it, wherever the focus is.
            if (!keepsEscape(m_content))
                m_dismiss();
            return;
        }
        event->ignore();
    }
    bool focusNextPrevChild(bool next) override
    {
        if (!m_content)
            return false;
        QList<QWidget*> chain;
        for (QWidget* child : m_content->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus && child->isVisibleTo(this))
                chain.append(child);
        }
        if (chain.isEmpty())
            return true;
        const qsizetype at = chain.indexOf(focusWidget());
        const qsizetype count = chain.size();
        const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
        chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    bool m_dismissible;
    std::function<void()> m_dismiss;
    std::function<void()> m_relayout;
    int m_alpha;
    QPointer<QWidget> m_content;
    double m_opacity = 0;
};

double easeOut(double t)
{
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// The popup's content at `opacity`; fully shown, it is drawn without an effect again.
void fadeContent(const auto& route, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(route.content->graphicsEffect());
    if (opacity >= 1) {
        if (effect)
            route.content->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(route.content);
        route.content->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void takeOpeningFocus(QWidget& navigator, QWidget& page);

} // namespace

struct Navigator::Route {
    QString location;
    QString name;
    bool modal = false;
    ModalKind kind = ModalKind::dialog;
    QWidget* widget = nullptr; // the page, or the barrier of a modal route
    QWidget* content = nullptr; // the modal content
    QPoint anchor;
    Completer<std::any> result;
    double progress = 0;
    bool settled = false;
    TimerHandle ticker;
    std::vector<std::function<void(bool)>> entranceListeners;
    std::vector<std::function<void(double)>> motionListeners;

    void endEntrance(bool completed)
    {
        for (auto& listener : std::exchange(entranceListeners, {}))
            listener(completed);
    }
    void tellMotion(double position) const
    {
        // A listener may follow another route or remove this one: it walks a copy.
        const auto listeners = motionListeners;
        for (const auto& listener : listeners)
            listener(position);
    }
};

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Navigator"));
}

Navigator::~Navigator()
{
    while (!m_routes.empty())
        removeRoute(m_routes.size() - 1, {}, false);
}

void Navigator::go(const QString& location, const QString& name, QWidget* page)
{
    while (!m_routes.empty())
        removeRoute(m_routes.size() - 1, {}, false);
    push(location, name, page).then([](const Task<std::any>& done) { (void)done.error(); });
}

Task<std::any> Navigator::push(const QString& location, const QString& name, QWidget* page)
{
    const QString previous = currentName();
    auto route = std::make_unique<Route>();
    route->location = location;
    route->name = name;
    route->widget = page;
    page->setParent(this);
    m_routes.push_back(std::move(route));
    Route& added = *m_routes.back();
    place(added);
    page->show();
    page->raise();
    takeOpeningFocus(*this, *page);
    updateVisibility();
    startEntrance(added);
    const Task<std::any> task = added.result.task();
    for (NavigatorObserver* observer : m_observers)
        observer->didPush(name, previous, true);
    return task;
}

namespace {

// The control inside `content` that asked for the focus before the route showed (a field the
// content focused as it was built or shown), the deepest such request first.
QWidget* requestedFocusOf(QWidget* content)
{
    QWidget* asked = content->focusWidget();
    if (asked && asked != content && content->isAncestorOf(asked) && asked->isEnabled()
        && asked->isVisibleTo(content))
        return asked;
    for (QObject* child : content->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow()) {
            if (QWidget* found = requestedFocusOf(widget))
                return found;
        }
    }
    return nullptr;
}

// The content's focus proxy (a name field that wants the first keys), else the control it
// focused itself, else its first control that takes focus by Tab; labels and frames never take
// the keys.
QWidget* initialFocusOf(QWidget* content)
{
    if (QWidget* chosen = content->focusProxy())
        return chosen;
    if (QWidget* asked = requestedFocusOf(content))
        return asked;
    for (QWidget* each = content->nextInFocusChain(); each && each != content;
         each = each->nextInFocusChain()) {
        if (!content->isAncestorOf(each))
            break;
        if ((each->focusPolicy() & Qt::TabFocus) && each->isEnabled())
            return each;
    }
    return nullptr;
}

// A focused control of the page below hands the focus on as it hides, as a Tab would: the new
// page's first control would open under the keyboard's ring. The page takes it as an opening
// instead (a page is no control and gets no ring; Tab goes on from it to its first control), or
// gives it to the control it asked to have it.
void takeOpeningFocus(QWidget& navigator, QWidget& page)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !navigator.isAncestorOf(focused) || page.isAncestorOf(focused))
        return;
    QWidget* asked = page.focusProxy() ? page.focusProxy() : requestedFocusOf(&page);
    (asked ? asked : &page)->setFocus(Qt::OtherFocusReason);
}

} // namespace

// A route that held the focus hands it on as it hides, as a Tab would, to the next control the
// window shows (or to none): the route now on top takes it instead, as a page takes it on opening
// (it is no control and gets no ring; Tab goes on from it to its first control).
void Navigator::takeReturningFocus(const QWidget& leaving)
{
    QWidget* focused = window()->focusWidget();
    if (m_routes.empty() || !focused || (focused != &leaving && !leaving.isAncestorOf(focused)))
        return;
    m_routes.back()->widget->setFocus(Qt::OtherFocusReason);
}

Task<std::any> Navigator::showModal(
    ModalKind kind, const QString& name, QWidget* content, bool dismissible, QPoint anchor)
{
    const QString previous = currentName();
    auto route = std::make_unique<Route>();
    Route* raw = route.get();
    // A popup menu barely dims what it covers (8 %); dialogs and sheets dim it to 54 %.
    const int alpha = kind == ModalKind::popup ? 20 : 0x8A;
    auto* barrier = new ModalBarrier(this, dismissible, alpha, [this, raw] {
        if (const auto found = std::find_if(m_routes.begin(), m_routes.end(),
                [raw](const auto& each) { return each.get() == raw; });
            found != m_routes.end()) {
            removeRoute(std::size_t(found - m_routes.begin()), {}, true);
        }
    });
    content->setParent(barrier);
    barrier->setContent(content);
    barrier->setRelayout([this, raw] {
        if (std::any_of(m_routes.begin(), m_routes.end(),
                [raw](const auto& each) { return each.get() == raw; }))
            place(*raw);
    });
    route->name = name;
    route->location = currentLocation();
    route->modal = true;
    route->kind = kind;
    route->widget = barrier;
    route->content = content;
    route->anchor = anchor;
    m_routes.push_back(std::move(route));
    place(*raw);
    barrier->show();
    content->show();
    barrier->raise();
    updateVisibility();
    barrier->setFocus(Qt::PopupFocusReason);
    if (QWidget* first = initialFocusOf(content))
        first->setFocus(Qt::PopupFocusReason);
    startEntrance(*raw);
    const Task<std::any> task = raw->result.task();
    for (NavigatorObserver* observer : m_observers)
        observer->didPush(name, previous, false);
    return task;
}

bool Navigator::canPop() const
{
    if (m_routes.empty())
        return false;
    return m_routes.back()->modal || m_routes.size() > 1;
}

bool Navigator::pop(std::any result)
{
    if (!canPop())
        return false;
    removeRoute(m_routes.size() - 1, std::move(result), true);
    return true;
}

bool Navigator::popRoute(QWidget* widget, std::any result)
{
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        const Route& route = *m_routes[i];
        if (route.widget != widget && route.content != widget)
            continue;
        while (m_routes.size() > i + 1)
            removeRoute(m_routes.size() - 1, {}, true);
        removeRoute(i, std::move(result), true);
        return true;
    }
    return false;
}

void Navigator::removeRoute(std::size_t index, std::any result, bool notify)
{
    std::unique_ptr<Route> route = std::move(m_routes[index]);
    m_routes.erase(m_routes.begin() + std::ptrdiff_t(index));
    route->ticker.cancel();
    if (!route->settled)
        route->endEntrance(false);
    route->tellMotion(0);
    if (isVisible()) {
        updateVisibility();
        takeReturningFocus(*route->widget);
    }
    route->widget->hide();
    route->widget->deleteLater();
    if (isVisible()) {
        // What lay under the route is painted again whole: a display without a compositor keeps
        // the route's last frame where only part is repainted.
        update();
    }
    if (notify) {
        const QString below = currentName();
        for (NavigatorObserver* observer : m_observers)
            observer->didPop(route->name, below, !route->modal);
    }
    if (!route->result.isCompleted())
        route->result.complete(std::move(result));
}

QWidget* Navigator::topPage() const
{
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (!(*it)->modal)
            return (*it)->widget;
    }
    return nullptr;
}

QWidget* Navigator::topRoute() const
{
    if (m_routes.empty())
        return nullptr;
    const Route& top = *m_routes.back();
    return top.modal ? top.content : top.widget;
}

QString Navigator::currentLocation() const
{
    return m_routes.empty() ? QString() : m_routes.back()->location;
}

QString Navigator::currentName() const
{
    return m_routes.empty() ? QString() : m_routes.back()->name;
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const auto& route : m_routes)
        names.append(route->name);
    return names;
}

Navigator::Route* Navigator::routeOf(const QWidget* widget) const
{
    for (const auto& route : m_routes) {
        if (route->widget == widget || route->content == widget)
            return route.get();
    }
    return nullptr;
}

bool Navigator::isCovered(const QWidget* widget) const
{
    const Route* route = widget ? routeHolding(widget) : nullptr;
    return route && route != m_routes.back().get();
}

QString Navigator::nameOfRouteHolding(const QWidget* inside) const
{
    const Route* route = inside ? routeHolding(inside) : nullptr;
    return route ? route->name : QString();
}

bool Navigator::isSettled(const QWidget* widget) const
{
    const Route* route = routeOf(widget);
    return route && route->settled;
}

Navigator::Route* Navigator::routeHolding(const QWidget* inside) const
{
    // The topmost route first: a modal content lies inside its barrier, never inside a page.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        const Route& route = **it;
        if (route.widget == inside || route.widget->isAncestorOf(inside))
            return it->get();
    }
    return nullptr;
}

void Navigator::whenSettled(const QWidget* inside, std::function<void(bool)> done)
{
    Route* route = inside ? routeHolding(inside) : nullptr;
    if (!route || route->settled) {
        done(true);
        return;
    }
    route->entranceListeners.push_back(std::move(done));
}

void Navigator::followMotion(const QWidget* inside, std::function<void(double)> step)
{
    Route* route = inside ? routeHolding(inside) : nullptr;
    if (!route)
        return;
    step(route->progress);
    route->motionListeners.push_back(std::move(step));
}

void Navigator::removeObserver(NavigatorObserver* observer)
{
    std::erase(m_observers, observer);
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutAll();
}

void Navigator::layoutAll()
{
    for (const auto& route : m_routes)
        place(*route);
}

void Navigator::place(Route& route)
{
    const double shift = 1 - easeOut(route.progress);
    if (!route.modal) {
        // Pages rise a little into place.
        route.widget->setGeometry(rect().translated(0, int(std::lround(shift * 24))));
        return;
    }
    route.widget->setGeometry(rect());
    static_cast<ModalBarrier*>(route.widget)->setOpacity(easeOut(route.progress));
    const QSize hint = route.content->sizeHint().expandedTo(route.content->minimumSize());
    const QSize room = size();
    QRect box;
    switch (route.kind) {
    case ModalKind::dialog: {
        // A content of fixed width keeps it: its lines are measured at that width.
        const int width = std::clamp(std::min(std::max(hint.width(), 280), room.width() - 48),
            route.content->minimumWidth(), route.content->maximumWidth());
        // Wrapped texts need the height they take at the width given, not at their own.
        const int height = route.content->hasHeightForWidth()
            ? std::max(hint.height(), route.content->heightForWidth(width))
            : hint.height();
        const QSize sized(width, std::min(height, room.height() - 48));
        box = QRect(
            QPoint((room.width() - sized.width()) / 2, (room.height() - sized.height()) / 2),
            sized);
        break;
    }
    case ModalKind::bottomSheet: {
        // The sheet caps its own height (90 % of the room, or the share it is dragged to).
        const int height = std::min(hint.height(), room.height());
        box = QRect(
            0, room.height() - int(std::lround(height * (1 - shift))), room.width(), height);
        break;
    }
    case ModalKind::popup: {
        const QSize sized(
            std::min(hint.width(), room.width()), std::min(hint.height(), room.height()));
        const int x = std::clamp(route.anchor.x(), 0, std::max(0, room.width() - sized.width()));
        const int y = std::clamp(route.anchor.y(), 0, std::max(0, room.height() - sized.height()));
        // A popup drops into place from 5 % of its height above it while it fades in.
        box = QRect(QPoint(x, y - int(std::lround(sized.height() * 0.05 * shift))), sized);
        fadeContent(route, route.progress < 1 ? easeOut(route.progress) : 1.0);
        break;
    }
    }
    route.content->setGeometry(box);
}

void Navigator::updateVisibility()
{
    // Pages under the top page are hidden; pages under modal routes stay drawn.
    bool pageAbove = false;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        Route& route = **it;
        route.widget->setVisible(route.modal || !pageAbove);
        if (!route.modal)
            pageAbove = true;
    }
}

void Navigator::startEntrance(Route& route)
{
    Route* raw = &route;
    raw->progress = 0;
    place(*raw);
    const auto duration = route.modal && route.kind == ModalKind::popup ? kPopupEntranceDuration
                                                                        : kEntranceDuration;
    const double total = double(std::chrono::microseconds(duration).count());
    raw->ticker
        = Scheduler::current().startTicker([this, raw, total](Scheduler::Microseconds elapsed) {
              raw->progress = std::min(1.0, double(elapsed.count()) / total);
              place(*raw);
              raw->tellMotion(raw->progress);
              if (raw->progress < 1.0)
                  return;
              raw->settled = true;
              raw->ticker.cancel();
              raw->endEntrance(true);
              if (m_routeSettled)
                  m_routeSettled(raw->name);
          });
}

} // namespace velmora::routing
