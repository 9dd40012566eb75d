/*
 * Scales differences between normalised positions by the field's size in metres, separately along
 * x and y. The two per-axis factors feed deltaMeters, on which both distanceMeters and
 * endpointAtDistance build, so half-field mode and unusable sizes are handled in one place.
 */
#include "presentation/painting/field_measurement.h"

#include <cmath>

namespace velmora::FieldMeasurement {

namespace {

double usable(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace

double metersPerUnitX(const FieldConfiguration& configuration)
{
    const double length = usable(configuration.length());
    return configuration.isHalfFieldMode() ? length / 2 : length;
}

double metersPerUnitY(const FieldConfiguration& configuration)
{
    return usable(configuration.width());
}

QPointF deltaMeters(
    const FieldConfiguration& configuration, const Position& from, const Position& to)
{
    return QPointF((to.x() - from.x()) * metersPerUnitX(configuration),
        (to.y() - from.y()) * metersPerUnitY(configuration));
}

double distanceMeters(
    const FieldConfiguration& configuration, const Position& from, const Position& to)
{
    const QPointF d = deltaMeters(configuration, from, to);
    const double length = std::hypot(d.x(), d.y());
    return std::isfinite(length) ? length : 0.0;
}

Position endpointAtDistance(const FieldConfiguration& configuration, const Position& start,
    const Position& target, double meters)
{
    const double mx = metersPerUnitX(configuration);
    const double my = metersPerUnitY(configuration);
    // Both factors are divisors below, so a zero on either axis has to leave here.
    if (!std::isfinite(meters) || meters < 0 || mx == 0 || my == 0)
        return target;
    const QPointF d = deltaMeters(configuration, start, target);
    const double length = std::hypot(d.x(), d.y());
    // The direction is normalised in metres, not in field units, because the axes scale
    // differently. On a 100 by 50 field, 10 m from (0.5, 0.5) towards (0.5, 1) gives u = (0, 1)
    // and ends at y = 0.5 + 10 / 50 = 0.7.
    const QPointF u = length == 0 || !std::isfinite(length) ? QPointF(1, 0) : d / length;
    return Position(start.x() + u.x() * meters / mx, start.y() + u.y() * meters / my);
}

} // namespace velmora::FieldMeasurement
