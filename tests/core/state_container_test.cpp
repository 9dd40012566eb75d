/*
 * Drives provider containers through creation, listening, rebuilding, disposal, failure and
 * overriding, and checks the outcome by counters, logs and timers. The providers are constant
 * declarations that tests can share, while the state made from them belongs to the container a
 * test creates. Builds and disposals report into g_counters and g_timer, which the fixture clears
 * before each test. Disposal of unused holders is deferred, so a test closes its subscription,
 * calls endStep() to drain the microtasks and then asks whether the holder is gone. Timers are
 * moved on by advance() on a virtual scheduler instead of by waiting.
 */
#include "core/async/microtask_queue.h"
#include "core/async/scheduler.h"
#include "core/async/unhandled_error.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "core/state/change_notifier.h"
#include "core/state/provider.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velmora::state {
namespace {

using namespace std::chrono_literals;

// Counts builds and disposals of the holders below; reset by the fixture.
struct Counters {
    int builds = 0;
    int disposals = 0;
    QStringList log;
};
// Global because the provider lambdas below capture nothing and need a fixed place to report to.
Counters g_counters;

// A notifier that holds an int. Its builds and disposals are counted, and a rebuild puts the state
// back to 0 whatever increment() had made of it.
class Counter : public Notifier<int> {
public:
    int build() override
    {
        ++g_counters.builds;
        ref().onDispose([] { ++g_counters.disposals; });
        return 0;
    }
    // Reads the state before setting it, so it needs a live holder; after disposal the call throws
    // StateError.
    void increment() { setState(state() + 1); }
};

// The same notifier class under both lifetimes, so a difference in behaviour comes from the
// lifetime alone: the first goes at the end of a step in which nobody listens any more, the second
// stays as long as its container.
const NotifierProvider<Counter> autoCounterProvider { Lifetime::autoDispose };
const NotifierProvider<Counter> keptCounterProvider { Lifetime::kept };

// Watches the auto-disposed counter, so a single listener here keeps two holders alive. Both
// holders raise the same disposal count when they go, which makes 2 for the pair.
const Provider<int> doubledProvider { Lifetime::autoDispose, [](Ref& ref) {
                                         g_counters.log << QStringLiteral("doubled");
                                         ref.onDispose([] { ++g_counters.disposals; });
                                         return ref.watch(autoCounterProvider) * 2;
                                     } };

// A holder that arms a timer on every build and cancels it when the build ends.
struct TimerProbe {
    int fired = 0;
};
TimerProbe g_timer;

// Build function shared by the two timer providers. Each run arms one timer of 1000 ms and
// registers the callback that cancels it, so until a timer fires the number pending equals the
// number of live builds.
int armTimer(Ref& ref)
{
    const TimerHandle timer = Scheduler::current().singleShot(1000ms, [] { ++g_timer.fired; });
    // Registered anew by each build, so a rebuild also raises the disposal count, not just the
    // removal of the holder.
    ref.onDispose([timer] {
        ++g_counters.disposals;
        // The captured handle is const inside this lambda, so cancel() is called on a temporary
        // copy, which stands for the same pending timer.
        TimerHandle(timer).cancel();
    });
    ++g_counters.builds;
    return 1;
}
const Provider<int> autoTimerProvider { Lifetime::autoDispose, armTimer };
const Provider<int> keptTimerProvider { Lifetime::kept, armTimer };

// Gives each test its own scheduler, makes it the current one for the test's duration and collects
// errors that have no caller to go to.
class StateContainerTest : public ::testing::Test {
protected:
    StateContainerTest()
        : m_scope(m_scheduler)
    {
        // Tests in one process share these globals. Counts left by an earlier test would shift the
        // absolute numbers checked below.
        g_counters = {};
        g_timer = {};
        // The handler captures this, so it must not stay installed after the fixture is gone. The
        // previous one is kept for the destructor to put back.
        m_previousHandler = setUnhandledErrorHandler(
            [this](std::exception_ptr error) { m_unhandled.push_back(std::move(error)); });
    }
    // The destructor body runs before the members are destroyed, so m_unhandled exists for as long
    // as the handler that fills it is installed.
    ~StateContainerTest() override { setUnhandledErrorHandler(std::move(m_previousHandler)); }

    // Ends the current step: deferred disposals run.
    void endStep() { drainMicrotasks(); }

    // Declared before m_scope, which is constructed from it. Members are destroyed in reverse
    // order, so the scope ends while the scheduler still exists.
    VirtualScheduler m_scheduler;
    ScopedCurrentScheduler m_scope;
    UnhandledErrorHandler m_previousHandler;
    // Filled by the handler set in the constructor, in the order in which the errors arrive.
    std::vector<std::exception_ptr> m_unhandled;
};

// Makes a listener that does nothing, for tests that need a subscription to keep a holder in use
// and not its calls. T cannot be deduced from an empty argument list, so callers name it, as in
// ignore<int>().
template<typename T> auto ignore()
{
    return [](const std::optional<T>&, const T&) {};
}

// ----- creation and disposal

TEST_F(StateContainerTest, HoldersAreCreatedOnFirstUseOnly)
{
    ProviderContainer container;
    // Asking whether a holder exists must not create it, so the build count is still 0 afterwards.
    EXPECT_FALSE(container.exists(autoCounterProvider));
    EXPECT_EQ(g_counters.builds, 0);

    EXPECT_EQ(container.read(autoCounterProvider), 0);
    // No listener holds the counter, but its disposal waits for the end of the step, so the second
    // read finds the holder of the first and one build serves both.
    EXPECT_EQ(container.read(autoCounterProvider), 0);
    EXPECT_TRUE(container.exists(autoCounterProvider));
    EXPECT_EQ(g_counters.builds, 1);
    EXPECT_FALSE(container.exists(keptCounterProvider));
}

TEST_F(StateContainerTest, AutoDisposedWhenTheLastListenerLeavesAndItsTimerNeverFires)
{
    ProviderContainer container;
    auto first = container.listen(autoTimerProvider, ignore<int>());
    // Both listeners share one holder and so one build, which is why a single timer is pending.
    auto second = container.listen(autoTimerProvider, ignore<int>());
    EXPECT_EQ(m_scheduler.pendingTimerCount(), 1);

    // One listener remains, so ending the step must dispose nothing.
    first.close();
    endStep();
    EXPECT_TRUE(container.exists(autoTimerProvider));
    EXPECT_EQ(g_counters.disposals, 0);

    second.close();
    EXPECT_TRUE(container.exists(autoTimerProvider)) << "disposal waits for the end of the step";
    endStep();
    EXPECT_FALSE(container.exists(autoTimerProvider));
    EXPECT_EQ(g_counters.disposals, 1);
    EXPECT_EQ(m_scheduler.pendingTimerCount(), 0);

    // Goes well past the 1000 ms of the timer, which would have fired by now had the disposal not
    // cancelled it.
    m_scheduler.advance(5000ms);
    EXPECT_EQ(g_timer.fired, 0);
}

TEST_F(StateContainerTest, KeptHolderSurvivesWithoutListenersAndItsTimerFires)
{
    ProviderContainer container;
    // listen() builds the holder and close() leaves it without listeners straight away, so in
    // endStep() the lifetime alone decides what happens to it.
    container.listen(autoCounterProvider, ignore<int>()).close();
    container.listen(keptTimerProvider, ignore<int>()).close();
    // Asking for the notifier creates the holder without a listener. The read after the step gives
    // 1 only if that holder was kept; a new build would give 0.
    container.notifier(keptCounterProvider)->increment();
    endStep();

    EXPECT_FALSE(container.exists(autoCounterProvider));
    EXPECT_TRUE(container.exists(keptTimerProvider));
    EXPECT_EQ(container.read(keptCounterProvider), 1);
    m_scheduler.advance(1000ms);
    EXPECT_EQ(g_timer.fired, 1);
}

TEST_F(StateContainerTest, AutoDisposedHolderStartsAfreshWhenUsedAgain)
{
    ProviderContainer container;
    {
        // The end of this block closes the subscription by destroying it, without a call to
        // close().
        auto watching = container.listen(autoCounterProvider, ignore<int>());
        container.notifier(autoCounterProvider)->increment();
        EXPECT_EQ(watching.read(), 1);
    }
    endStep();
    // The state 1 went away with the old holder. This read builds a new one, which starts at 0 and
    // brings the count to 2.
    EXPECT_EQ(container.read(autoCounterProvider), 0);
    EXPECT_EQ(g_counters.builds, 2);
}

TEST_F(StateContainerTest, LeavingAndComingBackWithinOneStepKeepsTheHolder)
{
    ProviderContainer container;
    auto subscription = container.listen(autoCounterProvider, ignore<int>());
    container.notifier(autoCounterProvider)->increment();
    // The holder has no listener now but exists until the step ends. The new listener arrives
    // before that, so the deferred disposal has to find the holder in use and leave it alone, with
    // its state 1.
    subscription.close();
    subscription = container.listen(autoCounterProvider, ignore<int>());
    endStep();
    EXPECT_EQ(subscription.read(), 1);
    EXPECT_EQ(g_counters.builds, 1);
}

TEST_F(StateContainerTest, ReadingWithoutWatchingDisposesAfterTheStep)
{
    ProviderContainer container;
    // A bare read builds the holder and arms its timer but registers no listener, so the holder
    // lasts until the step ends.
    EXPECT_EQ(container.read(autoTimerProvider), 1);
    endStep();
    EXPECT_FALSE(container.exists(autoTimerProvider));
    m_scheduler.advance(2000ms);
    EXPECT_EQ(g_timer.fired, 0);
}

TEST_F(StateContainerTest, DisposingADependentReleasesWhatItWatched)
{
    ProviderContainer container;
    // The counter is built too, because the build of the dependent watches it.
    auto subscription = container.listen(doubledProvider, ignore<int>());
    EXPECT_TRUE(container.exists(autoCounterProvider));
    subscription.close();
    // One drain has to be enough for both holders: disposing the dependent takes away the
    // counter's last watcher, and the counter then goes in the same step.
    endStep();
    EXPECT_FALSE(container.exists(doubledProvider));
    EXPECT_FALSE(container.exists(autoCounterProvider));
    EXPECT_EQ(g_counters.disposals, 2);
}

TEST_F(StateContainerTest, DependencyDroppedByARebuildIsDisposed)
{
    static const StateProvider<bool> showTimer { Lifetime::kept, true };
    // Dependencies are those of the latest build. While showTimer is true the build watches two
    // holders; when it is false the timer provider is not reached, so it loses its watcher.
    static const Provider<int> conditional { Lifetime::autoDispose,
        [](Ref& ref) { return ref.watch(showTimer) ? ref.watch(autoTimerProvider) : 0; } };
    ProviderContainer container;
    auto subscription = container.listen(conditional, ignore<int>());
    EXPECT_EQ(subscription.read(), 1);

    // The dependent is observed, so it is rebuilt without waiting for the step to end. The dropped
    // timer holder, in contrast, is disposed in endStep().
    container.notifier(showTimer)->setState(false);
    EXPECT_EQ(subscription.read(), 0);
    endStep();
    EXPECT_FALSE(container.exists(autoTimerProvider));
    m_scheduler.advance(2000ms);
    EXPECT_EQ(g_timer.fired, 0);

    container.notifier(showTimer)->setState(true);
    // Only armTimer() raises this count here: once for the first listen and once now.
    EXPECT_EQ(g_counters.builds, 2) << "watched again, it starts afresh";
}

TEST_F(StateContainerTest, ContainerDisposesDependentsBeforeTheirDependencies)
{
    static const Provider<int> base { Lifetime::kept, [](Ref& ref) {
                                         ref.onDispose([] { g_counters.log << "base"; });
                                         return 1;
                                     } };
    static const Provider<int> middle { Lifetime::kept, [](Ref& ref) {
                                           ref.onDispose([] { g_counters.log << "middle"; });
                                           return ref.watch(base) + 1;
                                       } };
    // Watches base both directly and through middle, so base has two dependents and must wait for
    // both to go.
    static const Provider<int> top { Lifetime::kept, [](Ref& ref) {
                                        ref.onDispose([] { g_counters.log << "top"; });
                                        return ref.watch(middle) + ref.watch(base);
                                    } };
    // Held by pointer so that the container can be destroyed in the middle of the test while a
    // subscription and a notifier live on.
    auto container = std::make_unique<ProviderContainer>();
    // Created base first, so that table order cannot explain the result.
    EXPECT_EQ(container->read(base), 1);
    // middle is 1 + 1 = 2, so top is 2 + 1 = 3.
    EXPECT_EQ(container->read(top), 3);
    auto outliving = container->listen(top, ignore<int>());
    auto notifier = container->notifier(keptCounterProvider);
    // Destroying the container disposes its holders within this call: the log is complete without
    // an endStep().
    container.reset();

    EXPECT_EQ(g_counters.log, (QStringList { "top", "middle", "base" }));
    EXPECT_FALSE(outliving.isActive());
    // Closing a subscription whose container is gone must do nothing.
    outliving.close();
    // The shared pointer keeps the notifier object alive but not its holder, so the object reports
    // itself unmounted and refuses a change of state.
    EXPECT_FALSE(notifier->mounted());
    EXPECT_THROW(notifier->increment(), StateError);
}

// ----- families

const ProviderFamily<QString, int> labelFamily { Lifetime::autoDispose,
    [](Ref& ref, const int& number) {
        // Counts one build per distinct argument used in a container, as long as the member is
        // alive.
        ++g_counters.builds;
        // The number is captured by value because the callback runs after the build has returned,
        // when the reference need not be valid any more.
        ref.onDispose([number] { g_counters.log << QString::number(number); });
        return QStringLiteral("#%1").arg(number);
    } };

// A notifier constructed with its family argument. The key is fixed for the object's life, so a
// build always gives the text made from it, such as play3 for play and 3, and a name set by
// rename() lasts until the next build.
class Thumbnail final : public Notifier<QString> {
public:
    explicit Thumbnail(std::pair<QString, int> key)
        : m_key(std::move(key))
    {
    }
    QString build() override { return m_key.first + QString::number(m_key.second); }
    void rename(QString name) { setState(std::move(name)); }

private:
    std::pair<QString, int> m_key;
};

const NotifierProviderFamily<Thumbnail, std::pair<QString, int>> thumbnailFamily { Lifetime::kept };

TEST_F(StateContainerTest, FamilyMembersAreSeparatePerArgument)
{
    ProviderContainer container;
    EXPECT_EQ(container.read(labelFamily(1)), QStringLiteral("#1"));
    EXPECT_EQ(container.read(labelFamily(2)), QStringLiteral("#2"));
    // An equal argument leads to the holder made above, so the count stays at 2.
    EXPECT_EQ(container.read(labelFamily(1)), QStringLiteral("#1"));
    EXPECT_EQ(g_counters.builds, 2);

    // A member is identified by its argument and not by this provider object: the provider made
    // below from an equal pair sees the rename.
    const auto play = thumbnailFamily({ QStringLiteral("play"), 3 });
    container.notifier(play)->rename(QStringLiteral("renamed"));
    EXPECT_EQ(
        container.read(thumbnailFamily({ QStringLiteral("play"), 3 })), QStringLiteral("renamed"));
    // One part of the key differs, so this is another member, which still shows the text it was
    // built with.
    EXPECT_EQ(
        container.read(thumbnailFamily({ QStringLiteral("play"), 4 })), QStringLiteral("play4"));
    EXPECT_NE(container.notifier(play),
        container.notifier(thumbnailFamily({ QStringLiteral("play"), 4 })));
}

TEST_F(StateContainerTest, AnExistingMembersNotifierIsFoundWithoutMakingOne)
{
    std::shared_ptr<Thumbnail> found;
    std::shared_ptr<Thumbnail> missing;
    // Captures locals by reference, so it is declared inside the test and is not static. The
    // container is declared after the locals and is therefore destroyed before them.
    const Provider<int> looker { Lifetime::autoDispose,
        [&](Ref& ref) {
            // This lookup returns the notifier of a live member and null for one that nobody has
            // used, without creating it.
            found = ref.existingNotifier(thumbnailFamily, { QStringLiteral("play"), 3 });
            missing = ref.existingNotifier(thumbnailFamily, { QStringLiteral("play"), 4 });
            return 0;
        } };
    ProviderContainer container;
    const auto play = thumbnailFamily({ QStringLiteral("play"), 3 });
    container.notifier(play)->rename(QStringLiteral("renamed"));
    (void)container.read(looker);
    // The comparison is between pointers: the lookup must give the very object that was renamed.
    EXPECT_EQ(found, container.notifier(play));
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(container.exists(thumbnailFamily({ QStringLiteral("play"), 4 })));
}

// Members of this family go once their last listener has left, so the family can become empty
// again, unlike thumbnailFamily.
const NotifierProviderFamily<Thumbnail, std::pair<QString, int>> passingThumbnailFamily {
    Lifetime::autoDispose
};

TEST_F(StateContainerTest, AMemberIsFoundWhileItLivesAsItsFamilyGainsAndLosesMembers)
{
    ProviderContainer container;
    // What a holder that looks finds for each argument, read afresh at every look.
    std::pair<QString, int> wanted { QStringLiteral("play"), 1 };
    std::shared_ptr<Thumbnail> found;
    const Provider<int> looker { Lifetime::autoDispose, [&](Ref& ref) {
                                    found = ref.existingNotifier(passingThumbnailFamily, wanted);
                                    return 0;
                                } };
    // Takes one look. The looker has no listener, so endStep() disposes it and the next read
    // builds it again with the new argument. Without that the read could return the earlier
    // result, the lambda would not run, and found would stay null from the reset.
    const auto look = [&](int n) {
        wanted.second = n;
        found.reset();
        (void)container.read(looker);
        endStep();
        return found;
    };
    EXPECT_EQ(look(1), nullptr) << "a family without members";
    auto one = container.listen(
        passingThumbnailFamily({ QStringLiteral("play"), 1 }), ignore<QString>());
    auto two = container.listen(
        passingThumbnailFamily({ QStringLiteral("play"), 2 }), ignore<QString>());
    // The two subscriptions keep their members alive through the endStep() inside look().
    EXPECT_EQ(look(1), container.notifier(passingThumbnailFamily({ QStringLiteral("play"), 1 })));
    // Member 3 has not been made, though its family has members by now.
    EXPECT_EQ(look(3), nullptr);
    one.close();
    endStep();
    EXPECT_EQ(look(1), nullptr) << "a disposed member";
    // Member 2 must still be found after its sibling has been removed from the family.
    EXPECT_EQ(look(2), container.notifier(passingThumbnailFamily({ QStringLiteral("play"), 2 })));
    two.close();
    endStep();
    EXPECT_EQ(look(2), nullptr) << "the family's last member disposed";
    auto again = container.listen(
        passingThumbnailFamily({ QStringLiteral("play"), 2 }), ignore<QString>());
    EXPECT_EQ(look(2), container.notifier(passingThumbnailFamily({ QStringLiteral("play"), 2 })))
        << "a member made again after the family had none";
}

TEST_F(StateContainerTest, FamilyMembersAreDisposedSeparately)
{
    ProviderContainer container;
    auto one = container.listen(labelFamily(1), ignore<QString>());
    auto two = container.listen(labelFamily(2), ignore<QString>());
    // Closing this subscription ends member 1 alone. The log then holds just its argument.
    one.close();
    endStep();
    EXPECT_FALSE(container.exists(labelFamily(1)));
    EXPECT_TRUE(container.exists(labelFamily(2)));
    EXPECT_EQ(g_counters.log, QStringList { "1" });
    EXPECT_EQ(two.read(), QStringLiteral("#2"));
}

// ----- waking watchers

// Equality leaves out `note`, as some state types do.
struct Playback {
    int frame = 0;
    QString note;
    // Decides whether a new state wakes anyone: a state that differs from the current one in note
    // alone counts as unchanged.
    friend bool operator==(const Playback& a, const Playback& b) { return a.frame == b.frame; }
};

class PlaybackNotifier final : public Notifier<Playback> {
public:
    Playback build() override { return {}; }
};
const NotifierProvider<PlaybackNotifier> playbackProvider { Lifetime::kept };
// Counts its builds, which shows whether a change of the playback state reached a dependent.
const Provider<int> frameProvider { Lifetime::autoDispose, [](Ref& ref) {
                                       ++g_counters.builds;
                                       return ref.watch(playbackProvider).frame;
                                   } };

TEST_F(StateContainerTest, EqualStateWakesNobodyButIsStored)
{
    ProviderContainer container;
    int calls = 0;
    auto listening
        = container.listen(playbackProvider, [&calls](const auto&, const auto&) { ++calls; });
    auto watching = container.listen(frameProvider, ignore<int>());
    // Listening has already built the dependent, so later checks compare with this baseline.
    const int buildsBefore = g_counters.builds;

    // The frame stays 0, so the states compare equal: no listener call and no rebuild. The value
    // must be stored all the same, or the read below would give the old note.
    container.notifier(playbackProvider)->setState({ 0, QStringLiteral("paused") });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_counters.builds, buildsBefore);
    EXPECT_EQ(container.read(playbackProvider).note, QStringLiteral("paused"));

    // The frame goes from 0 to 2, which is a change: one listener call and one rebuild.
    container.notifier(playbackProvider)->setState({ 2, QStringLiteral("paused") });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g_counters.builds, buildsBefore + 1);
    EXPECT_EQ(watching.read(), 2);
}

TEST_F(StateContainerTest, DependentWhoseResultIsEqualDoesNotWakeItsOwnWatchers)
{
    static const Provider<bool> isEven { Lifetime::autoDispose,
        [](Ref& ref) { return ref.watch(keptCounterProvider) % 2 == 0; } };
    ProviderContainer container;
    std::vector<bool> seen;
    auto subscription = container.listen(
        isEven, [&seen](const std::optional<bool>&, const bool& next) { seen.push_back(next); });
    // Sets 0, 2, 4 and 6. The first equals the initial state and changes nothing; the others
    // change the counter, but isEven gives true each time, so its own listener hears nothing.
    for (int i = 0; i < 4; ++i) {
        container.notifier(keptCounterProvider)->setState(i * 2);
    }
    EXPECT_TRUE(seen.empty());
    // 6 becomes 7, so isEven turns false and the listener is called once.
    container.notifier(keptCounterProvider)->increment();
    EXPECT_EQ(seen, std::vector<bool> { false });
}

// A mutable component kept as one object: only a forced notification tells about its changes.
class Selection final : public ChangeNotifier {
public:
    // Changed in place without notice; announcing a change takes a separate call of
    // notifyListeners().
    QStringList ids;
};

// Carries the notifications of a mutable object over to the holder. The state is the same pointer
// before and after such a change, so a setState() that compares states would wake nobody, and the
// holder has to be told to notify.
class SelectionNotifier final : public Notifier<std::shared_ptr<Selection>> {
public:
    std::shared_ptr<Selection> build() override
    {
        auto selection = std::make_shared<Selection>();
        // Kept behind a shared pointer so that the disposal callback can hold the subscription and
        // end it. The listener captures this, so the registration must not outlast the build.
        auto listening
            = std::make_shared<Subscription>(selection->addListener([this] { notifyListeners(); }));
        // Others may keep the Selection alive after the build has ended. Without this reset its
        // notifications would go on reaching this notifier.
        ref().onDispose([listening] { listening->reset(); });
        return selection;
    }
};
const NotifierProvider<SelectionNotifier> selectionProvider { Lifetime::kept };
// Holds the size as it was at the last build, so an append that nobody announces does not show
// here.
const Provider<int> selectedCountProvider { Lifetime::autoDispose,
    [](Ref& ref) { return int(ref.watch(selectionProvider)->ids.size()); } };

TEST_F(StateContainerTest, ForcedNotifyWakesWatchersOfTheSameObject)
{
    ProviderContainer container;
    std::vector<std::pair<Selection*, Selection*>> calls;
    auto listening = container.listen(selectionProvider,
        [&calls](const std::optional<std::shared_ptr<Selection>>& previous,
            const std::shared_ptr<Selection>& next) {
            calls.emplace_back(previous ? previous->get() : nullptr, next.get());
        });
    auto counting = container.listen(selectedCountProvider, ignore<int>());
    // Shares the object that is the holder's state, so the append below changes that state in
    // place.
    const auto selection = container.read(selectionProvider);

    selection->ids << QStringLiteral("a");
    EXPECT_EQ(counting.read(), 0) << "an unannounced change in place wakes nobody";
    EXPECT_TRUE(calls.empty());

    // Calls the listener registered in build(), which makes the holder notify. Previous and next
    // are then the same pointer, and the dependent is rebuilt with the size 1.
    selection->notifyListeners();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, selection.get());
    EXPECT_EQ(calls[0].second, selection.get());
    EXPECT_EQ(counting.read(), 1);
}

TEST_F(StateContainerTest, ListenReceivesPreviousAndNext)
{
    ProviderContainer container;
    std::vector<std::pair<std::optional<int>, int>> calls;
    auto subscription = container.listen(
        keptCounterProvider, [&calls](const std::optional<int>& previous, const int& next) {
            calls.emplace_back(previous, next);
        });
    const auto counter = container.notifier(keptCounterProvider);
    counter->increment();
    // The state is already 1, so this makes no call. The sequence 0, 1, 1, 5 is heard as two
    // changes, 0 to 1 and 1 to 5.
    counter->setState(1);
    counter->setState(5);
    const std::vector<std::pair<std::optional<int>, int>> expected { { 0, 1 }, { 1, 5 } };
    EXPECT_EQ(calls, expected);

    subscription.close();
    // The holder lives on and its state becomes 6, but the closed listener is no longer told.
    counter->increment();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(StateContainerTest, RefListenFollowsUntilTheListeningHolderRebuilds)
{
    // Static so that the lambdas can use it without a capture. It keeps its entries between runs
    // in one process, so the test clears it first.
    static std::vector<std::pair<std::optional<int>, int>> heard;
    static const Provider<int> listener { Lifetime::autoDispose,
        [](Ref& ref) {
            ref.listen(
                keptCounterProvider, [](const std::optional<int>& previous, const int& next) {
                    heard.emplace_back(previous, next);
                });
            return 0;
        } };
    heard.clear();
    ProviderContainer container;
    // Keeps the listening holder observed, so that invalidate() rebuilds it at once and the change
    // to 4 finds a registration.
    auto subscription = container.listen(listener, ignore<int>());
    container.notifier(keptCounterProvider)->setState(3);
    // Ends the current build, and its registration with it, and the new build registers again.
    // Were the old one still active, the change from 3 to 4 would be heard twice.
    container.invalidate(listener);
    container.notifier(keptCounterProvider)->setState(4);
    const std::vector<std::pair<std::optional<int>, int>> expected { { 0, 3 }, { 3, 4 } };
    EXPECT_EQ(heard, expected) << "one subscription per build, the old one closed";
}

TEST_F(StateContainerTest, DiamondRebuildsEachDependentOncePerChange)
{
    static const Provider<int> left { Lifetime::autoDispose,
        [](Ref& ref) { return ref.watch(keptCounterProvider) + 1; } };
    static const Provider<int> right { Lifetime::autoDispose,
        [](Ref& ref) { return ref.watch(keptCounterProvider) * 10; } };
    // It watches the source itself before the holders derived from it.
    static const Provider<QString> joined { Lifetime::autoDispose,
        [](Ref& ref) {
            // As a direct watcher this holder is affected by the change just as left and right
            // are. Its rebuild must nevertheless see their new values, not a mixture such as 2/1/0
            // that a second rebuild would then correct.
            const int source = ref.watch(keptCounterProvider);
            const QString text
                = QStringLiteral("%1/%2/%3").arg(source).arg(ref.watch(left)).arg(ref.watch(right));
            g_counters.log << text;
            return text;
        } };
    ProviderContainer container;
    auto subscription = container.listen(joined, ignore<QString>());
    container.notifier(keptCounterProvider)->setState(2);
    // One entry for the first build and one for the change: 2 + 1 = 3 on the left and 2 * 10 = 20
    // on the right.
    EXPECT_EQ(g_counters.log, (QStringList { "0/1/0", "2/3/20" }));
}

TEST_F(StateContainerTest, InvalidateRebuildsAfterEndingTheBuild)
{
    ProviderContainer container;
    auto subscription = container.listen(autoTimerProvider, ignore<int>());
    container.invalidate(autoTimerProvider);
    EXPECT_EQ(g_counters.builds, 2) << "observed holders rebuild at once";
    EXPECT_EQ(g_counters.disposals, 1);
    EXPECT_EQ(m_scheduler.pendingTimerCount(), 1) << "the first build's timer was cancelled";

    // Unobserved: rebuilt on its next use.
    EXPECT_EQ(container.read(keptTimerProvider), 1);
    // Nobody observes this holder, so the build count stays at 3 until the read below raises it to
    // 4.
    container.invalidate(keptTimerProvider);
    EXPECT_EQ(g_counters.builds, 3);
    EXPECT_EQ(container.read(keptTimerProvider), 1);
    EXPECT_EQ(g_counters.builds, 4);
    // One for each build ended by an invalidation; the two current builds are still alive.
    EXPECT_EQ(g_counters.disposals, 2);

    container.invalidate(keptCounterProvider); // never created: nothing happens
    EXPECT_FALSE(container.exists(keptCounterProvider));
}

TEST_F(StateContainerTest, NotifierObjectLivesAcrossRebuildsNotAcrossDisposal)
{
    ProviderContainer container;
    auto subscription = container.listen(autoCounterProvider, ignore<int>());
    const auto first = container.notifier(autoCounterProvider);
    first->increment();
    // Runs build() again on the same notifier object: the pointer stays while the state goes from
    // 1 back to 0.
    container.invalidate(autoCounterProvider);
    EXPECT_EQ(container.notifier(autoCounterProvider), first);
    EXPECT_EQ(subscription.read(), 0) << "the build starts the state afresh";

    subscription.close();
    endStep();
    // The pointer still owns the object, but disposal has detached it from the container.
    EXPECT_FALSE(first->mounted());
    EXPECT_THROW(first->increment(), StateError);
    // As first keeps the old object alive, its address cannot be used again, so different pointers
    // do mean a new object.
    EXPECT_NE(container.notifier(autoCounterProvider), first);
}

// ----- failures

TEST_F(StateContainerTest, FailedBuildRethrowsToReadersAndDependentsUntilRebuilt)
{
    // Lets one declaration fail first and succeed later. It is set again below because a static
    // keeps its value between runs in one process.
    static bool failing = true;
    static const Provider<int> flaky { Lifetime::kept, [](Ref&) {
                                          if (failing) {
                                              throw std::runtime_error("storage offline");
                                          }
                                          return 7;
                                      } };
    static const Provider<int> dependent { Lifetime::kept,
        [](Ref& ref) { return ref.watch(flaky) + 1; } };
    failing = true;
    ProviderContainer container;
    std::vector<int> seen;
    // Listening must not throw although this first build fails; the error comes out when the
    // subscription is read.
    auto subscription = container.listen(
        dependent, [&seen](const std::optional<int>&, const int& next) { seen.push_back(next); });
    EXPECT_THROW(container.read(flaky), std::runtime_error);
    // ref.watch() rethrows inside the dependent's build, so the dependent fails with the same type
    // of exception.
    EXPECT_THROW(subscription.read(), std::runtime_error);

    failing = false;
    // The invalidation has to reach the dependent through its watch even though both builds had
    // failed. It is then rebuilt to 7 + 1 = 8.
    container.invalidate(flaky);
    EXPECT_EQ(subscription.read(), 8);
    // The failed build had no value to report, so 8 is the first and only entry.
    EXPECT_EQ(seen, std::vector<int> { 8 });
}

TEST_F(StateContainerTest, CircularDependencyIsAStateError)
{
    // first is defined before second and cannot name it, so it goes through this pointer, which is
    // set before anything is read.
    static const Provider<int>* other = nullptr;
    static const Provider<int> first { Lifetime::autoDispose,
        [](Ref& ref) { return ref.watch(*other); } };
    static const Provider<int> second { Lifetime::autoDispose,
        [](Ref& ref) { return ref.watch(first); } };
    other = &second;
    ProviderContainer container;
    // first watches second, which watches first while that is still being built. This has to end
    // in an error and not in endless recursion.
    EXPECT_THROW(container.read(first), StateError);
}

TEST_F(StateContainerTest, NotifierCannotChangeItsStateWhileItBuilds)
{
    class Eager final : public Notifier<int> {
    public:
        int build() override
        {
            // False on the first build, which therefore succeeds with 0. On the rebuild the
            // earlier state is still there, so setState() is called from within build() and is
            // refused.
            if (hasState()) {
                setState(state() + 1);
            }
            return 0;
        }
    };
    static const NotifierProvider<Eager> eager { Lifetime::kept };
    ProviderContainer container;
    EXPECT_EQ(container.read(eager), 0);
    // The holder is unobserved, so the failing rebuild takes place in the read below and throws
    // there.
    container.invalidate(eager);
    EXPECT_THROW(container.read(eager), StateError);
}

TEST_F(StateContainerTest, RefKeptPastItsBuildIsNoLongerMounted)
{
    static std::optional<Ref> kept;
    static const Provider<int> keeper { Lifetime::autoDispose, [](Ref& ref) {
                                           // The copy stands for the same build as the original,
                                           // so it becomes unmounted when that build ends.
                                           kept = ref;
                                           return 1;
                                       } };
    ProviderContainer container;
    EXPECT_EQ(container.read(keeper), 1);
    ASSERT_TRUE(kept.has_value());
    // The step has not ended, so the unobserved holder still exists and its Ref can be used.
    EXPECT_TRUE(kept->mounted());
    endStep();
    EXPECT_FALSE(kept->mounted());
    EXPECT_THROW(kept->read(keptCounterProvider), StateError);
    // A callback accepted now would have no disposal left to run it, so registering one is an
    // error too.
    EXPECT_THROW(kept->onDispose([] {}), StateError);
    // The static would otherwise hold the Ref beyond the life of this container.
    kept.reset();
}

TEST_F(StateContainerTest, ListenerAndDisposeCallbackErrorsGoToTheHandlerAndOthersStillRun)
{
    static const Provider<int> failingDisposal { Lifetime::autoDispose, [](Ref& ref) {
                                                    // The error of this callback must not keep the other
                                                    // one from being run and counted.
                                                    ref.onDispose(
                                                        [] { throw std::runtime_error("a"); });
                                                    ref.onDispose([] { ++g_counters.disposals; });
                                                    return 0;
                                                } };
    ProviderContainer container;
    int calls = 0;
    // This error must neither stop the other listener nor come out of the increment() call that
    // triggered it.
    auto throwing = container.listen(
        keptCounterProvider, [](const auto&, const auto&) { throw std::runtime_error("b"); });
    auto counting
        = container.listen(keptCounterProvider, [&calls](const auto&, const auto&) { ++calls; });
    container.notifier(keptCounterProvider)->increment();
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(container.read(failingDisposal), 0);
    endStep();
    EXPECT_EQ(g_counters.disposals, 1);
    // One error from the listener and one from the disposal callback.
    EXPECT_EQ(m_unhandled.size(), 2u);
}

// ----- overrides

class FakeCounter final : public Counter {
public:
    // Does not call Counter::build(), so nothing is counted, and 100 cannot be mistaken for the
    // usual initial 0.
    int build() override { return 100; }
};

TEST_F(StateContainerTest, OverridesReplaceDeclarationsInOneContainerOnly)
{
    static const Provider<int> answer { Lifetime::kept, [](Ref&) { return 1; } };
    static const Provider<int> uses { Lifetime::kept,
        [](Ref& ref) { return ref.watch(answer) + 1; } };
    // One list mixes a fixed value, a build function for a whole family and a factory for a
    // notifier.
    ProviderContainer overridden({
        answer.overrideWithValue(41),
        labelFamily.overrideWith(
            [](Ref&, const int& n) { return QStringLiteral("fake %1").arg(n); }),
        autoCounterProvider.overrideWith([] { return std::make_shared<FakeCounter>(); }),
    });
    ProviderContainer plain;
    // The provider read here is not overridden itself, but its watch finds the override: 41 + 1 =
    // 42, against 1 + 1 = 2 in the plain container.
    EXPECT_EQ(overridden.read(uses), 42);
    EXPECT_EQ(plain.read(uses), 2);
    EXPECT_EQ(overridden.read(labelFamily(3)), QStringLiteral("fake 3"));
    EXPECT_EQ(overridden.read(autoCounterProvider), 100);
    EXPECT_EQ(plain.read(autoCounterProvider), 0);
    EXPECT_EQ(plain.read(labelFamily(3)), QStringLiteral("#3"));

    // Two overrides of one declaration contradict each other, so the constructor refuses the list.
    EXPECT_THROW(ProviderContainer({ answer.overrideWithValue(1), answer.overrideWithValue(2) }),
        ArgumentError);
}

TEST_F(StateContainerTest, StateProviderHoldsAPlainValue)
{
    // Needs no notifier class of its own: the declaration carries the initial value, and
    // setState() replaces it.
    static const StateProvider<QString> tool { Lifetime::autoDispose, QStringLiteral("select") };
    ProviderContainer container;
    auto subscription = container.listen(tool, ignore<QString>());
    container.notifier(tool)->setState(QStringLiteral("draw"));
    EXPECT_EQ(subscription.read(), QStringLiteral("draw"));
    subscription.close();
    endStep();
    // The holder went with the step, and the value draw with it, so this read starts again from
    // the declared value.
    EXPECT_EQ(container.read(tool), QStringLiteral("select"));

    // The override takes the place of the declared initial value in this container.
    ProviderContainer overridden({ tool.overrideWithValue(QStringLiteral("arrow")) });
    EXPECT_EQ(overridden.read(tool), QStringLiteral("arrow"));
}

} // namespace
} // namespace velmora::state
