#pragma once

#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/trajectory.h"

#include <optional>
#include <vector>

// The authored path of an object between two keyframes: smooth curves through knots (centripetal
// Catmull-Rom), positions at constant speed along a path fitted onto two keyframe positions, the
// drawn form of a path, and paths made from a pointer drag. Pure functions; lengths are in
// field-normalised units.
namespace velmora::trajectory_math {

// With 3 knots or more and more than 1 subdivision: the first knot, then `subdivisions` points
// per segment, ending exactly on the last knot (1 + (n - 1) * subdivisions points). Otherwise
// the knots themselves.
std::vector<Position> sampleCatmullRomPolyline(
    const std::vector<Position>& knots, int subdivisions = 12);

// Where an object is at t in [0, 1] between two keyframes: along the end state's incoming path
// when it has more than one knot, else on the straight line. t outside [0, 1] is clamped, a NaN
// or infinite t counts as 0.
Position interpolateObjectPosition(const ObjectState& start, const ObjectState& end, double t);

// The point at t along the path, by arc length, with the path fitted so that its first knot lies
// on `start` and its last on `end` (a closed path is only moved).
Position evaluateTrajectory(
    const Trajectory& trajectory, const Position& start, const Position& end, double t);

// A path fitted between two keyframe positions, ready to be evaluated many times: the arc-length
// table is built once. pointAt(t) is evaluateTrajectory(trajectory, start, end, t).
class FittedTrajectory {
public:
    FittedTrajectory(const Trajectory& trajectory, const Position& start, const Position& end);
    Position pointAt(double t) const;

private:
    enum class Mode { straight, smooth, polyline };
    Mode m_mode = Mode::straight;
    std::vector<Position> m_points; // the smooth curve's points, or the knots
    std::vector<double> m_lengths; // smooth: arc length up to each point; polyline: each piece
    double m_total = 0.0;
    Position m_start;
    Position m_end;
    double m_a = 1.0, m_b = 0.0, m_tx = 0.0, m_ty = 0.0;
    bool m_translationOnly = false;
};

// The path as drawn between two keyframe positions: the mapped knots of a polyline, a smooth
// curve of 12 points per segment for a Catmull-Rom path; empty with fewer than 2 knots.
std::vector<Position> projectTrajectoryForRender(
    const Trajectory& trajectory, const Position& start, const Position& end);

// A Catmull-Rom path from a drag trail: smoothed (3-point moving average), then simplified
// (Ramer-Douglas-Peucker, tolerance 0.003). Nothing for fewer than 2 points.
std::optional<Trajectory> simplifyDragPath(const std::vector<Position>& points);

// True when the knots are nearly a straight line: deviation below 3 % of the chord and length
// below 105 % of it (always true for 2 knots or fewer, or a closed path).
bool isStraightEnough(const std::vector<Position>& knots);

// simplifyDragPath, unless the result is nearly straight: then nothing (the object moves
// straight).
std::optional<Trajectory> buildCurvyTrajectory(const std::vector<Position>& points);

} // namespace velmora::trajectory_math
