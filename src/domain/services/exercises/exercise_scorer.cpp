/*
 * Dispatches on the kind of truth, checks that the answer has the matching kind, and grades it.
 * Taps are graded by distance through band, picks by identity and then by the distance between the
 * two receivers, drawn runs by end point, starting direction and mean deviation together. Input
 * that cannot be measured ends as off with no distances, while a mismatched kind of answer throws.
 * The tolerance comes from the seed's reach, so the same miss can score differently on two
 * questions.
 */
#include "domain/services/exercises/exercise_scorer.h"

#include "domain/services/exercises/exercise_geometry.h"

#include "domain/animation/trajectory_math.h"

#include "core/platform_errors.h"

#include <algorithm>
#include <limits>

namespace velmora::exercises {

namespace {

constexpr double rightHeadingDeg = 30.0;
constexpr double closeHeadingDeg = 60.0;

const ExerciseResult offWithoutDistances { ExerciseOutcome::off, std::nullopt, std::nullopt,
    std::nullopt };

bool allPositionsFinite(const std::vector<Position>& points)
{
    return std::all_of(points.begin(), points.end(), isFinitePosition);
}

// The finite checks come before the measurement, so that no NaN distance ends up in the result.
ExerciseResult scoreTap(const ExerciseSeed& seed, const PositionTruth& truth, const TapAnswer& tap,
    const FieldConfiguration& field)
{
    if (!hasMeasurableField(field) || !isFinitePosition(tap.position)
        || !isFinitePosition(truth.position))
        return offWithoutDistances;
    const double d = metresBetween(tap.position, truth.position, field);
    return { band(seed.reach.tolerance, d), d, std::nullopt, std::nullopt };
}

ExerciseResult scorePick(const ExerciseSeed& seed, const ObjectTruth& truth, const PickAnswer& pick,
    const FieldConfiguration& field)
{
    // Identity is settled first, so a correct pick is right even when the option spots or the
    // field cannot be measured.
    if (pick.id == truth.objectId)
        return { ExerciseOutcome::right, std::nullopt, std::nullopt, std::nullopt };
    const Position* picked = seed.optionSpots.find(pick.id);
    const Position* receiver = seed.optionSpots.find(truth.objectId);
    if (!picked || !receiver || !hasMeasurableField(field) || !isFinitePosition(*picked)
        || !isFinitePosition(*receiver))
        return offWithoutDistances;
    const double d = metresBetween(*picked, *receiver, field);
    // A wrong receiver is close at best, which is why band, with its right result, is not used
    // here. With a tolerance of 3 m, picking a player 2 m from the true receiver is close and one
    // 4 m away is off.
    const auto outcome
        = d <= seed.reach.tolerance.metres ? ExerciseOutcome::close : ExerciseOutcome::off;
    return { outcome, d, std::nullopt, std::nullopt };
}

ExerciseResult scorePath(const ExerciseSeed& seed, const PathTruth& truth, const PathAnswer& stroke,
    const FieldConfiguration& field)
{
    // A stroke needs two points to have a direction, and the truth must not be empty because end()
    // reads its last point.
    if (stroke.points.size() < 2 || truth.points.empty() || !hasMeasurableField(field)
        || !allPositionsFinite(stroke.points) || !allPositionsFinite(truth.points))
        return offWithoutDistances;
    // The raw stroke is simplified and then sampled as a curve, so the measures below work on the
    // smoothed run. When simplification yields nothing, the drawn points are sampled instead.
    const std::optional<Trajectory> smoothed = trajectory_math::simplifyDragPath(stroke.points);
    const std::vector<Position> answer = trajectory_math::sampleCatmullRomPolyline(
        smoothed ? smoothed->knots() : stroke.points, 12);
    const double endError = metresBetween(answer.back(), truth.end(), field);
    const auto answerHeading = geometry::pathHeadingDeg(answer, field);
    const auto truthHeading = geometry::pathHeadingDeg(truth.points, field);
    std::optional<double> headingError;
    if (answerHeading && truthHeading)
        headingError = geometry::angleErrorDeg(*answerHeading, *truthHeading);
    const double deviation = geometry::meanDeviationM(answer, truth.points, field);
    const ExerciseOutcome endBand = band(seed.reach.tolerance, endError);
    // A missing heading counts as infinitely wrong, which makes the run off, while the result
    // still reports no heading error.
    const double h = headingError.value_or(std::numeric_limits<double>::infinity());
    ExerciseOutcome outcome = ExerciseOutcome::close;
    // Right needs all three measures to pass. Deviation can lower a run to close but never to off.
    // With a tolerance of 3 m, an end 2 m away at 20 degrees and a deviation of 4 m is close; the
    // same run at 70 degrees is off.
    if (endBand == ExerciseOutcome::right && h <= rightHeadingDeg
        && deviation <= seed.reach.tolerance.metres)
        outcome = ExerciseOutcome::right;
    else if (endBand == ExerciseOutcome::off || h > closeHeadingDeg)
        outcome = ExerciseOutcome::off;
    return { outcome, endError, headingError, deviation };
}

} // namespace

ExerciseOutcome band(const ExerciseTolerance& tolerance, double metres)
{
    if (metres <= tolerance.metres)
        return ExerciseOutcome::right;
    // NaN fails both comparisons and is the one value unequal to itself; without the last test it
    // would fall through to close.
    if (metres > 2.0 * tolerance.metres || !(metres == metres))
        return ExerciseOutcome::off;
    return ExerciseOutcome::close;
}

ExerciseResult score(
    const Exercise& exercise, const ExerciseAnswer& answer, const FieldConfiguration& field)
{
    const ExerciseSeed& seed = exercise.seed;
    const ExerciseTruth& truth = seed.truth;
    // A matching truth with the wrong kind of answer leaves the chain without returning and
    // reaches the throw at the end.
    if (const auto* position = std::get_if<PositionTruth>(&truth)) {
        if (const auto* tap = std::get_if<TapAnswer>(&answer))
            return scoreTap(seed, *position, *tap, field);
    } else if (const auto* path = std::get_if<PathTruth>(&truth)) {
        if (const auto* stroke = std::get_if<PathAnswer>(&answer))
            return scorePath(seed, *path, *stroke, field);
    } else if (const auto* object = std::get_if<ObjectTruth>(&truth)) {
        if (const auto* pick = std::get_if<PickAnswer>(&answer))
            return scorePick(seed, *object, *pick, field);
    } else if (const auto* branch = std::get_if<BranchTruth>(&truth)) {
        if (const auto* pick = std::get_if<PickAnswer>(&answer)) {
            // Branches have no place on the field, so there is no close and no distance to report.
            const auto outcome
                = pick->id == branch->branchId ? ExerciseOutcome::right : ExerciseOutcome::off;
            return { outcome, std::nullopt, std::nullopt, std::nullopt };
        }
    }
    throw ArgumentError(typeName(answer) + QStringLiteral(" does not answer ") + typeName(truth));
}

} // namespace velmora::exercises
