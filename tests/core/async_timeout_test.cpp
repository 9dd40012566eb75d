/*
 * Races a task against a time limit: the task from withTimeout settles with whichever comes first,
 * the source's outcome or the error made for the limit. Time is virtual, so the test itself
 * decides when a timer fires.
 */
#include "core/async/with_timeout.h"

#include "async_test_support.h"

#include <stdexcept>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

using TimeoutTest = VirtualTimeTest;

std::exception_ptr timedOut()
{
    return std::make_exception_ptr(std::runtime_error("timed out"));
}

TEST_F(TimeoutTest, FirstOfResultAndLimitWins)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds completesAfter;
        bool fails;
        const char* expected; // the value, or the error's text
    };
    const Case cases[] = {
        { "value in time", 499ms, false, "value" },
        { "failure in time", 100ms, true, "broken" },
        { "value too late", 501ms, false, "timed out" },
        { "failure too late", 600ms, true, "timed out" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Completer<std::string> source;
        const Task<std::string> limited = withTimeout(source.task(), 500ms, timedOut);
        // The completion is a timer too, so one clock drives both sides: 499 ms beats the 500 ms
        // limit, 501 ms does not.
        scheduler().singleShot(c.completesAfter, [&] {
            if (c.fails)
                source.completeError(std::runtime_error("broken"));
            else
                source.complete(std::string("value"));
        });
        // Runs past the latest completion, 600 ms, so late outcomes do arrive at a settled race,
        // and the lambda fires while source still exists.
        scheduler().advance(1s);
        ASSERT_TRUE(limited.isReady());
        EXPECT_EQ(limited.hasError() ? describe(limited.error()) : limited.result(), c.expected);
        EXPECT_EQ(scheduler().pendingTimerCount(), 0) << "the limit's timer is stopped";
    }
    EXPECT_TRUE(unhandled.empty()) << "a late failure is dropped quietly";
}

TEST_F(TimeoutTest, VoidTasks)
{
    Completer<void> source;
    // The clock never moves in this test, so only the source can settle the task.
    const Task<void> limited = withTimeout(source.task(), 10ms, timedOut);
    source.complete();
    drainMicrotasks();
    ASSERT_TRUE(limited.isReady());
    EXPECT_NO_THROW(limited.result());
}

} // namespace
} // namespace velmora::testing
