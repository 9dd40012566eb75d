#include "core/async/microtask_queue.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// A fixture's virtual clock fails the delays still pending when it goes (a screen's coroutine
// waiting out a tour delay, say); their awaiters resume through the microtask queue. Drained
// once the fixture is gone, they end with the test that started them instead of failing the
// next test that drains the queue.
class LeftoverMicrotasks final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { drainMicrotasks(); }
};

const bool leftoverMicrotasksDrained = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftoverMicrotasks);
    return true;
}();

} // namespace
} // namespace velmora::testing
