/*
 * Paints the tennis court at a fixed size, in pixels measured from the court's top left corner.
 * The configuration decides which markings appear, through courtType and the show flags, but does
 * not move them. The floor is painted first and the markings go over it.
 */
#include "activities/tennis/tennis_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace velmora {

namespace {

// The regulation court in pixels at 20 px per metre.
constexpr double courtLength = 475.4; // 23.77 m
constexpr double courtWidth = 219.4; // 10.97 m
constexpr double singlesTop = 27.4; // 1.37 m
constexpr double singlesBottom = 192; // 9.6 m
constexpr double leftServiceX = 109.7; // 5.485 m
// Mirrors leftServiceX: 475.4 - 109.7 = 365.7.
constexpr double rightServiceX = 365.7;
// Half of courtWidth. It equals leftServiceX only because 5.485 m is also half of 10.97 m; one is
// a y and the other an x, so keep them apart.
constexpr double centreY = 109.7;
constexpr double netX = 237.7; // 11.885 m
// Negative because the net reaches past the court's edge into the floor around it. netBottom does
// the same on the far side: 219.4 + 18.28 = 237.68.
constexpr double netTop = -18.28; // 0.914 m outside the sideline
constexpr double netBottom = 237.68;

} // namespace

TennisFieldRenderer::TennisFieldRenderer(
    FieldConfiguration configuration, TennisFieldConstants constants)
    : FieldRendererBase(std::move(configuration))
    , m_constants(std::move(constants))
{
}

QSizeF TennisFieldRenderer::getTotalFieldDimensions() const
{
    return { 27.77, 14.97 };
}

void TennisFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    // A missing property counts as doubles. "both" draws the same as "doubles", and an unknown
    // text sets neither flag, which leaves out the sidelines but not the markings further down.
    const QString courtType = textProperty("courtType", QStringLiteral("doubles"));
    const bool singlesOnly = courtType == u"singles";
    const bool withDoubles = courtType == u"doubles" || courtType == u"both";

    // Has to precede the markings, which would otherwise be covered by the floor.
    drawCanvasBackground(canvas);

    if (withDoubles) {
        // The rectangle closes at both ends, so it draws the end lines along with the doubles
        // sidelines.
        if (boolProperty("showDoublesSidelines", true))
            drawRect(canvas, QRectF(0, 0, courtLength, courtWidth), 1);
        if (boolProperty("showSinglesSidelines", true)) {
            drawLine(canvas, { 0, singlesTop }, { courtLength, singlesTop }, 1);
            drawLine(canvas, { 0, singlesBottom }, { courtLength, singlesBottom }, 1);
        }
    }
    if (singlesOnly && boolProperty("showSinglesSidelines", true))
        drawRect(canvas, QRectF(QPointF(0, singlesTop), QPointF(courtLength, singlesBottom)), 1);
    if (boolProperty("showBaselines", true)) {
        drawLine(canvas, { 0, 0 }, { 0, courtWidth }, 1);
        drawLine(canvas, { courtLength, 0 }, { courtLength, courtWidth }, 1);
    }
    if (boolProperty("showServiceLines", true)) {
        const double top = singlesOnly ? singlesTop : 0.0;
        const double bottom = singlesOnly ? singlesBottom : courtWidth;
        drawLine(canvas, { leftServiceX, top }, { leftServiceX, bottom }, 1);
        drawLine(canvas, { rightServiceX, top }, { rightServiceX, bottom }, 1);
    }
    if (boolProperty("showCenterServiceLine", true))
        drawLine(canvas, { leftServiceX, centreY }, { rightServiceX, centreY }, 1);
    if (boolProperty("showNet", true)) {
        drawLine(canvas, { netX, netTop }, { netX, netBottom }, 3);
        drawNetPost(canvas, { netX, netTop }, 3, markingColor());
        drawNetPost(canvas, { netX, netBottom }, 3, markingColor());
    }
    // Each mark runs 1 px to either side of centreY, 2 px in all, which is 0.1 m at 20 px per
    // metre.
    if (boolProperty("showCenterMark", true)) {
        drawLine(canvas, { 0, 108.7 }, { 0, 110.7 }, 1);
        drawLine(canvas, { courtLength, 108.7 }, { courtLength, 110.7 }, 1);
    }
}

} // namespace velmora
