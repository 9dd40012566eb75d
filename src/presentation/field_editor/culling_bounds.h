#pragma once

#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include <QRectF>

#include <optional>

namespace velmora {

// Where an object lies for viewport culling, in field-normalised units (a QRectF from its left
// and top corner): a 0.08 square for players, balls and markers, a drawing's points grown by
// 0.01, a zone's bounds, a polygon's vertices, a lining's 0.01 band, a measure's span.
// `selectionCore` is the object's selection core in field units about its anchor (as the
// geometry lays it out), which an annotation's square is derived from.
QRectF cullingBoundsOf(const StrategyObject& object, const ObjectState& state,
    const std::optional<QRectF>& selectionCore);

} // namespace velmora
