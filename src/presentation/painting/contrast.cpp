/*
 * Divides the larger luminance by the smaller, so argument order doesn't matter; the added 0.05
 * prevents division by zero for black.
 */
#include "presentation/painting/contrast.h"

#include "activities/core/activity.h"

#include <algorithm>

namespace velmora {

double contrastRatio(int64_t first, int64_t second)
{
    const double a = ActivityIconColor::relativeLuminance(first);
    const double b = ActivityIconColor::relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace velmora
