#include "activities/core/mowing_bands.h"

#include <algorithm>
#include <cmath>

namespace velmora {

QString toString(StripeDirection direction)
{
    return enumText(direction);
}

int mowingBandCount(bool symmetric, double length, double bandWidth)
{
    // NaN fails both comparisons and lands here too.
    if (!(length > 0) || !(bandWidth > 0))
        return 1;
    const double bands = length / bandWidth;
    // Far beyond any field: keep the conversion defined.
    constexpr double limit = 1e6;
    if (symmetric) {
        const double half = std::round((std::min(bands, limit) - 1) / 2);
        return static_cast<int>(2 * half + 1);
    }
    return std::max(1, static_cast<int>(std::round(std::min(bands, limit))));
}

} // namespace velmora
