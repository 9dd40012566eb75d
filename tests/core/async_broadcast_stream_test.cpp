/*
 * Checks how a broadcast StreamController hands values to its listeners, how closing or destroying
 * it ends them, and how a StreamProvider built on such a stream goes from loading to data. Values
 * are added by hand, and drainMicrotasks() is called where a result arrives through a task or the
 * provider container. A Subscription has to be kept in a variable for as long as it should listen,
 * since resetting it ends the listening.
 */
#include "core/async/broadcast_stream.h"
#include "core/state/provider_container.h"
#include "core/state/stream_provider.h"

#include "async_test_support.h"

namespace velmora::testing {
namespace {

using BroadcastStreamTest = VirtualTimeTest;

TEST_F(BroadcastStreamTest, LateListenersSeeOnlyLaterValues)
{
    StreamController<int> controller;
    std::vector<int> early;
    std::vector<int> late;
    Subscription first = controller.stream().listen([&](const int& v) { early.push_back(v); });
    controller.add(1);
    Subscription second = controller.stream().listen([&](const int& v) { late.push_back(v); });
    controller.add(2);
    first.reset();
    controller.add(3);
    // No drain comes before these checks, so add() itself has to deliver. Value 1 precedes the
    // second listener and 3 follows the reset of the first, which leaves 1, 2 and 2, 3.
    EXPECT_EQ(early, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(late, (std::vector<int> { 2, 3 }));
}

TEST_F(BroadcastStreamTest, CloseEndsListenersAndRefusesValues)
{
    StreamController<int> controller;
    int done = 0;
    Subscription listening = controller.stream().listen([](const int&) {}, [&] { ++done; });
    controller.close();
    controller.close();
    EXPECT_EQ(done, 1);
    EXPECT_THROW(controller.add(1), StateError);
    // A listener of an ended stream hears the end at once.
    Subscription after = controller.stream().listen([](const int&) {}, [&] { ++done; });
    EXPECT_EQ(done, 2);
}

TEST_F(BroadcastStreamTest, ListenerCancellingDuringDeliveryStopsOnlyLaterValues)
{
    StreamController<int> controller;
    std::vector<int> seen;
    Subscription self;
    Subscription other;
    // This listener ends the other one and then itself while add(1) is still being delivered. The
    // other registered later and has not been reached yet, so it must be skipped: 101 never shows
    // up in seen.
    self = controller.stream().listen([&](const int& v) {
        seen.push_back(v);
        other.reset();
        self.reset();
    });
    other = controller.stream().listen([&](const int& v) { seen.push_back(100 + v); });
    controller.add(1);
    controller.add(2);
    EXPECT_EQ(seen, (std::vector<int> { 1 }));
    EXPECT_FALSE(controller.hasListener());
}

TEST_F(BroadcastStreamTest, FirstWhereTakesTheFirstMatchOrFailsOnClose)
{
    StreamController<int> controller;
    Task<int> even = controller.stream().firstWhere([](const int& v) { return v % 2 == 0; });
    controller.add(1);
    controller.add(4);
    controller.add(6);
    drainMicrotasks();
    ASSERT_TRUE(even.isReady());
    // 1 is odd, 4 matches, and 6 arrives before the drain but must not replace the match already
    // taken.
    EXPECT_EQ(even.result(), 4);
    EXPECT_FALSE(controller.hasListener());

    Task<int> never = controller.stream().firstWhere([](const int&) { return false; });
    controller.close();
    drainMicrotasks();
    ASSERT_TRUE(never.hasError());
    EXPECT_EQ(describe(never.error()), "Bad state: No element");
}

TEST_F(BroadcastStreamTest, FirstWhereOfADroppedStreamFailsInsteadOfHanging)
{
    auto controller = std::make_unique<StreamController<int>>();
    Task<int> waiting = controller->stream().firstWhere([](const int&) { return true; });
    controller.reset();
    drainMicrotasks();
    EXPECT_TRUE(waiting.hasError());
}

// A function-local static is built on first use, so the provider below does not depend on
// initialisation order. It lasts until the program ends, so a test using it has to leave no
// listener behind.
StreamController<int>& numbers()
{
    static StreamController<int> controller;
    return controller;
}

const state::StreamProvider<int> numberProvider { state::Lifetime::kept,
    state::StreamNotifier<int>::from([](const state::Ref&) { return numbers().stream(); }) };

TEST_F(BroadcastStreamTest, StreamHolderIsLoadingUntilTheFirstValueThenFollows)
{
    auto container = std::make_unique<state::ProviderContainer>();
    EXPECT_TRUE(container->read(numberProvider).isLoading());
    numbers().add(5);
    numbers().add(6); // arrives before the first value is published
    drainMicrotasks();
    ASSERT_TRUE(container->read(numberProvider).hasValue());
    EXPECT_EQ(*container->read(numberProvider).value(), 6);
    numbers().add(7);
    drainMicrotasks();
    EXPECT_EQ(*container->read(numberProvider).value(), 7);
    container.reset();
    EXPECT_FALSE(numbers().hasListener()) << "the subscription ends with the holder";
}

} // namespace
} // namespace velmora::testing
