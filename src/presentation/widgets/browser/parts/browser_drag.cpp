/*
 * Runs drag and drop on ordinary pointer events: an application event filter turns mouse and touch
 * input into one stream and hands it to the registered routes. A drag source decides when a press
 * becomes a drag and starts the single shared drag, whose route moves the image, hit-tests drop
 * areas and ends it. Auto-scrolling and the release watcher hang their own routes on the same
 * stream. The filter exists only while a route does, so an add needs its remove. Application
 * filters run before a widget's own, so the drag's route sees a release before the source does.
 */
#include "presentation/widgets/browser/parts/browser_drag.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace velmora {

namespace {

using PointerKind = BrowserPointerEvent::Kind;

// A touch that moves this far before the long press completes is a scroll, not a drag.
constexpr double touchSlop = 18;

// Qt also makes mouse events out of touches. Those carry the touch screen as their device, which
// is how both the filter and the drag source tell them from a real mouse.
bool fromTouchScreen(const QPointerEvent& event)
{
    const QPointingDevice* device = event.pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

int touchPointer(const QEventPoint& point)
{
    // The shift keeps touch ids clear of the mouse's 0: touch point 0 becomes pointer 1.
    return point.id() + 1;
}

// The application event filter behind the routes. Mouse events that a child ignores travel on
// to its parents as new events; those repeats are dropped, so a route sees each event once.
class RouteFilter : public QObject {
public:
    // Ids only grow while the filter lives and the map is sorted by id, so walking it gives the
    // order in which routes were added.
    std::map<int, BrowserPointerRoutes::Route> routes;
    int nextId = 1;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application filter also sees the event on its way through the native window object,
        // before the widget gets it. Counting that too would route one press twice.
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            mouse(static_cast<QWidget*>(watched), static_cast<QMouseEvent&>(*event));
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            touch(static_cast<QTouchEvent&>(*event));
            break;
        default:
            break;
        }
        // Routes only watch: the event always goes on to its widget.
        return false;
    }

private:
    void mouse(QWidget* receiver, const QMouseEvent& event)
    {
        if (fromTouchScreen(event))
            return; // the touch events themselves are routed
        const PointerKind kind = event.type() == QEvent::MouseButtonPress
            ? PointerKind::down
            : (event.type() == QEvent::MouseMove ? PointerKind::move : PointerKind::up);
        const QPointF at = event.globalPosition();
        // A repeat has the same kind, place and timestamp, and reaches an ancestor of the first
        // receiver. A press on a label in a card in a list is routed for the label and dropped for
        // the card and the list. `m_last` stays at the label meanwhile, so each further parent is
        // still compared with the innermost widget.
        if (m_last && m_last->kind == kind && m_last->position == at
            && m_last->timestamp == event.timestamp() && m_last->receiver
            && receiver->isAncestorOf(m_last->receiver))
            return;
        m_last = Last { kind, at, event.timestamp(), receiver };
        dispatch({ kind, 0, at });
    }
    void touch(const QTouchEvent& event)
    {
        m_last.reset();
        for (const QEventPoint& point : event.points()) {
            PointerKind kind = PointerKind::move;
            // A cancel ends the whole sequence, so it overrides the state of the single points.
            if (event.type() == QEvent::TouchCancel)
                kind = PointerKind::cancel;
            else if (point.state() == QEventPoint::Pressed)
                kind = PointerKind::down;
            else if (point.state() == QEventPoint::Released)
                kind = PointerKind::up;
            else if (point.state() == QEventPoint::Stationary)
                continue;
            dispatch({ kind, touchPointer(point), point.globalPosition() });
        }
    }
    void dispatch(const BrowserPointerEvent& event)
    {
        // Routes may add or remove routes while they run, which would upset a loop over the map
        // itself. One added during this event is not in the list and first sees the next event.
        std::vector<int> ids;
        for (const auto& [id, route] : routes)
            ids.push_back(id);
        for (int id : ids) {
            const auto found = routes.find(id); // an earlier route may have removed it
            if (found == routes.end())
                continue;
            // A copy, because a route that removes itself erases the stored function while it is
            // still running.
            const BrowserPointerRoutes::Route route = found->second;
            route(event);
        }
    }

    struct Last {
        PointerKind kind;
        QPointF position;
        quint64 timestamp;
        // Guarded, since the receiver may be deleted before the next event; a vanished receiver
        // simply never counts as a repeat.
        QPointer<QWidget> receiver;
    };
    std::optional<Last> m_last;
};

// Returns a reference to the pointer itself, so that add() can fill it and remove() can clear it.
// It is null while no route exists.
RouteFilter*& filter()
{
    static RouteFilter* instance = nullptr;
    return instance;
}

} // namespace

int BrowserPointerRoutes::add(Route route)
{
    RouteFilter*& f = filter();
    if (!f) {
        f = new RouteFilter;
        QCoreApplication::instance()->installEventFilter(f);
    }
    const int id = f->nextId++;
    f->routes.emplace(id, std::move(route));
    // The id is valid only until its remove(). Numbering restarts at 1 with a new filter, so a
    // holder must forget an id it has removed, or it could later remove somebody else's route.
    return id;
}

void BrowserPointerRoutes::remove(int id)
{
    RouteFilter*& f = filter();
    if (!f)
        return;
    f->routes.erase(id);
    if (f->routes.empty()) {
        // Only while a drag is under way does every event pass through here.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(f);
        // The last route is often removed from within dispatch(), which still looks into this
        // object afterwards, so deletion waits for the event loop. Clearing the pointer at once
        // lets an add() in the same event create a fresh filter.
        f->deleteLater();
        f = nullptr;
    }
}

int BrowserPointerRoutes::count()
{
    return filter() ? static_cast<int>(filter()->routes.size()) : 0;
}

BrowserDropArea::BrowserDropArea(QWidget* host, Handlers handlers)
    : QObject(host)
    , m_handlers(std::move(handlers))
{
}

QWidget* BrowserDropArea::host() const
{
    return static_cast<QWidget*>(parent());
}

BrowserDropArea* BrowserDropArea::under(QWidget* widget)
{
    // The walk starts at the widget itself and goes outwards, so with nested targets the innermost
    // one takes the drag, even if it then refuses the item.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // No meta-object of its own (qobject_cast would not tell it apart): a plain cast.
        for (QObject* child : w->children())
            if (auto* area = dynamic_cast<BrowserDropArea*>(child))
                return area;
    }
    return nullptr;
}

namespace {

struct ActiveDrag {
    BrowserDragController::Request request;
    QPointer<QLabel> image;
    QPointer<BrowserDropArea> hovered;
    // The answer is asked once on entering an area and kept until the drag leaves it; hover
    // reports and the drop both rely on this value.
    bool hoveredAccepts = false;
    int route = 0;
};

std::optional<ActiveDrag>& activeDrag()
{
    static std::optional<ActiveDrag> drag;
    return drag;
}

void placeImage(ActiveDrag& drag, QPointF globalPosition)
{
    if (!drag.image)
        return;
    QWidget* window = drag.image->parentWidget();
    // The hot spot is the image point held under the pointer: with the pointer at (200, 150) in
    // the window and a hot spot of (20, 10), the image goes to (180, 140).
    drag.image->move(window->mapFromGlobal(globalPosition.toPoint()) - drag.request.image.hotSpot);
    drag.image->raise();
}

void setHovered(ActiveDrag& drag, BrowserDropArea* area)
{
    if (area == drag.hovered)
        return;
    // The old area is told of leaving before the new one is asked, so two areas are not lit at
    // once. An area that refused the drag was never told of hovering and hears nothing now.
    if (drag.hovered && drag.hoveredAccepts && drag.hovered->handlers().onHover)
        drag.hovered->handlers().onHover(false);
    drag.hovered = area;
    drag.hoveredAccepts = false;
    if (!area)
        return;
    const auto& accepts = area->handlers().accepts;
    drag.hoveredAccepts = !accepts || accepts(drag.request.itemId);
    if (drag.hoveredAccepts && area->handlers().onHover)
        area->handlers().onHover(true);
}

void hitTest(ActiveDrag& drag, QPointF globalPosition)
{
    QWidget* under = QApplication::widgetAt(globalPosition.toPoint());
    setHovered(drag, under ? BrowserDropArea::under(under) : nullptr);
}

// Ends the drag under way, dropping on the hovered area when `drop` and it accepts; the drag
// is gone before the drop and the end are reported, so either may start another.
void finish(bool drop)
{
    std::optional<ActiveDrag>& active = activeDrag();
    if (!active)
        return;
    // Moved out and cleared first: a cancel() from one of the handlers below then finds no drag
    // and returns, so `onEnd` runs once.
    ActiveDrag drag = std::move(*active);
    active.reset();
    BrowserPointerRoutes::remove(drag.route);
    delete drag.image.data();
    QPointer<BrowserDropArea> target = drag.hovered;
    const bool accepted = drag.hoveredAccepts;
    if (target && accepted && target->handlers().onHover)
        target->handlers().onHover(false);
    // `target` is tested again because the hover handler just called may have deleted the area.
    if (drop && target && accepted && target->handlers().onDrop)
        target->handlers().onDrop(drag.request.itemId);
    if (drag.request.onEnd)
        drag.request.onEnd();
}

void onDragPointer(const BrowserPointerEvent& event)
{
    std::optional<ActiveDrag>& active = activeDrag();
    // Other pointers are ignored, so lifting a second finger does not drop the item.
    if (!active || event.pointer != active->request.pointer)
        return;
    switch (event.kind) {
    case PointerKind::move:
        placeImage(*active, event.globalPosition);
        hitTest(*active, event.globalPosition);
        break;
    case PointerKind::up:
        // Tested once more at the release, since the content may have moved under a resting
        // pointer, for example by auto-scrolling.
        hitTest(*active, event.globalPosition);
        finish(true);
        break;
    case PointerKind::cancel:
        finish(false);
        break;
    case PointerKind::down:
        break;
    }
}

} // namespace

void BrowserDragController::start(Request request)
{
    // Runs the earlier drag's `onEnd` before anything of the new one is set up.
    cancel();
    ActiveDrag drag;
    drag.request = std::move(request);
    if (drag.request.source) {
        auto* label = new QLabel(drag.request.source->window());
        // Also hides the image from QApplication::widgetAt(). Without it the hit test would find
        // the image under the pointer instead of the drop area below.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setObjectName(QStringLiteral("browserDragImage"));
        label->setPixmap(QPixmap::fromImage(drag.request.image.image));
        // The label is sized in logical pixels: a 320x200 image with a pixel ratio of 2 gives
        // 160x100. The lower bound of 1 keeps a smaller ratio from enlarging it.
        label->resize(drag.request.image.image.size()
            / std::max(1.0, drag.request.image.image.devicePixelRatio()));
        label->show();
        drag.image = label;
    }
    drag.route = BrowserPointerRoutes::add(onDragPointer);
    activeDrag() = std::move(drag);
    // The new route only sees later events, so the starting position is placed and hit-tested by
    // hand. A drag that begins over a target is thus reported without a further move.
    placeImage(*activeDrag(), activeDrag()->request.globalPosition);
    hitTest(*activeDrag(), activeDrag()->request.globalPosition);
}

void BrowserDragController::cancel()
{
    finish(false);
}

bool BrowserDragController::isDragging()
{
    return activeDrag().has_value();
}

std::optional<QString> BrowserDragController::draggedId()
{
    if (!activeDrag())
        return std::nullopt;
    return activeDrag()->request.itemId;
}

QWidget* BrowserDragController::imageWidget()
{
    return activeDrag() ? activeDrag()->image.data() : nullptr;
}

BrowserDragSource::BrowserDragSource(QWidget* child, Options options)
    : QObject(child)
    , m_options(std::move(options))
{
    // Without this attribute the child would get no touch events, and the long press could never
    // begin.
    child->setAttribute(Qt::WA_AcceptTouchEvents);
    child->installEventFilter(this);
}

BrowserDragSource::~BrowserDragSource()
{
    m_longPress.cancel();
    // Comparing the id keeps a dying source from cancelling a drag of another item that has
    // started since.
    if (m_dragging && BrowserDragController::draggedId() == m_options.itemId)
        BrowserDragController::cancel();
}

void BrowserDragSource::cancelPress()
{
    m_longPress.cancel();
    m_pressed.reset();
}

void BrowserDragSource::begin(int pointer, QPointF globalPosition)
{
    m_longPress.cancel();
    // Outlives `m_dragging`. On release the drag's route ends the drag and clears `m_dragging`
    // before the event reaches this object's filter; this flag is what still marks the release as
    // the drag's and keeps it from the child.
    m_swallowRelease = true;
    auto* child = static_cast<QWidget*>(parent());
    BrowserDragImage image = m_options.makeImage ? m_options.makeImage() : BrowserDragImage {};
    if (image.overSource) {
        // Adds the pointer's place in the child to the image point that lies on its top left. With
        // a hot spot of (0, 10) and the pointer at (30, 20), it becomes (30, 30), which puts the
        // image 10 pixels above the child, its point (0, 10) on the child's corner.
        image.hotSpot += child->mapFromGlobal(globalPosition.toPoint());
        image.overSource = false;
    }
    m_dragging = true;
    auto* fade = new QGraphicsOpacityEffect(child);
    fade->setOpacity(0.3);
    // The child takes ownership of the effect; setting none in `onEnd` deletes it and restores
    // full opacity.
    child->setGraphicsEffect(fade);
    QPointer<BrowserDragSource> self(this);
    QPointer<QWidget> shown(child);
    BrowserDragController::start({ .itemId = m_options.itemId,
        .image = std::move(image),
        .source = child,
        .pointer = pointer,
        .globalPosition = globalPosition,
        .onEnd = [self, shown, onEnded = m_options.onEnded] {
            if (self) {
                self->m_dragging = false;
                self->m_pressed.reset();
            }
            if (shown)
                shown->setGraphicsEffect(nullptr);
            if (onEnded)
                onEnded();
        } });
    if (m_options.onStarted && self && shown)
        m_options.onStarted(child);
}

bool BrowserDragSource::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        if (fromTouchScreen(mouse) || mouse.button() != Qt::LeftButton)
            return false;
        m_pressed = 0;
        m_pressPosition = mouse.globalPosition();
        m_swallowRelease = false;
        return false;
    }
    case QEvent::MouseMove: {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        // An empty `m_pressed` is not equal to 0, so this needs a mouse press on the child first.
        // A move event that reports an unchanged position starts nothing.
        if (m_pressed == 0 && !m_dragging && !fromTouchScreen(mouse)
            && (mouse.buttons() & Qt::LeftButton) && mouse.globalPosition() != m_pressPosition) {
            begin(0, mouse.globalPosition());
            return true;
        }
        // During a drag the child gets no moves; before one it gets them as usual.
        return m_dragging;
    }
    case QEvent::MouseButtonRelease: {
        // The release that ended a drag is not a tap on the card.
        const bool dragged = m_dragging || m_swallowRelease;
        m_pressed.reset();
        m_swallowRelease = false;
        return dragged;
    }
    case QEvent::TouchBegin: {
        auto& touch = static_cast<QTouchEvent&>(*event);
        if (touch.points().isEmpty())
            return false;
        const QEventPoint& point = touch.points().first();
        m_pressed = touchPointer(point);
        m_pressPosition = point.globalPosition();
        m_swallowRelease = false;
        QPointer<BrowserDragSource> self(this);
        // The timer may fire after the source is gone or the press was given up, so both are
        // checked before the drag begins.
        m_longPress = Scheduler::current().singleShot(longPress, [self] {
            if (!self || !self->m_pressed)
                return;
            self->begin(*self->m_pressed, self->m_pressPosition);
        });
        // Taken here: a touch begin nobody accepts gets no updates or end afterwards. The
        // child still sees those, so a short press stays its tap.
        event->accept();
        return true;
    }
    case QEvent::TouchUpdate: {
        auto& touch = static_cast<QTouchEvent&>(*event);
        for (const QEventPoint& point : touch.points()) {
            // After cancelPress() no pointer is pressed, so the remaining updates of a scroll are
            // passed over here and go on to the child.
            if (!m_pressed || touchPointer(point) != *m_pressed || m_dragging)
                continue;
            const QPointF moved = point.globalPosition() - m_pressPosition;
            if (std::hypot(moved.x(), moved.y()) > touchSlop)
                cancelPress();
            else
                m_pressPosition = point.globalPosition();
        }
        return m_dragging;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool dragged = m_dragging || m_swallowRelease;
        // Also stops the long-press timer: a finger lifted after 200 ms never starts a drag, and
        // its end reaches the child.
        cancelPress();
        m_swallowRelease = false;
        return dragged;
    }
    default:
        return false;
    }
}

BrowserEdgeAutoScroller::BrowserEdgeAutoScroller(
    QAbstractScrollArea* area, double speed, std::function<void()> afterStep)
    : m_area(area)
    , m_speed(speed)
    , m_afterStep(std::move(afterStep))
{
}

BrowserEdgeAutoScroller::~BrowserEdgeAutoScroller()
{
    // A waiting step refers to this object, so it must not outlast it.
    stop();
}

namespace {

// How far `probe` reaches past the visible part of `area` that it can still scroll to:
// negative above, positive below, 0 when it is inside or the list is at that end.
double overlap(QAbstractScrollArea& area, const QRectF& probe)
{
    QWidget* viewport = area.viewport();
    const QRectF visible(
        viewport->mapToGlobal(QPointF(0, 0)), QSizeF(viewport->width(), viewport->height()));
    const QScrollBar* bar = area.verticalScrollBar();
    // Above is tested first, so a probe taller than the view scrolls up as long as it can. With a
    // view from 100 to 500, a probe from 60 to 108 gives -40, or 0 once the bar is at its minimum.
    if (probe.top() < visible.top() && bar->value() > bar->minimum())
        return probe.top() - visible.top();
    if (probe.bottom() > visible.bottom() && bar->value() < bar->maximum())
        return probe.bottom() - visible.bottom();
    return 0;
}

} // namespace

void BrowserEdgeAutoScroller::startIfNecessary(const QRectF& probe)
{
    // Stored even while a step is waiting, so that step uses the latest pointer position.
    m_probe = probe;
    if (!m_area || overlap(*m_area, probe) == 0) {
        stop();
        return;
    }
    // A waiting step is left alone; restarting it on each call would let a steady stream of moves
    // put it off.
    if (!m_step.isActive())
        m_step = Scheduler::current().singleShot(Scheduler::tickInterval, [this] { step(); });
}

void BrowserEdgeAutoScroller::stop()
{
    m_step.cancel();
}

void BrowserEdgeAutoScroller::step()
{
    if (!m_area)
        return;
    // Measured anew, because the bar or the probe may have changed since the step was scheduled.
    const double by = overlap(*m_area, m_probe);
    if (by == 0)
        return;
    // The further the probe reaches past the edge, the faster the list goes.
    const double distance = std::max(1.0, std::abs(by) * m_speed / 50.0);
    QScrollBar* bar = m_area->verticalScrollBar();
    bar->setValue(bar->value() + static_cast<int>(std::lround(by < 0 ? -distance : distance)));
    // A step does not schedule its successor; scrolling goes on only if this callback calls
    // startIfNecessary() again, as feedProbe() does.
    if (m_afterStep)
        m_afterStep();
}

void BrowserDragAutoScroll::startDragAutoScroll(QWidget* dragged)
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = dragged ? dragged->parentWidget() : nullptr; w && !area;
         w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area)
        return;
    // Drops the route and pointer of an earlier run first. Without this its route would stay
    // registered with no id left to remove it.
    stopDragAutoScroll();
    m_area = area;
    m_scroller = std::make_unique<BrowserEdgeAutoScroller>(area, speed, [this] { feedProbe(); });
    m_route = BrowserPointerRoutes::add([this](const BrowserPointerEvent& e) { handlePointer(e); });
}

void BrowserDragAutoScroll::stopDragAutoScroll()
{
    // This may run from within the very route it removes, when handlePointer() sees the lift;
    // dispatch() calls a copy, so the closure survives until it returns.
    if (m_route)
        BrowserPointerRoutes::remove(*m_route);
    m_route.reset();
    if (m_scroller)
        m_scroller->stop();
    m_scroller.reset();
    m_area = nullptr;
    m_lastPosition.reset();
    m_trackedPointer.reset();
}

void BrowserDragAutoScroll::handlePointer(const BrowserPointerEvent& event)
{
    switch (event.kind) {
    case PointerKind::move:
        // The pointer that drags is not passed in, so the first one that moves is adopted. Until
        // then a lift of any pointer ends the scrolling.
        if (!m_trackedPointer)
            m_trackedPointer = event.pointer;
        if (event.pointer != *m_trackedPointer)
            return;
        m_lastPosition = event.globalPosition;
        feedProbe();
        break;
    case PointerKind::up:
    case PointerKind::cancel:
        if (m_trackedPointer && event.pointer != *m_trackedPointer)
            return;
        stopDragAutoScroll();
        break;
    case PointerKind::down:
        break;
    }
}

void BrowserDragAutoScroll::feedProbe()
{
    // No position is known before the first move, so a drag that merely starts near an edge does
    // not scroll yet.
    if (!m_lastPosition || !m_scroller || !m_area || !m_area->isVisible())
        return;
    QWidget* viewport = m_area->viewport();
    const double top = viewport->mapToGlobal(QPointF(0, 0)).y();
    const double bottom = top + viewport->height();
    const QPointF at = *m_lastPosition;
    // With a viewport from 100 to 700 the zones are above 180 and below 620. A pointer at 110
    // gives a probe from 86 to 134, which reaches 14 past the top and scrolls by 14 pixels a step.
    if (at.y() < top + edgeZone || at.y() > bottom - edgeZone) {
        m_scroller->startIfNecessary(
            QRectF(at.x() - probeWidth / 2, at.y() - probeHeight / 2, probeWidth, probeHeight));
    } else {
        m_scroller->stop();
    }
}

BrowserDragReleaseReset::BrowserDragReleaseReset(std::function<void()> onDragPointerReleased)
    : m_onReleased(std::move(onDragPointerReleased))
{
}

void BrowserDragReleaseReset::arm()
{
    // Arming twice keeps the one route, so a release is reported once.
    if (m_route)
        return;
    m_route = BrowserPointerRoutes::add([this](const BrowserPointerEvent& event) {
        if (event.kind != PointerKind::up && event.kind != PointerKind::cancel)
            return;
        // Disarmed before the report, so the callback may arm again for the next drag.
        disarm();
        if (m_onReleased)
            m_onReleased();
    });
}

void BrowserDragReleaseReset::disarm()
{
    if (!m_route)
        return;
    BrowserPointerRoutes::remove(*m_route);
    m_route.reset();
}

BrowserDragImage browserDragFeedbackWithCount(
    const BrowserDragImage& image, int count, const QColor& accent, const QColor& onAccent)
{
    if (count <= 1)
        return image;
    constexpr int radius = 14;
    constexpr int offset = 10;
    const qreal ratio = image.image.isNull() ? 1.0 : image.image.devicePixelRatio();
    const QSize size = image.image.isNull() ? QSize() : image.image.size() / ratio;
    QImage out((QSize(size.width() + offset, size.height() + offset) * ratio),
        QImage::Format_ARGB32_Premultiplied);
    // From here on the painter works in logical pixels, so the offsets and the badge need no
    // scaling. It has to be set before the painter is opened.
    out.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, and the strips beside and above the picture are
    // never painted over.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QPointF(0, offset), image.image);
    // A 200x100 image gets a 210x110 canvas and is drawn at (0, 10); the badge spans 182 to 210
    // across and 0 to 28 down, over the image's corner at (200, 10).
    const QRectF badge(size.width() + offset - 2 * radius, 0, 2 * radius, 2 * radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(badge);
    QFont font = painter.font();
    font.setPointSizeF(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(onAccent);
    painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    painter.end();
    // The picture moved down by `offset`, so the hot spot moves with it and the pointer keeps
    // holding the same point. `overSource` is passed on because the pointer's own place is still
    // to be added when the drag begins.
    return { out, image.hotSpot + QPoint(0, offset), image.overSource };
}

} // namespace velmora
