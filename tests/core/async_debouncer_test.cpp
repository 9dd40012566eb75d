/*
 * Drives a Debouncer on virtual time and checks which scheduled action runs, at what moment, and
 * whether anything stays pending. Tests schedule actions, move the clock with
 * scheduler().advance() and compare the fixture's log, where "c@700" means that action c ran at
 * 700 ms.
 */
#include "core/async/debouncer.h"

#include "async_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::VirtualTimeTest;

class DebouncerTest : public VirtualTimeTest {
protected:
    // An action that logs its name and the virtual time it ran at.
    std::function<void()> action(const std::string& name)
    {
        // now() counts microseconds, so 700000 is logged as 700. The name is captured by copy
        // because the action runs long after the argument is gone.
        return [this, name] {
            log.push_back(name + "@" + std::to_string(scheduler().now().count() / 1000));
        };
    }
};

TEST_F(DebouncerTest, EachScheduleRestartsTheDelayAndTheLastActionWins)
{
    Debouncer debouncer(300ms);
    debouncer.schedule(action("a"));
    scheduler().advance(200ms);
    debouncer.schedule(action("b"));
    scheduler().advance(200ms);
    debouncer.schedule(action("c"));
    EXPECT_TRUE(debouncer.isPending());
    // Action c was scheduled at 200 + 200 = 400 ms, so it is due at 700: nothing may run at 699,
    // and the next millisecond fires it.
    scheduler().advance(299ms);
    EXPECT_TRUE(log.empty());
    scheduler().advance(1ms);
    EXPECT_EQ(log, std::vector<std::string> { "c@700" });
    EXPECT_FALSE(debouncer.isPending());
    scheduler().advance(1000ms);
    EXPECT_EQ(log.size(), 1u) << "a run action does not come back";
    EXPECT_EQ(scheduler().pendingTimerCount(), 0);
}

TEST_F(DebouncerTest, FlushRunsThePendingActionNowAndOnlyOnce)
{
    Debouncer debouncer(3000ms);
    debouncer.flush();
    EXPECT_TRUE(log.empty()) << "nothing pending, nothing run";

    debouncer.schedule(action("save"));
    scheduler().advance(1000ms);
    debouncer.flush();
    EXPECT_EQ(log, std::vector<std::string> { "save@1000" });
    EXPECT_FALSE(debouncer.isPending());
    // The clock goes from 1000 to 6000 ms, past the original due time of 3000, to show that the
    // flush also took away the timer.
    scheduler().advance(5000ms);
    debouncer.flush();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(DebouncerTest, CancelDropsThePendingActionAndLaterSchedulesStillRun)
{
    Debouncer debouncer(250ms);
    debouncer.schedule(action("dropped"));
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isPending());
    scheduler().advance(500ms);
    EXPECT_TRUE(log.empty());

    debouncer.schedule(action("kept"));
    debouncer.schedule(nullptr);
    EXPECT_FALSE(debouncer.isPending()) << "an empty action only cancels";
    debouncer.schedule(action("kept"));
    scheduler().advance(250ms);
    // The last schedule happens at 500 ms, after the earlier advance, so 250 ms later is 750.
    EXPECT_EQ(log, std::vector<std::string> { "kept@750" });
}

TEST_F(DebouncerTest, DestructionBeforeTheDelayDropsTheAction)
{
    auto debouncer = std::make_unique<Debouncer>(5000ms);
    debouncer->schedule(action("viewport"));
    scheduler().advance(4999ms);
    debouncer.reset();
    // One millisecond before the action is due, the destructor has to take its timer off the
    // scheduler, not merely ignore it later.
    EXPECT_EQ(scheduler().pendingTimerCount(), 0);
    scheduler().advance(10000ms);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(unhandled.empty());
}

TEST_F(DebouncerTest, AnActionMayScheduleAgainFromInsideItself)
{
    Debouncer debouncer(30000ms);
    int runs = 0;
    std::function<void()> periodicSave = [&] {
        action("save")();
        if (++runs < 3) {
            // What is scheduled here must survive the end of the run that schedules it. Clearing
            // the pending action after the call instead of before it would lose the second save.
            debouncer.schedule(periodicSave);
        }
    };
    debouncer.schedule(periodicSave);
    scheduler().advance(100000ms);
    EXPECT_EQ(log, (std::vector<std::string> { "save@30000", "save@60000", "save@90000" }));
    EXPECT_FALSE(debouncer.isPending());
}

TEST_F(DebouncerTest, AFailingActionIsReportedAndLeavesNothingPending)
{
    Debouncer debouncer(300ms);
    debouncer.schedule([] { throw std::runtime_error("write failed"); });
    scheduler().advance(300ms);
    EXPECT_EQ(unhandled, std::vector<std::string> { "write failed" });
    EXPECT_FALSE(debouncer.isPending());

    debouncer.schedule([] { throw std::runtime_error("flushed"); });
    // An action run by the timer has no caller, so its exception goes to unhandled; an action run
    // by flush() throws straight to whoever flushed.
    EXPECT_THROW(debouncer.flush(), std::runtime_error);
    EXPECT_FALSE(debouncer.isPending());
}

} // namespace
} // namespace velmora
