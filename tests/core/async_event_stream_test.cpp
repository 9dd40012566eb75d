/*
 * Checks that an EventStream delivers synchronously, in the order of listening, to those who were
 * listening when the event was added, and that it keeps working after an error.
 */
#include "core/async/event_stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(EventStream, DeliversInOrderToTheListenersOfTheMoment)
{
    EventStream<int> stream;
    std::vector<std::string> log;
    Subscription late;
    Subscription first = stream.listen([&](int v) {
        log.push_back("a" + std::to_string(v));
        // Without this guard, event 2 would replace the late listener during its own delivery.
        if (!late.isActive())
            late = stream.listen([&](int w) { log.push_back("late" + std::to_string(w)); });
    });
    Subscription second = stream.listen([&](int v) { log.push_back("b" + std::to_string(v)); },
        [&](std::exception_ptr) { log.push_back("b error"); });
    stream.add(1);
    EXPECT_EQ(log, (std::vector<std::string> { "a1", "b1" })) << "added during: next event";
    stream.add(2);
    EXPECT_EQ(log.back(), "late2");

    log.clear();
    second.reset();
    // The only listener with an error handler was just reset, so the error is logged nowhere, and
    // the stream still delivers 3.
    stream.addError(std::make_exception_ptr(std::runtime_error("x")));
    stream.add(3);
    EXPECT_EQ(log, (std::vector<std::string> { "a3", "late3" }));
    {
        auto outlives = std::make_unique<EventStream<int>>();
        Subscription kept = outlives->listen([](int) {});
        outlives.reset();
    } // ending a subscription after its stream is gone is harmless
}

} // namespace
} // namespace velmora
