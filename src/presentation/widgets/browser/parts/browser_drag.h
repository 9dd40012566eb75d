#pragma once

#include "core/async/scheduler.h"
#include "presentation/widgets/browser/browser_item.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QWidget;

namespace velmora {

// The browsers' drag and drop, in-app: no platform drag, so that the whole gesture runs on
// ordinary pointer events and tests drive it offscreen with hand-built events. A drag carries
// the dragged item's id; drop targets are widgets marked with a BrowserDropArea, hit-tested
// under the pointer. Everything here runs on the UI thread.

// One pointer event as the global pointer route sees it. The mouse is pointer 0; a touch point
// is its own id + 1.
struct BrowserPointerEvent {
    enum class Kind { down, move, up, cancel };
    Kind kind = Kind::move;
    int pointer = 0;
    QPointF globalPosition;
};

// Sees every pointer event of the application (an application event filter installed while at
// least one route exists). Routes are called synchronously, in the order they were added; a
// route may remove itself or others while called.
class BrowserPointerRoutes {
public:
    using Route = std::function<void(const BrowserPointerEvent&)>;
    static int add(Route route);
    static void remove(int id);
    static int count();
};

// Marks `host` (its parent) as a drop target. `accepts` is asked while a drag hovers (none:
// accept); `onHover` reports hovering by an accepted drag; `onDrop` gets the dragged id.
class BrowserDropArea : public QObject {
public:
    struct Handlers {
        std::function<bool(const QString& draggedId)> accepts;
        std::function<void(bool hovered)> onHover;
        std::function<void(const QString& draggedId)> onDrop;
    };
    BrowserDropArea(QWidget* host, Handlers handlers);

    QWidget* host() const;
    const Handlers& handlers() const { return m_handlers; }
    // The drop area of `widget` or of its nearest ancestor that has one.
    static BrowserDropArea* under(QWidget* widget);

private:
    Handlers m_handlers;
};

// The drag image and where the pointer holds it (its hot spot, in image pixels). When laid over
// the source, the hot spot is the image's point that first lies on the source's top left, and
// the pointer holds the image where it pressed the source.
struct BrowserDragImage {
    QImage image;
    QPoint hotSpot;
    bool overSource = false;
};

// The one drag under way, or none. A drag follows the pointer that started it: the image moves
// with it, drop areas under it are asked and told of hovering, a lift drops on an accepting
// area, a cancel or `cancel()` drops nothing; either way `onEnd` is called once.
class BrowserDragController {
public:
    struct Request {
        QString itemId;
        BrowserDragImage image;
        QWidget* source = nullptr; // the image is shown in its window
        int pointer = 0;
        QPointF globalPosition;
        std::function<void()> onEnd;
    };
    // Ends a drag under way (as cancelled) first.
    static void start(Request request);
    static void cancel();
    static bool isDragging();
    static std::optional<QString> draggedId();
    // The drag image's widget while dragging, for tests and shots.
    static QWidget* imageWidget();
};

// Makes `child` (and so its parent chain's widget) a drag source: with a mouse a drag starts as
// soon as the pressed pointer moves, with touch only after a 300 ms long press (on the
// Scheduler). While dragging, the child is shown at opacity 0.3. The image is made when the
// drag starts. Owned by `child`.
class BrowserDragSource : public QObject {
public:
    struct Options {
        QString itemId;
        std::function<BrowserDragImage()> makeImage;
        std::function<void(QWidget* child)> onStarted;
        std::function<void()> onEnded;
    };
    static constexpr Scheduler::Milliseconds longPress { 300 };

    BrowserDragSource(QWidget* child, Options options);
    ~BrowserDragSource() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin(int pointer, QPointF globalPosition);
    void cancelPress();

    Options m_options;
    std::optional<int> m_pressed; // the pointer pressed on the child
    QPointF m_pressPosition;
    TimerHandle m_longPress;
    bool m_swallowRelease = false; // the coming release ends a drag, not a tap
    bool m_dragging = false;
};

// Scrolls a list while a probe rectangle reaches past its visible part, stepping on the
// Scheduler and calling `afterStep` after every step. The step grows with the overlap; `speed`
// scales it.
class BrowserEdgeAutoScroller {
public:
    BrowserEdgeAutoScroller(
        QAbstractScrollArea* area, double speed, std::function<void()> afterStep);
    ~BrowserEdgeAutoScroller();
    // `probe` in global coordinates.
    void startIfNecessary(const QRectF& probe);
    void stop();
    bool isScrolling() const { return m_step.isActive(); }

private:
    void step();

    QPointer<QAbstractScrollArea> m_area;
    double m_speed;
    std::function<void()> m_afterStep;
    QRectF m_probe;
    TimerHandle m_step;
};

// Scrolls the dragged item's list while the pointer is held near its top or bottom edge.
class BrowserDragAutoScroll {
public:
    static constexpr double edgeZone = 80;
    static constexpr double probeWidth = 160;
    static constexpr double probeHeight = 48;
    static constexpr double speed = 50;

    BrowserDragAutoScroll() = default;
    BrowserDragAutoScroll(const BrowserDragAutoScroll&) = delete;
    BrowserDragAutoScroll& operator=(const BrowserDragAutoScroll&) = delete;
    ~BrowserDragAutoScroll() { stopDragAutoScroll(); }

    // Nothing when `dragged` sits in no scroll area.
    void startDragAutoScroll(QWidget* dragged);
    void stopDragAutoScroll();
    bool isRunning() const { return m_route.has_value(); }

private:
    void handlePointer(const BrowserPointerEvent& event);
    void feedProbe();

    std::unique_ptr<BrowserEdgeAutoScroller> m_scroller;
    QPointer<QAbstractScrollArea> m_area;
    std::optional<QPointF> m_lastPosition;
    std::optional<int> m_route;
    std::optional<int> m_trackedPointer;
};

// Lets a view notice that a drag is over when any pointer is lifted or cancelled, even when the
// drag's own end never arrives (its card was rebuilt away).
class BrowserDragReleaseReset {
public:
    explicit BrowserDragReleaseReset(std::function<void()> onDragPointerReleased);
    BrowserDragReleaseReset(const BrowserDragReleaseReset&) = delete;
    BrowserDragReleaseReset& operator=(const BrowserDragReleaseReset&) = delete;
    ~BrowserDragReleaseReset() { disarm(); }

    void arm();
    void disarm();
    bool isArmed() const { return m_route.has_value(); }

private:
    std::function<void()> m_onReleased;
    std::optional<int> m_route;
};

// The drag image with the number of carried items in a badge over its top right corner (a
// circle of radius 14 in `accent`, the count in bold 13-point `onAccent` text, 10 px above and
// right of the corner, not clipped); the image itself for a count of 1 or less.
BrowserDragImage browserDragFeedbackWithCount(
    const BrowserDragImage& image, int count, const QColor& accent, const QColor& onAccent);

} // namespace velmora
