#pragma once

#include "data/models/field_configuration.h"
#include "data/models/position.h"

#include <QPointF>

// Conversions between field-normalised positions and metres. A length or width that is not
// finite and above 0 counts as 0.
namespace velmora::FieldMeasurement {

// The field's length in metres (halved in half-field mode), or 0.
double metersPerUnitX(const FieldConfiguration& configuration);
// The field's width in metres, or 0.
double metersPerUnitY(const FieldConfiguration& configuration);
QPointF deltaMeters(
    const FieldConfiguration& configuration, const Position& from, const Position& to);
// 0 when not finite.
double distanceMeters(
    const FieldConfiguration& configuration, const Position& from, const Position& to);
// The point `meters` from start towards target (along +x when they coincide); the target
// unchanged for a negative or non-finite distance or a field without size.
Position endpointAtDistance(const FieldConfiguration& configuration, const Position& start,
    const Position& target, double meters);

} // namespace velmora::FieldMeasurement
