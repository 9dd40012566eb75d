#include "core/animation/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

double evaluate(double p1, double p2, double m)
{
    return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
}

} // namespace

double Cubic::transform(double t) const
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // Bisection on the curve's x: monotonic in 0..1 for control x in 0..1, and exact enough
    // (about 1e-12) for pixels and tests alike.
    double start = 0.0;
    double end = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (start + end) / 2;
        const double x = evaluate(a, c, mid);
        if (std::abs(t - x) < 1e-12)
            return evaluate(b, d, mid);
        if (x < t)
            start = mid;
        else
            end = mid;
    }
    return evaluate(b, d, (start + end) / 2);
}

double elasticOut(double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    constexpr double period = 0.4;
    return std::pow(2.0, -10.0 * t)
        * std::sin((t - period / 4.0) * (2.0 * std::numbers::pi) / period)
        + 1.0;
}

} // namespace velmora
