/*
 * Paints the gridiron by turning metre positions into screen points and laying the markings down
 * in a fixed order, later layers covering earlier ones. drawFieldMarkings reads its dimensions and
 * switches as named properties with fallbacks, derives the key x positions once, then draws step
 * by step, with helpers for numerals and goal posts. In half-field mode the steps skip what lies
 * right of midfield or end their lines there. Line widths and pylon sizes are fixed numbers, not
 * metres, so they do not follow the field's dimensions.
 */
#include "activities/american_football/american_football_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Slack in metres for comparing positions that should coincide but may differ by rounding.
constexpr double epsilon = 0.000001;
constexpr QRgb pylonOrange = 0xFFFF6D00;
constexpr QRgb postAmber = 0xFFFFC107;
constexpr QRgb postBlue = 0xFF1565C0;

QColor withOpacityScaled(QColor color, double opacity)
{
    // Scaling keeps any transparency the colour already has: an alpha of 0.5 at 0.55 gives 0.275
    // rather than 0.55.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// The colour moved `t` of the way toward opaque black.
QColor towardBlack(const QColor& color, double t)
{
    // Alpha heads for 255 while the colour channels head for 0, so a translucent colour also grows
    // more solid. At t = 0.22 a green of 122 becomes 122 - 26.84, rounded to 95.
    auto mix = [t](int channel, int target) {
        return static_cast<int>(std::lround(channel + (target - channel) * t));
    };
    return QColor(
        mix(color.red(), 0), mix(color.green(), 0), mix(color.blue(), 0), mix(color.alpha(), 255));
}

QPen outlinePen()
{
    QPen pen(QColor(0, 0, 0, static_cast<int>(std::lround(0.6 * 255))));
    pen.setWidthF(1);
    return pen;
}

} // namespace

double AmericanFootballFieldRenderer::goalZoneDepth() const
{
    return numberProperty("endZoneDepth", 9.144);
}

void AmericanFootballFieldRenderer::drawNumeral(QPainter& canvas, const QString& text,
    const QFont& font, const QColor& color, int arrowDirection, QPointF center, double arrowSize,
    double rotation) const
{
    const QFontMetricsF metrics(font, canvas.device());
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    // The guard undoes the move, turn, font and pen on return, so one numeral's transform does not
    // carry into the next.
    PainterStateGuard guard(canvas);
    canvas.translate(center);
    // A half turn is a point reflection; as a scale it keeps the text on the glyph cache's fast
    // path instead of drawing rotated outlines.
    if (rotation == std::numbers::pi)
        canvas.scale(-1, -1);
    else
        canvas.rotate(rotation * 180.0 / std::numbers::pi);
    canvas.setFont(font);
    canvas.setPen(color);
    // The box is centred on the origin, which translate has put at the numeral's centre;
    // TextDontClip keeps glyphs that overhang the measured box whole.
    canvas.drawText(QRectF(-width / 2, -height / 2, width, height),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    if (arrowDirection != 0) {
        const double d = arrowDirection;
        const double a = arrowSize;
        // The sign of arrowDirection picks the side. For text 40 wide, size 10 and direction 1,
        // the base is at 20 + 9 = 29 and the tip at 37.
        const double baseX = d * (width / 2 + 0.9 * a);
        const QPointF triangle[]
            = { { d * (width / 2 + 0.9 * a + 0.8 * a), 0 }, { baseX, -a / 2 }, { baseX, a / 2 } };
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(color);
        canvas.drawPolygon(triangle, 3);
    }
}

void AmericanFootballFieldRenderer::drawGoalPost(
    QPainter& canvas, double x, double centerY, double postWidth) const
{
    // postWidth runs across the field in metres, half to each side of centerY; the bar thickness,
    // dots and square below have fixed sizes.
    const QPointF upper = toScreen(x, centerY - postWidth / 2);
    const QPointF lower = toScreen(x, centerY + postWidth / 2);
    canvas.setRenderHint(QPainter::Antialiasing);
    QPen bar(QColor::fromRgba(postAmber));
    bar.setWidthF(6);
    bar.setCapStyle(Qt::RoundCap);
    canvas.setPen(bar);
    canvas.drawLine(upper, lower);
    for (QPointF upright : { upper, lower }) {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(QColor::fromRgba(postAmber));
        canvas.drawEllipse(upright, 5, 5);
        canvas.setPen(outlinePen());
        canvas.setBrush(Qt::NoBrush);
        canvas.drawEllipse(upright, 5, 5);
    }
    const QPointF centre = toScreen(x, centerY);
    const QRectF square(centre.x() - 9, centre.y() - 9, 18, 18);
    canvas.fillRect(square, QColor::fromRgba(postBlue));
    canvas.setPen(outlinePen());
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(square);
}

void AmericanFootballFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    const FieldConfiguration& c = fieldConfiguration();
    const double length = c.length();
    const double width = c.width();
    const double ez = goalZoneDepth();
    const double spacing = numberProperty("yardLineSpacing", 4.572);
    const double hashInset = numberProperty("hashMarkInset", 21.564);
    const double hashLength = numberProperty("hashMarkLength", 0.61);
    const double border = numberProperty("borderWidth", 1.829);
    const double numeralInset = numberProperty("numeralInset", 10.9728);
    const double numeralHeight = numberProperty("numeralHeight", 1.8288);
    const double twoPointDistance = numberProperty("twoPointLineDistance", 1.8288);
    const double twoPointLength = numberProperty("twoPointLineLength", 0.9144);
    const double postWidth = numberProperty("goalPostWidth", 5.639);
    const bool showEndZones = boolProperty("showEndZones", true);
    const bool showYardLines = boolProperty("showYardLines", true);
    const bool showHashMarks = boolProperty("showHashMarks", true);
    const bool showYardNumbers = boolProperty("showYardNumbers", true);
    const bool showTwoPointLine = boolProperty("showTwoPointLine", true);
    const bool showBorder = boolProperty("showBorder", true);
    const bool showGoalPosts = boolProperty("showGoalPosts", true);
    const bool half = isHalfFieldMode();

    // Positions are in metres from the canvas corner, which lies 5 m outside the end line and
    // sideline. By default goalLeft is 14.144, midfield 59.864, goalRight 105.584 and endRight
    // 114.728.
    const double endLeft = 5;
    const double goalLeft = ez + 5;
    const double midfield = goalLeft + length / 2;
    const double goalRight = goalLeft + length;
    const double endRight = goalRight + ez;
    // The same point as midfield, (114.728 + 5) / 2 = 59.864, with the slack added so that a mark
    // lying exactly on midfield still counts as shown in half mode.
    const double mid = (endRight + 5) / 2 + epsilon;
    const double top = 5;
    const double bottom = width + 5;
    const double yc = width / 2 + 5;
    const double xRight = half ? midfield : endRight;
    auto shown = [half, mid](double x) { return !half || x <= mid; };
    auto screenRect = [this](double x1, double y1, double x2, double y2) {
        return QRectF(toScreen(x1, y1), toScreen(x2, y2));
    };

    // 1-2. Background and stripes between the goal lines.
    const QPainterPath background = drawCanvasBackground(canvas);
    drawMowingStripesOverBase(canvas,
        screenRect(goalLeft, top, half ? midfield : goalRight, bottom), fieldColor(), background,
        Qt::Vertical, spacing * px);

    // 3. End zones.
    if (showEndZones) {
        // The tint derives from the field colour, so it follows a recoloured field. The switch
        // governs this tint alone; end lines, goal lines and pylons stay when it is off.
        const QColor tint = towardBlack(fieldColor(), 0.22);
        fillRectAntialiased(canvas, screenRect(endLeft, top, goalLeft, bottom), tint);
        if (shown(goalRight))
            fillRectAntialiased(canvas, screenRect(goalRight, top, endRight, bottom), tint);
    }

    // 4. Border band.
    if (showBorder) {
        const QColor band = withOpacityScaled(markingColor(), 0.55);
        fillRectAntialiased(canvas, screenRect(endLeft - border, top - border, xRight, top), band);
        fillRectAntialiased(
            canvas, screenRect(endLeft - border, bottom, xRight, bottom + border), band);
        fillRectAntialiased(
            canvas, screenRect(endLeft - border, top - border, endLeft, bottom + border), band);
        // In half mode the right edge is midfield, not an end line, so the band stays open there.
        if (!half)
            fillRectAntialiased(canvas,
                screenRect(endRight, top - border, endRight + border, bottom + border), band);
    }

    // 5. Sidelines, end lines and goal lines.
    drawLine(canvas, toScreen(endLeft, top), toScreen(xRight, top), 4);
    drawLine(canvas, toScreen(endLeft, bottom), toScreen(xRight, bottom), 4);
    auto vertical = [&](double x, double strokeWidth) {
        drawLine(canvas, toScreen(x, top), toScreen(x, bottom), strokeWidth);
    };
    vertical(endLeft, 4);
    if (shown(endRight))
        vertical(endRight, 4);
    vertical(goalLeft, 4);
    if (shown(goalRight))
        vertical(goalRight, 4);

    // 6. Yard lines every `spacing`, heavier at midfield.
    if (showYardLines && spacing > 0) {
        // A spacing far below any real one would draw lines without end; a field this size
        // never needs more than a few hundred.
        constexpr int maxYardLines = 10000;
        for (int k = 1; k <= maxYardLines; ++k) {
            // Multiplying from the goal line keeps rounding from adding up over the lines.
            const double x = goalLeft + k * spacing;
            // The right goal line is left out, since it is already drawn: with the defaults k = 19
            // is the last line and k = 20 would land on it. The negated comparison also ends the
            // loop if a position is NaN.
            if (!(x < goalRight - epsilon) || (half && x > mid))
                break;
            // With the default spacing k = 10 falls on midfield and gets width 3; a spacing that
            // misses midfield gives no heavier line.
            vertical(x, std::abs(x - midfield) < epsilon ? 3 : 2.5);
        }
    }

    // 7. Hash marks for every yard that is not a multiple of five.
    if (showHashMarks) {
        const QColor color = markingColor();
        for (int i = 1; i <= 99; ++i) {
            const double x = goalLeft + i * yard;
            if (half && x > mid)
                break;
            // Multiples of five are where the default yard lines run, which leaves 80 yards with
            // marks on a full field.
            if (i % 5 == 0)
                continue;
            // Two inner rows centred on the inset and two short ones growing inward from the
            // sidelines. By default the upper inner mark runs from y = 26.259 to 26.869.
            const double spans[][2]
                = { { top + hashInset - hashLength / 2, top + hashInset + hashLength / 2 },
                      { bottom - hashInset - hashLength / 2, bottom - hashInset + hashLength / 2 },
                      { top, top + hashLength }, { bottom - hashLength, bottom } };
            for (const auto& span : spans)
                strokeLine(
                    canvas, toScreen(x, span[0]), toScreen(x, span[1]), 2, Qt::FlatCap, color);
        }
    }

    // 8. Numerals every ten yards, arrows toward the nearer goal line.
    if (showYardNumbers) {
        QFont font;
        // A pixel size of its own, not rounded to whole pixels: set as points for the device.
        const int dpi = canvas.device() ? canvas.device()->logicalDpiY() : 96;
        // Points are pixels * 72 / dpi, so 40 pixels at 96 dpi make 30 points. The two lower
        // bounds keep the size and the divisor above zero.
        font.setPointSizeF(std::max(0.01, numeralHeight * px) * 72.0 / std::max(1, dpi));
        font.setWeight(QFont::ExtraBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.08 * numeralHeight * px);
        const QColor color = withOpacityScaled(markingColor(), 0.9);
        const double arrowSize = numeralHeight * 0.35 * px;
        canvas.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 1; i <= 9; ++i) {
            const double x = goalLeft + i * 10 * yard;
            if (half && x > mid)
                break;
            // Counts up to 50 and back down: i = 3 gives 30, and i = 7 gives (10 - 7) * 10 = 30.
            const QString label = QString::number(i <= 5 ? i * 10 : (10 - i) * 10);
            const int direction = i < 5 ? -1 : (i == 5 ? 0 : 1);
            drawNumeral(canvas, label, font, color, direction,
                toScreen(x, bottom - numeralInset - numeralHeight / 2), arrowSize, 0);
            // The half turn of the upper row also turns its arrow round, so the direction is
            // negated to point to the same goal on screen: at i = 2 the value 1 passed here comes
            // out pointing left.
            drawNumeral(canvas, label, font, color, -direction,
                toScreen(x, top + numeralInset + numeralHeight / 2), arrowSize, std::numbers::pi);
        }
    }

    // 9. Two-point lines.
    if (showTwoPointLine) {
        const double x1 = goalLeft + twoPointDistance;
        drawLine(canvas, toScreen(x1, yc - twoPointLength / 2),
            toScreen(x1, yc + twoPointLength / 2), 2.5);
        if (shown(goalRight)) {
            const double x2 = goalRight - twoPointDistance;
            drawLine(canvas, toScreen(x2, yc - twoPointLength / 2),
                toScreen(x2, yc + twoPointLength / 2), 2.5);
        }
    }

    // 10. Pylons at the corners of the end zones, always drawn.
    std::vector<double> pylonXs { endLeft, goalLeft };
    // One test covers both right-hand positions, as the end line lies beyond the goal line. A full
    // field gets eight pylons, half mode four.
    if (shown(goalRight)) {
        pylonXs.push_back(goalRight);
        pylonXs.push_back(endRight);
    }
    for (double x : pylonXs)
        for (double y : { top, bottom }) {
            const QPointF p = toScreen(x, y);
            canvas.fillRect(QRectF(p.x() - 4.5, p.y() - 4.5, 9, 9), QColor::fromRgba(pylonOrange));
        }

    // 11. Goal posts on the end lines.
    if (showGoalPosts) {
        // The posts come last because they sit on the end lines and must cover them; the helper
        // also leaves its own pen and brush set on the canvas.
        drawGoalPost(canvas, endLeft, yc, postWidth);
        if (shown(endRight))
            drawGoalPost(canvas, endRight, yc, postWidth);
    }
}

} // namespace velmora
