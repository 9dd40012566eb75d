#pragma once

#include "domain/editor/handle_geometry.h"
#include "domain/editor/selection_shape.h"

#include "data/models/position.h"
#include "data/models/strategy_object.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// Where one object sits on the canvas in one frame, how large it is drawn, what selects it and
// which handles it offers. Canvas pixels unless noted.
struct ObjectGeometry {
    StrategyObjectType type = StrategyObjectType::player;
    Position position;
    double scale = 1.0; // the effective scale
    double zoom = 1.0;
    QSizeF fieldSize;
    SelectionShapePtr selection; // null for the minimal geometry
    std::optional<double> visualRadius;
    QPointF anchor; // the position on the canvas
    std::vector<HandleGeometry> handles;

    // The selection's own rectangle in field-normalised units (relative to a non-zero origin
    // it stays relative); nothing for circles, segments, no selection or an empty field size.
    std::optional<QRectF> selectionCoreBoundsNormalized() const;
    QString toString() const;
};

} // namespace velmora
