#include "core/async/virtual_scheduler.h"

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

// A test's virtual clock ends its pending work while the test's objects stand (endPendingWork):
// one destroyed with timers still pending fails its test, as the awaiters of those timers would
// resume after the test, against freed objects, and the rest would be lost unseen.
const bool pendingClockWorkFails = [] {
    VirtualScheduler::setPendingAtDestructionHandlerForTesting([](int timers) {
        ADD_FAILURE() << "a virtual clock went with " << timers
                      << " timers pending; end them while the test's objects stand "
                         "(endPendingWork)";
    });
    return true;
}();

} // namespace
} // namespace velmora::testing
