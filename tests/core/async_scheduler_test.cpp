#include "core/async/microtask_queue.h"
#include "core/async/scheduler.h"
#include "core/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;
using namespace std::chrono_literals;

TEST(AsyncScheduler, VirtualDelayCompletesWhenTimeAdvances)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope(scheduler);
    auto task = Scheduler::current().delay(100ms);
    scheduler.advance(99ms);
    EXPECT_FALSE(task.isReady());
    scheduler.advance(1ms);
    EXPECT_TRUE(task.isReady());
}
