#include "core/async/sliced_pause.h"

#include "core/async/scheduler.h"

#include <memory>

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;

Task<void> turnOfTheLoop(std::shared_ptr<Clock::time_point> since)
{
    Task<void> turn = Scheduler::current().delay(Scheduler::Milliseconds(0));
    co_await turn;
    // The clock starts again once the window has had its turn.
    *since = Clock::now();
}

} // namespace

std::function<Task<void>()> slicedPause(std::chrono::milliseconds slice)
{
    const auto since = std::make_shared<Clock::time_point>(Clock::now());
    return [since, slice]() -> Task<void> {
        if (Clock::now() - *since < slice)
            return Task<void>::ready();
        return turnOfTheLoop(since);
    };
}

} // namespace velmora
