/*
 * Checks which exercises a sitting asks and in what order. The planner takes the seeds grouped by
 * item, drops what is retired, not yet due or not studied, orders the items into chains, picks up
 * to three seeds from each and cuts the result to the limit. Memories are looked up by item and
 * kind, and an item without one counts as new and due. A check follows other rules than a sitting:
 * one question per item, in the given order, even before it is due. Random draws come from seeded
 * or scripted sources so that results repeat.
 */
#include "domain/services/exercises/review_schedule.h"
#include "domain/services/exercises/session_planner.h"

#include "exercise_fixtures.h"

#include "data/models/training_plan_models.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::exercises {
namespace {

using namespace testing;

constexpr int64_t hour = 3600LL * 1000000;
const DateTime now { 1'750'000'000'000'000, true };

ExerciseSeed seedOf(const QString& item, ExerciseKind kind, int64_t frame, bool own = false,
    const QString& subject = QStringLiteral("p"))
{
    return { item, kind, frame, { subject, false, {}, {}, own }, PositionTruth {}, {}, 1, {}, {} };
}

// Due an hour ago unless told otherwise, so tests about order or kind need not set a time. An
// empty due time with box 4 makes a retired memory.
ExerciseMemory memoryOf(const QString& item, ExerciseKind kind, int64_t box,
    std::optional<DateTime> due = now.addMicroseconds(-hour))
{
    return ExerciseMemory({ "plan", "team", item, wireKey(kind), box, due, std::nullopt, 1, 0,
        std::nullopt, std::nullopt });
}

MemoryMap memories(std::initializer_list<ExerciseMemory> list)
{
    MemoryMap map;
    // The key must be built exactly as the planner builds it; otherwise the memory is not found
    // and its item looks new. The kind is unwrapped unchecked, so it has to be a valid wire key,
    // which memoryOf ensures.
    for (const auto& memory : list)
        map.set(exerciseMemoryKey(memory.itemKey(), *kindFromWireKey(memory.kind())), memory);
    return map;
}

// One position question for each keyframe, numbered from 0, which gives a chain enough distinct
// frames to choose from.
std::vector<ExerciseSeed> positions(const QString& item, int frames, bool own = false)
{
    std::vector<ExerciseSeed> seeds;
    for (int f = 0; f < frames; ++f)
        seeds.push_back(seedOf(item, ExerciseKind::nextPosition, f, own));
    return seeds;
}

std::vector<QString> itemsOf(const std::vector<PlannedExercise>& planned)
{
    std::vector<QString> items;
    for (const auto& p : planned)
        items.push_back(p.seed.itemKey);
    return items;
}

TEST(SessionPlannerTest, WhichPlansGetExercises)
{
    struct Case {
        TrainingPlanStatus status;
        TrainingPlanType type;
        bool items;
        bool applies;
    };
    // Only a published plan with items qualifies, and not one of type review; each failing row
    // breaks one of these conditions.
    const Case cases[] = {
        { TrainingPlanStatus::draft, TrainingPlanType::training, true, false },
        { TrainingPlanStatus::published, TrainingPlanType::review, true, false },
        { TrainingPlanStatus::published, TrainingPlanType::training, false, false },
        { TrainingPlanStatus::published, TrainingPlanType::match, true, true },
        { TrainingPlanStatus::published, TrainingPlanType::training, true, true },
        { TrainingPlanStatus::archived, TrainingPlanType::training, true, false },
    };
    for (const Case& c : cases) {
        TrainingPlan::Fields fields;
        fields.status = c.status;
        fields.type = c.type;
        if (c.items)
            fields.items.push_back(TrainingPlanItem());
        EXPECT_EQ(exercisesApplyTo(TrainingPlan(fields)), c.applies)
            << enumName(c.status).toStdString() << " " << enumName(c.type).toStdString();
    }
}

TEST(SessionPlannerTest, RunsTakeOverOnceTheSpotIsAtBoxThree)
{
    SeedsByItem withRuns;
    withRuns.set("a",
        { seedOf("a", ExerciseKind::nextPosition, 0), seedOf("a", ExerciseKind::nextPath, 0) });
    SeedsByItem spotsOnly;
    spotsOnly.set("a", { seedOf("a", ExerciseKind::nextPosition, 0) });
    const MemoryMap atThree = memories({ memoryOf("a", ExerciseKind::nextPosition, 3) });
    SeededExerciseRandom random(1);
    const auto runs = planSession(6, atThree, now, random, withRuns);
    // The spot in box 3 is due as well, but the run replaces it instead of joining it. The run has
    // no memory of its own yet, so it is new and therefore due.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].seed.kind, ExerciseKind::nextPath);
    EXPECT_TRUE(runs[0].due);
    EXPECT_FALSE(runs[0].memory.has_value());
    // With no run to take over, the spot keeps being asked even in box 3.
    const auto spots = planSession(6, atThree, now, random, spotsOnly);
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].seed.kind, ExerciseKind::nextPosition);
    EXPECT_EQ(spots[0].memory,
        atThree.find("a|next_position") ? std::optional(*atThree.find("a|next_position"))
                                        : std::nullopt);
    // fresh: spots, no runs
    const auto fresh = planSession(6, {}, now, random, withRuns);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].seed.kind, ExerciseKind::nextPosition);
    // The replaced spot is not counted either, so the summary agrees with what a sitting would
    // ask.
    EXPECT_EQ(dueSummary(atThree, now, withRuns, { "a" }).count, 1);
}

TEST(SessionPlannerTest, SittingsAreChainsOfThreeCutToTheLimit)
{
    SeedsByItem seeds;
    seeds.set("a", positions("a", 5));
    seeds.set("b", positions("b", 5));
    seeds.set("c", positions("c", 5));
    SeededExerciseRandom random(7);
    const auto planned = planSession(6, {}, now, random, seeds);
    ASSERT_EQ(planned.size(), 6u);
    // Two chains of three fill the limit of six, so one of the three items is left out. Which one
    // is random, hence the test compares positions with each other and not with names.
    EXPECT_EQ(planned[0].seed.itemKey, planned[2].seed.itemKey);
    EXPECT_EQ(planned[3].seed.itemKey, planned[5].seed.itemKey);
    EXPECT_NE(planned[0].seed.itemKey, planned[3].seed.itemKey);
    // Within a chain the questions follow the play in time.
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_LT(planned[i - 1].seed.frame, planned[i].seed.frame);

    // the first chain gives only 2: the next two are walked and the result cut to 6
    SeedsByItem shortFirst;
    shortFirst.set("own", positions("own", 2, true));
    shortFirst.set("b", positions("b", 5));
    shortFirst.set("c", positions("c", 5));
    const auto cut = planSession(6, {}, now, random, shortFirst);
    ASSERT_EQ(cut.size(), 6u);
    // For new items the own position goes first, so this chain leads for any random seed.
    EXPECT_EQ(cut[0].seed.itemKey, "own");
    EXPECT_EQ(cut[1].seed.itemKey, "own");
    EXPECT_NE(cut[2].seed.itemKey, "own");
    const std::vector<QString> cutItems = itemsOf(cut);
    // The chains offer 2 + 3 + 3 = 8 questions. The cut to 6 leaves three from the second item and
    // one from the third, so two different items follow.
    EXPECT_EQ(std::set<QString>(cutItems.begin() + 2, cutItems.end()).size(), 2u);
}

TEST(SessionPlannerTest, UnstudiedItemsAreCheckedButNotPractised)
{
    SeedsByItem seeds;
    seeds.set("studied", positions("studied", 2));
    seeds.set("new", positions("new", 2));
    SessionOptions options;
    // Leaving this option unset, as the other sittings here do, admits every item.
    options.studiedItems = QSet<QString> { "studied" };
    SeededExerciseRandom random(2);
    const auto sitting = planSession(6, {}, now, random, seeds, options);
    for (const auto& p : sitting)
        EXPECT_EQ(p.seed.itemKey, "studied");
    EXPECT_EQ(sitting.size(), 2u);
    // a memory of the item lets it in
    const MemoryMap remembered = memories({ memoryOf("new", ExerciseKind::nextPosition, 1) });
    // The item is still not marked as studied, but having been asked before is enough: 2 + 2
    // questions.
    EXPECT_EQ(planSession(6, remembered, now, random, seeds, options).size(), 4u);
    // The check ignores the studied items and takes one question per item, in the order of this
    // list.
    const auto check = planCheck({}, now,
        { { "studied", positions("studied", 2) }, { "new", positions("new", 2) } }, random);
    EXPECT_EQ(itemsOf(check), (std::vector<QString> { "studied", "new" }));
    // Counts reviews, not seeds: the two keyframes of the studied item share one memory key. A new
    // item has no due time, so the earliest one stays empty.
    EXPECT_EQ(dueSummary({}, now, seeds, { "studied" }), (DueSummary { 1, std::nullopt }));
}

TEST(SessionPlannerTest, RetiredAndFutureReviews)
{
    SeedsByItem seeds;
    seeds.set("a", positions("a", 2));
    seeds.set("b", positions("b", 2));
    // Two reasons for asking nothing: the first item is retired for good, the second is only an
    // hour too early.
    const MemoryMap retired = memories({ memoryOf("a", ExerciseKind::nextPosition, 4, std::nullopt),
        memoryOf("b", ExerciseKind::nextPosition, 2, now.addMicroseconds(hour)) });
    SeededExerciseRandom random(4);
    EXPECT_TRUE(planSession(6, retired, now, random, seeds).empty());
    // A review that lies in the future adds neither to the count nor to the earliest due time.
    EXPECT_EQ(dueSummary(retired, now, seeds, { "a", "b" }), (DueSummary { 0, std::nullopt }));
    // a check asks what is not due yet, never what is retired
    const auto check = planCheck(retired, now,
        { { "a", seeds.find("a") ? *seeds.find("a") : std::vector<ExerciseSeed> {} },
            { "b", *seeds.find("b") } },
        random);
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].seed.itemKey, "b");
    // Asked early, and marked as such, so the caller can tell it from a due review.
    EXPECT_FALSE(check[0].due);
    // the due count and the earliest due time
    const MemoryMap due
        = memories({ memoryOf("a", ExerciseKind::nextPosition, 1, now.addMicroseconds(-2 * hour)),
            memoryOf("b", ExerciseKind::nextPosition, 0, now.addMicroseconds(-hour)) });
    // No item is listed as studied; both count because they have memories. The earlier of the two
    // due times is reported.
    EXPECT_EQ(dueSummary(due, now, seeds, {}), (DueSummary { 2, now.addMicroseconds(-2 * hour) }));
}

TEST(SessionPlannerTest, ChainOrder)
{
    // a due review before a first question about the own position
    SeedsByItem seeds;
    seeds.set("own", positions("own", 1, true));
    seeds.set("review", positions("review", 1));
    const MemoryMap reviews = memories({ memoryOf("review", ExerciseKind::nextPosition, 2) });
    // Ten seeds show that the order follows from the rule and not from a lucky draw.
    for (uint64_t s = 0; s < 10; ++s) {
        SeededExerciseRandom random(s);
        EXPECT_EQ(itemsOf(planSession(6, reviews, now, random, seeds)),
            (std::vector<QString> { "review", "own" }));
    }
    // the earlier due time first, then ownership, then the lower box, then at random
    SeedsByItem three;
    three.set("late", positions("late", 1, true));
    three.set("high", positions("high", 1));
    three.set("low", positions("low", 1));
    const DateTime t1 = now.addMicroseconds(-3 * hour);
    const DateTime t2 = now.addMicroseconds(-2 * hour);
    // The item named late is the own position in the lowest box, yet comes last because its due
    // time is an hour later. The other two tie on time and ownership, so box 1 goes before box 3.
    const MemoryMap tied = memories({ memoryOf("late", ExerciseKind::nextPosition, 0, t2),
        memoryOf("high", ExerciseKind::nextPosition, 3, t1),
        memoryOf("low", ExerciseKind::nextPosition, 1, t1) });
    SeededExerciseRandom random(5);
    EXPECT_EQ(itemsOf(planSession(6, tied, now, random, three)),
        (std::vector<QString> { "low", "high", "late" }));
    SeedsByItem twins;
    twins.set("x", positions("x", 1));
    twins.set("y", positions("y", 1));
    std::set<QString> firsts;
    // Two new items are equal in every rule, so only chance decides. Over 40 seeds each must come
    // first at least once.
    for (uint64_t s = 0; s < 40; ++s) {
        SeededExerciseRandom r(s);
        firsts.insert(planSession(6, {}, now, r, twins).front().seed.itemKey);
    }
    EXPECT_EQ(firsts.size(), 2u);
}

TEST(SessionPlannerTest, PickingSpreadsOverKeyframes)
{
    // pools: [pass at 1], [positions shuffled into 2, 0, 1]; all draws 0
    SeedsByItem seeds;
    seeds.set("a",
        { seedOf("a", ExerciseKind::nextPosition, 1), seedOf("a", ExerciseKind::nextPosition, 2),
            seedOf("a", ExerciseKind::nextPosition, 0), seedOf("a", ExerciseKind::ballNext, 1) });
    // The pass takes keyframe 1, so the positions skip their seed there and give 2 and 0. The
    // chosen seeds are then sorted by keyframe, which puts the pass in the middle.
    ScriptedRandom random;
    const auto planned = planSession(3, {}, now, random, seeds);
    ASSERT_EQ(planned.size(), 3u);
    EXPECT_EQ(planned[0].seed.kind, ExerciseKind::nextPosition);
    EXPECT_EQ(planned[0].seed.frame, 0);
    EXPECT_EQ(planned[1].seed.kind, ExerciseKind::ballNext);
    EXPECT_EQ(planned[1].seed.frame, 1);
    EXPECT_EQ(planned[2].seed.kind, ExerciseKind::nextPosition);
    EXPECT_EQ(planned[2].seed.frame, 2);
    // every keyframe used: a pool that gave nothing still gives its first seed
    SeedsByItem crowded;
    crowded.set("a",
        { seedOf("a", ExerciseKind::nextPosition, 0), seedOf("a", ExerciseKind::nextPosition, 0),
            seedOf("a", ExerciseKind::branchCall, 0) });
    ScriptedRandom zeros;
    const auto both = planSession(3, {}, now, zeros, crowded);
    // The limit would allow three, but only a kind with nothing chosen yet may reuse a taken
    // keyframe. The second position seed at keyframe 0 therefore stays out.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].seed.kind, ExerciseKind::nextPosition);
    EXPECT_EQ(both[1].seed.kind, ExerciseKind::branchCall);
}

} // namespace
} // namespace velmora::exercises
