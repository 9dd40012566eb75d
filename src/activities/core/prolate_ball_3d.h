#pragma once

#include "activities/core/perspective_3d.h"

#include <cstdint>
#include <vector>

class QPainter;

namespace velmora {

class StrategyObject;

// The oval ball of the first-person view: a shaded prolate spheroid lying in the ground plane
// along the context's rotation, semi-axis `a` along its length and radius `b` across (metres),
// with seam rings at the given fractions of `a` and three lacing stitches on top. Leaves the
// canvas state as it found it.
void renderProlateBall3D(QPainter& canvas, const StrategyObject& ball,
    const Perspective3DBallContext& context, double a, double b,
    const std::vector<double>& seamRingOffsets = { -0.35, 0.35 }, int64_t lacingColor = 0xFF000000);

} // namespace velmora
