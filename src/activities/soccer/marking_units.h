#pragma once

#include "activities/core/field_renderer_base.h"

#include <QColor>
#include <QPainterPath>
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

// Lines every `spacing` metres strictly inside a length x width floor (none on its edges), as one
// path to stroke at once. `spacing` must be above 0.
inline QPainterPath gridPath(double spacing, double length, double width)
{
    QPainterPath grid;
    for (int i = 1; i * spacing < length; ++i) {
        grid.moveTo(atMetres(i * spacing, 0));
        grid.lineTo(atMetres(i * spacing, width));
    }
    for (int i = 1; i * spacing < width; ++i) {
        grid.moveTo(atMetres(0, i * spacing));
        grid.lineTo(atMetres(length, i * spacing));
    }
    return grid;
}

} // namespace velmora
