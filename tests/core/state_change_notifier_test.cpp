#include "core/state/change_notifier.h"

#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>

namespace velmora::state {
namespace {

// A record of which listener ran, in order.
struct Trace {
    QString text;
    ChangeNotifier::Listener named(QChar name)
    {
        return ChangeNotifier::Listener([this, name] { text += name; });
    }
};

TEST(ChangeNotifierTest, CallsListenersInRegistrationOrderWithDuplicates)
{
    ChangeNotifier notifier;
    Trace trace;
    const auto a = trace.named(u'a');
    const auto b = trace.named(u'b');
    notifier.addListener(a);
    notifier.addListener(b);
    notifier.addListener(a);
    notifier.notifyListeners();
    EXPECT_EQ(trace.text, QStringLiteral("aba"));
}

TEST(ChangeNotifierTest, RemovalTakesTheFirstMatchOnly)
{
    struct Case {
        const char* name;
        QString registered; // listeners in order
        QString removed;
        QString expected; // called on the next notification
    };
    const Case cases[] = {
        { "first of two entries", QStringLiteral("aba"), QStringLiteral("a"),
            QStringLiteral("ba") },
        { "both entries", QStringLiteral("aba"), QStringLiteral("aa"), QStringLiteral("b") },
        { "one more than registered", QStringLiteral("ab"), QStringLiteral("aa"),
            QStringLiteral("b") },
        { "not registered", QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeNotifier notifier;
        Trace trace;
        const auto a = trace.named(u'a');
        const auto b = trace.named(u'b');
        for (QChar name : c.registered) {
            notifier.addListener(name == u'a' ? a : b);
        }
        for (QChar name : c.removed) {
            notifier.removeListener(name == u'a' ? a : b);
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
    const auto first = notifier.addListener(callback);
    notifier.addListener(callback);
    notifier.removeListener(first);
    notifier.removeListener(first);
    notifier.notifyListeners();
    EXPECT_EQ(calls, 1);
}

TEST(ChangeNotifierTest, ChangesDuringNotificationTakeEffectNextTime)
{
    ChangeNotifier notifier;
    Trace trace;
    const auto c = trace.named(u'c');
    const auto b = trace.named(u'b');
    // a removes b and adds c while the notification runs: b is still called this time, c not.
    const ChangeNotifier::Listener a([&] {
        trace.text += u'a';
        notifier.removeListener(b);
        notifier.addListener(c);
    });
    notifier.addListener(a);
    notifier.addListener(b);
    notifier.notifyListeners();
    EXPECT_EQ(trace.text, QStringLiteral("ab"));
    notifier.removeListener(a);
    trace.text.clear();
    notifier.notifyListeners();
    EXPECT_EQ(trace.text, QStringLiteral("c"));
}

TEST(ChangeNotifierTest, ListenerRemovingItselfStaysAliveWhileItRuns)
{
    ChangeNotifier notifier;
    int calls = 0;
    auto holder = std::make_unique<ChangeNotifier::Listener>([] {});
    *holder = ChangeNotifier::Listener([&] {
        notifier.removeListener(*holder);
        holder.reset(); // the last handle outside the notifier goes
        ++calls;
    });
    notifier.addListener(*holder);
    notifier.notifyListeners();
    notifier.notifyListeners();
    EXPECT_EQ(calls, 1);
}

TEST(ChangeNotifierTest, ExceptionEndsTheNotificationAndReachesTheCaller)
{
    ChangeNotifier notifier;
    Trace trace;
    notifier.addListener(trace.named(u'a'));
    notifier.addListener([] { throw std::runtime_error("listener failed"); });
    notifier.addListener(trace.named(u'c'));
    EXPECT_THROW(notifier.notifyListeners(), std::runtime_error);
    EXPECT_EQ(trace.text, QStringLiteral("a"));
}

TEST(ChangeNotifierTest, DisposedNotifierCallsNoListener)
{
    ChangeNotifier notifier;
    int calls = 0;
    notifier.addListener([&calls] { ++calls; });
    notifier.dispose();
    notifier.addListener([&calls] { ++calls; });
    notifier.notifyListeners();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(notifier.isDisposed());
    EXPECT_FALSE(notifier.hasListeners());
}

} // namespace
} // namespace velmora::state
