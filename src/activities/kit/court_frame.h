#pragma once

#include "activities/kit/marking_units.h"

#include <QPointF>
#include <QRectF>

namespace velmora::court_frame {

// The drawing frame of the indoor courts (basketball, handball): the canvas reaches this many
// metres past the playable court on every side.
inline constexpr double surround = 2.0;

// Canvas metres to the drawing frame (the playable court's corner lies at (40, 40) px).
inline QPointF toScreen(double x, double y)
{
    return { x * px - surround * px, y * px - surround * px };
}

inline QRectF circleBounds(QPointF centre, double radius)
{
    return { centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius };
}

} // namespace velmora::court_frame
