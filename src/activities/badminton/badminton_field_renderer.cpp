/*
 * Draws the badminton court from fixed regulation positions, with the configuration choosing which
 * lines appear. The court type is split into a singles and a doubles flag, and "both" sets the
 * two. These flags and the show switches then decide which groups of lines are drawn and how far
 * they reach across. The net and its posts go on last, over the lines.
 */
#include "activities/badminton/badminton_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace velmora {

namespace {

// The regulation court, metres from its top-left corner.
constexpr double badmintonLength = 13.4;
constexpr double badmintonWidth = 6.1;
// Set in by the side alley on each side: 0.46 and 6.1 - 0.46 = 5.64.
constexpr double badmintonSinglesTop = 0.46;
constexpr double badmintonSinglesBottom = 5.64;
constexpr double badmintonNetX = 6.7;
// 1.98 m to each side of the net: 6.7 - 1.98 = 4.72 and 6.7 + 1.98 = 8.68.
constexpr double shortServiceLeft = 4.72;
constexpr double shortServiceRight = 8.68;
// 0.76 m inside each end line, so the right one is at 13.4 - 0.76 = 12.64.
constexpr double longServiceLeft = 0.76;
constexpr double longServiceRight = 12.64;
constexpr double badmintonCentreY = 3.05;

// The regulation 0.04 m line is under a pixel at this scale; keep it visible.
const double lineWidth = std::clamp(0.04 * FieldRendererBase::pixelsPerMeter, 1.5, 4.0);

} // namespace

BadmintonFieldRenderer::BadmintonFieldRenderer(
    FieldConfiguration configuration, BadmintonFieldConstants constants)
    : FieldRendererBase(std::move(configuration))
    , m_constants(std::move(constants))
{
}

QSizeF BadmintonFieldRenderer::getTotalFieldDimensions() const
{
    // 4 m more than the court in each direction, 17.4 by 10.1 m.
    return { badmintonLength + 4.0, badmintonWidth + 4.0 };
}

void BadmintonFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const QString courtType = textProperty("courtType", QStringLiteral("doubles"));
    const bool doubles = courtType == u"doubles" || courtType == u"both";
    const bool singles = courtType == u"singles" || courtType == u"both";

    drawCanvasBackground(canvas);

    if (boolProperty("showDoublesSidelines", true) && doubles)
        drawRect(
            canvas, QRectF(atMetres(0, 0), atMetres(badmintonLength, badmintonWidth)), lineWidth);
    if (boolProperty("showSinglesSidelines", true) && (singles || doubles)) {
        // Singles alone needs a closed rectangle of its own. Otherwise two long lines are enough,
        // since the doubles rectangle, when shown, supplies the ends.
        if (courtType == u"singles") {
            drawRect(canvas,
                QRectF(atMetres(0, badmintonSinglesTop),
                    atMetres(badmintonLength, badmintonSinglesBottom)),
                lineWidth);
        } else {
            drawLine(canvas, atMetres(0, badmintonSinglesTop),
                atMetres(badmintonLength, badmintonSinglesTop), lineWidth);
            drawLine(canvas, atMetres(0, badmintonSinglesBottom),
                atMetres(badmintonLength, badmintonSinglesBottom), lineWidth);
        }
    }
    if (boolProperty("showShortServiceLines", true)) {
        // The lines reach the outer sidelines only when doubles applies; for "both" the wider span
        // is used.
        const double top = doubles ? 0.0 : badmintonSinglesTop;
        const double bottom = doubles ? badmintonWidth : badmintonSinglesBottom;
        for (double x : { shortServiceLeft, shortServiceRight })
            drawLine(canvas, atMetres(x, top), atMetres(x, bottom), lineWidth);
    }
    if (boolProperty("showLongServiceLines", true) && doubles) {
        for (double x : { longServiceLeft, longServiceRight })
            drawLine(canvas, atMetres(x, 0), atMetres(x, badmintonWidth), lineWidth);
    }
    if (boolProperty("showCentreLines", true)) {
        // The centre line stops at the short service lines, so the stretch from 4.72 to 8.68
        // around the net stays open.
        drawLine(canvas, atMetres(0, badmintonCentreY),
            atMetres(shortServiceLeft, badmintonCentreY), lineWidth);
        drawLine(canvas, atMetres(shortServiceRight, badmintonCentreY),
            atMetres(badmintonLength, badmintonCentreY), lineWidth);
    }
    if (boolProperty("showNet", true)) {
        // Flat caps end the net exactly at the outer sidelines, where the posts are then set on
        // top.
        strokeLine(canvas, atMetres(badmintonNetX, 0), atMetres(badmintonNetX, badmintonWidth),
            2.5 * lineWidth, Qt::FlatCap, QColor(0x26, 0x32, 0x38));
        drawNetPost(canvas, atMetres(badmintonNetX, 0), 2.4, markingColor());
        drawNetPost(canvas, atMetres(badmintonNetX, badmintonWidth), 2.4, markingColor());
    }
}

} // namespace velmora
