#pragma once

#include "data/models/json_fwd.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <vector>

class QPainter;
class QPen;

// Area highlights and polygons, drawn from their own field-normalised properties: fill, a
// hatching in the stroke colour clipped to the zone, the outline and a centred label.
namespace velmora::ZonePainter {

struct ZoneStyle {
    int64_t fillColor = 0;
    int64_t strokeColor = 0;
    QString fillPattern = QStringLiteral("diagonal");
    double strokeWidth = 2.0;
    QString labelText;
};

// Missing bounds numbers take the defaults left 0, top 0, width 0.1, height 0.1.
void renderAreaHighlight(QPainter& canvas, QSizeF canvasSize, const Json& bounds,
    const ZoneStyle& style, double scale, double viewRotation);
// Vertices without finite x and y are skipped; fewer than 3 draw nothing.
void renderPolygonAnnotation(QPainter& canvas, QSizeF canvasSize, const Json& vertices,
    const ZoneStyle& style, double scale, double viewRotation);
// A zone's outline: sharp corners while their miter is at most outlineMiterLimit pen widths
// long, bevelled beyond.
inline constexpr double outlineMiterLimit = 4.0;
QPen outlinePen(int64_t color, double width);
// 45-degree lines 10 px apart, width 1, the colour at opacity 0.25; "crosshatch" adds the
// other diagonal; any other pattern draws none.
void drawPattern(QPainter& canvas, const QRectF& rect, const QString& pattern, int64_t color);

} // namespace velmora::ZonePainter
