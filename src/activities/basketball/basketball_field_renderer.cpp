/*
 * Paints the basketball court from above, working in metres and converting to painter units
 * through toScreen and px. Measurements and switches are read from the configuration first, then
 * the layers go on from back to front: background, wood, key fill, and finally the line markings.
 * Each end of the court is described by its baseline and a direction, so one piece of code draws
 * both. In half-field mode a visibility test on x drops what lies beyond the centre line.
 */
#include "activities/basketball/basketball_field_renderer.h"

#include "activities/kit/court_frame.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>
#include <vector>

namespace velmora {

namespace {

using court_frame::circleBounds;
using court_frame::surround;
using court_frame::toScreen;
using std::numbers::pi;
constexpr int64_t courtWood = 0xFFD2B48C;

// An arc (screen angles, radians clockwise from +x) stroked with the current pen.
void strokeArc(QPainter& canvas, QPointF centre, double radius, double start, double sweep)
{
    // Qt measures arc angles in degrees and counter-clockwise, hence the minus signs. A start of
    // -pi/2 with sweep pi becomes 90 and -180 degrees: from the top, through the right, to the
    // bottom. arcMoveTo comes first so that no line is drawn from the path's origin to the arc.
    const QRectF bounds = circleBounds(centre, radius);
    QPainterPath path;
    path.arcMoveTo(bounds, -start * toDegrees);
    path.arcTo(bounds, -start * toDegrees, -sweep * toDegrees);
    canvas.drawPath(path);
}

// A half circle from `start` clockwise: 17 dashes of 0.1 rad, one every 0.18 rad, and a last,
// shorter one at start + 3.06.
void strokeDashedHalfCircle(QPainter& canvas, QPointF centre, double radius, double start)
{
    for (int i = 0; i < 17; ++i)
        strokeArc(canvas, centre, radius, start + 0.18 * i, 0.1);
    // pi - 3.06 is about 0.08, so the last dash is cut to end exactly on the half circle instead
    // of running into the solid half.
    strokeArc(canvas, centre, radius, start + 3.06, std::min(pi - 3.06, 0.1));
}

} // namespace

QSizeF BasketballFieldRenderer::getTotalFieldDimensions() const
{
    const FieldConfiguration& c = fieldConfiguration();
    const double total = c.length() + 2 * surround;
    // For a 28 m court total is 32, and the half view is 32 / 2 + 2 = 18 m: margin, 14 m of court,
    // and a second margin beyond the centre line.
    return { isHalfFieldMode() ? total / 2 + surround : total, c.width() + 2 * surround };
}

// The size argument is ignored; the geometry depends on the configuration alone. x = 0 and y = 0
// are the outer corner of the surround, so court positions start at 2 m.
void BasketballFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF) const
{
    const FieldConfiguration& config = fieldConfiguration();
    const double L = config.length();
    const double W = config.width();
    // The second arguments serve when a property is absent. They keep the same relation as the
    // sport's own constants: 1.2 + 4.6 = 5.8, so the free-throw line still meets the end of the
    // key.
    const double cornerOffset = numberProperty("threePointCornerOffsetFromSideline", 0.9);
    const double freeThrowDistance = numberProperty("freeThrowLineDistance", 4.6);
    const double freeThrowLength = numberProperty("freeThrowLineLength", 3.6);
    const double freeThrowRadius = numberProperty("freeThrowCircleRadius", 1.8);
    const double keyWidth = numberProperty("keyWidth", 4.9);
    const double keyDepth = numberProperty("keyDepth", 5.8);
    const double noChargeRadius = numberProperty("noChargeZoneRadius", 1.25);
    const double centreRadius = numberProperty("centerCircleRadius", 1.8);
    const double centreDotRadius = numberProperty("centerCircleDotRadius", 0.15);
    const double backboardFromBaseline = numberProperty("backboardFromBaseline", 1.2);
    const double rimFromBaseline = numberProperty("basketRimFromBaseline", 1.6);
    const double backboardWidth = numberProperty("backboardWidth", 1.8);
    const double rimDiameter = numberProperty("rimDiameter", 0.45);
    const double lineWidth = numberProperty("lineWidth", 0.05);
    const bool showBoundary = boolProperty("showCourtBoundary", true);
    const bool showCentreLine = boolProperty("showCenterLine", true);
    const bool showCentreCircle = boolProperty("showCenterCircle", true);
    const bool showThreePoint = boolProperty("showThreePointLines", true);
    const bool showKeys = boolProperty("showKeyAreas", true);
    const bool showFreeThrowLines = boolProperty("showFreeThrowLines", true);
    const bool showFreeThrowCircles = boolProperty("showFreeThrowCircles", true);
    const bool showNoCharge = boolProperty("showNoChargeZones", true);
    const bool showBaskets = boolProperty("showBaskets", true);
    const bool half = isHalfFieldMode();

    const double left = surround;
    const double right = L + surround; // XB
    const double centreX = L / 2 + surround;
    const double total = L + 2 * surround;
    const double top = surround;
    const double bottom = W + surround;
    const double yc = W / 2 + surround;
    // The comparison includes equality because the centre line lies exactly on the limit: for 28 m
    // both total / 2 and centreX are 16.
    const auto visible = [&](double x) { return !half || x <= total / 2; };

    // into is +1 at the left end and -1 at the right, so 1.6 m from the baseline is 2 + 1.6 = 3.6
    // on the left and 30 - 1.6 = 28.4 on the right.
    const auto at
        = [](double baseline, double into, double distance) { return baseline + into * distance; };

    QPen line(markingColor(), lineWidth * px);
    // Qt's default square cap would lengthen every stroke by half the pen width at both ends,
    // which would also narrow the gaps between the dashes.
    line.setCapStyle(Qt::FlatCap);

    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    drawCanvasBackground(canvas);

    // In half-field mode the court rectangle stops at the centre line, so its outline also draws
    // that edge.
    const double courtEnd = half ? centreX : right;
    const QRectF court(toScreen(left, top), toScreen(courtEnd, bottom));
    canvas.fillRect(court, toColor(courtWood));

    // At the right end the second corner lies to the left of the first (24.4 against 30), giving a
    // negative width; normalized() turns it into a proper rectangle.
    const auto keyRect = [&](double baseline, double into) {
        return QRectF(toScreen(baseline, yc - keyWidth / 2),
            toScreen(at(baseline, into, keyDepth), yc + keyWidth / 2))
            .normalized();
    };
    // In half-field mode this is false for any positive court length, since L + 2 exceeds L / 2 +
    // 2. The right key and the right free-throw markings all depend on it.
    const bool rightKey = visible(right);
    if (showKeys) {
        canvas.fillRect(keyRect(left, 1), fieldColor());
        if (rightKey)
            canvas.fillRect(keyRect(right, -1), fieldColor());
    }

    canvas.setPen(line);
    canvas.setBrush(Qt::NoBrush);
    if (showBoundary)
        canvas.drawRect(court);

    // The 3 px ticks outside the court, 8.35 m from each baseline.
    const auto ticks = [&](double x) {
        const QPointF upper = toScreen(x, top);
        const QPointF lower = toScreen(x, bottom);
        canvas.drawLine(upper, upper - QPointF(0, 3));
        canvas.drawLine(lower, lower + QPointF(0, 3));
    };
    // 10.35 is the 2 m surround plus 8.35, so a half view shows the left ticks only from a court
    // length of 16.7 m upwards.
    if (!half || total / 2 >= 10.35)
        ticks(left + 8.35);
    if (visible(right - 8.35))
        ticks(right - 8.35);

    if (visible(centreX)) {
        if (showCentreLine)
            canvas.drawLine(toScreen(centreX, top), toScreen(centreX, bottom));
        if (showCentreCircle) {
            const QPointF centre = toScreen(centreX, yc);
            if (half) {
                // Angles run clockwise on screen, so starting at pi/2 (straight down) and sweeping
                // pi gives the left half, the part inside the shown court.
                strokeArc(canvas, centre, centreRadius * px, pi / 2, pi);
            } else {
                canvas.drawEllipse(centre, centreRadius * px, centreRadius * px);
                drawCircle(canvas, centre, centreDotRadius * px, 0, true);
                // Pen and brush are set again after the filled dot, so the outlines below don't
                // depend on what drawCircle leaves behind.
                canvas.setPen(line);
                canvas.setBrush(Qt::NoBrush);
            }
        }
    }

    // One end of the court: its baseline and the direction into the court.
    struct Side {
        double baseline;
        double into;
    };
    std::vector<Side> sides;
    // Picks the ends whose element at this distance from the baseline is visible. Half of a 28 m
    // court with distance 1.6 keeps the left end (3.6 <= 16) and drops the right (28.4).
    const auto collect = [&](double distance) {
        std::vector<Side> list;
        if (visible(at(left, 1, distance)))
            list.push_back({ left, 1 });
        if (visible(at(right, -1, distance)))
            list.push_back({ right, -1 });
        return list;
    };

    if (showThreePoint) {
        // The arc is fitted to the ends of the straight corner lines, 2.9 m from the baseline,
        // rather than read from threePointArcRadius. On a 15 m wide court those ends lie 1.3 m and
        // 6.6 m from the rim, so the radius is about 6.73 m, and arc and lines meet whatever the
        // width.
        for (const Side& side : collect(rimFromBaseline)) {
            const QPointF rim = toScreen(at(side.baseline, side.into, rimFromBaseline), yc);
            const double endX = at(side.baseline, side.into, 2.9);
            const QPointF upper = toScreen(endX, top + cornerOffset);
            const QPointF lower = toScreen(endX, bottom - cornerOffset);
            const double r1 = std::hypot(upper.x() - rim.x(), upper.y() - rim.y());
            const double r2 = std::hypot(lower.x() - rim.x(), lower.y() - rim.y());
            const double a1 = std::atan2(upper.y() - rim.y(), upper.x() - rim.x());
            const double a2 = std::atan2(lower.y() - rim.y(), lower.x() - rim.x());
            const double radius = (r1 + r2) / 2;
            // The left arc runs from -1.38 to 1.38 rad, a sweep of 2.75. On the right the angles
            // are -1.77 and 1.77, and a2 - a1 = 3.53 would pass behind the basket, so the arc
            // starts at the lower end and takes the remaining 2.75 round the court side.
            if (side.into > 0)
                strokeArc(canvas, rim, radius, a1, a2 - a1);
            else
                strokeArc(canvas, rim, radius, a2, 2 * pi - (a2 - a1));
            canvas.drawLine(upper, toScreen(side.baseline, top + cornerOffset));
            canvas.drawLine(lower, toScreen(side.baseline, bottom - cornerOffset));
        }
    }

    // Keys share the right-baseline test of their fill.
    sides = { { left, 1 } };
    if (rightKey)
        sides.push_back({ right, -1 });

    if (showKeys) {
        for (const Side& side : sides)
            canvas.drawRect(keyRect(side.baseline, side.into));
        const double upperEdge = yc - keyWidth / 2;
        const double lowerEdge = yc + keyWidth / 2;
        QPen block(markingColor(), 3.0);
        block.setCapStyle(Qt::FlatCap);
        for (const Side& side : sides) {
            for (const double d : { 1.75, 3.85, 4.7 }) {
                const double x = at(side.baseline, side.into, d);
                const QPointF up = toScreen(x, upperEdge);
                const QPointF down = toScreen(x, lowerEdge);
                canvas.drawLine(up, up - QPointF(0, 3));
                canvas.drawLine(down, down + QPointF(0, 3));
            }
            // The thick pen serves this one pair of blocks; the thin one must be back before the
            // next side's lane marks and the free-throw lines.
            canvas.setPen(block);
            const double from = at(side.baseline, side.into, 2.6);
            const double to = at(side.baseline, side.into, 3.0);
            canvas.drawLine(toScreen(from, upperEdge - 0.075), toScreen(to, upperEdge - 0.075));
            canvas.drawLine(toScreen(from, lowerEdge + 0.075), toScreen(to, lowerEdge + 0.075));
            canvas.setPen(line);
        }
    }

    // Free-throw lines and circles hang on the baseline test of their side.
    for (const Side& side : sides) {
        const double x = at(side.baseline, side.into, backboardFromBaseline + freeThrowDistance);
        if (showFreeThrowLines)
            canvas.drawLine(
                toScreen(x, yc - freeThrowLength / 2), toScreen(x, yc + freeThrowLength / 2));
        if (showFreeThrowCircles) {
            const QPointF centre = toScreen(x, yc);
            const double r = freeThrowRadius * px;
            const bool isLeft = side.into > 0;
            // The solid half faces the centre of the court and the dashed half the basket, so the
            // start angles swap between the two ends.
            strokeArc(canvas, centre, r, isLeft ? -pi / 2 : pi / 2, pi);
            strokeDashedHalfCircle(canvas, centre, r, isLeft ? pi / 2 : -pi / 2);
            canvas.drawLine(
                toScreen(x, yc - freeThrowRadius), toScreen(side.baseline, yc - freeThrowRadius));
            canvas.drawLine(
                toScreen(x, yc + freeThrowRadius), toScreen(side.baseline, yc + freeThrowRadius));
        }
    }

    if (showNoCharge) {
        for (const Side& side : collect(rimFromBaseline)) {
            const double rimX = at(side.baseline, side.into, rimFromBaseline);
            const double boardX = at(side.baseline, side.into, backboardFromBaseline);
            // The semicircle is centred below the rim and opens towards the baseline; the two
            // straight lines carry its ends back to the backboard, 1.6 - 1.2 = 0.4 m.
            strokeArc(canvas, toScreen(rimX, yc), noChargeRadius * px,
                side.into > 0 ? -pi / 2 : pi / 2, pi);
            canvas.drawLine(
                toScreen(rimX, yc - noChargeRadius), toScreen(boardX, yc - noChargeRadius));
            canvas.drawLine(
                toScreen(rimX, yc + noChargeRadius), toScreen(boardX, yc + noChargeRadius));
        }
    }

    if (showBaskets) {
        for (const Side& side : collect(backboardFromBaseline)) {
            const double boardX = at(side.baseline, side.into, backboardFromBaseline);
            const double rimX = at(side.baseline, side.into, rimFromBaseline);
            canvas.drawLine(toScreen(boardX, yc - backboardWidth / 2),
                toScreen(boardX, yc + backboardWidth / 2));
            canvas.drawEllipse(toScreen(rimX, yc), rimDiameter / 2 * px, rimDiameter / 2 * px);
        }
    }
}

} // namespace velmora
