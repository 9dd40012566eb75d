/*
 * Paints the rugby pitch from above. drawFieldMarkings reads the sport settings, turns them into
 * positions in canvas metres, paints the grass and then lays lines, marks and posts over it.
 * Positions pass through toScreen before drawing, while stroke widths, dash lengths and post sizes
 * are given directly in pixels. Half-field mode is handled by leaving out what lies past the
 * middle and cutting what would cross it.
 */
#include "activities/rugby/rugby_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

constexpr QRgb rugbyPostBlue = 0xFF1565C0;

} // namespace

// The stripes, the short marks and the lines all take the depth from here, so they move together
// when the setting changes.
double RugbyFieldRenderer::goalZoneDepth() const
{
    return numberProperty("inGoalDepth", 10.0);
}

void RugbyFieldRenderer::drawDashedLine(
    QPainter& canvas, QPointF start, QPointF end, double dashOffset) const
{
    const QLineF line(start, end);
    const double distance = line.length();
    // A line without length would divide by zero below; the negated test also turns away NaN.
    if (!(distance > 0))
        return;
    // pointAt takes a fraction of the line, hence the divisions. With offset 50 on a 1000 px line
    // the dashes run 50-150, 250-350 and so on to 850-950; on a 250 px line with offset 0 the
    // second is cut to 200-250.
    for (double s = dashOffset; s < distance; s += 200)
        drawLine(canvas, line.pointAt(s / distance),
            line.pointAt(std::min(s + 100, distance) / distance), 4);
}

void RugbyFieldRenderer::drawShortMark(QPainter& canvas, double x, double y) const
{
    double right = x + 2.5;
    if (isHalfFieldMode()) {
        // The same position as `halfway` in drawFieldMarkings, including the 5 m margin at both
        // ends: (100 + 20 + 10) / 2 = 65. A mark centred there then runs from 62.5 to 65 instead
        // of 67.5.
        const double halfway = (fieldConfiguration().length() + 2 * goalZoneDepth() + 10) / 2;
        right = std::min(right, halfway);
    }
    drawDashedLine(canvas, toScreen(x - 2.5, y), toScreen(right, y));
}

void RugbyFieldRenderer::drawStripedBackground(QPainter& canvas) const
{
    const FieldConfiguration& c = fieldConfiguration();
    const double ig = goalZoneDepth();
    const QPainterPath background = drawCanvasBackground(canvas);
    // Measured from the left try line, not from the canvas edge as the markings are. With a 100 m
    // field and 10 m in-goal areas the stripes span -10 to 110, or -10 to 50 in half-field mode.
    const double right = isHalfFieldMode() ? c.length() / 2 : c.length() + ig;
    const QRectF stripes(QPointF(-ig * px, 0), QPointF(right * px, c.width() * px));
    drawMowingStripesOverBase(canvas, stripes, fieldColor(), background, Qt::Vertical, 100);
}

// Sizes are in pixels and do not follow the field's dimensions. The pen, brush and antialiasing
// stay changed afterwards, so a caller must set its own pen before drawing on.
void RugbyFieldRenderer::drawGoalPost(QPainter& canvas, QPointF center) const
{
    canvas.setRenderHint(QPainter::Antialiasing);
    QPen outline(Qt::white);
    outline.setWidthF(1);
    canvas.setPen(outline);
    canvas.setBrush(QColor::fromRgba(rugbyPostBlue));
    canvas.drawRect(QRectF(center.x() - 10, center.y() - 10, 20, 20));
    QPen ring(markingColor());
    ring.setWidthF(1);
    canvas.setPen(ring);
    canvas.setBrush(markingColor());
    canvas.drawEllipse(center, 4, 4);
}

void RugbyFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    const FieldConfiguration& c = fieldConfiguration();
    const double length = c.length();
    const double width = c.width();
    const double ig = goalZoneDepth();
    const double twentyTwo = numberProperty("twentyTwoMeterLine", 22);
    const double ten = numberProperty("tenMeterLine", 10);
    const double five = numberProperty("fiveMeterLine", 5);
    const double fifteen = numberProperty("fifteenMeterLine", 15);
    const bool showTryLines = boolProperty("showTryLines", true);
    const bool show22 = boolProperty("show22Lines", true);
    const bool show10 = boolProperty("show10Lines", true);
    const bool showHalfway = boolProperty("showHalfwayLine", true);
    const bool show5 = boolProperty("show5mLines", true);
    const bool show15 = boolProperty("show15mLines", true);
    const bool showPosts = boolProperty("showGoalPosts", true);
    const double postWidth = numberProperty("goalPostWidth", 5.6);
    const bool half = isHalfFieldMode();

    // Canvas metres along the length.
    const double deadLeft = 5;
    const double tryLeft = ig + 5;
    const double halfway = tryLeft + length / 2;
    const double tryRight = tryLeft + length;
    const double deadRight = tryRight + ig;
    // Middle of the canvas, and the limit for half-field mode. For length 100 and depth 10:
    // tryLeft 15, halfway 65, tryRight 115, deadRight 125, mid 65. The halfway line itself is
    // still shown, the 10 m line at 75 is not.
    const double mid = (deadRight + 5) / 2;
    const double top = 5;
    const double bottom = width + 5;
    auto shown = [half, mid](double x) { return !half || x <= mid; };
    auto vertical = [&](double x, double strokeWidth) {
        if (shown(x))
            drawLine(canvas, toScreen(x, top), toScreen(x, bottom), strokeWidth);
    };

    // The grass has to come first, as it would cover markings drawn before it.
    drawStripedBackground(canvas);

    const double lineEnd = half ? halfway : deadRight;
    drawLine(canvas, toScreen(deadLeft, top), toScreen(lineEnd, top), 5);
    drawLine(canvas, toScreen(deadLeft, bottom), toScreen(lineEnd, bottom), 5);

    if (showTryLines) {
        vertical(tryLeft, 4);
        vertical(tryRight, 4);
    }
    // The dead-ball lines have no setting of their own; only half-field mode hides the right one.
    vertical(deadLeft, 5);
    vertical(deadRight, 5);
    if (showHalfway)
        vertical(halfway, 4);
    if (show22) {
        vertical(tryLeft + twentyTwo, 4);
        vertical(tryRight - twentyTwo, 4);
    }

    // The marks on the 22 m, 10 m and halfway lines, then the dashes beside both 5 m lines, at
    // the two heights `inset` in from the touchlines.
    auto marks = [&](double inset) {
        // The 5 is the canvas margin: on a 70 m wide field an inset of 5 gives 10 and 70, an inset
        // of 15 gives 20 and 60.
        const double heights[] = { inset + 5, width + 5 - inset };
        std::vector<double> lines;
        if (show22) {
            lines.push_back(tryLeft + twentyTwo);
            lines.push_back(tryRight - twentyTwo);
        }
        if (show10) {
            lines.push_back(halfway - ten);
            lines.push_back(halfway + ten);
        }
        if (showHalfway)
            lines.push_back(halfway);
        for (double x : lines)
            if (shown(x))
                for (double y : heights)
                    drawShortMark(canvas, x, y);
        // Shifting the centre by 2.5 makes these marks start on the 5 m line and point infield:
        // with the line at 20 the mark covers 20 to 25, and on the right, with the line at 110,
        // 105 to 110.
        for (double y : heights) {
            if (shown(tryLeft + five))
                drawShortMark(canvas, tryLeft + five + 2.5, y);
            if (shown(tryRight - five))
                drawShortMark(canvas, tryRight - five - 2.5, y);
        }
    };
    if (show5)
        marks(five);
    if (show15)
        marks(fifteen);

    auto dashedVertical = [&](double x) {
        if (shown(x))
            drawDashedLine(canvas, toScreen(x, top), toScreen(x, bottom), 50);
    };
    if (show10) {
        dashedVertical(halfway - ten);
        dashedVertical(halfway + ten);
    }
    if (show5) {
        dashedVertical(tryLeft + five);
        dashedVertical(tryRight - five);
    }

    if (showPosts) {
        // Half the width plus the margin. At width 70 the centre is 40, and a goal of 5.6 has its
        // posts at 37.2 and 42.8.
        const double centre = width / 2 + 5;
        for (double x : { tryLeft, tryRight }) {
            if (!shown(x))
                continue;
            const QPointF upper = toScreen(x, centre - postWidth / 2);
            const QPointF lower = toScreen(x, centre + postWidth / 2);
            drawGoalPost(canvas, upper);
            drawGoalPost(canvas, lower);
            // Drawn after both posts so that it lies on top of them; its round caps have a radius
            // of 4 px, like the circle on each post.
            QPen crossbar(markingColor());
            crossbar.setWidthF(8);
            crossbar.setCapStyle(Qt::RoundCap);
            canvas.setPen(crossbar);
            canvas.drawLine(upper, lower);
        }
    }
}

} // namespace velmora
