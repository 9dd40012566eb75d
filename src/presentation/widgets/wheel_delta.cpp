#include "presentation/widgets/wheel_delta.h"

#include <QWheelEvent>

namespace velmora {

QPointF wheelDelta(const QWheelEvent& event)
{
    const QPoint pixels = event.pixelDelta();
    return -QPointF(pixels.isNull() ? event.angleDelta() : pixels);
}

} // namespace velmora
