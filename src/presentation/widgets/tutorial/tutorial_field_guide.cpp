/*
 * Draws the moving cue that shows a learner where to tap or drag on the field, and works out how
 * to keep such a cue clear of a side rail and a bottom panel. The free functions only compute
 * geometry. The widget asks its cue source for the cue at each paint and draws a gesture, a target
 * ring, or a drag path with rings at both ends. One looping phase from 0 to 1 drives the
 * animation; its ticker runs only while the widget is visible and motion is not reduced.
 */
#include "presentation/widgets/tutorial/tutorial_field_guide.h"

#include "core/animation/curves.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/tutorial/gesture_indicator.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace tutorial_field_guide {

namespace {

constexpr double m = keepOutMargin;

// A rectangle with no width or height counts as absent, so a collapsed panel pushes nothing away.
bool absent(const std::optional<QRectF>& rect)
{
    return !rect || rect->isEmpty();
}

} // namespace

// Moves a point to the right of the rail when its height falls within the rail's span plus the
// margin. Only the right edge is tested, so a point left of the rail moves across it too. The
// canvas width caps the result.
QPointF slideClearOfRail(QPointF point, const std::optional<QRectF>& rail, double canvasWidth)
{
    if (absent(rail))
        return point;
    if (point.y() < rail->top() - m || point.y() > rail->bottom() + m)
        return point;
    if (point.x() >= rail->right() + m)
        return point;
    return { std::min(rail->right() + m, canvasWidth - m), point.y() };
}

// Raises a point that is level with the panel or below it, within the panel's columns plus the
// margin, but no higher than the margin below the canvas top.
QPointF liftClearOfPanel(QPointF point, const std::optional<QRectF>& panel)
{
    if (absent(panel))
        return point;
    if (point.x() < panel->left() - m || point.x() > panel->right() + m)
        return point;
    if (point.y() <= panel->top() - m)
        return point;
    return { point.x(), std::max(panel->top() - m, m) };
}

QPointF keepSpotClear(QPointF point, QSizeF canvas, const std::optional<QRectF>& panel,
    const std::optional<QRectF>& rail)
{
    // The slide goes first because it changes x, and x decides whether the point is over the
    // panel.
    return liftClearOfPanel(slideClearOfRail(point, rail, canvas.width()), panel);
}

TutorialFieldCue keepCueClear(const TutorialFieldCue& cue, bool startIsFree, QSizeF canvas,
    bool endIsFree, const std::optional<QRectF>& panel, const std::optional<QRectF>& rail)
{
    TutorialFieldCue out = cue;
    // With both ends free the cue moves as a whole, so the drag keeps its length and direction.
    // Otherwise each free end moves alone and a fixed end stays put.
    if (cue.end && startIsFree && endIsFree) {
        QPointF a = cue.start;
        QPointF b = *cue.end;
        // The larger slide serves both ends, limited by the room right of the rightmost one. If
        // the ends need 50 and 0 pixels, both move 50, or 30 if only 30 are left.
        const double slide = std::max(slideClearOfRail(a, rail, canvas.width()).x() - a.x(),
            slideClearOfRail(b, rail, canvas.width()).x() - b.x());
        const double dx
            = std::min(slide, std::max(canvas.width() - m - std::max(a.x(), b.x()), 0.0));
        a.rx() += dx;
        b.rx() += dx;
        // Measured after the slide, which may have moved an end over the panel. Lifts are
        // negative, so min picks the larger one; the limit below stops the upper end at the top
        // margin and never pushes the cue down.
        const double lift = std::min(
            liftClearOfPanel(a, panel).y() - a.y(), liftClearOfPanel(b, panel).y() - b.y());
        const double dy = std::max(lift, std::min(m - std::min(a.y(), b.y()), 0.0));
        a.ry() += dy;
        b.ry() += dy;
        out.start = a;
        out.end = b;
        return out;
    }
    if (startIsFree)
        out.start = keepSpotClear(cue.start, canvas, panel, rail);
    if (cue.end && endIsFree)
        out.end = keepSpotClear(*cue.end, canvas, panel, rail);
    return out;
}

// Takes 34% of the shorter side within limits: 500 gives 170, 300 gives 120 instead of 102, and
// 1000 gives 260 instead of 340.
double gestureSizeFor(QSizeF guide)
{
    return std::clamp(std::min(guide.width(), guide.height()) * 0.34, 120.0, 260.0);
}

} // namespace tutorial_field_guide

namespace {

// fromRgba keeps the alpha byte, 0x66 or 0.4; the plain QRgb constructor would make the ink
// opaque.
const QColor darkInk = QColor::fromRgba(0x66000000);

// The factor scales the colour's own alpha: ink at 0.4 with a factor of 0.7 is drawn at 0.28.
QPen strokeOf(QColor color, double width, double factor)
{
    color.setAlphaF(std::clamp(color.alphaF() * factor, 0.0, 1.0));
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void filledCircle(QPainter& painter, QPointF centre, double radius, QColor color, double opacity)
{
    color.setAlphaF(std::clamp(color.alphaF() * opacity, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

} // namespace

TutorialFieldGuide::TutorialFieldGuide(CueSource cue, QColor color, double radius, QWidget* parent)
    : QWidget(parent)
    , m_cue(std::move(cue))
    , m_color(color)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("tutorial_field_guide"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_theme = ThemeHost::instance().addListener([this] { applyMotion(); });
}

TutorialFieldGuide::~TutorialFieldGuide()
{
    // The ticker's callback captures this, so it must not run on after the widget is gone.
    m_ticker.cancel();
}

void TutorialFieldGuide::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyMotion();
}

// Runs on each show and each theme notification. A change while hidden is ignored here and picked
// up by the next show; a ticker already running is kept, so the loop does not jump.
void TutorialFieldGuide::applyMotion()
{
    if (!isVisible())
        return;
    if (ThemeContext::motion(currentTheme()).reduced) {
        // A ticker would repaint a picture that never changes.
        if (m_ticker.isActive()) {
            m_ticker.cancel();
            m_clock = stillClock;
            update();
        }
        return;
    }
    if (m_ticker.isActive())
        return;
    const double periodUs = double(std::chrono::microseconds(period).count());
    m_ticker = Scheduler::current().startTicker([this, periodUs](Scheduler::Microseconds elapsed) {
        // Keeps the fraction of the current loop: after two and a quarter periods the phase is
        // 0.25.
        m_clock = std::fmod(double(elapsed.count()), periodUs) / periodUs;
        update();
    });
}

void TutorialFieldGuide::hideEvent(QHideEvent* event)
{
    m_ticker.cancel();
    QWidget::hideEvent(event);
}

void TutorialFieldGuide::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGuide(painter, m_clock);
}

void TutorialFieldGuide::paintGuide(QPainter& painter, double t) const
{
    const std::optional<TutorialFieldCue> cue = m_cue ? m_cue() : std::nullopt;
    if (!cue)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // A gesture takes the place of both ring and path, even when the cue has an end.
    if (cue->gestureType) {
        const double side = tutorial_field_guide::gestureSizeFor(QSizeF(size()));
        // The same loop as the guided tour's gesture cues, on the clock of this guide.
        GestureIndicator::paintCue(painter,
            QRectF(cue->start.x() - side / 2.0, cue->start.y() - side / 2.0, side, side),
            *cue->gestureType, t, m_color, false);
        return;
    }
    if (cue->end)
        paintDragPath(painter, cue->start, *cue->end, t);
    paintTarget(painter, cue->start, cue->end.has_value(), t);
}

void TutorialFieldGuide::paintTarget(
    QPainter& painter, QPointF centre, bool withPath, double t) const
{
    // The ring is smaller and fainter at the start of a path. The pulse grows by 1.5 radii as it
    // fades: halfway, without a path, it stands at 1.75 radii with opacity 0.45.
    const double r = withPath ? 0.62 * m_radius : m_radius;
    const double o = withPath ? 0.7 : 1.0;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokeOf(darkInk, 4.5, o));
    painter.drawEllipse(centre, r, r);
    painter.setPen(strokeOf(m_color, 2.5, o));
    painter.drawEllipse(centre, r, r);
    const double pulse = (1.0 - t) * 0.9 * o;
    if (pulse > 0.01) {
        const double grown = r + 1.5 * m_radius * t;
        painter.setPen(strokeOf(m_color, 2.0, pulse));
        painter.drawEllipse(centre, grown, grown);
    }
    if (!withPath)
        filledCircle(painter, centre, 3.0, m_color, 1.0);
}

void TutorialFieldGuide::paintDragPath(QPainter& painter, QPointF from, QPointF to, double t) const
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Ends closer than one radius get no path, which also keeps the division below away from a
    // zero length.
    if (length < m_radius)
        return;
    const QPointF u = d / length;
    // 0.62 radii is the size of the start ring in paintTarget, so the line begins 6 pixels outside
    // it.
    const double inset = 0.62 * m_radius + 6.0;
    const QPointF a = from + u * inset;
    const QPointF b = to - u * inset;
    const double run = QLineF(a, b).length();
    if (run < 1.0)
        return;
    QPainterPath dashes;
    // Dashes of 9 pixels start every 16, and min cuts the last at the line's end: for a run of 36
    // they cover 0 to 9, 16 to 25 and 32 to 36.
    for (double s = 0.0; s < run; s += 16.0) {
        dashes.moveTo(a + u * s);
        dashes.lineTo(a + u * std::min(s + 9.0, run));
    }
    // Adding half a turn points the heading back along the path, so both barbs trail from the tip
    // at b.
    const double heading = std::atan2(u.y(), u.x()) + M_PI;
    for (const double turn : { 0.5, -0.5 }) {
        dashes.moveTo(b);
        dashes.lineTo(b + QPointF(std::cos(heading + turn), std::sin(heading + turn)) * 15.0);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokeOf(darkInk, 6.0, 1.0));
    painter.drawPath(dashes);
    painter.setPen(strokeOf(m_color, 3.0, 1.0));
    painter.drawPath(dashes);

    const QPointF dot = a + (b - a) * Curves::easeInOutCubic.transform(t);
    // The dot fades as it travels but keeps at least 0.15 opacity, so it stays faintly visible on
    // arrival.
    const double q = std::clamp(1.0 - Curves::easeIn.transform(t), 0.15, 1.0);
    filledCircle(painter, dot, 7.0, Qt::black, q);
    filledCircle(painter, dot, 5.0, m_color, q);

    const double end = 0.8 * m_radius;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokeOf(darkInk, 4.5, 0.9));
    painter.drawEllipse(to, end, end);
    painter.setPen(strokeOf(m_color, 2.5, 0.9));
    painter.drawEllipse(to, end, end);
}

} // namespace velmora
