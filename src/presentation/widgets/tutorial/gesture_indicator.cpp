#include "presentation/widgets/tutorial/gesture_indicator.h"

#include "core/animation/curves.h"
#include "presentation/theme/theme_host.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

QColor fadedBy(QColor color, double opacity)
{
    color.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    return color;
}

// 0 before `from`, 1 after `to`, linear between.
double span(double phase, double from, double to)
{
    if (to <= from)
        return phase >= to ? 1.0 : 0.0;
    return std::clamp((phase - from) / (to - from), 0.0, 1.0);
}

void fingertip(
    QPainter& painter, QPointF centre, double radius, const QColor& color, double opacity = 1.0)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fadedBy(color, 0.25 * opacity));
    painter.drawEllipse(centre, radius * 1.7, radius * 1.7);
    painter.setBrush(fadedBy(color, 0.9 * opacity));
    painter.drawEllipse(centre, radius, radius);
}

void ripple(QPainter& painter, QPointF centre, double from, double to, double t, double width,
    const QColor& color)
{
    if (t <= 0.0 || t >= 1.0)
        return;
    const double eased = Curves::easeOut.transform(t);
    const double radius = lerpDouble(from, to, eased);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(fadedBy(color, 0.75 * (1.0 - t)), width));
    painter.drawEllipse(centre, radius, radius);
}

void arrowHead(QPainter& painter, QPointF tip, QPointF direction, double length)
{
    const double norm = std::hypot(direction.x(), direction.y());
    if (norm <= 0.0)
        return;
    const QPointF d(direction.x() / norm, direction.y() / norm);
    const QPointF n(-d.y(), d.x());
    const QPointF back = tip - d * length;
    painter.drawLine(tip, back + n * length * 0.7);
    painter.drawLine(tip, back - n * length * 0.7);
}

void arrow(QPainter& painter, QPointF from, QPointF to, double head)
{
    painter.drawLine(from, to);
    arrowHead(painter, to, to - from, head);
}

void paintTap(QPainter& p, QPointF c, double s, double phase, const QColor& color, int taps)
{
    const double r = s * 0.09;
    const double gap = 0.26;
    double press = 1.0;
    for (int i = 0; i < taps; ++i) {
        const double start = 0.08 + gap * i;
        ripple(p, c, r, s * 0.46, span(phase, start, start + 0.5), s * 0.035, color);
        const double down = span(phase, start - 0.06, start) - span(phase, start, start + 0.1);
        press = std::min(press, 1.0 - 0.25 * down);
    }
    fingertip(p, c, r * press, color);
}

void paintLongPress(QPainter& p, QPointF c, double s, double phase, const QColor& color)
{
    const double r = s * 0.09;
    const double ring = s * 0.32;
    const double fill = span(phase, 0.05, 0.7);
    const double fade = 1.0 - span(phase, 0.75, 0.95);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(fadedBy(color, 0.2 * fade), s * 0.05));
    p.drawEllipse(c, ring, ring);
    QPen pen(fadedBy(color, 0.85 * fade), s * 0.05);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Angles in sixteenths of a degree, clockwise from twelve o'clock.
    p.drawArc(QRectF(c.x() - ring, c.y() - ring, ring * 2, ring * 2), 90 * 16,
        -int(std::lround(fill * 360.0 * 16.0)));
    fingertip(p, c, r * (1.0 - 0.2 * span(phase, 0.0, 0.08)), color);
}

void paintMove(QPainter& p, QPointF c, double s, double phase, const QColor& color, bool swipe)
{
    const double r = s * 0.09;
    const QPointF start(c.x() - s * 0.3, c.y());
    const QPointF end(c.x() + s * 0.3, c.y());
    const double t = swipe ? Curves::easeOutCubic.transform(span(phase, 0.15, 0.5))
                           : Curves::easeInOut.transform(span(phase, 0.1, 0.75));
    const double fade = swipe ? 1.0 - span(phase, 0.55, 0.8) : 1.0 - span(phase, 0.8, 0.95);
    const double appear = span(phase, 0.0, 0.1);
    const QPointF at = start + (end - start) * t;
    QPen trail(fadedBy(color, (swipe ? 0.5 : 0.35) * fade * appear), s * (swipe ? 0.1 : 0.06));
    trail.setCapStyle(Qt::RoundCap);
    p.setPen(trail);
    if (swipe) {
        // A short streak behind the finger, the faster part of the move.
        const QPointF tail = at - (end - start) * std::min(t, 0.45);
        p.drawLine(tail, at);
    } else {
        p.drawLine(start, at);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fadedBy(color, 0.5 * fade * appear), s * 0.025));
        p.drawEllipse(start, r * 0.8, r * 0.8);
    }
    if (swipe && t > 0.6) {
        QPen head(fadedBy(color, 0.8 * fade), s * 0.04);
        head.setCapStyle(Qt::RoundCap);
        p.setPen(head);
        arrowHead(p, QPointF(end.x() + s * 0.12, c.y()), QPointF(1, 0), s * 0.08);
    }
    fingertip(p, at, r, color, fade * appear);
}

void paintPinch(QPainter& p, QPointF c, double s, double phase, const QColor& color)
{
    const double r = s * 0.08;
    const double out = phase < 0.5 ? Curves::easeInOut.transform(span(phase, 0.05, 0.45))
                                   : 1.0 - Curves::easeInOut.transform(span(phase, 0.55, 0.95));
    const double d = lerpDouble(s * 0.1, s * 0.3, out);
    const QPointF diagonal(d * M_SQRT1_2, -d * M_SQRT1_2);
    QPen guide(fadedBy(color, 0.25), s * 0.03);
    guide.setCapStyle(Qt::RoundCap);
    p.setPen(guide);
    p.drawLine(c - diagonal, c + diagonal);
    fingertip(p, c + diagonal, r, color);
    fingertip(p, c - diagonal, r, color);
}

// A raised index finger over a palm, tip at the top, filling `box`.
QPainterPath handPath(const QRectF& box)
{
    const double w = box.width();
    const double h = box.height();
    QPainterPath finger;
    finger.addRoundedRect(
        QRectF(box.left() + w * 0.3, box.top() + h * 0.12, w * 0.2, h * 0.5), w * 0.1, w * 0.1);
    QPainterPath palm;
    palm.addRoundedRect(
        QRectF(box.left() + w * 0.3, box.top() + h * 0.45, w * 0.5, h * 0.5), w * 0.14, w * 0.14);
    QPainterPath thumb;
    thumb.addRoundedRect(
        QRectF(box.left() + w * 0.12, box.top() + h * 0.52, w * 0.3, h * 0.16), w * 0.08, w * 0.08);
    return finger.united(palm).united(thumb);
}

void touchArcs(QPainter& p, QPointF tip, double radius, double width, const QColor& color)
{
    p.setBrush(Qt::NoBrush);
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(
        QRectF(tip.x() - radius, tip.y() - radius, radius * 2, radius * 2), 30 * 16, 120 * 16);
}

} // namespace

GestureIndicator::GestureIndicator(tutorial::GestureType gesture, int size, bool flip,
    std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
    , m_gesture(gesture)
    , m_size(std::max(size, 1))
    , m_flip(flip)
    , m_color(color.value_or(QColor::fromRgba(kDefaultColor)))
{
    setObjectName(QStringLiteral("gesture_indicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Its size is its own: a layout short of room must not squeeze the cue to a speck.
    setFixedSize(m_size, m_size);
}

GestureIndicator::~GestureIndicator()
{
    stopLoop();
}

void GestureIndicator::setGesture(tutorial::GestureType gesture)
{
    if (gesture == m_gesture)
        return;
    m_gesture = gesture;
    update();
}

void GestureIndicator::setIndicatorSize(int size)
{
    m_size = std::max(size, 1);
    setFixedSize(m_size, m_size);
    updateGeometry();
    update();
}

void GestureIndicator::setFlip(bool flip)
{
    if (flip == m_flip)
        return;
    m_flip = flip;
    update();
}

void GestureIndicator::setColor(std::optional<QColor> color)
{
    m_color = color.value_or(QColor::fromRgba(kDefaultColor));
    update();
}

bool GestureIndicator::showsIcon() const
{
    return ThemeContext::motion(currentTheme()).reduced;
}

QSize GestureIndicator::sizeHint() const
{
    return QSize(m_size, m_size);
}

void GestureIndicator::paintCue(QPainter& painter, const QRectF& square,
    tutorial::GestureType gesture, double phase, const QColor& color, bool flip)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (flip) {
        painter.translate(square.center().x() * 2.0, 0);
        painter.scale(-1, 1);
    }
    const double side = std::min(square.width(), square.height());
    const QPointF centre = square.center();
    phase = phase - std::floor(phase);
    switch (gesture) {
    case tutorial::GestureType::tap:
        paintTap(painter, centre, side, phase, color, 1);
        break;
    case tutorial::GestureType::doubleTap:
        paintTap(painter, centre, side, phase, color, 2);
        break;
    case tutorial::GestureType::longPress:
        paintLongPress(painter, centre, side, phase, color);
        break;
    case tutorial::GestureType::drag:
        paintMove(painter, centre, side, phase, color, false);
        break;
    case tutorial::GestureType::swipe:
        paintMove(painter, centre, side, phase, color, true);
        break;
    case tutorial::GestureType::pinchZoom:
        paintPinch(painter, centre, side, phase, color);
        break;
    }
    painter.restore();
}

void GestureIndicator::paintIcon(QPainter& painter, const QRectF& square,
    tutorial::GestureType gesture, const QColor& color, bool flip)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (flip) {
        painter.translate(square.center().x() * 2.0, 0);
        painter.scale(-1, 1);
    }
    const double full = std::min(square.width(), square.height()) * 0.6;
    const double stroke = std::max(1.5, full * 0.08);
    // The strokes stay inside the icon's square.
    const double side = full - 2 * stroke;
    const QRectF box(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (gesture) {
    case tutorial::GestureType::tap:
    case tutorial::GestureType::doubleTap:
    case tutorial::GestureType::longPress: {
        const QRectF hand = box.adjusted(0, side * 0.12, 0, 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(handPath(hand));
        touchArcs(painter, QPointF(hand.left() + hand.width() * 0.4, hand.top() + side * 0.1),
            side * 0.2, stroke * 0.7, color);
        break;
    }
    case tutorial::GestureType::drag: {
        painter.setPen(pen);
        const QPointF c = box.center();
        const double reach = side * 0.48;
        const double head = side * 0.14;
        arrow(painter, c, c + QPointF(reach, 0), head);
        arrow(painter, c, c - QPointF(reach, 0), head);
        arrow(painter, c, c + QPointF(0, reach), head);
        arrow(painter, c, c - QPointF(0, reach), head);
        break;
    }
    case tutorial::GestureType::swipe: {
        const QRectF hand(
            box.left() + side * 0.1, box.top() + side * 0.28, side * 0.72, side * 0.72);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(handPath(hand));
        painter.setPen(pen);
        const double y = box.top() + side * 0.12;
        arrow(painter, QPointF(box.left() + side * 0.15, y), QPointF(box.right(), y), side * 0.12);
        break;
    }
    case tutorial::GestureType::pinchZoom: {
        painter.setPen(pen);
        const QPointF c = box.center();
        const double far = side * 0.48;
        const double near = side * 0.12;
        arrow(painter, c + QPointF(-far, -far), c + QPointF(-near, -near), side * 0.14);
        arrow(painter, c + QPointF(far, far), c + QPointF(near, near), side * 0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(c + QPointF(-far, -far), stroke, stroke);
        painter.drawEllipse(c + QPointF(far, far), stroke, stroke);
        break;
    }
    }
    painter.restore();
}

void GestureIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF square(0, 0, width(), height());
    if (showsIcon())
        paintIcon(painter, square, m_gesture, m_color, m_flip);
    else
        paintCue(painter, square, m_gesture, m_phase, m_color, m_flip);
}

void GestureIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startLoop();
}

void GestureIndicator::hideEvent(QHideEvent* event)
{
    stopLoop();
    QWidget::hideEvent(event);
}

void GestureIndicator::startLoop()
{
    if (m_ticker.isActive() || showsIcon())
        return;
    constexpr auto loop
        = std::chrono::duration_cast<Scheduler::Microseconds>(kLoopDuration).count();
    m_ticker = Scheduler::current().startTicker([this](Scheduler::Microseconds elapsed) {
        m_phase = double(elapsed.count() % loop) / double(loop);
        update();
    });
}

void GestureIndicator::stopLoop()
{
    m_ticker.cancel();
    m_ticker = TimerHandle();
    m_phase = 0.0;
}

} // namespace velmora
