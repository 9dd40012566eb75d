#include "core/async/async_mutex.h"
#include "core/platform_errors.h"

#include "core/async_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
using namespace std::chrono_literals;

namespace {

using AsyncMutexTest = velmora::testing::VirtualTimeTest;

// Holds the lock across a delay, so that others queue up behind it.
Task<void> critical(AsyncMutex& mutex, std::string name, Scheduler::Milliseconds hold,
    std::vector<std::string>& log)
{
    auto guard = co_await mutex.lock();
    log.push_back(name + " in");
    co_await Scheduler::current().delay(hold);
    log.push_back(name + " out");
}

Task<void> failsInside(AsyncMutex& mutex)
{
    auto guard = co_await mutex.lock();
    co_await Scheduler::current().delay(1ms);
    throw std::runtime_error("inside");
}

} // namespace

TEST_F(AsyncMutexTest, WaitersGetTheLockInTheOrderTheyAsked)
{
    AsyncMutex mutex;
    // The longest hold first: a mutex that woke the shortest waiter first would show here.
    auto a = critical(mutex, "a", 30ms, log);
    auto b = critical(mutex, "b", 20ms, log);
    auto c = critical(mutex, "c", 10ms, log);
    auto d = critical(mutex, "d", 0ms, log);
    drainMicrotasks();
    EXPECT_TRUE(mutex.isLocked());
    EXPECT_EQ(mutex.waiterCount(), 3);

    scheduler().advance(1000ms);
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "a in", "a out", "b in", "b out", "c in", "c out", "d in", "d out" }));
    EXPECT_FALSE(mutex.isLocked());
    EXPECT_EQ(scheduler().now(), 1000ms);
}

TEST_F(AsyncMutexTest, TheLockPassesStraightToTheNextWaiter)
{
    AsyncMutex mutex;
    auto first = mutex.lock();
    ASSERT_TRUE(first.isReady());
    auto second = mutex.lock();
    EXPECT_FALSE(second.isReady());

    // Released by an explicit unlock: the next waiter owns the lock at once, and a newcomer
    // queues behind it instead of slipping in.
    auto unlocker = [](Task<AsyncMutex::Guard> lock) -> Task<bool> {
        auto guard = co_await lock;
        guard.unlock();
        co_return guard.ownsLock();
    }(std::move(first));
    drainMicrotasks();
    EXPECT_FALSE(unlocker.result());
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(mutex.isLocked());
    auto third = mutex.lock();
    EXPECT_FALSE(third.isReady());

    // Released by dropping the only handle of the task that holds the guard.
    second = {};
    EXPECT_TRUE(third.isReady());
    third = {};
    EXPECT_FALSE(mutex.isLocked());
}

TEST_F(AsyncMutexTest, AnExceptionInsideReleasesTheLock)
{
    AsyncMutex mutex;
    auto failing = failsInside(mutex);
    auto next = critical(mutex, "next", 0ms, log);
    scheduler().advance(10ms);
    EXPECT_THROW(failing.result(), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string> { "next in", "next out" }));
    EXPECT_FALSE(mutex.isLocked());
}

TEST_F(AsyncMutexTest, WaitersOfADestroyedMutexFailAndGuardsOutliveIt)
{
    Task<AsyncMutex::Guard> holder;
    Task<AsyncMutex::Guard> waiter;
    {
        AsyncMutex mutex;
        holder = mutex.lock();
        waiter = mutex.lock();
    }
    drainMicrotasks();
    EXPECT_THROW(waiter.result(), StateError);
    EXPECT_TRUE(holder.hasValue());
    holder = {};
}

} // namespace velmora
