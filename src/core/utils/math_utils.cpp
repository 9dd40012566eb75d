/*
 * Compares doubles by absolute distance, not relative to their size, and writes times as UTC text.
 */
#include "core/utils/math_utils.h"

#include <cmath>

namespace velmora {

bool MathUtils::nearlyEqual(double a, double b, double tolerance)
{
    const double difference = std::abs(a - b);
    return !std::isnan(difference) && difference <= tolerance;
}

QString DateTimeExtensions::toUtcIso8601(const DateTime& time)
{
    return time.toUtc().toIso8601();
}

} // namespace velmora
