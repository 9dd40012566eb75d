#include "activities/core/device_pixels.h"

#include <QPainter>

namespace velmora {

QTransform devicePixelTransform(const QPainter& painter)
{
    // The world, window-viewport and pixel-ratio transforms; what the device transform adds
    // beyond them is the redirection offset, which a reset painter keeps.
    return painter.combinedTransform();
}

} // namespace velmora
