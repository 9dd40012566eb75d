/*
 * Checks the arithmetic of keyframe durations with fixed numbers: clamping, arrival times and play
 * length first, then start times and the lookup by play time. Both halves rest on one rule: a
 * keyframe's duration is the time until the next keyframe, so the last duration adds nothing to
 * the length.
 */
#include "domain/animation/frame_tempo.h"
#include "domain/animation/keyframe_timeline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

// Numbers the frames from 0 and passes each duration on unclamped, so that negative ones reach the
// code under test.
std::vector<FrameData> framesOf(std::initializer_list<int64_t> durations)
{
    std::vector<FrameData> out;
    int64_t n = 0;
    for (int64_t d : durations)
        out.push_back(FrameData::createEmpty(n++, std::nullopt).copyWith({ .duration = d }));
    return out;
}

TEST(FrameTempoTest, Table)
{
    struct Case {
        int64_t in, duration, tempo;
    };
    // Both clamps stop at 5000 but differ at the bottom: 60 stays 60 as a duration and rises to
    // 100 as a tempo.
    for (Case c : { Case { 49, 50, 100 }, Case { 50, 50, 100 }, Case { 60, 60, 100 },
             Case { 5001, 5000, 5000 }, Case { 6000, 5000, 5000 }, Case { -5, 50, 100 } }) {
        EXPECT_EQ(FrameTempo::clampFrameDuration(c.in), c.duration) << c.in;
        EXPECT_EQ(FrameTempo::clampTempo(c.in), c.tempo) << c.in;
    }
    const auto frames = framesOf({ 800, 1200, 1000 });
    EXPECT_EQ(FrameTempo::arrivalOf(frames, 0), std::nullopt);
    EXPECT_EQ(FrameTempo::arrivalOf(frames, 2), 1200);
    EXPECT_EQ(FrameTempo::arrivalOf(frames, 3), std::nullopt);
    EXPECT_EQ(FrameTempo::playLengthMs(frames), 2000);
    EXPECT_EQ(FrameTempo::playLengthMs(framesOf({ 700 })), 0);
    // The -400 counts as 0 and the closing 9 is left out, which leaves 1000.
    EXPECT_EQ(FrameTempo::playLengthMs(framesOf({ -400, 1000, 9 })), 1000);
    EXPECT_EQ(FrameTempo::formatTempoSeconds(1000), "1.0");
    EXPECT_EQ(FrameTempo::formatTempoSeconds(1500), "1.5");
}

TEST(KeyframeTimelineTest, StartsAndLocate)
{
    const KeyframeTimeline three({ 1000, 500, 2000 });
    EXPECT_EQ(three.startsMs(), (std::vector<double> { 0, 1000, 1500 }));
    EXPECT_EQ(three.totalMs(), 1500);
    EXPECT_EQ(three.startOf(-3), 0);
    EXPECT_EQ(three.startOf(99), 1500);

    const KeyframeTimeline two({ 1000, 1000 });
    struct Case {
        double t;
        KeyframePosition expected;
    };
    // A time right on a boundary belongs to the later keyframe, so 1000 gives keyframe 1 at
    // progress 0. A negative time or NaN falls back to the start.
    for (Case c : { Case { 500, { 0, 0.5 } }, Case { 1000, { 1, 0.0 } }, Case { -5, { 0, 0.0 } },
             Case { NAN, { 0, 0.0 } } })
        EXPECT_EQ(two.locate(c.t), c.expected) << c.t;
    const KeyframeTimeline zero({ 1000, 0, 1000 });
    EXPECT_EQ(zero.startsMs(), (std::vector<double> { 0, 1000, 1000 }));
    EXPECT_EQ(zero.locate(999), (KeyframePosition { 0, 0.999 }));
    EXPECT_EQ(KeyframeTimeline({ 1000 }).locate(300), (KeyframePosition { 0, 0.0 }));
    // Received plays may carry negative durations: they take no time.
    EXPECT_EQ(KeyframeTimeline::of(framesOf({ -500, 1000, 0 })).startsMs(),
        (std::vector<double> { 0, 0, 1000 }));
    EXPECT_EQ((KeyframePosition { 2, 0.5 }).toString(), "KeyframePosition(2, 0.5)");
}

} // namespace
} // namespace velmora
