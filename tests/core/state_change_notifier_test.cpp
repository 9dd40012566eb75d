/*
 * Checks in which order a notifier calls its listeners, and what happens when they are removed,
 * added, throw or are disposed of during its life. Each registration returns a subscription that
 * owns exactly one entry, and resetting or destroying it removes that entry. Most tests let
 * listeners append a letter to a shared trace, so one string shows both who was called and in what
 * order.
 */
#include "core/state/change_notifier.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace velmora::state {
namespace {

// A record of which listener ran, in order.
struct Trace {
    QString text;
    ChangeNotifier::Callback named(QChar name)
    {
        // The callback holds a pointer to this trace, so the trace must stay in place for as long
        // as the callback can run.
        return [this, name] { text += name; };
    }
};

TEST(ChangeNotifierTest, CallsListenersInRegistrationOrderWithDuplicates)
{
    ChangeNotifier notifier;
    Trace trace;
    const auto a = trace.named(u'a');
    const auto b = trace.named(u'b');
    // The subscriptions need names: a discarded one would be destroyed at once and take its entry
    // with it.
    const Subscription first = notifier.addListener(a);
    const Subscription second = notifier.addListener(b);
    const Subscription third = notifier.addListener(a);
    notifier.notifyListeners();
    EXPECT_EQ(trace.text, QStringLiteral("aba"));
}

TEST(ChangeNotifierTest, EndingASubscriptionRemovesItsOwnEntryOnly)
{
    struct Case {
        const char* name;
        QString registered; // listeners in order, one subscription each
        std::vector<int> ended; // indexes into the subscriptions, in order; repeats allowed
        QString expected; // called on the next notification
    };
    // In "aba", ending index 0 leaves "ba" and ending index 2 leaves "ab", so removal goes by
    // entry and not by equal letter.
    const Case cases[] = {
        { "first of two entries", QStringLiteral("aba"), { 0 }, QStringLiteral("ba") },
        { "second of two entries", QStringLiteral("aba"), { 2 }, QStringLiteral("ab") },
        { "both entries", QStringLiteral("aba"), { 0, 2 }, QStringLiteral("b") },
        { "the same one twice", QStringLiteral("ab"), { 0, 0 }, QStringLiteral("b") },
        { "none", QStringLiteral("b"), {}, QStringLiteral("b") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeNotifier notifier;
        Trace trace;
        std::vector<Subscription> subscriptions;
        for (QChar name : c.registered) {
            subscriptions.push_back(notifier.addListener(trace.named(name)));
        }
        for (int index : c.ended) {
            // The emptied subscription stays in the vector, so later indexes still match and the
            // same one can be reset twice.
            subscriptions[index].reset();
        }
        notifier.notifyListeners();
        EXPECT_EQ(trace.text, c.expected);
    }
}

TEST(ChangeNotifierTest, ListenersMadeFromEqualCallbacksAreDistinct)
{
    ChangeNotifier notifier;
    int calls = 0;
    const auto callback = [&calls] { ++calls; };
    Subscription first = notifier.addListener(callback);
    const Subscription second = notifier.addListener(callback);
    // The second reset must do nothing; were it to remove an equal callback, the count would be 0.
    first.reset();
    first.reset();
    notifier.notifyListeners();
    EXPECT_EQ(calls, 1);
}

TEST(ChangeNotifierTest, ChangesDuringNotificationTakeEffectNextTime)
{
    ChangeNotifier notifier;
    Trace trace;
    // Declared ahead of the listener that captures them by reference, so they also outlive its
    // subscription.
    Subscription b;
    Subscription c;
    // a ends b and adds c while the notification runs: b is still called this time, c not.
    Subscription a = notifier.addListener([&] {
        trace.text += u'a';
        b.reset();
        c = notifier.addListener(trace.named(u'c'));
    });
    b = notifier.addListener(trace.named(u'b'));
    notifier.notifyListeners();
    EXPECT_EQ(trace.text, QStringLiteral("ab"));
    // Left active, this listener would run again and replace c during the second notification.
    a.reset();
    trace.text.clear();
    notifier.notifyListeners();
    EXPECT_EQ(trace.text, QStringLiteral("c"));
}

TEST(ChangeNotifierTest, ListenerEndingItsOwnSubscriptionStaysAliveWhileItRuns)
{
    ChangeNotifier notifier;
    int calls = 0;
    auto holder = std::make_unique<Subscription>();
    // The closure's captures must survive the end of its own entry until it returns.
    *holder = notifier.addListener([&, counter = std::make_shared<int>(0)] {
        // Destroying the subscription removes the entry that is running right now. The next two
        // lines still use the captured counter, so the notifier has to keep the closure alive
        // until the call returns.
        holder.reset();
        ++*counter;
        calls += *counter;
    });
    notifier.notifyListeners();
    // The second pass finds no entry, so the count stays at 1.
    notifier.notifyListeners();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(notifier.hasListeners());
}

TEST(ChangeNotifierTest, ExceptionEndsTheNotificationAndReachesTheCaller)
{
    ChangeNotifier notifier;
    Trace trace;
    const Subscription a = notifier.addListener(trace.named(u'a'));
    const Subscription b
        = notifier.addListener([] { throw std::runtime_error("listener failed"); });
    const Subscription c = notifier.addListener(trace.named(u'c'));
    // The exception leaves notifyListeners() unchanged in type, and the listener after the failing
    // one is not called in this pass.
    EXPECT_THROW(notifier.notifyListeners(), std::runtime_error);
    EXPECT_EQ(trace.text, QStringLiteral("a"));
}

TEST(ChangeNotifierTest, DisposedNotifierCallsNoListener)
{
    ChangeNotifier notifier;
    int calls = 0;
    Subscription before = notifier.addListener([&calls] { ++calls; });
    notifier.dispose();
    // Registering after disposal does not throw; it returns a subscription that is inactive from
    // the start.
    Subscription after = notifier.addListener([&calls] { ++calls; });
    notifier.notifyListeners();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(notifier.isDisposed());
    EXPECT_FALSE(notifier.hasListeners());
    EXPECT_FALSE(after.isActive());
    before.reset(); // its entry went with the disposal: ending it is harmless
}

} // namespace
} // namespace velmora::state
