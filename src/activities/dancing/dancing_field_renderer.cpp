/*
 * Strokes the markings of a dance floor from its configuration. Sizes and switches are read first;
 * then the grid, zone lines, centre marks and wing markers are painted in that order, so the
 * stronger strokes lie over the faint grid. Positions are metres from the floor's corner. As there
 * is no run-off, the reported total size is the floor itself and its offset is zero, which must
 * stay in step.
 */
#include "activities/dancing/dancing_field_renderer.h"

#include "activities/kit/marking_units.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace velmora {

namespace {

// In pixels, so it is not multiplied by pixelsPerMeter as the centre circle's radius is.
constexpr double wingMarkerRadius = 6.0;

} // namespace

QSizeF DancingFieldRenderer::getTotalFieldDimensions() const
{
    return { fieldConfiguration().length(), fieldConfiguration().width() };
}

QPointF DancingFieldRenderer::getPlayableAreaPixelOffset() const
{
    return { 0, 0 };
}

void DancingFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF /*size*/) const
{
    PainterStateGuard guard(canvas);
    const FieldConfiguration& config = fieldConfiguration();
    const double spacing = numberProperty("gridSpacing", 2.0);
    const double frontZoneDepth = numberProperty("frontZoneDepth", 5.0);
    const double midZoneDepth = numberProperty("midZoneDepth", 10.0);
    const double wingOffset = numberProperty("wingOffset", 8.0);
    const double centerCircleRadius = numberProperty("centerCircleRadius", 0.5);
    const bool showGrid = boolProperty("showGrid", true);
    const bool showCenterMarks = boolProperty("showCenterMarks", true);
    const bool showStageZones = boolProperty("showStageZones", true);
    const bool showWingMarkers = boolProperty("showWingMarkers", true);

    const double L = config.length();
    const double W = config.width();
    const QColor marking = markingColor();
    const QPen mainPen(marking, 2.0, Qt::SolidLine, Qt::FlatCap);
    const QPen gridPen(withOpacity(marking, 0.3), 1.0, Qt::SolidLine, Qt::FlatCap);
    const QPen zonePen(withOpacity(marking, 0.5), 1.5, Qt::SolidLine, Qt::FlatCap);

    // A spacing of zero or less would never end; such a grid is not drawn.
    if (showGrid && spacing > 0)
        paintGrid(canvas, spacing, L, W, gridPen);

    if (showStageZones) {
        // Depths count from the edge at y = 0. On a 16 m wide floor the defaults 5 and 10 leave
        // bands of 5, 5 and 6 m.
        drawDashedLine(canvas, atMetres(0, frontZoneDepth), atMetres(L, frontZoneDepth), zonePen);
        drawDashedLine(canvas, atMetres(0, midZoneDepth), atMetres(L, midZoneDepth), zonePen);
    }

    if (showCenterMarks) {
        strokeStraight(canvas, atMetres(L / 2, 0), atMetres(L / 2, W), mainPen);
        strokeStraight(canvas, atMetres(0, W / 2), atMetres(L, W / 2), mainPen);
        strokeCircle(canvas, atMetres(L / 2, W / 2), centerCircleRadius * pixelsPerMeter, mainPen);
    }
    if (showWingMarkers) {
        // With L = 20, W = 16 and an offset of 8, the markers stand at x = 2 and x = 18, both at y
        // = 0.8. An offset above L / 2 puts them off the floor.
        strokeCircle(canvas, atMetres(L / 2 - wingOffset, 0.05 * W), wingMarkerRadius, mainPen);
        strokeCircle(canvas, atMetres(L / 2 + wingOffset, 0.05 * W), wingMarkerRadius, mainPen);
    }
}

} // namespace velmora
