/*
 * Draws the whole control bar in one widget and turns mouse presses on it into callbacks. partRect
 * holds the layout for painting, hit tests, tooltips and the painted part reports, so a part moves
 * in all of them together. Values come in through setValues and wishes go out through the stored
 * operations: a press changes nothing on screen until the host sets new values. Only m_seeking
 * links one mouse event to the next, from a press on the seek bar to the release.
 */
#include "presentation/widgets/player/strategy_player_controls.h"

#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/numbers.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The paths toggle's route icon.
constexpr char32_t routeGlyph = 0xEACD;

constexpr int buttonWidth = 40;
constexpr int speedWidth = 40;
constexpr int counterWidth = 44;
// Room kept free at both ends of the seek bar. The marks, the thumb and seekValueAt share it, so a
// mark at 0.5, the thumb at 0.5 and a press that seeks to 0.5 have the same x.
constexpr double haloRadius = 12;
const QColor pathsAccent(0x81, 0xD4, 0xFA);

} // namespace

void paintTimelineTicks(
    QPainter& painter, QSizeF size, const std::vector<double>& positions, double inset)
{
    const double span = size.width() - 2 * inset;
    if (span <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(255, 255, 255, static_cast<int>(std::round(0.7 * 255))), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double middle = size.height() / 2;
    for (const double p : positions) {
        // On a bar 108 wide with inset 12 the span is 84, so a position of 0.5 is drawn at x 54.
        const double x = std::clamp(p, 0.0, 1.0) * span + inset;
        painter.drawLine(QPointF(x, middle - 4), QPointF(x, middle + 4));
    }
    painter.restore();
}

void paintPlayOneFrameIcon(QPainter& painter, QPointF topLeft, double size, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, QRectF(topLeft, QSizeF(size, size)), ShellIcons::playArrow, color,
        std::max(1, static_cast<int>(std::lround(size))));
    // The step mark over the arrow, larger and nudged up and left so its bar meets the point.
    const double mark = size * 1.2;
    // For size 20 the mark is 24 wide and starts 2 left of and 3.6 above the arrow, so it reaches
    // a little outside the nominal square.
    paintIcon(painter, QRectF(topLeft.x() - size * 0.1, topLeft.y() - size * 0.18, mark, mark),
        ShellIcons::forwardMedia, color, std::max(1, static_cast<int>(std::lround(mark))));
    QFont font = painter.font();
    // A font's pixel size must be above 0, hence the floor of 1 for very small icons.
    font.setPixelSize(std::max(1, static_cast<int>(std::round(size * 0.45))));
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.setPen(color);
    const QRectF corner(topLeft.x() + size * 0.55, topLeft.y(), size * 0.45, size * 0.45);
    painter.drawText(corner, Qt::AlignRight | Qt::AlignTop, QStringLiteral("1"));
    painter.restore();
}

QIcon playOneFrameIcon(int size, const QColor& color)
{
    // The pixel ratio lets the painting below keep to logical units: size 20 gives a 40 by 40
    // pixmap, still painted as 20. A new pixmap's content is undefined, so it is cleared first.
    QPixmap picture(QSize(size, size) * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paintPlayOneFrameIcon(painter, QPointF(0, 0), size, color);
    painter.end();
    return QIcon(picture);
}

QString speedLabel(double speed)
{
    // The bound keeps the cast within int64_t. Infinity equals its own truncation too, and only
    // the bound sends it to formatDouble.
    const QString number = speed == std::trunc(speed) && std::fabs(speed) < 1e15
        ? QString::number(static_cast<int64_t>(speed))
        : formatDouble(speed);
    return number + QChar(0x00D7);
}

StrategyPlayerControls::StrategyPlayerControls(Operations operations, QWidget* parent)
    : QWidget(parent)
    , m_operations(std::move(operations))
{
    setFixedHeight(48);
    setAttribute(Qt::WA_Hover);
    installPaintedParts();
}

// Calls no operation back, so a host may set values from inside one without a loop.
void StrategyPlayerControls::setValues(Values values)
{
    m_values = std::move(values);
    update();
}

// Frame 30 of 121 samples gives 30 / 120 = 0.25. The guard keeps a single sample from dividing by
// zero.
double StrategyPlayerControls::seekValue() const
{
    if (m_values.sampleCount <= 1)
        return 0.0;
    return std::clamp(
        static_cast<double>(m_values.frame) / static_cast<double>(m_values.sampleCount - 1), 0.0,
        1.0);
}

// The outer parts have fixed widths and the seek bar takes what is left. At width 320 it runs from
// 84 to 192, 108 wide; on a bar too narrow for it the width is 0, not negative. An unknown part
// gets an empty rectangle, which contains no point.
QRect StrategyPlayerControls::partRect(int part) const
{
    const int h = height();
    const int seekLeft = 4 + 2 * buttonWidth;
    const int seekRight = width() - 4 - speedWidth - buttonWidth - counterWidth;
    switch (part) {
    case playPart:
        return { 4, 0, buttonWidth, h };
    case oneFramePart:
        return { 4 + buttonWidth, 0, buttonWidth, h };
    case seekPart:
        return { seekLeft, 0, std::max(0, seekRight - seekLeft), h };
    case speedPart:
        return { seekRight, 0, speedWidth, h };
    case pathsPart:
        return { seekRight + speedWidth, 0, buttonWidth, h };
    case counterPart:
        return { seekRight + speedWidth + buttonWidth, 0, counterWidth, h };
    default:
        return {};
    }
}

QString StrategyPlayerControls::partName(int part) const
{
    switch (part) {
    case playPart:
        return editorText(m_values.isPlaying ? "timeline.pause" : "timeline.play");
    case oneFramePart:
        return editorText("timeline.playOneFrame");
    case seekPart:
        return {}; // read by its position, not by a text
    case speedPart:
        return speedLabel(m_values.speed);
    case pathsPart:
        return editorText(m_values.showPaths ? "fieldEditor.hidePaths" : "fieldEditor.showPaths");
    // Keyframes count from 0 inside and from 1 for the reader: keyframe 0 of 5 reads "1/5".
    case counterPart:
        return QString::number(m_values.keyframe + 1) + u'/'
            + QString::number(m_values.keyframeCount);
    default:
        return {};
    }
}

// Must agree with mousePressEvent, which serves the paths toggle before it asks enabled(). The
// counter takes no press but is painted at full strength in either state.
bool StrategyPlayerControls::paintedPartEnabled(int index) const
{
    return index == pathsPart || index == counterPart || enabled();
}

void StrategyPlayerControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor white(Qt::white);
    const QColor dim(255, 255, 255, 97);
    const QColor on = enabled() ? white : dim;

    // Held as QRectF because QRect::center() works on whole pixels: for this part it gives 23, 23
    // where the true centre is 24, 24.
    const QRectF play = partRect(playPart);
    const QRectF iconSquare(play.center() - QPointF(12, 12), QSizeF(24, 24));
    if (m_values.isPlaying)
        paintIcon(painter, iconSquare, ShellIcons::pause, on, 24);
    else
        paintIcon(painter, iconSquare, ShellIcons::playArrow, on, 24);

    const QRectF one = partRect(oneFramePart);
    paintPlayOneFrameIcon(painter, one.center() - QPointF(10, 10), 20, on);

    const QRectF seek = partRect(seekPart);
    if (!m_values.ticks.empty()) {
        painter.save();
        // paintTimelineTicks measures from 0, so the origin moves to the seek bar. The marks come
        // before the track and thumb, which are painted over them.
        painter.translate(seek.topLeft());
        paintTimelineTicks(painter, seek.size(), m_values.ticks, haloRadius);
        painter.restore();
    }
    const double left = seek.left() + haloRadius;
    const double span = std::max(0.0, seek.width() - 2 * haloRadius);
    // At width 320 the track starts at 96 with a span of 84, so a value of 0.25 puts the thumb at
    // 117.
    const double thumbX = left + seekValue() * span;
    const double middle = seek.center().y();
    painter.fillRect(QRectF(left, middle - 1, thumbX - left, 2), on);
    painter.fillRect(QRectF(thumbX, middle - 1, left + span - thumbX, 2),
        QColor(255, 255, 255, enabled() ? 77 : 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(on);
    painter.drawEllipse(QPointF(thumbX, middle), 6, 6);

    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(on);
    painter.drawText(partRect(speedPart), Qt::AlignCenter, speedLabel(m_values.speed));

    const QRectF paths = partRect(pathsPart);
    // Not dimmed with the rest, since this toggle also works without samples.
    paintIcon(painter, QRectF(paths.center() - QPointF(11, 11), QSizeF(22, 22)), routeGlyph,
        m_values.showPaths ? pathsAccent : white, 22);

    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(white);
    painter.drawText(partRect(counterPart), Qt::AlignCenter, partName(counterPart));
}

// The inverse of the thumb's place in paintEvent: at width 320, x 117 gives (117 - 84 - 12) / 84 =
// 0.25. A press in the free room at either end clamps to 0 or 1.
double StrategyPlayerControls::seekValueAt(double x) const
{
    const QRectF seek = partRect(seekPart);
    const double span = seek.width() - 2 * haloRadius;
    if (span <= 0)
        return 0.0;
    return std::clamp((x - seek.left() - haloRadius) / span, 0.0, 1.0);
}

void StrategyPlayerControls::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button, so a press on the bar does not travel on to a parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // A host may leave an operation unset, and calling an empty std::function throws.
    const auto run = [](const std::function<void()>& operation) {
        if (operation)
            operation();
    };
    if (partRect(pathsPart).contains(at)) {
        run(m_operations.togglePaths);
        return;
    }
    if (!enabled())
        return;
    if (partRect(playPart).contains(at)) {
        run(m_operations.togglePlay);
    } else if (partRect(oneFramePart).contains(at)) {
        run(m_operations.playOneFrame);
    } else if (partRect(speedPart).contains(at)) {
        run(m_operations.cycleSpeed);
    } else if (partRect(seekPart).contains(at)) {
        // The host hears seekStart before the first value, and that value comes with the press
        // itself, so a click without a drag also moves the clock.
        m_seeking = true;
        run(m_operations.seekStart);
        if (m_operations.seek)
            m_operations.seek(seekValueAt(event->position().x()));
    }
}

void StrategyPlayerControls::mouseMoveEvent(QMouseEvent* event)
{
    // Qt keeps sending moves here while the button is held, even from outside the bar; seekValueAt
    // then holds the value at 0 or 1.
    if (m_seeking && m_operations.seek)
        m_operations.seek(seekValueAt(event->position().x()));
}

void StrategyPlayerControls::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_seeking)
        return;
    // Cleared before the callback, so one press reports one end. enabled() is not asked here: a
    // seek that has begun still ends if the samples go away during the drag.
    m_seeking = false;
    if (m_operations.seekEnd)
        m_operations.seekEnd();
}

bool StrategyPlayerControls::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (int part = 0; part < partCount; ++part) {
            // The seek bar has no name to show, and the counter's name is the text already drawn.
            // The speed part gets a description instead of its name for the same reason.
            if (part != seekPart && part != counterPart && partRect(part).contains(help->pos())) {
                QToolTip::showText(help->globalPos(),
                    part == speedPart ? editorText("timeline.playbackSpeed") : partName(part), this,
                    partRect(part));
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace velmora
