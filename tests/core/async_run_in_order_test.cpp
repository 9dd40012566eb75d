#include "core/async/run_in_order.h"
#include "core/platform_errors.h"

#include "core/async_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velmora {

namespace {

// Runs whose completion the test decides: each start is logged and handed a completer.
class RunInOrderTest : public testing::VirtualTimeTest {
protected:
    auto starter()
    {
        return [this](int64_t first, int64_t last) {
            log.push_back("start " + std::to_string(first) + "-" + std::to_string(last));
            Completer<std::string> run;
            runs.emplace(first, run);
            return run.task();
        };
    }
    auto taker()
    {
        return [this](int64_t first, int64_t last, std::string result) {
            log.push_back(
                "take " + std::to_string(first) + "-" + std::to_string(last) + " " + result);
        };
    }
    void finish(int64_t first, std::string result)
    {
        runs.at(first).complete(std::move(result));
        drainMicrotasks();
    }
    void fail(int64_t first, const QString& why)
    {
        runs.at(first).completeError(StateError(why));
        drainMicrotasks();
    }

    std::map<int64_t, Completer<std::string>> runs;
};

} // namespace

// Runs finishing out of order are still taken in position order; a finished run lets the next
// one start before it is taken, and no more than `lanes` run at once.
TEST_F(RunInOrderTest, ResultsAreTakenInOrderWhateverOrderTheRunsFinishIn)
{
    const Task<void> all = runInOrder<std::string>(5, 2, 2, starter(), taker());
    drainMicrotasks();
    EXPECT_EQ(log, (std::vector<std::string> { "start 0-2", "start 2-4" }));
    finish(2, "b");
    EXPECT_EQ(log.size(), 2U) << "the second run is held until the first is taken";
    finish(0, "a");
    finish(4, "c");
    EXPECT_EQ(log,
        (std::vector<std::string> {
            "start 0-2", "start 2-4", "start 4-5", "take 0-2 a", "take 2-4 b", "take 4-5 c" }));
    EXPECT_TRUE(all.hasValue());
}

// The first failure is the one passed on, no run starts after it, and the runs already started
// are awaited before it passes on.
TEST_F(RunInOrderTest, TheFirstFailureIsKeptAndLaterRunsAreNotStarted)
{
    const Task<void> all = runInOrder<std::string>(8, 1, 2, starter(), taker());
    drainMicrotasks();
    fail(1, QStringLiteral("first"));
    finish(0, "a");
    EXPECT_FALSE(all.isReady()) << "the run started after the first is still out";
    fail(2, QStringLiteral("second"));
    ASSERT_TRUE(all.isReady());
    EXPECT_EQ(
        log, (std::vector<std::string> { "start 0-1", "start 1-2", "start 2-3", "take 0-1 a" }));
    try {
        all.result();
        FAIL() << "the failure was lost";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("first"));
    }
}

// A take that is a task holds the next take until it is done; its failure ends the takes and
// starts no more runs, and the run already started is awaited.
TEST_F(RunInOrderTest, ATakeThatIsATaskIsAwaitedAndItsFailureStopsTheRuns)
{
    Completer<void> firstTaken;
    const Task<void> all = runInOrder<std::string>(
        8, 2, 1, starter(), [&](int64_t first, int64_t, std::string) -> Task<void> {
            log.push_back("take " + std::to_string(first));
            if (first == 0)
                return firstTaken.task();
            return Task<void>::failed(StateError(QStringLiteral("full")));
        });
    drainMicrotasks();
    finish(0, "a");
    finish(2, "b");
    EXPECT_EQ(log, (std::vector<std::string> { "start 0-2", "start 2-4", "take 0" }));
    firstTaken.complete();
    drainMicrotasks();
    EXPECT_FALSE(all.isReady()) << "the run started before the failure is still out";
    finish(4, "c");
    ASSERT_TRUE(all.isReady());
    EXPECT_EQ(log,
        (std::vector<std::string> { "start 0-2", "start 2-4", "take 0", "start 4-6", "take 2" }));
    EXPECT_THROW(all.result(), StateError);
}

} // namespace velmora
