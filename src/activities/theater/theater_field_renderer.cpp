/*
 * Draws the stage markings from the configuration: sizes come from its length and width, offsets
 * and switches from its named properties. Distances are in metres and atMetres turns them into
 * canvas points. The stage fills the whole canvas, so the total size and the zero offset belong
 * together: a margin added to one needs the other changed as well.
 */
#include "activities/theater/theater_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace velmora {

QSizeF TheaterFieldRenderer::getTotalFieldDimensions() const
{
    return { fieldConfiguration().length(), fieldConfiguration().width() };
}

QPointF TheaterFieldRenderer::getPlayableAreaPixelOffset() const
{
    return { 0, 0 };
}

void TheaterFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const FieldConfiguration& config = fieldConfiguration();
    // The fallbacks repeat the values in TheaterFieldConstants, so a configuration lacking a
    // property still gives the standard stage.
    const double downstageDepth = numberProperty("downstageDepth", 3.0);
    const double centerStageDepth = numberProperty("centerStageDepth", 6.5);
    const double wingOffset = numberProperty("wingOffset", 6.0);
    const double centerCircleRadius = numberProperty("centerCircleRadius", 0.4);
    const double curtainLineOffset = numberProperty("curtainLineOffset", 1.0);
    const bool showCurtainLine = boolProperty("showCurtainLine", true);
    const bool showStageZones = boolProperty("showStageZones", true);
    const bool showCenterMark = boolProperty("showCenterMark", true);
    const bool showWingMarkers = boolProperty("showWingMarkers", true);
    const bool showEntranceMarkers = boolProperty("showEntranceMarkers", true);

    const double L = config.length();
    const double W = config.width();
    const QColor marking = markingColor();

    // This save is paired with the restore at the end of the method, so an early return between
    // them would leave the painter's stack unbalanced.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setBrush(Qt::NoBrush);
    if (showCurtainLine) {
        // Flat caps end a stroke exactly at its end points, so the line does not run over the
        // stage edge.
        canvas.setPen(QPen(marking, 3.0, Qt::SolidLine, Qt::FlatCap));
        canvas.drawLine(atMetres(0, curtainLineOffset), atMetres(L, curtainLineOffset));
    }
    if (showStageZones) {
        const QPen zonePen(withOpacity(marking, 0.6), 1.5, Qt::SolidLine, Qt::FlatCap);
        drawDashedLine(canvas, atMetres(0, downstageDepth), atMetres(L, downstageDepth), zonePen);
        drawDashedLine(
            canvas, atMetres(0, centerStageDepth), atMetres(L, centerStageDepth), zonePen);
    }
    const QPen markPen(marking, 2.0, Qt::SolidLine, Qt::FlatCap);
    // The cross has arms of 0.5 m and the circle a default radius of 0.4 m, so the arms stick out
    // 0.1 m. strokeCircle takes pixels, hence the conversion of the radius.
    if (showCenterMark) {
        strokeStraight(canvas, atMetres(L / 2 - 0.5, W / 2), atMetres(L / 2 + 0.5, W / 2), markPen);
        strokeStraight(canvas, atMetres(L / 2, W / 2 - 0.5), atMetres(L / 2, W / 2 + 0.5), markPen);
        strokeCircle(canvas, atMetres(L / 2, W / 2), centerCircleRadius * pixelsPerMeter, markPen);
    }
    // On a 15 x 10 m stage the wing marks sit at (1.5, 9) and (13.5, 9). Their radius is 6 px
    // whatever the stage size.
    if (showWingMarkers) {
        strokeCircle(canvas, atMetres(L / 2 - wingOffset, 0.9 * W), 6.0, markPen);
        strokeCircle(canvas, atMetres(L / 2 + wingOffset, 0.9 * W), 6.0, markPen);
    }
    // Positions are shares of the stage, so they move with its size: (3, 1), (12, 1) and (7.5, 9)
    // at 15 x 10 m. Half opacity and a smaller radius set them apart from the wing marks.
    if (showEntranceMarkers) {
        const QPen entrancePen(withOpacity(marking, 0.5), 1.5, Qt::SolidLine, Qt::FlatCap);
        strokeCircle(canvas, atMetres(0.2 * L, 0.1 * W), 5.0, entrancePen);
        strokeCircle(canvas, atMetres(0.8 * L, 0.1 * W), 5.0, entrancePen);
        strokeCircle(canvas, atMetres(L / 2, 0.9 * W), 5.0, entrancePen);
    }
    canvas.restore();
}

} // namespace velmora
