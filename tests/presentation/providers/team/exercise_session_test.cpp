/*
 * Runs the exercise quiz of a training plan from start to finish: which questions a sitting or a
 * study check plans, how answers are scored and stored, and what is due next. A test sets the
 * plays that have seeds, builds a world with a plan, stores progress or memories, and then takes
 * the session from quiz(). The session is driven by start or startCheck, followed by answer and
 * next for each step, and its state is read back through the provider. Results show up in three
 * places: the session state, the stored memories and progress, and the rows sent to the backend.
 */
#include "presentation/providers/team/study_world.h"

#include "domain/services/exercises/review_schedule.h"

namespace velmora::testing {
namespace {

using namespace exercises;

// Negative hours give a time in the past: -2 becomes -7,200,000,000 microseconds, so a memory with
// that time is already due.
DateTime hoursFromNow(double hours)
{
    return DateTime::now().addMicroseconds(static_cast<int64_t>(hours * 3600e6));
}

// The answer a step is right with.
ExerciseAnswer rightAnswerTo(const ExerciseStep& step)
{
    // The kind of truth decides the kind of answer: a tap for a position, a path for a run, a pick
    // for an object or a branch. The last line takes what is left to be a branch, and std::get
    // throws if a new kind of truth is added without a case here.
    const ExerciseTruth& truth = step.exercise.seed.truth;
    if (const auto* spot = std::get_if<PositionTruth>(&truth))
        return TapAnswer { spot->position };
    if (const auto* run = std::get_if<PathTruth>(&truth))
        return PathAnswer { run->points };
    if (const auto* object = std::get_if<ObjectTruth>(&truth))
        return PickAnswer { object->objectId };
    return PickAnswer { std::get<BranchTruth>(truth).branchId };
}

// A path question gets a path and any other kind a tap, with points close to the corner (1, 0).
ExerciseAnswer offAnswerTo(const ExerciseStep& step)
{
    if (step.exercise.seed.kind == ExerciseKind::nextPath)
        return PathAnswer { { Position { 0.95, 0.05 }, Position { 0.99, 0.01 } } };
    return TapAnswer { Position { 0.99, 0.01 } };
}

class ExerciseSessionTest : public StudyWorldTest {
protected:
    // The three plays have the ids s1 to s3, but progress, memories and result rows know them by
    // the keys u1 to u3. The defaults describe a published training plan seen by a player, and
    // each test changes just the part it is about.
    void useThreePlays(TrainingPlanStatus status = TrainingPlanStatus::published,
        TrainingPlanType type = TrainingPlanType::training,
        std::optional<TeamRole> role = TeamRole::player)
    {
        useWorld(
            teamPlan({ planItem("s1", 0, "u1"), planItem("s2", 1, "u2"), planItem("s3", 2, "u3") },
                status, type),
            { sharedPlay("s1"), sharedPlay("s2"), sharedPlay("s3") }, role);
    }
    std::shared_ptr<ExerciseSession> quiz()
    {
        // The subscription is opened once and kept, so repeated calls work on the same live
        // session. It is reset in dropAll() and TearDown() before the container it came from goes
        // away.
        if (!m_watch)
            m_watch.emplace(
                container().listen(exerciseSessionProvider(planId), [](auto&&, auto&&) {}));
        return container().notifier(exerciseSessionProvider(planId));
    }
    ExerciseSessionState state() { return container().read(exerciseSessionProvider(planId)); }
    void dropAll()
    {
        m_watch.reset();
        dropContainer();
    }
    void TearDown() override
    {
        m_watch.reset();
        StudyWorldTest::TearDown();
    }
    // Every play watched, so review sittings may ask about them.
    void studiedAll()
    {
        store(PlanStudyProgress(PlanStudyProgress::Fields { .planId = planId,
            .teamId = QStringLiteral("team-1"),
            .completedStrategyIds = { "u1", "u2", "u3" },
            .totalItems = 3 }));
    }

private:
    std::optional<state::ProviderSubscription<ExerciseSessionState>> m_watch;
};

TEST_F(ExerciseSessionTest, PlansTheQuizDoesNotApplyToGiveAStartedEmptySession)
{
    struct Case {
        TrainingPlanStatus status;
        TrainingPlanType type;
    };
    const Case cases[] = {
        { TrainingPlanStatus::draft, TrainingPlanType::training },
        { TrainingPlanStatus::published, TrainingPlanType::review },
        { TrainingPlanStatus::archived, TrainingPlanType::match },
    };
    for (const Case& c : cases) {
        withSeeds = { 0, 1, 2 };
        useThreePlays(c.status, c.type);
        // With seeds and finished study in place, nothing but the plan's status or type can leave
        // the session empty.
        studiedAll();
        const auto session = quiz();
        EXPECT_FALSE(state().isFinished()); // not started: index 0 equals no steps
        finish(session->start(ExerciseSessionSource::home));
        EXPECT_TRUE(state().started);
        EXPECT_TRUE(state().steps.empty());
        // Once started, a session without steps is finished at once, so a caller need not treat it
        // as a special case.
        EXPECT_TRUE(state().isFinished());
        dropAll();
    }
}

// The level follows from kind and memory. A path is always asked at production level. A position
// is asked at recall level once its memory has left box 0, so u1 in box 1 qualifies, but a crowded
// spot falls back to recognition, as does one without a memory.
TEST_F(ExerciseSessionTest, AReviewSittingAsksAtMostSixByKindAndBox)
{
    withSeeds = { 0, 1, 2 };
    useThreePlays();
    studiedAll();
    // The first play's spot has climbed a box; the others are new.
    storeMemory(memoryOf("u1", ExerciseKind::nextPosition, 1, hoursFromNow(-1)));
    const auto session = quiz();
    finish(session->start(ExerciseSessionSource::home));
    const ExerciseSessionState now = state();
    ASSERT_TRUE(now.started);
    EXPECT_GE(now.steps.size(), 1u);
    EXPECT_LE(now.steps.size(), 6u);
    EXPECT_EQ(now.source, std::optional(ExerciseSessionSource::home));
    for (const ExerciseStep& step : now.steps) {
        const ExerciseSeed& seed = step.exercise.seed;
        SCOPED_TRACE(seed.id().toStdString());
        if (seed.kind == ExerciseKind::nextPath) {
            EXPECT_EQ(step.exercise.level, ExerciseLevel::production);
        } else if (seed.kind == ExerciseKind::nextPosition) {
            const bool climbed = step.memory && step.memory->box() > 0;
            const ExerciseLevel expected = seed.reach.crowded || !climbed
                ? ExerciseLevel::recognition
                : ExerciseLevel::recall;
            EXPECT_EQ(step.exercise.level, expected);
            if (expected == ExerciseLevel::recognition) {
                // Recognition means choosing, which takes at least two choices.
                EXPECT_GE(step.exercise.choices.size(), 2u);
            }
        }
    }
}

// Eight plays, each with a memory that fell due two hours ago, are more than one sitting takes.
// The count is exactly six here, where the test above only sets bounds.
TEST_F(ExerciseSessionTest, EightDueItemsGiveSixSteps)
{
    std::vector<TrainingPlanItem> items;
    std::vector<TeamStrategy> plays;
    QStringList keys;
    for (int i = 0; i < 8; ++i) {
        const QString play = QStringLiteral("s%1").arg(i);
        items.push_back(planItem(play, i));
        plays.push_back(sharedPlay(play));
        keys.append(play);
        // Seeds are switched on by the play's place in the plan, counted from 0, not by its key.
        withSeeds.insert(i);
    }
    useWorld(teamPlan(items), plays);
    for (const QString& key : keys)
        storeMemory(memoryOf(key, ExerciseKind::nextPosition, 1, hoursFromNow(-2)));
    const auto session = quiz();
    finish(session->start(ExerciseSessionSource::planDetail));
    EXPECT_EQ(state().steps.size(), 6u);
}

TEST_F(ExerciseSessionTest, AnswersAreScoredStoredAndMirroredForPlayers)
{
    withSeeds = { 0 };
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") });
    store(PlanStudyProgress(PlanStudyProgress::Fields { .planId = planId,
        .teamId = QStringLiteral("team-1"),
        .completedStrategyIds = { "u1" },
        .totalItems = 1 }));
    const auto session = quiz();
    finish(session->start(ExerciseSessionSource::home));
    const std::vector<ExerciseStep> steps = state().steps;
    // Two steps are the least that reach both ends of the time range below, and resultRows[1] is
    // read later without a further check.
    ASSERT_GE(steps.size(), 2u);
    // Response times are held between 0 and 600000 ms: the first answer's -5 is stored as 0 and
    // the second's 900000 as 600000. Further steps use 1200, which is within the range.
    const int64_t times[] = { -5, 900000, 1200 };
    std::map<QString, int64_t> asked; // by memory key
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ExerciseStep& step = steps[i];
        // Two steps can share one memory when item and kind are the same. Counting them here gives
        // the number of answers that memory must hold at the end.
        asked[exerciseMemoryKey(step.exercise.seed.itemKey, step.exercise.seed.kind)] += 1;
        const ExerciseResult result
            = finish(session->answer(rightAnswerTo(step), times[std::min<std::size_t>(i, 2)]));
        EXPECT_EQ(result.outcome, ExerciseOutcome::right);
        finish(session->next());
    }
    EXPECT_TRUE(state().isFinished());
    // Called without an argument, countOf() counts the right answers.
    EXPECT_EQ(state().countOf(), static_cast<int64_t>(steps.size()));
    ASSERT_EQ(backend->resultRows.size(), steps.size());
    EXPECT_EQ(backend->resultRows[0].at("response_ms"), 0);
    EXPECT_EQ(backend->resultRows[1].at("response_ms"), 600000);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Json& row = backend->resultRows[i];
        EXPECT_EQ(row.at("plan_id"), "plan-1");
        EXPECT_EQ(row.at("user_id"), "user-1");
        EXPECT_EQ(row.at("team_id"), "team-1");
        EXPECT_EQ(row.at("item_key"), "u1");
        EXPECT_EQ(row.at("kind"), wireKey(steps[i].exercise.seed.kind).toStdString());
        EXPECT_EQ(row.at("level"), static_cast<int64_t>(steps[i].exercise.level));
        EXPECT_EQ(row.at("outcome"), "right");
    }
    // Each memory is settled once per sitting from the planned memory, with every answer.
    const std::vector<ExerciseMemory> kept = memories();
    // One memory for each pair of item and kind, not one for each answer. Both counters are
    // compared, since each answer given was right.
    ASSERT_EQ(kept.size(), asked.size());
    for (const ExerciseMemory& memory : kept) {
        const QString key = exerciseMemoryKey(memory.itemKey(), *kindFromWireKey(memory.kind()));
        EXPECT_EQ(memory.answered(), asked[key]) << key.toStdString();
        EXPECT_EQ(memory.right(), asked[key]);
    }
}

// A coach can take the quiz and keeps a memory of it, but no result goes to the backend.
TEST_F(ExerciseSessionTest, CoachesAnswersWriteNoRow)
{
    withSeeds = { 0 };
    useWorld(teamPlan({ planItem("s1", 0, "u1") }), { sharedPlay("s1") }, TeamRole::coach);
    store(PlanStudyProgress(
        PlanStudyProgress::Fields { .planId = planId, .completedStrategyIds = { "u1" } }));
    const auto session = quiz();
    finish(session->start(ExerciseSessionSource::planDetail));
    ASSERT_FALSE(state().steps.empty());
    finish(session->answer(rightAnswerTo(state().steps[0]), 1000));
    // Pending work runs first, so that a row written late would still be noticed.
    settle();
    EXPECT_TRUE(backend->resultRows.empty());
    EXPECT_EQ(memories().size(), 1u);
}

TEST_F(ExerciseSessionTest, AnsweringWithNothingCurrentFails)
{
    useThreePlays();
    const auto session = quiz();
    // The quiz has not been started. The call itself does not throw: the error sits in the
    // returned task, and it is thrown again below to check its type and message.
    const Task<ExerciseResult> early = session->answer(TapAnswer { Position { 0.5, 0.5 } }, 10);
    drainMicrotasks();
    ASSERT_TRUE(early.hasError());
    try {
        std::rethrow_exception(early.error());
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "No asking is current");
    }
    // A refused answer must not start the session as a side effect.
    EXPECT_FALSE(state().started);
}

TEST_F(ExerciseSessionTest, TheStudyCheckSettlesPlaysWithoutQuestionsFirstThenEachAnswered)
{
    withSeeds = { 0, 2 }; // the second play offers nothing to ask
    failingSeeds = {};
    useThreePlays();
    const auto study = openStudy();
    for (int64_t i = 0; i < 3; ++i) {
        // Each of the three plays is watched in turn, with pending work finished before the next,
        // so the order of the settled items is fixed.
        study->onKeyframeChanged(i, 3, 4);
        settle();
    }
    // Watching settles the play without seeds already; the check plans the other two.
    EXPECT_EQ(progress().checkedItems(), QStringList { "u2" });
    const auto session = quiz();
    finish(session->startCheck());
    const std::vector<ExerciseStep> steps = state().steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].exercise.seed.itemKey, "u1");
    EXPECT_EQ(steps[1].exercise.seed.itemKey, "u3");
    EXPECT_EQ(state().source, std::optional(ExerciseSessionSource::studyCheck));
    finish(session->answer(offAnswerTo(steps[0]), 800));
    // Answering is what settles a play, even with this answer far out in the corner. The list
    // keeps the order of settling, so u2 stays in front of u1.
    EXPECT_EQ(progress().checkedItems(), (QStringList { "u2", "u1" }));
    finish(session->next());
    finish(session->answer(rightAnswerTo(steps[1]), 800));
    EXPECT_EQ(progress().checkedItems(), (QStringList { "u2", "u1", "u3" }));
    // The third settled play completes the whole plan, which the last progress row sent to the
    // backend must show as well.
    EXPECT_TRUE(progress().completedAt().has_value());
    settle();
    EXPECT_EQ(backend->resultRows.size(), 2u);
    EXPECT_EQ(backend->progressRows.back().at("status"), "completed");
}

// Seeds that cannot be loaded must not block the plan. u2 is settled as soon as the check starts,
// without an answer, and the other two plays are still asked.
TEST_F(ExerciseSessionTest, ACheckSettlesAtOncePlaysWhoseSeedsFail)
{
    withSeeds = { 0, 1, 2 };
    failingSeeds = { 1 };
    useThreePlays();
    const auto study = openStudy();
    finish(study->settleChecks({})); // nothing to settle: no write
    EXPECT_TRUE(backend->progressRows.empty());
    const auto session = quiz();
    finish(session->startCheck());
    EXPECT_EQ(progress().checkedItems(), QStringList { "u2" });
    ASSERT_EQ(state().steps.size(), 2u);
}

// Three times compete. u1 was due 24 hours ago and is past, u3 is due in 24 hours but sits in box
// 4, which is no longer asked, so u2 in 72 hours is next although it is the latest.
TEST_F(ExerciseSessionTest, TheNextDueTimeSkipsThePastAndTheRetiredBox)
{
    useThreePlays(TrainingPlanStatus::draft);
    storeMemory(memoryOf("u1", ExerciseKind::nextPosition, 1, hoursFromNow(-24)));
    storeMemory(memoryOf("u2", ExerciseKind::nextPosition, 2, hoursFromNow(72)));
    storeMemory(memoryOf("u3", ExerciseKind::nextPosition, 4, hoursFromNow(24)));
    const auto session = quiz();
    finish(session->start(ExerciseSessionSource::home));
    ASSERT_TRUE(state().steps.empty());
    // next() on a session without steps still works out the next due time. The tolerance of 0.1
    // hours covers the time the test itself takes.
    finish(session->next());
    ASSERT_TRUE(state().nextDue.has_value());
    const double hours
        = (state().nextDue->microsecondsSinceEpoch - DateTime::now().microsecondsSinceEpoch)
        / 3600e6;
    EXPECT_NEAR(hours, 72.0, 0.1);
}

ExerciseResult resultOf(ExerciseOutcome outcome)
{
    ExerciseResult result;
    result.outcome = outcome;
    return result;
}

TEST(ExerciseSessionStateTest, SittingOutcomesAndLeadFrames)
{
    const auto stepOf = [](const QString& item, ExerciseKind kind, int64_t frame, int64_t span) {
        ExerciseStep step;
        step.exercise.seed.itemKey = item;
        step.exercise.seed.kind = kind;
        step.exercise.seed.frame = frame;
        step.exercise.seed.span = span;
        return step;
    };
    ExerciseSessionState state;
    state.steps = { stepOf("a", ExerciseKind::nextPosition, 0, 1),
        stepOf("a", ExerciseKind::nextPosition, 2, 1), stepOf("a", ExerciseKind::nextPath, 5, 1),
        stepOf("a", ExerciseKind::nextPath, 2, 1), stepOf("b", ExerciseKind::nextPosition, 4, 1) };
    struct Lead {
        int64_t index;
        int64_t frame;
    };
    // The lead frame is where the previous step on the same item ended, but not later than the
    // step's own frame. Index 1 follows frame 0 with span 1 and gets 1; index 2 gets 2 + 1 = 3; at
    // index 3 the previous end, 5 + 1 = 6, is cut to its own frame 2. A first step, a change of
    // item and an index outside the list give 0.
    const Lead leads[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 3 }, { 3, 2 }, { 4, 0 }, { 5, 0 } };
    for (const Lead& lead : leads)
        EXPECT_EQ(state.leadFrameFor(lead.index), lead.frame) << lead.index;
    // There are fewer results than steps, as in the middle of a sitting; a result belongs to the
    // step with the same index.
    state.results = { resultOf(ExerciseOutcome::close), resultOf(ExerciseOutcome::right),
        resultOf(ExerciseOutcome::off) };
    // Takes the earlier outcomes for the same item and kind and puts the new one at the end. Steps
    // 0 and 1 match and give close and right, while the off result belongs to a path question and
    // is left out.
    EXPECT_EQ(state.outcomesLike(state.steps[1], resultOf(ExerciseOutcome::right)),
        (std::vector { ExerciseOutcome::close, ExerciseOutcome::right, ExerciseOutcome::right }));
    // Nothing has been answered for item b yet, so the new outcome stands alone.
    EXPECT_EQ(state.outcomesLike(state.steps[4], resultOf(ExerciseOutcome::off)),
        std::vector { ExerciseOutcome::off });
    EXPECT_EQ(state.countOf(), 1);
    EXPECT_EQ(clampedResponseMs(-5), 0);
    EXPECT_EQ(clampedResponseMs(900000), 600000);
    EXPECT_EQ(clampedResponseMs(1500), 1500);
}

} // namespace
} // namespace velmora::testing
