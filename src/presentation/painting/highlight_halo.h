#pragma once

#include <algorithm>

namespace velmora {

// The sizes of the highlight ring around an object of body radius r.
struct HighlightHalo {
    double haloRadius = 0.0;
    double glowWidth = 0.0;
    double ringWidth = 0.0;

    static HighlightHalo forBodyRadius(double r)
    {
        return { 2.2 * r, 0.5 * r, std::clamp(r * 0.12, 1.5, 4.0) };
    }
};

} // namespace velmora
