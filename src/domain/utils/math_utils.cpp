/*
 * Interpolates linearly, testing for NaN first because std::clamp would not replace it.
 */
#include "domain/utils/math_utils.h"

#include <algorithm>
#include <cmath>

namespace velmora {

double MathUtils::lerp(double a, double b, double t)
{
    const double clamped = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    return a + (b - a) * clamped;
}

} // namespace velmora
