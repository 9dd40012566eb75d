#include "activities/synchronized_swimming/synchronized_swimming_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace velmora {

double SynchronizedSwimmingFieldRenderer::deckMargin() const
{
    return numberProperty("poolDeckMargin", 3.0);
}

QSizeF SynchronizedSwimmingFieldRenderer::getTotalFieldDimensions() const
{
    const double d = deckMargin();
    return { fieldConfiguration().length() + 2 * d, fieldConfiguration().width() + 2 * d };
}

QPointF SynchronizedSwimmingFieldRenderer::getPlayableAreaPixelOffset() const
{
    const double d = deckMargin();
    return { d * pixelsPerMeter, d * pixelsPerMeter };
}

void SynchronizedSwimmingFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const FieldConfiguration& config = fieldConfiguration();
    const double laneCount = numberProperty("laneCount", 8);
    const double laneWidth = numberProperty("laneWidth", 2.5);
    const double depth1 = numberProperty("depth1mZone", 8.0);
    const double depth2 = numberProperty("depth2mZone", 16.0);
    const double g = numberProperty("gridSpacing", 2.5);
    const bool showPoolOutline = boolProperty("showPoolOutline", true);
    const bool showLaneMarkers = boolProperty("showLaneMarkers", true);
    const bool showCenterLine = boolProperty("showCenterLine", true);
    const bool showDepthZones = boolProperty("showDepthZones", true);
    const bool showFormationGrid = boolProperty("showFormationGrid", true);
    const bool showPoolDeck = boolProperty("showPoolDeck", true);
    const int64_t waterLight = colorProperty("waterColorLight", 0xFF7FDBFF);
    const int64_t waterDeep = colorProperty("waterColorDeep", 0xFF0074D9);
    const int64_t deckColor = colorProperty("poolDeckColor", 0xFFE8DCC4);

    const double L = config.length();
    const double W = config.width();
    const QColor marking = markingColor();
    const QRectF area = renderCanvasRect();
    const QColor deck = toColor(deckColor);
    // An opaque deck covers the whole canvas, rounded background included.
    if (!showPoolDeck || deck.alpha() < 255)
        drawCanvasBackground(canvas);

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    if (showPoolDeck)
        canvas.fillRect(area, deck);
    const QRectF water(atMetres(0, 0), atMetres(L, W));
    QLinearGradient gradient(atMetres(0, 0), atMetres(0, W));
    gradient.setColorAt(0, toColor(waterLight));
    gradient.setColorAt(1, toColor(waterDeep));
    canvas.fillRect(water, gradient);
    canvas.setBrush(Qt::NoBrush);
    if (showPoolOutline) {
        canvas.setPen(QPen(marking, 4.0, Qt::SolidLine, Qt::FlatCap));
        canvas.drawRect(water);
    }
    // A spacing of zero or less would never end; such a grid is not drawn.
    if (showFormationGrid && g > 0)
        paintGrid(
            canvas, g, L, W, QPen(withOpacity(marking, 0.2), 1.0, Qt::SolidLine, Qt::FlatCap));
    if (showLaneMarkers && laneCount > 1) {
        const QPen lanePen(marking, 1.5, Qt::SolidLine, Qt::FlatCap);
        for (int i = 1; i < laneCount; ++i)
            strokeStraight(canvas, atMetres(i * laneWidth, 0), atMetres(i * laneWidth, W), lanePen);
    }
    if (showCenterLine)
        strokeStraight(canvas, atMetres(L / 2, 0), atMetres(L / 2, W),
            QPen(marking, 2.0, Qt::SolidLine, Qt::FlatCap));
    canvas.restore();
    if (showDepthZones) {
        const QPen zonePen(withOpacity(marking, 0.4), 1.5, Qt::SolidLine, Qt::FlatCap);
        drawDashedLine(canvas, atMetres(0, depth1), atMetres(L, depth1), zonePen);
        drawDashedLine(canvas, atMetres(0, depth2), atMetres(L, depth2), zonePen);
    }
}

} // namespace velmora
