#pragma once

namespace velmora {

// Small numeric helpers shared by the magnetism services, the animation pipeline and the canvas.
struct MathUtils {
    // a + (b - a) * t with t clamped into [0, 1]; a NaN t counts as 0.
    static double lerp(double a, double b, double t);
};

} // namespace velmora
