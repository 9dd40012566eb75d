/*
 * Checks that a Subscription ends its registration once, by reset(), by destruction or by being
 * assigned over, and that a move or release() does not end it. The earlier tests count runs of the
 * end callback through Ends; the last two register with a real ChangeNotifier and count listener
 * calls.
 */
#include "core/subscription.h"

#include "core/state/change_notifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace velmora {
namespace {

// Counts how often the registration of a subscription ended.
struct Ends {
    int count = 0;
    Subscription make()
    {
        // The callback points to this Ends object, which therefore has to outlive its
        // subscriptions; the tests declare it first.
        return Subscription([this] { ++count; });
    }
};

TEST(SubscriptionTest, EndsOnceOnDestructionOrReset)
{
    Ends ends;
    {
        const Subscription subscription = ends.make();
        EXPECT_TRUE(subscription.isActive());
        EXPECT_EQ(ends.count, 0);
    }
    EXPECT_EQ(ends.count, 1);

    Subscription subscription = ends.make();
    subscription.reset();
    EXPECT_FALSE(subscription.isActive());
    subscription.reset();
    EXPECT_EQ(ends.count, 2) << "a second reset and the destruction end nothing more";
}

TEST(SubscriptionTest, MoveTransfersTheRegistrationAndLeavesTheSourceInert)
{
    Ends ends;
    // Held by pointer so that the moved-from object can be both reset and destroyed before the
    // test ends.
    auto source = std::make_unique<Subscription>(ends.make());
    Subscription moved(std::move(*source));
    EXPECT_FALSE(source->isActive());
    source->reset();
    source.reset();
    EXPECT_EQ(ends.count, 0) << "the moved-from object ends nothing";
    EXPECT_TRUE(moved.isActive());

    Subscription assigned;
    assigned = std::move(moved);
    EXPECT_FALSE(moved.isActive());
    EXPECT_EQ(ends.count, 0);
    assigned.reset();
    EXPECT_EQ(ends.count, 1);
}

TEST(SubscriptionTest, AssigningOverAnActiveSubscriptionEndsTheOldOne)
{
    Ends first;
    Ends second;
    Subscription subscription = first.make();
    subscription = second.make();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 0);

    Subscription& self = subscription;
    // Source and target are one object. A move that ended the target's registration first would
    // lose the one it is about to take.
    subscription = std::move(self);
    EXPECT_TRUE(subscription.isActive()) << "self-assignment keeps the registration";
    EXPECT_EQ(second.count, 0);
}

TEST(SubscriptionTest, ReleaseKeepsTheRegistrationForTheSourcesLife)
{
    state::ChangeNotifier notifier;
    int calls = 0;
    {
        Subscription subscription = notifier.addListener([&calls] { ++calls; });
        // Gives up the handle without ending the registration, so the listener still hears the
        // notification after the block.
        subscription.release();
        EXPECT_FALSE(subscription.isActive());
    }
    notifier.notifyListeners();
    EXPECT_EQ(calls, 1);
}

TEST(SubscriptionTest, OutlivingItsNotifierIsHarmless)
{
    int calls = 0;
    Subscription subscription;
    Subscription moved;
    {
        state::ChangeNotifier notifier;
        subscription = notifier.addListener([&calls] { ++calls; });
        moved = notifier.addListener([&calls] { ++calls; });
        // Calls both listeners once, which gives 2. The notifier then dies with both registrations
        // active.
        notifier.notifyListeners();
    }
    EXPECT_EQ(calls, 2);
    subscription.reset();
    Subscription last(std::move(moved)); // ends on destruction, after the notifier
    EXPECT_TRUE(last.isActive());
}

} // namespace
} // namespace velmora
