#pragma once

#include "activities/core/field_renderer_base.h"

#include <QColor>
#include <QPointF>

namespace velmora {

// Small helpers the marking painters of soccer, the net courts, the pool and the stages share.

// A point given in metres of the drawing frame, in pixels.
inline QPointF atMetres(double x, double y)
{
    return { x * FieldRendererBase::pixelsPerMeter, y * FieldRendererBase::pixelsPerMeter };
}

// The colour with its alpha replaced by `opacity` (0..1).
inline QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace velmora
