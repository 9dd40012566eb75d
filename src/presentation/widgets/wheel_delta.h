#pragma once

#include <QPointF>

class QWheelEvent;

namespace velmora {

// A wheel event as (dx, dy) in logical pixels, positive when scrolling right and down (Qt's
// deltas are positive away from the user): the pixel delta when the device gives one, else the
// angle delta taken as pixels.
QPointF wheelDelta(const QWheelEvent& event);

} // namespace velmora
