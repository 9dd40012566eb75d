/*
 * Checks the exact wording ExerciseCopy gives for questions, subject lines, object labels and
 * feedback. Small builders make a play, an exercise and a result that hold only the fields a case
 * needs, and the tests compare the returned texts with tables of expected ones. Labels that name a
 * position depend on the activity of the play, so the fixture fills the activity registry before
 * the first test runs.
 */
#include "presentation/widgets/team/exercises/exercise_copy.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "core/json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace exercises;

// Every play has the single branch "b-loop", so a branch call can be looked up by name or, with
// another id, found missing. Objects are stored under their own id, which is the key the label
// lookups use.
Strategy playWith(std::vector<StrategyObject> objects, const QString& activity = "rugby")
{
    StrategyObjectMap map;
    for (const StrategyObject& object : objects)
        map.set(object.id(), object);
    TimelineBranch::Fields branch;
    branch.id = QStringLiteral("b-loop");
    // The name carries markup so that the feedback test can show the tags come back as plain
    // characters, neither stripped nor escaped.
    branch.name = QStringLiteral("Loop <b>left</b>");
    TimelineBranchMap branches;
    branches.set(branch.id, TimelineBranch(branch));
    Strategy::Fields fields;
    fields.id = QStringLiteral("play");
    fields.activityId = activity;
    fields.objects = map;
    fields.branches = branches;
    return Strategy(fields);
}

// With the default empty properties the player has neither jersey number nor position code, which
// leaves the name as the source of the label.
StrategyObject namedPlayer(const QString& id, const QString& name, Json props = Json::object())
{
    StrategyObject::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.type = StrategyObjectType::player;
    fields.properties = JsonMap(props);
    return StrategyObject(fields);
}

// Sets only what the wording is tested on. A subject is the user's own player unless the caller
// says otherwise.
Exercise exerciseOf(
    ExerciseKind kind, ExerciseTruth truth, ExerciseLevel level, bool own = true, bool ball = false)
{
    Exercise exercise;
    exercise.seed.kind = kind;
    exercise.seed.truth = std::move(truth);
    exercise.seed.subject.isOwn = own;
    exercise.seed.subject.isBall = ball;
    exercise.level = level;
    return exercise;
}

// Without metres the error stays empty, which differs from an error of zero: it stands for an
// answer that was not measured by distance.
ExerciseResult resultOf(ExerciseOutcome outcome, std::optional<double> metres = std::nullopt)
{
    ExerciseResult result;
    result.outcome = outcome;
    result.errorM = metres;
    return result;
}

class ExerciseCopyTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The registry is shared by the process, so it is filled only
    // if no earlier suite has done so.
    static void SetUpTestSuite()
    {
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
};

TEST_F(ExerciseCopyTest, QuestionsByKindLevelAndSubject)
{
    const ExerciseTruth spot = PositionTruth {};
    struct Case {
        Exercise exercise;
        const char* text;
    };
    // The ball case also has isOwn set, which shows that the ball decides the wording before
    // ownership does. The two recognition cases differ from recall only in level, and turn "Where
    // are you next?" into "Which spot is yours?".
    const Case cases[] = {
        { exerciseOf(ExerciseKind::nextPosition, spot, ExerciseLevel::recall, true, true),
            "Where does the ball go?" },
        { exerciseOf(ExerciseKind::nextPosition, spot, ExerciseLevel::recognition),
            "Which spot is yours?" },
        { exerciseOf(ExerciseKind::nextPosition, spot, ExerciseLevel::recognition, false),
            "Which spot is theirs?" },
        { exerciseOf(ExerciseKind::nextPosition, spot, ExerciseLevel::recall),
            "Where are you next?" },
        { exerciseOf(ExerciseKind::nextPosition, spot, ExerciseLevel::recall, false),
            "Where are they next?" },
        { exerciseOf(ExerciseKind::nextPath, PathTruth {}, ExerciseLevel::production),
            "Draw your run." },
        { exerciseOf(ExerciseKind::nextPath, PathTruth {}, ExerciseLevel::production, false),
            "Draw their run." },
        { exerciseOf(ExerciseKind::ballNext, ObjectTruth {}, ExerciseLevel::recall),
            "Who gets the ball?" },
        { exerciseOf(ExerciseKind::branchCall, BranchTruth {}, ExerciseLevel::recall),
            "Which call is this?" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExerciseCopy::question(c.exercise), c.text);
}

TEST_F(ExerciseCopyTest, SubjectLinesAndObjectLabels)
{
    // One player for each source of a label: a jersey number, a position code, and a name alone.
    const Strategy play = playWith({ namedPlayer("p7", "Wing", { { "jerseyNumber", "7" } }),
        namedPlayer("p9", "Half", { { "positionCode", "9" } }), namedPlayer("px", "Sweeper") });
    // The values are id, ball, position code, jersey number and own, in that order.
    ExerciseSubject own { "p9", false, QString("9"), std::nullopt, true };
    EXPECT_EQ(ExerciseCopy::subjectLine(own, play), "You are 9 · Scrum-half");
    own.isOwn = false;
    EXPECT_EQ(ExerciseCopy::subjectLine(own, play), "9 · Scrum-half");
    EXPECT_EQ(ExerciseCopy::subjectLine({ "p7", false, std::nullopt, QString("7"), false }, play),
        "Player 7");
    EXPECT_EQ(ExerciseCopy::subjectLine({ "ball", true, std::nullopt, std::nullopt, false }, play),
        "The ball");
    EXPECT_EQ(ExerciseCopy::subjectLine({ "px", false, std::nullopt, std::nullopt, false }, play),
        "Sweeper");
    // An id the play does not hold is shown as it is, so the line is not left blank.
    EXPECT_EQ(ExerciseCopy::subjectLine({ "gone", false, std::nullopt, std::nullopt, false }, play),
        "gone");
    // The same number reads "Player 7" in a subject line but "#7" in an object label.
    EXPECT_EQ(ExerciseCopy::objectLabel(play, "p7"), "#7");
    EXPECT_EQ(ExerciseCopy::objectLabel(play, "p9"), "9 · Scrum-half");
    EXPECT_EQ(ExerciseCopy::objectLabel(play, "px"), "Sweeper");
    EXPECT_EQ(ExerciseCopy::objectLabel(play, "nobody"), "nobody");
    // A code the sport does not list keeps the code.
    EXPECT_EQ(ExerciseCopy::positionLabel("rugby", "ZZ"), "ZZ");
}

TEST_F(ExerciseCopyTest, FeedbackByOutcomeKindAndDistance)
{
    // Holds p7 and b-loop only, so the truth "b-gone" finds no branch and its feedback falls back
    // to the id.
    const Strategy play = playWith({ namedPlayer("p7", "Wing", { { "jerseyNumber", "7" } }) });
    const Exercise spot
        = exerciseOf(ExerciseKind::nextPosition, PositionTruth {}, ExerciseLevel::recall);
    const Exercise run
        = exerciseOf(ExerciseKind::nextPath, PathTruth {}, ExerciseLevel::production);
    const Exercise pass
        = exerciseOf(ExerciseKind::ballNext, ObjectTruth { "p7" }, ExerciseLevel::recall);
    const Exercise call
        = exerciseOf(ExerciseKind::branchCall, BranchTruth { "b-loop" }, ExerciseLevel::recall);
    const Exercise lostCall
        = exerciseOf(ExerciseKind::branchCall, BranchTruth { "b-gone" }, ExerciseLevel::recall);
    struct Case {
        ExerciseResult result;
        const Exercise* exercise;
        const char* text;
    };
    // Distances are rounded to whole metres, with halves going up: 1.6 gives 2 and 2.5 gives 3. A
    // right answer that rounds to 0, such as 0.4, drops the distance, while a close one keeps it
    // and reads 0 m even when no error was given.
    const Case cases[] = {
        { resultOf(ExerciseOutcome::right, 0.4), &spot, "Right" },
        { resultOf(ExerciseOutcome::right, 1.6), &spot, "Right · 2 m from the coach's spot" },
        { resultOf(ExerciseOutcome::right, 2.5), &run, "Right · 3 m from the coach's spot" },
        { resultOf(ExerciseOutcome::right), &pass, "Right" },
        { resultOf(ExerciseOutcome::close, 4.2), &spot, "Close · 4 m from the coach's spot" },
        { resultOf(ExerciseOutcome::close), &spot, "Close · 0 m from the coach's spot" },
        { resultOf(ExerciseOutcome::close, 5.0), &run,
            "Close · the right line, 5 m from the spot" },
        { resultOf(ExerciseOutcome::close), &pass,
            "Close · you picked a player beside the receiver" },
        { resultOf(ExerciseOutcome::off), &pass, "Not this time · the ball goes to #7" },
        { resultOf(ExerciseOutcome::off), &call, "Not this time · this is Loop <b>left</b>" },
        { resultOf(ExerciseOutcome::off), &lostCall, "Not this time · this is b-gone" },
        { resultOf(ExerciseOutcome::off, 12.0), &spot, "Not this time · watch the coach's move" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExerciseCopy::feedback(c.result, *c.exercise, play), c.text) << c.text;
}

} // namespace
} // namespace velmora
