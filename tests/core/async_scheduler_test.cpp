/*
 * Checks the order and timing of timers, frames, microtasks and delays, mostly on a
 * VirtualScheduler and, in the QtSchedulerTest cases, on a real event loop. Virtual time moves
 * only when advance() is called, which also drains microtasks and runs a pending frame, so a log
 * can be compared to the exact millisecond. Logs are mostly stamped through at(). The Qt tests can
 * rely only on order, counts and lower bounds, and they carry a time-out where they run a loop.
 */
#include "core/async/qt_scheduler.h"
#include "core/async/scheduler.h"
#include "core/async/sliced_pause.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"

#include "core/async_test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
using namespace std::chrono_literals;

namespace {

using SchedulerTest = velmora::testing::VirtualTimeTest;

std::string at(const Scheduler& scheduler, const std::string& what)
{
    // now() is finer than a millisecond, and the cast drops the rest: 2500 microseconds would be
    // logged as 2.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(scheduler.now());
    return what + "@" + std::to_string(ms.count());
}

Task<void> steps(std::vector<std::string>& log)
{
    auto& scheduler = Scheduler::current();
    log.push_back(at(scheduler, "start"));
    co_await scheduler.delay(30ms);
    log.push_back(at(scheduler, "after 30"));
    // A zero delay moves no time but still goes through the scheduler, so the next entry is
    // stamped 30 again.
    co_await scheduler.delay(0ms);
    log.push_back(at(scheduler, "after 0"));
    co_await scheduler.delay(20ms);
    log.push_back(at(scheduler, "after 20"));
}

} // namespace

TEST_F(SchedulerTest, TheCurrentSchedulerIsTheInstalledOne)
{
    EXPECT_EQ(&Scheduler::current(), &scheduler());
    VirtualScheduler other;
    {
        // The scope must end before the scheduler it installs does, as current() refers to that
        // object. Leaving the block puts the fixture's scheduler back.
        ScopedCurrentScheduler scope(other);
        EXPECT_EQ(&Scheduler::current(), &other);
    }
    EXPECT_EQ(&Scheduler::current(), &scheduler());
}

// Timers are started out of due order on purpose. The log has to follow the due time and, for
// equal times such as 5a and 5b, the order in which they were started.
TEST_F(SchedulerTest, MicrotasksThenFrameThenTimersInDueOrder)
{
    auto& s = scheduler();
    s.singleShot(10ms, [&] {
        log.push_back(at(s, "timer 10"));
        // Both this microtask and the frame requested after it run at time 10, before the clock
        // moves on, and the microtask goes first.
        scheduleMicrotask([&] { log.push_back(at(s, "microtask of timer 10")); });
        s.addPostFrameCallback([&] { log.push_back(at(s, "frame of timer 10")); });
    });
    s.singleShot(5ms, [&] { log.push_back(at(s, "timer 5a")); });
    s.singleShot(0ms, [&] { log.push_back(at(s, "timer 0")); });
    s.singleShot(5ms, [&] {
        log.push_back(at(s, "timer 5b"));
        // Started on the way and due inside the window: fires in time order.
        s.singleShot(2ms, [&] { log.push_back(at(s, "timer 7")); });
        // Due after the window: waits for the next advance.
        s.singleShot(20ms, [&] { log.push_back(at(s, "timer 25")); });
    });
    s.addPostFrameCallback([&] { log.push_back(at(s, "frame")); });
    scheduleMicrotask([&] { log.push_back(at(s, "microtask")); });

    s.advance(12ms);
    EXPECT_EQ(log,
        (std::vector<std::string> { "microtask@0", "frame@0", "timer 0@0", "timer 5a@5",
            "timer 5b@5", "timer 7@7", "timer 10@10", "microtask of timer 10@10",
            "frame of timer 10@10" }));
    // The clock stops at the end of the window, 12 ms, not at the last timer that fired at 10. The
    // one timer left is due at 5 + 20 = 25.
    EXPECT_EQ(s.now(), 12ms);
    EXPECT_EQ(s.pendingTimerCount(), 1);

    // 12 + 13 = 25, so the timer is due exactly at the end of this window: the end counts as
    // inside.
    s.advance(13ms);
    EXPECT_EQ(log.back(), "timer 25@25");
    EXPECT_EQ(s.pendingTimerCount(), 0);
}

TEST_F(SchedulerTest, PostFrameCallbacksAddedDuringAFrameWaitForTheNextFrame)
{
    auto& s = scheduler();
    s.addPostFrameCallback([&] {
        log.push_back("first");
        // Were this run in the same frame, a callback that keeps adding itself would never let the
        // frame end.
        s.addPostFrameCallback([&] { log.push_back("second"); });
    });
    EXPECT_TRUE(s.hasPendingFrame());
    s.runFrame();
    EXPECT_EQ(log, std::vector<std::string> { "first" });
    EXPECT_TRUE(s.hasPendingFrame());
    s.runFrame();
    EXPECT_EQ(log, (std::vector<std::string> { "first", "second" }));
    EXPECT_FALSE(s.hasPendingFrame());
}

TEST_F(SchedulerTest, DelaysResumeTheCoroutineAtTheirDueTime)
{
    auto task = steps(log);
    scheduler().advance(29ms);
    EXPECT_EQ(log, std::vector<std::string> { "start@0" });
    // One advance from 29 to 129 ms covers the whole chain of delays. Each delay has to start from
    // the moment its predecessor resumed, giving 30, 30 and 50, and not from the end of the
    // window.
    scheduler().advance(100ms);
    EXPECT_EQ(
        log, (std::vector<std::string> { "start@0", "after 30@30", "after 0@30", "after 20@50" }));
    EXPECT_TRUE(task.hasValue());
}

TEST_F(SchedulerTest, CancelledTimersNeverFire)
{
    auto& s = scheduler();
    auto cancelledEarly = s.singleShot(10ms, [&] { log.push_back("cancelled early"); });
    TimerHandle cancelledBySibling;
    s.singleShot(20ms, [&] {
        log.push_back("sibling");
        // Both timers are due at 20 ms and this one was started first, so the cancel hits a timer
        // that is already due. The handle is declared earlier because the lambda refers to it
        // before it is assigned.
        cancelledBySibling.cancel();
    });
    cancelledBySibling = s.singleShot(20ms, [&] { log.push_back("cancelled by sibling"); });
    auto periodic = s.periodic(15ms, [&] { log.push_back("periodic"); });
    // The period of 15 ms gives runs at 15 and 30; stopping at 31 comes before the third at 45.
    s.singleShot(31ms, [&] { periodic.cancel(); });

    EXPECT_TRUE(cancelledEarly.isActive());
    cancelledEarly.cancel();
    // Cancelling twice is allowed and changes nothing.
    cancelledEarly.cancel();
    EXPECT_FALSE(cancelledEarly.isActive());

    s.advance(1000ms);
    EXPECT_EQ(log, (std::vector<std::string> { "periodic", "sibling", "periodic" }));
    EXPECT_FALSE(cancelledBySibling.isActive());
    EXPECT_FALSE(periodic.isActive());
    // tick() counts the runs that took place and can still be read after the timer has ended: two
    // here, and none for the timer cancelled before it was due.
    EXPECT_EQ(periodic.tick(), 2);
    EXPECT_EQ(cancelledEarly.tick(), 0);
    EXPECT_EQ(s.pendingTimerCount(), 0);
}

TEST_F(SchedulerTest, ActivityAndTicksOfOneShotAndPeriodicTimers)
{
    auto& s = scheduler();
    bool activeInside = true;
    TimerHandle oneShot;
    // A one-shot timer already counts as inactive while its callback runs. The flag starts as
    // true, so finding it false also proves that the callback ran.
    oneShot = s.singleShot(5ms, [&] { activeInside = oneShot.isActive(); });
    // Periods count from the due time, and the callback may stop its own timer.
    auto selfStopping = s.periodic(10ms, [&](const TimerHandle& self) {
        // The count includes the current run, so the first call logs "tick 1@10" and the third one
        // stops the timer at 30.
        log.push_back(at(s, "tick " + std::to_string(self.tick())));
        if (self.tick() == 3) {
            self.cancel();
        }
    });
    s.advance(5ms);
    EXPECT_FALSE(oneShot.isActive());
    EXPECT_FALSE(activeInside);
    EXPECT_EQ(oneShot.tick(), 1);
    EXPECT_TRUE(selfStopping.isActive());

    s.advance(100ms);
    EXPECT_EQ(log, (std::vector<std::string> { "tick 1@10", "tick 2@20", "tick 3@30" }));
    EXPECT_FALSE(selfStopping.isActive());
    EXPECT_FALSE(TimerHandle().isActive());
}

TEST_F(SchedulerTest, TheTickerReportsElapsedTimeEvery16Milliseconds)
{
    auto& s = scheduler();
    // Starting at 7 ms shows that elapsed time is counted from the start of the ticker and not
    // from the clock's zero. Ticks fall at 23, 39 and 55 ms, and the next, at 71, comes after the
    // cancel at 57.
    s.advance(7ms);
    std::vector<long long> elapsed;
    auto ticker = s.startTicker([&](Scheduler::Microseconds e) { elapsed.push_back(e.count()); });
    s.advance(50ms);
    ticker.cancel();
    s.advance(50ms);
    EXPECT_EQ(elapsed, (std::vector<long long> { 16000, 32000, 48000 }));
}

TEST_F(SchedulerTest, ACallbackThatThrowsIsReportedAndTheOthersStillRun)
{
    auto& s = scheduler();
    s.singleShot(1ms, [] { throw RangeError(QStringLiteral("tick")); });
    s.singleShot(1ms, [&] { log.push_back("next timer"); });
    s.addPostFrameCallback([] { throw std::runtime_error("frame"); });
    s.addPostFrameCallback([&] { log.push_back("next frame callback"); });
    // Calling advance() from inside a callback is refused with a StateError. It is thrown inside
    // this timer's callback, so it ends up in unhandled and does not reach the outer advance().
    s.singleShot(2ms, [&] { s.advance(1ms); });
    s.advance(2ms);
    EXPECT_EQ(log, (std::vector<std::string> { "next frame callback", "next timer" }));
    // The pending frame runs before the clock moves, so its error comes first, followed by those
    // of the timers at 1 and 2 ms.
    EXPECT_EQ(unhandled,
        (std::vector<std::string> { "frame", "RangeError: tick",
            "Bad state: VirtualScheduler.advance called from "
            "inside a callback" }));
    EXPECT_EQ(s.now(), 2ms);
}

TEST_F(SchedulerTest, ADelayPendingWhenItsSchedulerGoesFailsWithAStateError)
{
    // The task and the handle are declared outside the block so that they outlive the scheduler,
    // and both must stay usable afterwards, even for a cancel().
    Task<void> task;
    TimerHandle periodic;
    {
        VirtualScheduler shortLived;
        task = shortLived.delay(10ms);
        periodic = shortLived.periodic(5ms, [] {});
    }
    drainMicrotasks();
    ASSERT_TRUE(task.hasError());
    EXPECT_THROW(task.result(), StateError);
    EXPECT_FALSE(periodic.isActive());
    periodic.cancel();
}

// What a test's end does before it destroys the objects that pending work refers to: the work
// ends at once, as at the scheduler's destruction, and the scheduler goes on.
TEST_F(SchedulerTest, AbandonedWorkNeverRunsAndTheSchedulerGoesOn)
{
    VirtualScheduler& s = scheduler();
    Task<void> task = s.delay(10ms);
    int ticks = 0;
    const TimerHandle periodic = s.periodic(5ms, [&ticks] { ++ticks; });
    bool framed = false;
    s.addPostFrameCallback([&framed] { framed = true; });
    s.abandonPending();
    EXPECT_EQ(s.pendingTimerCount(), 0);
    EXPECT_FALSE(s.hasPendingFrame());
    EXPECT_FALSE(periodic.isActive());
    drainMicrotasks();
    ASSERT_TRUE(task.hasError()) << "the awaiter resumes at the next drain";
    EXPECT_THROW(task.result(), StateError);

    bool later = false;
    s.singleShot(1ms, [&later] { later = true; });
    // Passes 5 and 10 ms, where the abandoned timer and delay were due, and then runs a frame.
    // Anything left behind would show in ticks or framed.
    s.advance(20ms);
    s.runFrame();
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(framed);
    EXPECT_TRUE(later);
}

// A test program learns of a clock that went with timers pending, and of no other.
TEST_F(SchedulerTest, ASchedulerDestroyedWithTimersPendingSaysSo)
{
    std::vector<int> told;
    // The handler is shared by all virtual schedulers and refers to a local vector, so the
    // previous one has to be put back before this test returns. An early return from the loop
    // below would leave it dangling.
    const auto previous = VirtualScheduler::setPendingAtDestructionHandlerForTesting(
        [&told](int timers) { told.push_back(timers); });
    const struct {
        const char* name;
        int timers;
        bool frame;
        bool abandoned;
        std::vector<int> told;
    } cases[] = {
        { "timers", 2, false, false, { 2 } },
        { "timers and a frame", 1, true, false, { 1 } },
        { "ended first", 2, true, true, {} },
        { "a frame only", 0, true, false, {} },
        { "idle", 0, false, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        // Outlives the clock, so the delays are still waiting when the clock is destroyed.
        std::vector<Task<void>> waiting;
        {
            VirtualScheduler clock;
            for (int i = 0; i < c.timers; ++i)
                waiting.push_back(clock.delay(10ms));
            if (c.frame)
                clock.addPostFrameCallback([] {});
            if (c.abandoned)
                clock.abandonPending();
        }
        drainMicrotasks();
        // The handler is told the number of timers only: one timer and a frame give 1, while a
        // frame alone, like abandoned work, gives no call at all.
        EXPECT_EQ(told, c.told);
    }
    VirtualScheduler::setPendingAtDestructionHandlerForTesting(previous);
}

// The real scheduler and the wake-up of the microtask queue, on Qt's event loop. Only zero-length
// timers are used, so nothing waits on the clock.
TEST(QtSchedulerTest, TheEventLoopDrainsMicrotasksAndRunsFramesBeforeTimers)
{
    QtScheduler s;
    std::vector<std::string> log;
    QEventLoop loop;
    // Started before the frame callback and the microtask are queued, yet expected after both, so
    // the order in the log cannot come from the order of these calls.
    s.singleShot(0ms, [&] {
        log.push_back("timer");
        scheduleMicrotask([&] {
            log.push_back("microtask of timer");
            // Quitting from the microtask, not from the timer, keeps the loop running until the
            // timer's own microtask has been drained.
            loop.quit();
        });
    });
    s.addPostFrameCallback([&] { log.push_back("frame"); });
    scheduleMicrotask([&] { log.push_back("microtask"); });
    auto cancelled = s.singleShot(0ms, [&] { log.push_back("cancelled"); });
    cancelled.cancel();
    // A guard so that a fault ends the test instead of hanging it.
    QTimer::singleShot(5000, &loop, [&] {
        log.push_back("timed out");
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(
        log, (std::vector<std::string> { "microtask", "frame", "timer", "microtask of timer" }));
}

TEST(QtSchedulerTest, APeriodicTimerStopsItselfAndDelaysComplete)
{
    QtScheduler s;
    QEventLoop loop;
    int ticks = 0;
    auto periodic = s.periodic(1ms, [&](const TimerHandle& self) {
        if (++ticks == 3) {
            self.cancel();
        }
    });
    // The coroutine polls in 1 ms delays until the periodic timer has stopped itself, then ends
    // the loop. It takes references to locals of this test, which are declared before the task and
    // so are destroyed after it.
    auto task = [](Scheduler& scheduler, QEventLoop& loop, TimerHandle& periodic) -> Task<void> {
        while (periodic.isActive()) {
            co_await scheduler.delay(1ms);
        }
        loop.quit();
    }(s, loop, periodic);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(periodic.tick(), 3);
    EXPECT_TRUE(task.hasValue());
    // Real timers may fire late, so only a lower bound can be checked: three periods of 1 ms.
    EXPECT_GE(s.now(), 3ms);
}

TEST(QtSchedulerTest, WithNothingInstalledTheCurrentSchedulerIsTheQtOne)
{
    // This is a plain TEST without the fixture, so no virtual scheduler is installed. The pointer
    // form of the cast gives null on a wrong type, which fails the check instead of throwing.
    EXPECT_NE(dynamic_cast<QtScheduler*>(&Scheduler::current()), nullptr);
    // Still pending when the application goes at the end of the run: it must go quietly.
    auto pending = Scheduler::current().singleShot(3600000ms, [] {});
    EXPECT_TRUE(pending.isActive());
}

TEST(SchedulerMicrosecondsTest, PausesBelowAMillisecondAreExactOnTheVirtualClock)
{
    VirtualScheduler virtualClock;
    std::vector<std::chrono::microseconds> fired;
    virtualClock.singleShotMicroseconds(250us, [&] { fired.push_back(virtualClock.now()); });
    virtualClock.singleShotMicroseconds(100us, [&] { fired.push_back(virtualClock.now()); });
    virtualClock.singleShot(0ms, [&] { fired.push_back(virtualClock.now()); });
    virtualClock.advance(1ms);
    // The timers were started in the order 250, 100 and 0 microseconds. They must fire by due
    // time, each seeing its own exact time within the single millisecond advanced.
    EXPECT_EQ(fired, std::vector<std::chrono::microseconds>({ 0us, 100us, 250us }));
}

namespace {

// A sliced pause is ready at once within its slice and a turn of the scheduler past it.
TEST_F(SchedulerTest, ASlicedPauseTurnsTheLoopOnlyOnceItsSliceHasPassed)
{
    // An hour cannot pass during the test, so both calls must give a task that is ready without
    // any drain. The slice of 0 ms further down has run out by its first call.
    const auto within = slicedPause(std::chrono::hours(1));
    EXPECT_TRUE(within().isReady());
    EXPECT_TRUE(within().isReady());

    const auto past = slicedPause(0ms);
    const Task<void> first = past();
    drainMicrotasks();
    EXPECT_FALSE(first.isReady()) << "waits for the scheduler's turn";
    // Moves no time but gives the scheduler its turn, which draining microtasks alone does not.
    scheduler().advance(0ms);
    drainMicrotasks();
    EXPECT_TRUE(first.isReady());
}

} // namespace

} // namespace velmora
