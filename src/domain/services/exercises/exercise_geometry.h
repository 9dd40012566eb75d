#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "data/models/object_state.h"

#include <optional>
#include <vector>

// Plane geometry shared by the generator and the scorer. Positions are field fractions,
// distances field metres, headings degrees from -180 to 180 (0 along the length, 90 along the
// width).
namespace velmora::exercises::geometry {

// The true run between two keyframes: the drawn incoming path of the later state when it
// projects to two points or more, else the two positions.
std::vector<Position> truthPath(const ObjectState& from, const ObjectState& to);

Position clampTo(const Position& p, const FieldRect& rect);
// p mirrored through c, clamped into the rectangle.
Position reflect(const Position& p, const Position& c, const FieldRect& rect);
// The point d metres from a towards b (behind a when d is negative), clamped; a itself when the
// two are less than 1 cm apart.
Position along(const Position& a, const Position& b, const FieldConfiguration& field,
    const FieldRect& rect, double d);

double pathLengthM(const std::vector<Position>& points, const FieldConfiguration& field);
// None when the two are less than 1 cm apart on both axes.
std::optional<double> headingDeg(
    const Position& a, const Position& b, const FieldConfiguration& field);
// The heading over the first fifth of the run; none for a run shorter than 1 cm.
std::optional<double> pathHeadingDeg(
    const std::vector<Position>& points, const FieldConfiguration& field);
// 0 to 180.
double angleErrorDeg(double a, double b);

double pointToSegmentM(
    const Position& p, const Position& a, const Position& b, const FieldConfiguration& field);
// Infinity for an empty run.
double pointToPolylineM(
    const Position& p, const std::vector<Position>& run, const FieldConfiguration& field);
// The mean distance of the samples from the run; infinity without samples.
double meanDeviationM(const std::vector<Position>& samples, const std::vector<Position>& run,
    const FieldConfiguration& field);

} // namespace velmora::exercises::geometry
