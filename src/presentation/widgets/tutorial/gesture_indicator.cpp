#include "presentation/widgets/tutorial/gesture_indicator.h"

#include "presentation/theme/theme_host.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <rlottie.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace velmora {

namespace {

// Where the animation files are read from: the packaged assets unless a test says otherwise.
QString& assetRoot()
{
    static QString root = QStringLiteral(":/");
    return root;
}

// The loaded animation of each gesture, read once; none when its file cannot be read or parsed.
struct LoadedCue {
    bool tried = false;
    std::unique_ptr<rlottie::Animation> animation;
};

std::map<tutorial::GestureType, LoadedCue>& loadedCues()
{
    static std::map<tutorial::GestureType, LoadedCue> cues;
    return cues;
}

rlottie::Animation* animationOf(tutorial::GestureType gesture)
{
    LoadedCue& cue = loadedCues()[gesture];
    if (!cue.tried) {
        cue.tried = true;
        const QString path = assetRoot() + GestureIndicator::assetPath(gesture);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // Read once here, so the library keeps no copy of its own.
            cue.animation = rlottie::Animation::loadFromData(
                file.readAll().toStdString(), path.toStdString(), std::string(), false);
            if (cue.animation && cue.animation->totalFrame() == 0)
                cue.animation.reset();
        }
    }
    return cue.animation.get();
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
    // Each file has its own length.
    if (m_ticker.isActive()) {
        stopLoop();
        startLoop();
    }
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
    return ThemeContext::motion(currentTheme()).reduced || !hasAnimation(m_gesture);
}

QSize GestureIndicator::sizeHint() const
{
    return QSize(m_size, m_size);
}

QString GestureIndicator::assetPath(tutorial::GestureType gesture)
{
    switch (gesture) {
    case tutorial::GestureType::tap:
        return QStringLiteral("assets/animations/gestures/tap.json");
    case tutorial::GestureType::doubleTap:
        return QStringLiteral("assets/animations/gestures/double_tap.json");
    case tutorial::GestureType::longPress:
        return QStringLiteral("assets/animations/gestures/long_press.json");
    case tutorial::GestureType::drag:
        return QStringLiteral("assets/animations/gestures/drag.json");
    case tutorial::GestureType::swipe:
        return QStringLiteral("assets/animations/gestures/swipe.json");
    case tutorial::GestureType::pinchZoom:
        break;
    }
    return QStringLiteral("assets/animations/gestures/pinch_zoom.json");
}

void GestureIndicator::setAssetRoot(const QString& root)
{
    assetRoot() = root;
    loadedCues().clear();
}

bool GestureIndicator::hasAnimation(tutorial::GestureType gesture)
{
    return animationOf(gesture) != nullptr;
}

Scheduler::Milliseconds GestureIndicator::loopDuration(tutorial::GestureType gesture)
{
    const rlottie::Animation* animation = animationOf(gesture);
    if (!animation || animation->frameRate() <= 0)
        return kLoopDuration;
    // Every frame shows for one frame's time: the loop is frames / rate long.
    return Scheduler::Milliseconds(std::max<int64_t>(
        1, std::llround(double(animation->totalFrame()) * 1000.0 / animation->frameRate())));
}

void GestureIndicator::paintCue(QPainter& painter, const QRectF& square,
    tutorial::GestureType gesture, double phase, const QColor& color, bool flip)
{
    rlottie::Animation* animation = animationOf(gesture);
    if (!animation) {
        paintIcon(painter, square, gesture, color, flip);
        return;
    }
    const double side = std::min(square.width(), square.height());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = std::max(1, int(std::ceil(side * ratio)));
    QImage frame(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    phase = phase - std::floor(phase);
    const std::size_t frames = animation->totalFrame();
    const std::size_t at = std::min(frames - 1, std::size_t(std::floor(phase * double(frames))));
    animation->renderSync(at,
        rlottie::Surface(reinterpret_cast<uint32_t*>(frame.bits()), std::size_t(pixels),
            std::size_t(pixels), std::size_t(frame.bytesPerLine())));
    {
        // The colour over the animation's own pixels, their shape and coverage kept.
        QPainter tint(&frame);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(frame.rect(), color);
    }
    if (flip)
        frame = frame.mirrored(true, false);
    frame.setDevicePixelRatio(ratio);
    const QRectF target(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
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
    const auto loop
        = std::chrono::duration_cast<Scheduler::Microseconds>(loopDuration(m_gesture)).count();
    m_ticker = Scheduler::current().startTicker([this, loop](Scheduler::Microseconds elapsed) {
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
