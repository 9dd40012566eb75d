/*
 * Checks how an answer to an exercise is graded as right, close or off, and which measurements
 * accompany the grade. Each test builds an exercise around a known truth, passes it with an answer
 * and the field to score, and reads the outcome with its optional distance, heading error and
 * deviation. Taps are judged by distance, picks by identity with nearness as a fallback for
 * receivers, and drawn runs by end point, direction and shape together. An answer of the wrong
 * type throws, whereas input that cannot be measured is simply off.
 */
#include "domain/services/exercises/exercise_scorer.h"

#include "exercise_fixtures.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::exercises {
namespace {

using namespace testing;

const FieldConfiguration field = fieldOf(100.0, 70.0);

// Turns metres into board fractions. The 100 and 70 must stay equal to the dimensions of the
// shared field above, or every distance in these tests shifts; strokeInto repeats them for the way
// back.
Position m(double x, double y)
{
    return { x / 100.0, y / 70.0 };
}

Exercise exerciseOf(ExerciseTruth truth, double tolerance = 3.0)
{
    // Only the truth and the tolerance matter to most tests; the rest is filler. There are no
    // option spots, so receiver tests must add their own.
    ExerciseSeed seed { "item", ExerciseKind::nextPosition, 0, { "a", false, {}, {}, false },
        std::move(truth), { { tolerance }, 0.0, 0.0, std::nullopt, false }, 1, {}, {} };
    return { seed, ExerciseLevel::recall, {} };
}

TEST(ExerciseScorerTest, BandsAtThreeMetres)
{
    const ExerciseTolerance t { 3.0 };
    // Both limits are inclusive: exactly 3 m is right and exactly twice that is still close.
    EXPECT_EQ(band(t, 3.0), ExerciseOutcome::right);
    EXPECT_EQ(band(t, 6.0), ExerciseOutcome::close);
    EXPECT_EQ(band(t, 6.01), ExerciseOutcome::off);
    // Comparisons with NaN are false, so a check written as "greater than the limit" would let it
    // pass as right; it has to land in off.
    EXPECT_EQ(band(t, std::numeric_limits<double>::quiet_NaN()), ExerciseOutcome::off);
}

TEST(ExerciseScorerTest, EveryPairingOfTruthAndAnswer)
{
    const std::vector<ExerciseTruth> truths { PositionTruth { m(50, 35) },
        PathTruth { { m(40, 35), m(50, 35) } }, ObjectTruth { "r" }, BranchTruth { "r" } };
    const std::vector<ExerciseAnswer> answers { TapAnswer { m(50, 35) },
        PathAnswer { { m(40, 35), m(50, 35) } }, PickAnswer { "r" } };
    // truth index -> the answer index that answers it (Pick answers both object and branch)
    const int fits[] = { 0, 1, 2, 2 };
    for (std::size_t t = 0; t < truths.size(); ++t) {
        for (std::size_t a = 0; a < answers.size(); ++a) {
            const Exercise exercise = exerciseOf(truths[t]);
            if (static_cast<int>(a) == fits[t]) {
                EXPECT_EQ(score(exercise, answers[a], field).outcome, ExerciseOutcome::right)
                    << typeName(truths[t]).toStdString();
                continue;
            }
            try {
                score(exercise, answers[a], field);
                // Reached only when the call above did not throw, so a silently accepted mismatch
                // fails the test.
                ADD_FAILURE() << "accepted " << typeName(answers[a]).toStdString();
            } catch (const ArgumentError& error) {
                EXPECT_EQ(error.message(),
                    typeName(answers[a]) + " does not answer " + typeName(truths[t]));
            }
        }
    }
    try {
        score(exerciseOf(PathTruth { { m(0, 0), m(1, 1) } }), TapAnswer {}, field);
        ADD_FAILURE();
    } catch (const ArgumentError& error) {
        // The loop builds its expected text from typeName and would follow a renamed type; this
        // literal fixes the actual wording.
        EXPECT_EQ(error.message(), "TapAnswer does not answer PathTruth");
    }
}

TEST(ExerciseScorerTest, TapsAndBranchPicks)
{
    const Exercise spot = exerciseOf(PositionTruth { m(50, 35) });
    struct Case {
        double dx;
        ExerciseOutcome outcome;
    };
    // the exact band edges are checked above: metres through field fractions are not exact
    for (const Case& c : { Case { 0.0, ExerciseOutcome::right },
             Case { 2.99, ExerciseOutcome::right }, Case { 3.01, ExerciseOutcome::close },
             Case { 5.99, ExerciseOutcome::close }, Case { 6.01, ExerciseOutcome::off } }) {
        const ExerciseResult result = score(spot, TapAnswer { m(50 + c.dx, 35) }, field);
        EXPECT_EQ(result.outcome, c.outcome) << c.dx;
        // The distance is reported for every outcome, off included, while heading and deviation
        // stay empty because a tap has neither.
        EXPECT_NEAR(*result.errorM, c.dx, 1e-9);
        EXPECT_FALSE(result.headingErrorDeg.has_value());
        EXPECT_FALSE(result.deviationM.has_value());
    }
    const Exercise call = exerciseOf(BranchTruth { "b_1" });
    EXPECT_EQ(score(call, PickAnswer { "b_1" }, field),
        (ExerciseResult { ExerciseOutcome::right, {}, {}, {} }));
    // Branches have no nearness: a wrong one is off, with no distance.
    EXPECT_EQ(score(call, PickAnswer { "main" }, field),
        (ExerciseResult { ExerciseOutcome::off, {}, {}, {} }));
}

TEST(ExerciseScorerTest, ReceiverPicks)
{
    Exercise pass = exerciseOf(ObjectTruth { "r" }, 4.0);
    pass.seed.kind = ExerciseKind::ballNext;
    pass.seed.optionSpots.set("r", m(50, 35));
    // The tolerance is 4 m here. A wrong receiver 2 m from the right one is close, never right;
    // one at 5 m is off although that lies within the 8 m close radius, so picks use the plain
    // tolerance as their limit.
    pass.seed.optionSpots.set("near", m(52, 35));
    pass.seed.optionSpots.set("far", m(55, 35));
    EXPECT_EQ(score(pass, PickAnswer { "r" }, field),
        (ExerciseResult { ExerciseOutcome::right, {}, {}, {} }));
    const ExerciseResult near = score(pass, PickAnswer { "near" }, field);
    EXPECT_EQ(near.outcome, ExerciseOutcome::close);
    EXPECT_NEAR(*near.errorM, 2.0, 1e-9);
    const ExerciseResult far = score(pass, PickAnswer { "far" }, field);
    EXPECT_EQ(far.outcome, ExerciseOutcome::off);
    EXPECT_NEAR(*far.errorM, 5.0, 1e-9);
    // A pick without a known spot cannot be measured, so it is off with an empty distance.
    EXPECT_EQ(score(pass, PickAnswer { "nobody" }, field),
        (ExerciseResult { ExerciseOutcome::off, {}, {}, {} }));
}

// A straight stroke of `lengthM` metres ending at `end`, coming in at `headingDeg`.
std::vector<Position> strokeInto(Position end, double headingDeg, double lengthM, int points = 2)
{
    const double rad = headingDeg * M_PI / 180.0;
    const double ex = end.x() * 100.0, ey = end.y() * 70.0;
    std::vector<Position> out;
    for (int i = 0; i < points; ++i) {
        // Runs from the full length at the first point down to 0 at the last, so the stroke ends
        // on the given point. It divides by points - 1 and therefore needs at least two points.
        const double back = lengthM * (1.0 - static_cast<double>(i) / (points - 1));
        out.push_back(m(ex - back * std::cos(rad), ey - back * std::sin(rad)));
    }
    return out;
}

TEST(ExerciseScorerTest, DrawnRuns)
{
    const Exercise run = exerciseOf(PathTruth { { m(40, 35), m(60, 35) } });
    struct Case {
        const char* name;
        std::vector<Position> stroke;
        ExerciseOutcome outcome;
    };
    // back and a little aside first, then along the true line to its end (a stroke that
    // doubles back on the very line is simplified away)
    std::vector<Position> reversed;
    // Walks from x 50 back to 40 while y drifts from 35 to 38; the second loop returns to y 35 at
    // x 60, so the stroke still ends on the true end.
    for (int x = 50; x >= 40; --x)
        reversed.push_back(m(x, 35 + 0.3 * (50 - x)));
    for (int x = 41; x <= 60; ++x)
        reversed.push_back(m(x, 38 - 0.15 * (x - 40)));
    // The truth runs 20 m along heading 0 with a 3 m tolerance. At 20 degrees an 8 m stroke begins
    // only 2.7 m aside and is right, though it starts well past the true start; a 30 m one begins
    // 10.3 m aside and drops to close. The end misses of 4.5 m and 7 m lie on either side of the 6
    // m close limit.
    const Case cases[] = {
        { "on the line", strokeInto(m(60, 35), 0, 20, 12), ExerciseOutcome::right },
        { "heading 20, near", strokeInto(m(60, 35), 20, 8), ExerciseOutcome::right },
        { "heading 20, strays", strokeInto(m(60, 35), 20, 30), ExerciseOutcome::close },
        { "heading 40", strokeInto(m(60, 35), 40, 20), ExerciseOutcome::close },
        { "heading 70", strokeInto(m(60, 35), 70, 20), ExerciseOutcome::off },
        { "ends close", strokeInto(m(64.5, 35), 0, 20), ExerciseOutcome::close },
        { "ends far", strokeInto(m(67, 35), 0, 20), ExerciseOutcome::off },
        { "starts backwards", reversed, ExerciseOutcome::off },
    };
    for (const Case& c : cases) {
        const ExerciseResult result = score(run, PathAnswer { c.stroke }, field);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_TRUE(result.errorM.has_value()) << c.name;
        EXPECT_TRUE(result.deviationM.has_value()) << c.name;
    }
    const ExerciseResult back = score(run, PathAnswer { reversed }, field);
    // The first fifth lies on the backward leg, 10 m back and 3 m aside, or about 163 degrees. The
    // end is exact and the stroke is at most 3 m from the line, so the heading alone makes it off.
    EXPECT_GT(*back.headingErrorDeg, 150.0);
    EXPECT_NEAR(*back.errorM, 0.0, 1e-6);
    // A single point has no direction, and even its distance to the end is left out.
    EXPECT_EQ(score(run, PathAnswer { { m(60, 35) } }, field),
        (ExerciseResult { ExerciseOutcome::off, {}, {}, {} }));
    // a truth shorter than a centimetre has no heading: off, even on the spot
    const Exercise still = exerciseOf(PathTruth { { m(60, 35), m(60.001, 35) } });
    const ExerciseResult undefined
        = score(still, PathAnswer { strokeInto(m(60, 35), 0, 10) }, field);
    EXPECT_EQ(undefined.outcome, ExerciseOutcome::off);
    EXPECT_FALSE(undefined.headingErrorDeg.has_value());
}

TEST(ExerciseScorerTest, UnmeasurableInputIsOffWithoutDistances)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparing with this whole result also proves the measurements are empty: a stored NaN would
    // not equal anything.
    const ExerciseResult off { ExerciseOutcome::off, {}, {}, {} };
    const Exercise spot = exerciseOf(PositionTruth { m(50, 35) });
    // The tap is exactly on the truth in fractions, yet a field without length gives no metres, so
    // it must not count as right.
    EXPECT_EQ(score(spot, TapAnswer { m(50, 35) }, fieldOf(0.0, 70.0)), off);
    EXPECT_EQ(score(spot, TapAnswer { m(50, 35) }, fieldOf(nan, 70.0)), off);
    EXPECT_EQ(score(spot, TapAnswer { Position(nan, 0.5) }, field), off);
    const Exercise run = exerciseOf(PathTruth { { m(40, 35), m(60, 35) } });
    EXPECT_EQ(score(run, PathAnswer { { m(40, 35), Position(0.6, nan) } }, field), off);
    EXPECT_EQ(score(run, PathAnswer { { m(40, 35), m(60, 35) } }, fieldOf(100.0, -1.0)), off);
}

} // namespace
} // namespace velmora::exercises
