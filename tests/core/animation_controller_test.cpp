/*
 * Checks easing curves and the controller that moves a value between 0 and 1 over time. The
 * controller tests run on a virtual scheduler made current by the fixture, so time moves when a
 * test calls advance and values can be compared with exact fractions of the duration. Listeners
 * record what the controller reports, and the number of pending timers shows whether its ticker
 * has really ended.
 */
#include "core/animation/animation_controller.h"
#include "core/animation/curves.h"
#include "core/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
using namespace std::chrono_literals;

namespace {

class AnimationControllerTest : public ::testing::Test {
protected:
    VirtualScheduler scheduler;
    // Declared after the scheduler it refers to, so it is destroyed first and the scheduler
    // outlives its time as the current one.
    ScopedCurrentScheduler scope { scheduler };
};

TEST(CurvesTest, NamedCurvesHitTheirEndsAndKnownMidpoints)
{
    struct Row {
        Cubic curve;
        double t;
        double expected;
    };
    // The last two rows lie outside 0 to 1 and must give the nearest end, not a continuation of
    // the curve.
    const Row rows[] = {
        { Curves::linear, 0.37, 0.37 },
        { Curves::easeIn, 0.0, 0.0 },
        { Curves::easeIn, 1.0, 1.0 },
        // A symmetric curve passes through the middle.
        { Curves::easeInOut, 0.5, 0.5 },
        { Curves::easeOut, -0.5, 0.0 },
        { Curves::easeOut, 1.5, 1.0 },
    };
    for (const Row& row : rows)
        EXPECT_NEAR(row.curve.transform(row.t), row.expected, 1e-9) << row.t;
    // Ease-in lags and ease-out leads the linear progress.
    EXPECT_LT(Curves::easeIn.transform(0.3), 0.3);
    EXPECT_GT(Curves::easeOut.transform(0.3), 0.3);
    EXPECT_GT(Curves::easeOutCubic.transform(0.3), Curves::easeOut.transform(0.3));
}

TEST_F(AnimationControllerTest, ForwardRunsOnTheVirtualClockAndCompletesOnce)
{
    AnimationController controller(100ms);
    std::vector<AnimationStatus> statuses;
    int changes = 0;
    // The returned handles are kept in variables for the length of the test, since they stand for
    // the subscriptions.
    auto status = controller.addStatusListener([&](AnimationStatus s) { statuses.push_back(s); });
    auto values = controller.addListener([&] { ++changes; });
    controller.forward();
    EXPECT_EQ(controller.status(), AnimationStatus::forward);
    EXPECT_EQ(controller.value(), 0.0);
    scheduler.advance(48ms);
    EXPECT_NEAR(controller.value(), 0.48, 1e-9);
    // 148 ms have now passed for a 100 ms run, so the value must stop at exactly 1.0 and completed
    // must be reported a single time.
    scheduler.advance(100ms);
    EXPECT_EQ(controller.value(), 1.0);
    EXPECT_EQ(controller.status(), AnimationStatus::completed);
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_EQ(statuses,
        (std::vector<AnimationStatus> { AnimationStatus::forward, AnimationStatus::completed }));
    EXPECT_GE(changes, 6);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
}

TEST_F(AnimationControllerTest, ReverseFromTheMiddleTakesItsShareOfTheDuration)
{
    // The duration covers the whole range from 0 to 1, so the way back from 0.5 takes 100 of the
    // 200 ms. After 96 ms the value is 0.5 - 0.48 = 0.02, and after 112 ms it has arrived.
    AnimationController controller(200ms);
    controller.setValue(0.5);
    controller.reverse();
    EXPECT_EQ(controller.status(), AnimationStatus::reverse);
    scheduler.advance(96ms);
    EXPECT_NEAR(controller.value(), 0.5 - 0.5 * 96.0 / 100.0, 1e-9);
    scheduler.advance(16ms);
    EXPECT_EQ(controller.value(), 0.0);
    EXPECT_EQ(controller.status(), AnimationStatus::dismissed);
}

TEST_F(AnimationControllerTest, ZeroDurationJumpsAndStopHoldsTheValue)
{
    AnimationController instant;
    std::vector<AnimationStatus> statuses;
    auto status = instant.addStatusListener([&](AnimationStatus s) { statuses.push_back(s); });
    instant.forward();
    EXPECT_EQ(instant.value(), 1.0);
    // With no duration there is no running phase: completed is reported without forward before it.
    EXPECT_EQ(statuses, (std::vector<AnimationStatus> { AnimationStatus::completed }));

    AnimationController held(100ms);
    held.forward();
    scheduler.advance(32ms);
    held.stop();
    const double at = held.value();
    scheduler.advance(200ms);
    EXPECT_EQ(held.value(), at);
    // Stopping freezes the value but reports no end, so the status still names the last direction.
    EXPECT_EQ(held.status(), AnimationStatus::forward);
}

TEST_F(AnimationControllerTest, RepeatNeverCompletesAndDroppingStopsTheTicker)
{
    // Lives outside the block because the listener writes to it and the last loop reads it after
    // the controller is gone.
    std::vector<AnimationStatus> statuses;
    {
        AnimationController controller(64ms);
        auto status
            = controller.addStatusListener([&](AnimationStatus s) { statuses.push_back(s); });
        // With true the value runs back and forth: up for 64 ms, then down for 64 ms, then up
        // again.
        controller.repeat(true);
        scheduler.advance(64ms);
        EXPECT_EQ(controller.status(), AnimationStatus::reverse);
        scheduler.advance(64ms);
        EXPECT_EQ(controller.status(), AnimationStatus::forward);
        EXPECT_TRUE(controller.isAnimating());
    }
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
    for (const AnimationStatus s : statuses)
        EXPECT_NE(s, AnimationStatus::completed);
}

TEST_F(AnimationControllerTest, AListenerMayDropTheControllerMidTick)
{
    auto controller = std::make_unique<AnimationController>(100ms);
    auto listener = controller->addListener([&] { controller.reset(); });
    // The handle gives up its hold while the callback stays registered; the last check depends on
    // that callback still running.
    listener.release();
    controller->forward();
    // The callback destroys the controller from inside its own notification, so nothing after that
    // call may touch its members.
    scheduler.advance(32ms);
    EXPECT_EQ(controller, nullptr);
}

} // namespace

} // namespace velmora
