#include "domain/services/exercises/exercise_generator.h"
#include "domain/services/exercises/exercise_reach.h"

#include "exercise_fixtures.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace velmora::exercises {
namespace {

using namespace testing;

const QString item = QStringLiteral("item-1");
const QString mainBranch = QStringLiteral("main");

std::vector<ExerciseSeed> seedsOf(const PlayBuilder& b, const QSet<QString>& own,
    const BranchNodeMap& branches = {}, const QString& studied = mainBranch)
{
    return eligibleSeeds(wholeBoard, branches, item, b.frames(), studied, b.play(), own);
}

std::vector<ExerciseSeed> ofKind(const std::vector<ExerciseSeed>& seeds, ExerciseKind kind)
{
    std::vector<ExerciseSeed> out;
    for (const auto& seed : seeds)
        if (seed.kind == kind)
            out.push_back(seed);
    return out;
}

// Two still players in opposite corners make the play area the whole field.
PlayBuilder& withCorners(PlayBuilder& b)
{
    b.player("z1", blue).player("z2", blue);
    return b;
}
void cornersAt(PlayBuilder& b)
{
    b.at("z1", 1, 1).at("z2", 99, 69);
}

TEST(ExerciseGeneratorTest, PlaysWithoutTwoKeyframesOrAMeasurableFieldGiveNothing)
{
    PlayBuilder one;
    one.player("a").frame().at("a", 10, 10);
    EXPECT_TRUE(seedsOf(one, { "a" }).empty());
    for (const double length : { 0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity() }) {
        PlayBuilder b(length, 70.0);
        b.player("a").frame().at("a", 0.1 * 100, 10).frame().at("a", 0.5 * 100, 10);
        EXPECT_TRUE(seedsOf(b, { "a" }).empty()) << length;
    }
}

TEST(ExerciseGeneratorTest, OwnPlayerMovesGiveSpotsAndRuns)
{
    PlayBuilder b;
    withCorners(b).player("a", red, "FH", "10");
    b.frame();
    cornersAt(b);
    b.at("a", 40, 35);
    b.frame();
    cornersAt(b);
    b.at("a", 42.5, 35); // 2.5 m: enough for a spot, short of 1.5 least moves
    b.frame();
    cornersAt(b);
    b.at("a", 52.5, 35); // 10 m
    b.frame();
    cornersAt(b);
    b.at("a", 53.5, 35); // 1 m: below the least ask
    const auto seeds = seedsOf(b, { "a", "ghost" });
    ASSERT_EQ(seeds.size(), 3u);
    EXPECT_EQ(seeds[0].kind, ExerciseKind::nextPosition);
    EXPECT_EQ(seeds[0].frame, 0);
    EXPECT_EQ(seeds[1].kind, ExerciseKind::nextPosition);
    EXPECT_EQ(seeds[1].frame, 1);
    EXPECT_EQ(seeds[2].kind, ExerciseKind::nextPath);
    EXPECT_EQ(seeds[2].frame, 1);
    EXPECT_EQ(seeds[1].reach, seeds[2].reach);
    EXPECT_EQ(seeds[1].subject, seeds[2].subject);
    const ExerciseSubject expected { "a", false, QString("FH"), QString("10"), true };
    EXPECT_EQ(seeds[0].subject, expected);
    EXPECT_EQ(std::get<PositionTruth>(seeds[1].truth).position, b.pos(52.5, 35));
    EXPECT_EQ(std::get<PathTruth>(seeds[2].truth).points,
        (std::vector<Position> { b.pos(42.5, 35), b.pos(52.5, 35) }));
    EXPECT_EQ(seeds[0].id(), "item-1|next_position|0|a");
    EXPECT_EQ(seeds[0].span, 1);
}

TEST(ExerciseGeneratorTest, WithoutOwnMovesTheCarrierAndTheBiggestMoverAreAsked)
{
    PlayBuilder b;
    withCorners(b).player("a").player("c").player("d").player("e").ball("ball");
    b.frame();
    cornersAt(b);
    b.at("a", 40, 35).at("c", 20, 20).at("d", 60, 50).at("e", 70, 20).carries("c");
    b.frame();
    cornersAt(b);
    b.at("a", 41, 35).at("c", 30, 20).at("d", 75, 50).at("e", 74, 20).carries("c");
    const auto moves = ofKind(seedsOf(b, { "a" }), ExerciseKind::nextPosition);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].subject.objectId, "c");
    EXPECT_EQ(moves[1].subject.objectId, "d");
    EXPECT_FALSE(moves[0].subject.isOwn);
    EXPECT_FALSE(moves[1].subject.isOwn);
}

// Frames: A carries at 0, the ball is free at 1, `third` carries at 2.
PlayBuilder passPlay(const QString& third, double freeX, double freeY)
{
    PlayBuilder b;
    withCorners(b).player("A").player("B").player("C", blue).ball("ball");
    b.frame();
    cornersAt(b);
    b.at("A", 20, 20).at("B", 40, 20).at("C", 60, 40).at("ball", 20, 20).carries("A");
    b.frame();
    cornersAt(b);
    b.at("A", 20, 20).at("B", 40, 20).at("C", 60, 40).at("ball", freeX, freeY);
    b.frame();
    cornersAt(b);
    b.at("A", 20, 20).at("B", 40, 20).at("C", 60, 40).at("ball", 40, 20).carries(third);
    return b;
}

TEST(ExerciseGeneratorTest, PassesSeenOverSeveralKeyframes)
{
    const auto toB = ofKind(seedsOf(passPlay("B", 30, 30), {}), ExerciseKind::ballNext);
    ASSERT_EQ(toB.size(), 1u);
    EXPECT_EQ(toB[0].frame, 0);
    EXPECT_EQ(toB[0].span, 2);
    EXPECT_EQ(toB[0].subject.objectId, "A");
    EXPECT_EQ(std::get<ObjectTruth>(toB[0].truth).objectId, "B");
    EXPECT_EQ(toB[0].options, (QStringList { "A", "B" }));
    EXPECT_EQ(toB[0].reach, ExerciseReach::fixed(passPlay("B", 30, 30).field()));
    EXPECT_EQ(toB[0].id(), "item-1|ball_next|0|A");

    // A carries again at 2: no pass; the free flight to a spot far from everybody is asked
    const auto back = seedsOf(passPlay("A", 30, 30), {});
    EXPECT_TRUE(ofKind(back, ExerciseKind::ballNext).empty());
    std::vector<ExerciseSeed> ballSpots;
    for (const auto& seed : back)
        if (seed.subject.isBall)
            ballSpots.push_back(seed);
    ASSERT_EQ(ballSpots.size(), 1u);
    EXPECT_EQ(ballSpots[0].frame, 0);
    EXPECT_EQ(ballSpots[0].kind, ExerciseKind::nextPosition);
    EXPECT_EQ(ballSpots[0].subject, (ExerciseSubject { "ball", true, {}, {}, false }));

    // landing 1.5 m from C (the other team): a pass to C
    const auto toC = ofKind(seedsOf(passPlay("A", 61.5, 40), {}), ExerciseKind::ballNext);
    ASSERT_EQ(toC.size(), 1u);
    EXPECT_EQ(toC[0].span, 1);
    EXPECT_EQ(std::get<ObjectTruth>(toC[0].truth).objectId, "C");
    EXPECT_EQ(toC[0].options, (QStringList { "C", "z1", "z2" }));
    EXPECT_EQ(toC[0].optionSpots.size(), 3);
}

TEST(ExerciseGeneratorTest, PassOptionsAreTheReceiversTeamMates)
{
    struct Case {
        int mates;
        QStringList options;
    };
    const Case cases[] = {
        { 8, { "m5", "m0", "m1", "m2", "m3", "m4" } },
        { 5, { "m0", "m1", "m2", "m3", "m4" } },
    };
    for (const Case& c : cases) {
        PlayBuilder b;
        b.player("passer", blue).ball("ball");
        for (int i = 0; i < c.mates; ++i)
            b.player(QStringLiteral("m%1").arg(i));
        for (int k = 0; k < 2; ++k) {
            b.frame().at("passer", 10, 10).at("ball", k == 0 ? 10 : 80, 10);
            for (int i = 0; i < c.mates; ++i)
                b.at(QStringLiteral("m%1").arg(i), 20 + 5 * i, 50);
            b.carries(k == 0 ? QStringLiteral("passer")
                             : QStringLiteral("m%1").arg(c.mates == 8 ? 5 : 0));
        }
        const auto passes = ofKind(seedsOf(b, {}), ExerciseKind::ballNext);
        ASSERT_EQ(passes.size(), 1u) << c.mates;
        EXPECT_EQ(passes[0].options, c.options) << c.mates;
        for (const QString& id : c.options)
            EXPECT_NE(passes[0].optionSpots.find(id), nullptr) << id.toStdString();
    }
}

TEST(ExerciseGeneratorTest, BranchCallsAtForks)
{
    const auto build = [](bool forkVisible, bool mainVisible) {
        PlayBuilder b;
        b.player("p").player("q").branch("b_1", forkVisible);
        if (!mainVisible)
            b.branch("main", false);
        b.frame("k0").at("p", 10, 10).at("q", 20, 20);
        b.frame("k1").at("p", 10, 10).at("q", 20, 20);
        b.frame("k2").at("p", 10, 10).at("q", 20, 20);
        return b;
    };
    BranchNodeMap nodes;
    nodes.set("main", BranchNode::root());
    nodes.set("b_1", BranchNode({ "b_1", "Fork", std::nullopt, "k1", {}, {}, true, true }));
    const auto calls = ofKind(seedsOf(build(true, true), { "q" }, nodes), ExerciseKind::branchCall);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame, 1);
    EXPECT_EQ(calls[0].options, (QStringList { "b_1", "main" }));
    EXPECT_EQ(std::get<BranchTruth>(calls[0].truth).branchId, "main");
    EXPECT_EQ(calls[0].subject.objectId, "q"); // no carrier: the own player
    EXPECT_TRUE(calls[0].subject.isOwn);
    const auto noOwn = ofKind(seedsOf(build(true, true), {}, nodes), ExerciseKind::branchCall);
    ASSERT_EQ(noOwn.size(), 1u);
    EXPECT_EQ(noOwn[0].subject.objectId, "p");
    EXPECT_TRUE(
        ofKind(seedsOf(build(false, true), { "q" }, nodes), ExerciseKind::branchCall).empty());
    EXPECT_TRUE(
        ofKind(seedsOf(build(true, false), { "q" }, nodes), ExerciseKind::branchCall).empty());
}

TEST(ExerciseGeneratorTest, RecognitionOffersTheTruthAndFittingDistractors)
{
    PlayBuilder b;
    withCorners(b).player("a").player("m1").player("m2").player("o", blue);
    b.frame();
    cornersAt(b);
    b.at("a", 30, 35).at("m1", 50, 20).at("m2", 50, 50).at("o", 60, 35);
    b.frame();
    cornersAt(b);
    b.at("a", 45, 35).at("m1", 52, 22).at("m2", 52, 48).at("o", 58, 35);
    const auto seeds = seedsOf(b, { "a" });
    ASSERT_FALSE(seeds.empty());
    const ExerciseSeed& seed = seeds.front();
    const Position truth = std::get<PositionTruth>(seed.truth).position;
    for (uint64_t s = 0; s < 20; ++s) {
        SeededExerciseRandom random(s);
        const Exercise exercise = materialize(
            seed, ExerciseLevel::recognition, random, wholeBoard, b.frames(), b.play());
        ASSERT_GE(exercise.choices.size(), 2u);
        ASSERT_LE(exercise.choices.size(), 3u);
        EXPECT_EQ(std::count(exercise.choices.begin(), exercise.choices.end(), truth), 1);
        const FieldRect zone = seed.reach.areaWithin(wholeBoard);
        std::vector<Position> others;
        for (const Position& p : exercise.choices)
            if (!(p == truth))
                others.push_back(p);
        for (const Position& p : others) {
            EXPECT_GE(metresBetween(p, truth, b.field()), seed.reach.tolerance.closeMetres());
            EXPECT_TRUE(p.x() >= zone.left && p.x() <= zone.right && p.y() >= zone.top
                && p.y() <= zone.bottom);
        }
        if (others.size() == 2) {
            EXPECT_GE(metresBetween(others[0], others[1], b.field()), seed.reach.tolerance.metres);
        }
    }
    SeededExerciseRandom random(1);
    const Exercise recall
        = materialize(seed, ExerciseLevel::recall, random, wholeBoard, b.frames(), b.play());
    EXPECT_EQ(recall, (Exercise { seed, ExerciseLevel::recall, {} }));
}

TEST(ExerciseGeneratorTest, RecognitionWithNothingFittingOffersTheMirroredSpot)
{
    PlayBuilder b;
    b.player("a").player("m");
    b.frame().at("a", 40, 35).at("m", 46, 35);
    b.frame().at("a", 50, 35).at("m", 51, 35);
    ExerciseSeed seed { item, ExerciseKind::nextPosition, 0, { "a", false, {}, {}, true },
        PositionTruth { b.pos(50, 35) }, { { 45.0 }, 1.0, 2.0, std::nullopt, false }, 1, {}, {} };
    SeededExerciseRandom random(3);
    const Exercise exercise
        = materialize(seed, ExerciseLevel::recognition, random, wholeBoard, b.frames(), b.play());
    ASSERT_EQ(exercise.choices.size(), 2u);
    const Position mirrored = b.pos(30, 35);
    EXPECT_TRUE(std::any_of(exercise.choices.begin(), exercise.choices.end(),
        [&](const Position& p) { return metresBetween(p, mirrored, b.field()) < 1e-9; }));

    seed.truth = PathTruth { { b.pos(40, 35), b.pos(50, 35) } };
    try {
        materialize(seed, ExerciseLevel::recognition, random, wholeBoard, b.frames(), b.play());
        FAIL() << "recognition of a run was accepted";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), "Recognition needs a position truth");
    }
}

TEST(ExerciseModelTest, EqualityFollowsTheValues)
{
    ExerciseSeed a { item, ExerciseKind::ballNext, 0, { "p", false, {}, {}, false },
        ObjectTruth { "r" }, ExerciseReach::fixed(fieldOf(100, 70)), 1, { "r", "s" }, {} };
    a.optionSpots.set("r", { 0.1, 0.2 });
    a.optionSpots.set("s", { 0.3, 0.4 });
    ExerciseSeed reordered = a;
    reordered.optionSpots = {};
    reordered.optionSpots.set("s", { 0.3, 0.4 });
    reordered.optionSpots.set("r", { 0.1, 0.2 });
    EXPECT_EQ(a, reordered);
    EXPECT_EQ(a.hash(), reordered.hash());
    ExerciseSeed swapped = a;
    swapped.options = { "s", "r" };
    EXPECT_NE(a, swapped);
    ExerciseSeed branch = a;
    branch.truth = BranchTruth { "r" };
    EXPECT_NE(a, branch);
    EXPECT_EQ(a.id(), "item-1|ball_next|0|p");
    const Exercise e1 { a, ExerciseLevel::recognition, { { 0.1, 0.1 }, { 0.2, 0.2 } } };
    const Exercise e2 { a, ExerciseLevel::recognition, { { 0.2, 0.2 }, { 0.1, 0.1 } } };
    EXPECT_NE(e1, e2);
    EXPECT_EQ(enumText(ExerciseKind::branchCall), "ExerciseKind.branchCall");
    EXPECT_EQ(enumText(ExerciseLevel::production), "ExerciseLevel.production");
    EXPECT_EQ(enumText(ExerciseOutcome::close), "ExerciseOutcome.close");
    EXPECT_EQ(static_cast<int>(ExerciseLevel::recall), 1);
    struct Key {
        ExerciseKind kind;
        const char* key;
    };
    for (const Key& k : { Key { ExerciseKind::nextPosition, "next_position" },
             Key { ExerciseKind::nextPath, "next_path" },
             Key { ExerciseKind::ballNext, "ball_next" },
             Key { ExerciseKind::branchCall, "branch_call" } }) {
        EXPECT_EQ(wireKey(k.kind), k.key);
        EXPECT_EQ(kindFromWireKey(k.key), k.kind);
    }
    EXPECT_EQ(wireKey(ExerciseOutcome::off), "off");
    EXPECT_EQ(outcomeFromWireKey("close"), ExerciseOutcome::close);
    EXPECT_FALSE(kindFromWireKey("Next_Position").has_value());
}

} // namespace
} // namespace velmora::exercises
