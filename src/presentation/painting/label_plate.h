#pragma once

#include <cstdint>

namespace velmora {

// The plate behind a label, chosen against the ink: a light plate for dark ink, a dark plate
// for light ink.
enum class LabelPlate { light, dark };

namespace LabelPlates {
// The plate's fill, ARGB.
int64_t plateColor(LabelPlate plate);
// Light when the ink's contrast against white is at least 3, else dark.
LabelPlate forInk(int64_t ink);
LabelPlate forContrastAgainstWhite(double ratio);
// The ink with its opacity replaced by 0.45 on the dark plate and 0.2 on the light one.
int64_t rim(LabelPlate plate, int64_t ink);
} // namespace LabelPlates

} // namespace velmora
