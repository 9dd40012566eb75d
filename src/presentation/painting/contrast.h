#pragma once

#include <cstdint>

namespace velmora {

// The WCAG contrast ratio of two ARGB colours, (L1 + 0.05) / (L2 + 0.05) with L1 the larger
// relative luminance; alpha is ignored. From 1 (equal) to 21 (black on white).
double contrastRatio(int64_t first, int64_t second);

} // namespace velmora
