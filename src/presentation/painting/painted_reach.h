#pragma once

#include "presentation/painting/strategy_renderer.h"

#include "data/models/field_configuration.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace velmora {

// What decides how far an object's paint reaches besides the object and its state: the same
// values StrategyRenderer::renderObject is given.
struct PaintReachContext {
    QString activityId;
    QSizeF canvasSize; // the field's base canvas, where the renderer paints
    FieldConfiguration configuration;
    double objectScale = 1.0; // the global object scale
    double viewRotation = 0.0; // radians
    double zoom = 1.0;
    SizeMultiplier sizeMultiplier; // none: 1 for every kind
};

// How far the renderer's paint of one object can reach, so that a repaint of what changed
// need not cover the whole view. UI thread (texts are measured with the renderer's caches).
namespace PaintedReach {

// A rectangle in the renderer's canvas coordinates that holds every pixel
// StrategyRenderer::renderObject can touch for `object` in `state` (shadows, numbers, labels,
// outlines and antialiased edges included), visible or not, under any pan; none when no bound
// is known (the caller then repaints everything).
std::optional<QRectF> ofObject(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state);

} // namespace PaintedReach

} // namespace velmora
