/*
 * Tests the arithmetic that turns an animation of keyframes into a video or GIF. The play duration
 * and the encoder give a plan with speed, frame rate and size; the plan and the keyframes give a
 * sequence of poses; and the sequence maps a playback time to a frame. Long plays are sped up to
 * fit 30 s for mp4 and 12 s for GIF.
 */
#include "data/services/export/export_models.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Keyframes of one object moving right by 0.01 per keyframe, each lasting `durations[i]`.
std::vector<FrameData> keyframesOf(const std::vector<int64_t>& durations)
{
    std::vector<FrameData> frames;
    for (std::size_t i = 0; i < durations.size(); ++i) {
        ObjectStateMap states;
        // The x position encodes the keyframe index, so a single coordinate tells which pose a
        // frame shows.
        states.set(QStringLiteral("p"), ObjectState::atPosition(Position(0.01 * double(i), 0.5)));
        FrameData::Fields fields;
        fields.id = QStringLiteral("f%1").arg(i);
        fields.frameNumber = int64_t(i);
        fields.objectStates = Shared<ObjectStateMap>(std::move(states));
        fields.duration = durations[i];
        frames.emplace_back(std::move(fields));
    }
    return frames;
}

// Expects the object p in the map, as keyframesOf puts it there; the lookup result is used without
// a test.
double xOf(const ObjectStateMap& states)
{
    return states.find(QStringLiteral("p"))->position().x();
}

// First and last poses are kept and the rest spread evenly: 4 out of 10 gives steps of 3, so 0, 3,
// 6, 9. If fewer poses exist than wanted, each is used once. A single pose is repeated by the
// third number, and none gives no frames.
TEST(ExportFrameIndices, PicksEvenlyAndHoldsASinglePose)
{
    const struct {
        int wanted, available, single;
        std::vector<int> expected;
    } cases[] = {
        { 3, 5, 48, { 0, 2, 4 } },
        { 4, 10, 48, { 0, 3, 6, 9 } },
        { 5, 3, 48, { 0, 1, 2 } },
        { 720, 0, 48, {} },
        { 720, 1, 48, std::vector<int>(48, 0) },
        { 2, 4, 20, { 0, 3 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportFrameIndices(c.wanted, c.available, c.single), c.expected)
            << c.wanted << "/" << c.available;
}

TEST(ExportPlanTest, SpeedDurationAndSizes)
{
    // The last keyframe has nothing to move towards, so its duration does not count: 1000 + 2000 =
    // 3000, and one keyframe alone plays for 0 ms.
    EXPECT_EQ(playDurationMs({ 1000, 2000, 500 }), 3000);
    EXPECT_EQ(playDurationMs({ 1000 }), 0);
    EXPECT_EQ(playDurationMs({}), 0);
    // Speed is the source time divided by the limit, but never below 1: 45,000 / 30,000 = 1.5 for
    // mp4 and 45,000 / 12,000 = 3.75 for GIF. Exactly 30,000 is not sped up, while 12,001 as a GIF
    // already is.
    const struct {
        bool gif;
        int64_t sourceMs;
        double speed;
        int64_t durationMs;
    } cases[] = {
        { false, 45000, 1.5, 30000 },
        { true, 45000, 3.75, 12000 },
        { false, 30000, 1.0, 30000 },
        { true, 12001, 12001.0 / 12000.0, 12000 },
        { false, 0, 1.0, 0 },
    };
    for (const auto& c : cases) {
        const ExportPlan plan = ExportPlan::forEncoder(c.gif, c.sourceMs);
        EXPECT_DOUBLE_EQ(plan.speed(), c.speed) << c.sourceMs;
        EXPECT_EQ(plan.isSpedUp(), c.speed > 1.0);
        EXPECT_EQ(plan.durationMs(), c.durationMs) << c.sourceMs;
    }
    const ExportPlan mp4 = ExportPlan::forEncoder(false, 0);
    EXPECT_EQ(mp4.extension, QStringLiteral("mp4"));
    EXPECT_EQ(mp4.fps, 24);
    EXPECT_EQ(mp4.sizeFor(ExportVideoFormat::landscape), QSizeF(1280, 720));
    const ExportPlan gif = ExportPlan::forEncoder(true, 0);
    EXPECT_EQ(gif.extension, QStringLiteral("gif"));
    EXPECT_EQ(gif.fps, 10);
    EXPECT_EQ(gif.sizeFor(ExportVideoFormat::story), QSizeF(320, 568));
}

TEST(ExportSequenceTest, FrameCountsFollowThePlan)
{
    const struct {
        const char* name;
        std::vector<int64_t> durations;
        bool gif;
        int frames;
    } cases[] = {
        { "one keyframe, mp4", { 1000 }, false, 48 },
        { "one keyframe, gif", { 1000 }, true, 20 },
        { "46 x 1 s, mp4", std::vector<int64_t>(46, 1000), false, 720 },
        { "46 x 1 s, gif", std::vector<int64_t>(46, 1000), true, 120 },
        { "one 45 s segment, mp4", { 45000, 1000 }, false, 601 },
        { "3 s, mp4", { 1000, 1000, 1000, 1000 }, false, 73 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FrameData> keyframes = keyframesOf(c.durations);
        const ExportPlan plan = ExportPlan::forEncoder(c.gif, playDurationMs(c.durations));
        const ExportSequence sequence = ExportSequence::of(keyframes, plan);
        ASSERT_EQ(sequence.frameCount(), c.frames);
        EXPECT_EQ(sequence.fps(), plan.fps);
        EXPECT_DOUBLE_EQ(xOf(sequence.frames().front()), 0.0) << "starts on the first pose";
        // With n keyframes the last pose lies at 0.01 * (n - 1), which must be reached even when
        // frames are skipped.
        EXPECT_NEAR(xOf(sequence.frames().back()), 0.01 * double(c.durations.size() - 1), 1e-9)
            << "ends on the last pose";
    }
}

TEST(ExportSequenceTest, FrameAtLoopsAtTheSequenceRate)
{
    const ExportSequence sequence(std::vector<ObjectStateMap>(100), 24);
    const struct {
        int64_t micros;
        // The frame is the time multiplied by the rate, rounded down, modulo the 100 frames: 4.999
        // s * 24 = 119.976, so 119 and then 19; 10 s gives 240 and then 40.
        int frame;
    } cases[] = { { 0, 0 }, { 1000000, 24 }, { 4999000, 19 }, { 999, 0 }, { 10000000, 40 } };
    for (const auto& c : cases)
        EXPECT_EQ(sequence.frameAt(c.micros), c.frame) << c.micros;
    // An empty sequence answers 0, so the modulo is never taken with a length of zero.
    EXPECT_EQ(ExportSequence().frameAt(123456), 0);
    const ExportSequence looped(std::vector<ObjectStateMap>(240), 24);
    EXPECT_EQ(looped.frameAt(10000000), 0) << "240 frames at 24 fps start again after 10 s";
}

} // namespace
} // namespace velmora
