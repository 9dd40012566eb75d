/*
 * Provides the distances, headings and constructed points that exercises are built from and
 * measured with. Positions are fractions of the field, so x differences are scaled by its length
 * and y differences by its width before anything is measured in metres; clampTo and reflect stay
 * in fractions. Points made by reflect and along pass through clampTo, and the deviation functions
 * build on each other from segment to polyline to mean.
 */
#include "domain/services/exercises/exercise_geometry.h"

#include "domain/animation/trajectory_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velmora::exercises::geometry {

namespace {

// In metres; shorter displacements are treated as having no direction.
constexpr double centimetre = 0.01;

} // namespace

std::vector<Position> truthPath(const ObjectState& from, const ObjectState& to)
{
    const auto& trajectory = to.trajectoryIn();
    // The drawn trajectory counts only if it has two knots and still two points once projected
    // between the actual end positions; otherwise the run is the straight line.
    if (trajectory && trajectory->knots().size() >= 2) {
        auto drawn = trajectory_math::projectTrajectoryForRender(
            *trajectory, from.position(), to.position());
        if (drawn.size() >= 2)
            return drawn;
    }
    return { from.position(), to.position() };
}

Position clampTo(const Position& p, const FieldRect& rect)
{
    // std::clamp requires low <= high. The max upholds that for an inverted rectangle, which
    // collapses to its left or top edge.
    return { std::clamp(p.x(), rect.left, std::max(rect.left, rect.right)),
        std::clamp(p.y(), rect.top, std::max(rect.top, rect.bottom)) };
}

Position reflect(const Position& p, const Position& c, const FieldRect& rect)
{
    // Point reflection through c: 0.7 mirrored at 0.5 gives 0.3. Clamping can bring the result
    // nearer to c than p was.
    return clampTo({ 2.0 * c.x() - p.x(), 2.0 * c.y() - p.y() }, rect);
}

// Goes d metres from a in the direction of b, or backwards for a negative d. On a 40 m long field,
// from x 0.5 towards 0.75 at equal y, a d of -4 gives 0.5 - 4/40 = 0.4.
Position along(const Position& a, const Position& b, const FieldConfiguration& field,
    const FieldRect& rect, double d)
{
    const double dxM = (b.x() - a.x()) * field.length();
    const double dyM = (b.y() - a.y()) * field.width();
    const double distance = std::sqrt(dxM * dxM + dyM * dyM);
    // Written as a negation so that a NaN distance also returns a, here without clamping.
    if (!(distance >= centimetre))
        return a;
    const double ux = dxM / distance;
    const double uy = dyM / distance;
    return clampTo({ a.x() + ux * d / field.length(), a.y() + uy * d / field.width() }, rect);
}

double pathLengthM(const std::vector<Position>& points, const FieldConfiguration& field)
{
    double total = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        total += metresBetween(points[i - 1], points[i], field);
    return total;
}

std::optional<double> headingDeg(
    const Position& a, const Position& b, const FieldConfiguration& field)
{
    const double dx = (b.x() - a.x()) * field.length();
    const double dy = (b.y() - a.y()) * field.width();
    if (!(std::abs(dx) >= centimetre) && !(std::abs(dy) >= centimetre))
        return std::nullopt;
    // 0 points along growing x and 90 along growing y, within -180 to 180.
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

std::optional<double> pathHeadingDeg(
    const std::vector<Position>& points, const FieldConfiguration& field)
{
    if (points.size() < 2)
        return std::nullopt;
    const double length = pathLengthM(points, field);
    if (!(length >= centimetre))
        return std::nullopt;
    // The heading is taken from the start to the point a fifth of the way along, so a later bend
    // does not affect it. For segments of 1 m and 9 m the target is 2 m, reached at t = 1/9 of the
    // second one.
    const double target = 0.2 * length;
    double walked = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Position& start = points[i - 1];
        const Position& end = points[i];
        const double segment = metresBetween(start, end, field);
        if (walked + segment >= target) {
            // A segment of zero length takes t = 1, which avoids dividing by zero.
            const double t
                = segment > 0.0 ? std::clamp((target - walked) / segment, 0.0, 1.0) : 1.0;
            const Position p { start.x() + t * (end.x() - start.x()),
                start.y() + t * (end.y() - start.y()) };
            return headingDeg(points.front(), p, field);
        }
        walked += segment;
    }
    return headingDeg(points.front(), points.back(), field);
}

double angleErrorDeg(double a, double b)
{
    double d = std::abs(a - b);
    // Removes full turns first, then takes the shorter way round: 350 and 10 differ by 340, which
    // becomes 20.
    d = d - 360.0 * std::floor(d / 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

double pointToSegmentM(
    const Position& p, const Position& a, const Position& b, const FieldConfiguration& field)
{
    // Projecting in metres matters, because a fraction of the length and one of the width are
    // different distances and would skew the nearest point.
    const double px = p.x() * field.length(), py = p.y() * field.width();
    const double ax = a.x() * field.length(), ay = a.y() * field.width();
    const double bx = b.x() * field.length(), by = b.y() * field.width();
    const double ex = bx - ax, ey = by - ay;
    const double squared = ex * ex + ey * ey;
    // Clamping t keeps the nearest point between the ends; a segment without length uses a.
    const double t
        = squared > 0.0 ? std::clamp(((px - ax) * ex + (py - ay) * ey) / squared, 0.0, 1.0) : 0.0;
    const double dx = px - (ax + t * ex), dy = py - (ay + t * ey);
    return std::sqrt(dx * dx + dy * dy);
}

double pointToPolylineM(
    const Position& p, const std::vector<Position>& run, const FieldConfiguration& field)
{
    // Infinity makes a missing run worse than any real distance, instead of a perfect match at 0.
    if (run.empty())
        return std::numeric_limits<double>::infinity();
    if (run.size() == 1)
        return metresBetween(p, run.front(), field);
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < run.size(); ++i)
        least = std::min(least, pointToSegmentM(p, run[i - 1], run[i], field));
    return least;
}

// Measures one way only, from the samples to the run: samples 1 m and 3 m off give 2 m, and a
// stretch of the run with no sample near it adds nothing.
double meanDeviationM(const std::vector<Position>& samples, const std::vector<Position>& run,
    const FieldConfiguration& field)
{
    if (samples.empty())
        return std::numeric_limits<double>::infinity();
    double total = 0.0;
    for (const Position& sample : samples)
        total += pointToPolylineM(sample, run, field);
    return total / static_cast<double>(samples.size());
}

} // namespace velmora::exercises::geometry
