#pragma once

namespace velmora {

// A cubic Bézier easing curve from (0, 0) to (1, 1) through the control points (a, b) and
// (c, d): `transform(t)` gives the eased progress for a linear progress t in 0..1 (clamped).
struct Cubic {
    double a = 0.0;
    double b = 0.0;
    double c = 1.0;
    double d = 1.0;

    double transform(double t) const;

    friend bool operator==(const Cubic&, const Cubic&) = default;
};

// The named curves the shell's motion uses.
namespace Curves {
inline constexpr Cubic linear { 0.0, 0.0, 1.0, 1.0 };
inline constexpr Cubic ease { 0.25, 0.1, 0.25, 1.0 };
inline constexpr Cubic easeIn { 0.42, 0.0, 1.0, 1.0 };
inline constexpr Cubic easeOut { 0.0, 0.0, 0.58, 1.0 };
inline constexpr Cubic easeInOut { 0.42, 0.0, 0.58, 1.0 };
inline constexpr Cubic easeInCubic { 0.55, 0.055, 0.675, 0.19 };
inline constexpr Cubic easeOutCubic { 0.215, 0.61, 0.355, 1.0 };
inline constexpr Cubic easeInOutCubic { 0.645, 0.045, 0.355, 1.0 };
inline constexpr Cubic fastOutSlowIn { 0.4, 0.0, 0.2, 1.0 };
inline constexpr Cubic easeOutBack { 0.175, 0.885, 0.32, 1.275 };
inline constexpr Cubic easeInBack { 0.6, -0.28, 0.735, 0.045 };
} // namespace Curves

// The elastic-out curve (period 0.4): a spring that overshoots and settles at 1; 0 and 1 at
// the ends, t clamped.
double elasticOut(double t);

// Linear interpolation of two values at fraction t.
inline double lerpDouble(double from, double to, double t)
{
    return from + (to - from) * t;
}

} // namespace velmora
