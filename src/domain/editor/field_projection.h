#pragma once

#include "data/models/position.h"

#include <QPointF>
#include <QSizeF>

#include <cstddef>
#include <optional>

namespace velmora {

// Maps field-normalised positions to points of the canvas on the screen and back, for one
// snapshot of the view: the field centre sits at the viewport centre plus the pan, and the view
// turns about the field centre. Immutable value; equality compares all five fields exactly.
struct FieldProjection {
    QSizeF viewportSize; // logical pixels
    QSizeF fieldSize; // canvas pixels
    double scale = 1.0;
    QPointF panOffset; // screen pixels
    double rotation = 0.0; // radians

    // A finite positive scale and positive sides (NaN fails).
    bool isUsable() const;
    // Computed whether or not the projection is usable.
    QPointF toCanvas(const Position& position) const;
    // The exact inverse of toCanvas; nothing when not usable.
    std::optional<Position> toField(QPointF screenPoint) const;

    friend bool operator==(const FieldProjection& a, const FieldProjection& b);
    std::size_t hash() const;
};

} // namespace velmora
