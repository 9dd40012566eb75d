/*
 * Checks how asynchronous providers move between loading, data and error, and what happens to
 * builds that are replaced or whose holder is disposed. The shared repository provider parks a
 * completer for every build, and a test finishes those builds one by one in the order they
 * started. Results travel through the microtask queue, so they become visible only after a drain,
 * while delays pass only when the virtual scheduler is advanced. The fixture clears the shared
 * queue and counter around each test and collects unhandled errors.
 */
#include "core/async/microtask_queue.h"
#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/async/unhandled_error.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace velmora::state {
namespace {

using namespace std::chrono_literals;

// Builds of `repositoryProvider` wait for the test to complete them, oldest first.
std::vector<Completer<QString>> g_pending;
// Lets a test prove that a build did not run at all, as with an overridden provider.
int g_builds = 0;

const FutureProvider<QString> repositoryProvider { Lifetime::autoDispose,
    [](Ref&) -> Task<QString> {
        ++g_builds;
        // The frame keeps only the task, so that dropping the completers abandons it.
        const Task<QString> pending = [] {
            Completer<QString> completer;
            // The queue holds a copy; the local completer ends with this lambda, so clearing the
            // queue drops the last one.
            g_pending.push_back(completer);
            return completer.task();
        }();
        co_return co_await pending;
    } };

class StateAsyncTest : public ::testing::Test {
protected:
    // The scope refers to the scheduler, so m_scheduler must stay declared before m_scope: it is
    // then built first and destroyed last.
    StateAsyncTest()
        : m_scope(m_scheduler)
    {
        g_pending.clear();
        g_builds = 0;
        // The handler captures this fixture, so it must be replaced before the fixture is gone.
        m_previousHandler = setUnhandledErrorHandler(
            [this](std::exception_ptr error) { m_unhandled.push_back(std::move(error)); });
    }
    // The order matters. Clearing the queue abandons unfinished builds, the drain lets their
    // consequences run while the virtual scheduler is still current, and the old handler returns
    // last so that errors from the drain still land in m_unhandled.
    ~StateAsyncTest() override
    {
        g_pending.clear();
        drainMicrotasks();
        setUnhandledErrorHandler(std::move(m_previousHandler));
    }

    // Completes the oldest pending build and lets its result arrive.
    void completeBuild(const QString& value)
    {
        // A failed assertion in a helper leaves only the helper; the test itself goes on.
        ASSERT_FALSE(g_pending.empty());
        // Copied and removed before it completes, because the code that resumes may start another
        // build and add to the queue, which would invalidate a reference into it.
        const Completer<QString> completer = g_pending.front();
        g_pending.erase(g_pending.begin());
        completer.complete(value);
        drainMicrotasks();
    }
    void failBuild(const char* message)
    {
        ASSERT_FALSE(g_pending.empty());
        const Completer<QString> completer = g_pending.front();
        g_pending.erase(g_pending.begin());
        completer.completeError(std::runtime_error(message));
        drainMicrotasks();
    }

    VirtualScheduler m_scheduler;
    ScopedCurrentScheduler m_scope;
    UnhandledErrorHandler m_previousHandler;
    std::vector<std::exception_ptr> m_unhandled;
};

// A readable form of an async state: "loading", "loading(A)", "data(A)", "error(A)" ...
QString describe(const AsyncValue<QString>& value)
{
    const QString kept = value.value() ? QStringLiteral("(%1)").arg(*value.value()) : QString();
    // Loading is tested first, since a loading state may also carry an earlier value or error.
    if (value.isLoading()) {
        return QStringLiteral("loading") + kept;
    }
    return (value.hasError() ? QStringLiteral("error") : QStringLiteral("data")) + kept;
}

template<typename P> auto recordInto(QStringList& log)
{
    // The log is captured by reference, so it must outlive the subscription; the caller declares
    // it first.
    return [&log](const std::optional<AsyncValue<QString>>&, const AsyncValue<QString>& next) {
        log << describe(next);
    };
}

TEST_F(StateAsyncTest, LoadsThenKeepsThePreviousValueWhileReloadingAndAfterAFailure)
{
    ProviderContainer container;
    QStringList log;
    auto subscription
        = container.listen(repositoryProvider, recordInto<decltype(repositoryProvider)>(log));
    EXPECT_EQ(describe(subscription.read()), QStringLiteral("loading"));

    completeBuild(QStringLiteral("A"));
    // With a listener attached, invalidating starts the new build at once, so its completer is
    // already queued without a drain.
    container.invalidate(repositoryProvider);
    EXPECT_TRUE(subscription.read().isRefreshing());
    completeBuild(QStringLiteral("B"));
    container.invalidate(repositoryProvider);
    failBuild("offline");

    // The first loading state is missing because listening reports changes only, not the state
    // found at the start.
    EXPECT_EQ(log, (QStringList { "data(A)", "loading(A)", "data(B)", "loading(B)", "error(B)" }));
    // The value B is still kept, but requireValue() puts the error first and throws it.
    EXPECT_THROW(subscription.read().requireValue(), std::runtime_error);
    EXPECT_TRUE(m_unhandled.empty());
}

TEST_F(StateAsyncTest, ResultOfASupersededBuildIsIgnored)
{
    ProviderContainer container;
    auto subscription = container.listen(repositoryProvider, [](const auto&, const auto&) {});
    container.invalidate(repositoryProvider);
    // The replaced build is not cancelled: its completer stays in the queue ahead of the new one.
    ASSERT_EQ(g_pending.size(), 2u);

    completeBuild(QStringLiteral("old"));
    // The old result is not even kept as a previous value, or this would read "loading(old)".
    EXPECT_EQ(describe(subscription.read()), QStringLiteral("loading"));
    completeBuild(QStringLiteral("new"));
    EXPECT_EQ(describe(subscription.read()), QStringLiteral("data(new)"));
}

TEST_F(StateAsyncTest, ReadyTasksAndSynchronousFailuresSettleWithinTheBuild)
{
    // Without co_await or co_return this lambda is an ordinary function, so it throws before any
    // task exists. The provider must turn that into an error state during the build itself.
    static const FutureProvider<QString> throwing { Lifetime::kept,
        [](Ref&) -> Task<QString> { throw std::runtime_error("no task"); } };
    ProviderContainer container({ repositoryProvider.overrideWithValue(QStringLiteral("fixed")) });
    EXPECT_EQ(describe(container.read(repositoryProvider)), QStringLiteral("data(fixed)"));
    EXPECT_EQ(g_builds, 0);
    EXPECT_EQ(describe(container.read(throwing)), QStringLiteral("error"));
}

TEST_F(StateAsyncTest, DelayOnTheVirtualClock)
{
    // Kept alive because no listener holds it between the reads. The Ref is taken by value, so the
    // coroutine frame owns its copy across the delay.
    static const FutureProvider<QString> delayed { Lifetime::kept, [](Ref) -> Task<QString> {
                                                      co_await Scheduler::current().delay(500ms);
                                                      co_return QStringLiteral("late");
                                                  } };
    ProviderContainer container;
    EXPECT_TRUE(container.read(delayed).isLoading());
    m_scheduler.advance(499ms);
    EXPECT_TRUE(container.read(delayed).isLoading());
    m_scheduler.advance(1ms);
    EXPECT_EQ(describe(container.read(delayed)), QStringLiteral("data(late)"));
}

TEST_F(StateAsyncTest, HolderDisposedWhileItsBuildRunsIgnoresTheOutcome)
{
    // Static, so that the lambda can use it without a capture; it is cleared below because it
    // would otherwise keep entries from an earlier run.
    static std::vector<bool> mountedAfterAwait;
    static const FutureProvider<QString> reader { Lifetime::autoDispose,
        [](Ref& ref) -> Task<QString> {
            const QString value = co_await ref.readFuture(repositoryProvider);
            mountedAfterAwait.push_back(ref.mounted());
            // Using a ref whose holder is gone throws; the failure of this stale build is dropped.
            co_return value + ref.read(repositoryProvider).requireValue();
        } };
    mountedAfterAwait.clear();
    ProviderContainer container;
    // This listener keeps the repository alive, so that closing the other subscription disposes
    // only the reader.
    auto source = container.listen(repositoryProvider, [](const auto&, const auto&) {});
    auto subscription = container.listen(reader, [](const auto&, const auto&) {});
    subscription.close();
    // Disposal waits for the microtask queue, so the holder is gone only after this drain.
    drainMicrotasks();
    EXPECT_FALSE(container.exists(reader));

    completeBuild(QStringLiteral("A"));
    // Exactly one entry, false: the abandoned build did resume after its await, once, and found
    // its holder gone.
    EXPECT_EQ(mountedAfterAwait, std::vector<bool> { false });
    EXPECT_EQ(describe(source.read()), QStringLiteral("data(A)"));
    EXPECT_FALSE(container.exists(reader));
    EXPECT_TRUE(m_unhandled.empty());
}

TEST_F(StateAsyncTest, AwaitingTheResultOfADisposedHolderFails)
{
    ProviderContainer container;
    // Nothing listens, so the drain disposes the holder while its build is still pending. The
    // waiting task must then fail with a StateError instead of staying pending for good.
    auto waiting = container.readFuture(repositoryProvider);
    drainMicrotasks();
    EXPECT_FALSE(container.exists(repositoryProvider));
    ASSERT_TRUE(waiting.isReady());
    EXPECT_THROW(waiting.result(), StateError);
}

// A cache in the manner of the library lists: loads from the repository it awaits, and takes
// single-item changes once loaded.
int g_cacheBuilds = 0;

class ItemCache final : public AsyncNotifier<QStringList> {
public:
    Task<QStringList> build() override
    {
        ++g_cacheBuilds;
        // Watching the future ties this build to builds of the repository, not to its value. The
        // arrival of "A" merely resumes the await, while a new repository build starts this one
        // again.
        const QString source = co_await ref().watchFuture(repositoryProvider);
        co_return QStringList { source + QStringLiteral(":1"), source + QStringLiteral(":2") };
    }
    // Applied only to a loaded list.
    bool add(const QString& item)
    {
        // A reload may still carry the old list, so having a value is not enough: the running
        // build would overwrite the added item.
        if (state().isLoading() || !state().value()) {
            return false;
        }
        // Adding creates a new list and leaves the one in the current state unchanged.
        setState(AsyncValue<QStringList>::data(*state().value() + QStringList { item }));
        return true;
    }
};
const AsyncNotifierProvider<ItemCache> itemCacheProvider { Lifetime::autoDispose };

TEST_F(StateAsyncTest, AsyncNotifierAwaitsAnotherHolderAndRebuildsOnlyWhenThatRebuilds)
{
    g_cacheBuilds = 0;
    ProviderContainer container;
    auto subscription = container.listen(itemCacheProvider, [](const auto&, const auto&) {});
    // The notifier object survives rebuilds, so this pointer stays valid and is compared again at
    // the end.
    const auto cache = container.notifier(itemCacheProvider);
    EXPECT_FALSE(cache->add(QStringLiteral("early")));

    completeBuild(QStringLiteral("A"));
    drainMicrotasks();
    EXPECT_EQ(g_cacheBuilds, 1) << "the repository's own value does not rebuild the cache";
    EXPECT_EQ(subscription.read().value(), (QStringList { "A:1", "A:2" }));
    EXPECT_TRUE(cache->add(QStringLiteral("A:3")));
    EXPECT_EQ(subscription.read().value()->size(), 3);

    container.invalidate(repositoryProvider);
    // The rebuild has started before any drain, and the old list remains readable while it runs.
    EXPECT_EQ(g_cacheBuilds, 2);
    EXPECT_TRUE(subscription.read().isRefreshing());
    completeBuild(QStringLiteral("B"));
    drainMicrotasks();
    // The item added by hand is gone, because a rebuild replaces the whole list.
    EXPECT_EQ(subscription.read().value(), (QStringList { "B:1", "B:2" }));
    EXPECT_EQ(container.notifier(itemCacheProvider), cache);
}

TEST_F(StateAsyncTest, FamilyMembersLoadSeparately)
{
    static const FutureProviderFamily<QString, QString> byId { Lifetime::autoDispose,
        [](Ref&, const QString& id) -> Task<QString> {
            // The delay grows with the argument: "ab" takes 200 ms and "abcd" 400 ms, so after the
            // first advance just one of the two is loaded.
            co_await Scheduler::current().delay(id.size() * 100ms);
            co_return id.toUpper(); // the argument is still alive after the await
        } };
    ProviderContainer container;
    auto shortId = container.listen(byId(QStringLiteral("ab")), [](const auto&, const auto&) {});
    auto longId = container.listen(byId(QStringLiteral("abcd")), [](const auto&, const auto&) {});
    m_scheduler.advance(200ms);
    EXPECT_EQ(describe(shortId.read()), QStringLiteral("data(AB)"));
    EXPECT_EQ(describe(longId.read()), QStringLiteral("loading"));
    m_scheduler.advance(200ms);
    EXPECT_EQ(describe(longId.read()), QStringLiteral("data(ABCD)"));
}

TEST(AsyncValueTest, PreviousValueRules)
{
    using V = AsyncValue<int>;
    const auto error = std::make_exception_ptr(std::runtime_error("x"));
    struct Case {
        const char* name;
        V next;
        V previous;
        bool loading;
        std::optional<int> value;
        bool hasError;
    };
    // Each row merges the next state with the previous one. A value or error carries over only
    // where the next state has none of its own, and data drops everything that came before.
    const Case cases[] = {
        { "loading keeps the value", V::loading(), V::data(1), true, 1, false },
        { "loading keeps an error", V::loading(), V::failed(error), true, std::nullopt, true },
        { "error keeps the value", V::failed(error), V::data(1), false, 1, true },
        { "data replaces", V::data(2), V::data(1), false, 2, false },
        { "loading after loading", V::loading(), V::loading(), true, std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const V merged = c.next.withPrevious(c.previous);
        EXPECT_EQ(merged.isLoading(), c.loading);
        EXPECT_EQ(merged.value(), c.value);
        EXPECT_EQ(merged.hasError(), c.hasError);
    }
    // Loading has no value to give and throws, unless an earlier one was merged in.
    EXPECT_THROW(V::loading().requireValue(), StateError);
    EXPECT_EQ(V::loading().withPrevious(V::data(3)).requireValue(), 3);
    EXPECT_EQ(V::data(1), V::data(1));
    // Equality covers the status as well: both hold 1, but one of them is still loading.
    EXPECT_FALSE(V::data(1) == V::loading().withPrevious(V::data(1)));
}

} // namespace
} // namespace velmora::state
