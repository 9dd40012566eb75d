#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/async/unhandled_error.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace velmora;

namespace {

Task<int> immediate(int value)
{
    co_return value;
}

Task<int> awaitCompleter(Completer<int> completer, std::vector<std::string>& log)
{
    log.push_back("before");
    const int value = co_await completer.task();
    log.push_back("after " + std::to_string(value));
    co_return value * 2;
}

} // namespace

TEST(AsyncTask, StartsEagerlyAndResumesAsMicrotask)
{
    std::vector<std::string> log;
    Completer<int> completer;
    auto task = awaitCompleter(completer, log);
    EXPECT_EQ(log, std::vector<std::string>{"before"});
    EXPECT_FALSE(task.isReady());
    completer.complete(21);
    EXPECT_EQ(log, std::vector<std::string>{"before"});
    drainMicrotasks();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after 21"}));
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(task.result(), 42);
}

TEST(AsyncTask, ImmediateIsReady)
{
    auto task = immediate(5);
    EXPECT_TRUE(task.isReady());
    EXPECT_EQ(task.result(), 5);
    drainMicrotasks();
}
