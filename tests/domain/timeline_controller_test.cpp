/*
 * Runs the timeline controller against a virtual clock and checks what playback does to everything
 * around it: the frame store, selection, editor session, magnetism links, video transport and undo
 * history. The fixture builds three keyframes of 1000 ms each, so a full play lasts 2000 ms and
 * keyframe 1 starts at 1000. Tests start a play, advance the clock by a chosen time and then read
 * the state from the container. Tests that end, pause or fail a play often check too that no timer
 * is left pending. A few tests without the fixture cover a failing start and the equality of the
 * state type.
 */
#include "domain/editor/editor_history_hook.h"

#include "domain/editor/editor_session_controller.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/frame_store_support.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/neighbours/analytics.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/system_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using testing::main;

// Keeps the recorded frame switches as (from, to) pairs in call order; an empty list means that
// nothing undoable happened.
class SwitchRecorder : public EditorHistoryHook {
public:
    void setCurrentFrameContext(int) override { }
    void recordAction(const HistoryAction&) override { }
    void recordFrameSwitch(int from, int to) override { switches.emplace_back(from, to); }
    std::vector<std::pair<int, int>> switches;
};

class RecordingTransport : public VideoTransport {
public:
    void onPlaybackStarted(double ms) override
    {
        // The position is cut to whole milliseconds, so the expected texts do not depend on how a
        // double is printed.
        events.push_back("started " + std::to_string(int(ms)));
    }
    void onPlaybackStopped() override { events.push_back("stopped"); }
    std::vector<std::string> events;
};

class TimelineControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = container.read(frameStoreProvider);
        for (int i = 0; i < 3; ++i) {
            store->addFrame(main);
            ObjectStateMap states;
            // The player moves right by 0.3 per keyframe, from x 0.1 over 0.4 to 0.7, while the
            // ball stays in place.
            states.set("p1", ObjectState::atPosition(Position(0.1 + 0.3 * i, 0.5)));
            states.set("b1", ObjectState::atPosition(Position(0.5, 0.1)));
            store->updateObjectStates(main, i, states);
        }
        MagnetismLinkMap links;
        links.set("b1", MagnetismLink::possession("b1", "p1", { 0.0, 0.05 }));
        // Only keyframe 1 holds a link. It therefore has to fade on the way to keyframe 2 and be
        // gone there.
        store->setMagnetismLinks(main, 1, links);
        container.notifier(editorHistoryHookProvider)->setState(history);
        // The canvas tells the link controller which objects exist.
        OrderedMap<QString, Position> positions;
        positions.set("p1", Position(0.4, 0.5));
        positions.set("b1", Position(0.5, 0.1));
        OrderedMap<QString, StrategyObjectType> types;
        types.set("p1", StrategyObjectType::player);
        types.set("b1", StrategyObjectType::ball);
        container.read(magnetismControllerProvider)->updateObjectData(positions, types);
        // Takes the session out of loading; the tests then expect it to go to animating during a
        // play and back to editing afterwards.
        container.notifier(editorSessionControllerProvider)->finishLoading();
        controller = container.notifier(timelineControllerProvider);
        container.read(timelineControllerProvider);
        // The read and the drain come after the store is filled, so the controller has caught up
        // with the three keyframes before a test begins.
        drainMicrotasks();
    }
    // Reads the state anew at each call, so an expectation after an advance sees the present
    // values and not an earlier copy.
    TimelineState timeline() { return container.read(timelineControllerProvider); }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    std::shared_ptr<SwitchRecorder> history = std::make_shared<SwitchRecorder>();
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    // The override uses transport, so transport must be declared above the container. The
    // scheduler and its scope stand above it as well and therefore outlive it.
    state::ProviderContainer container { { videoTransportProvider.overrideWithValue(transport) } };
    std::shared_ptr<BranchAwareFrameStore> store;
    std::shared_ptr<TimelineController> controller;
};

TEST_F(TimelineControllerTest, TicksMoveTheKeyframeAndTheEndRestoresEverything)
{
    EXPECT_EQ(timeline().animationDuration(), 3000.0); // followed the store at start-up
    auto selection = container.read(selectionManagerProvider);
    selection->selectObject("p1");
    std::vector<QString> events;
    // The sink refers to the local events vector, so the previous sink has to be put back before
    // the test ends.
    auto previousSink
        = setAnalyticsSink([&](const AnalyticsEvent& e) { events.push_back(e.name); });

    controller->play();
    EXPECT_EQ(timeline().playbackState(), TimelinePlaybackState::playing);
    // Play clears the selection but remembers it: p1 is selected again once the play has ended.
    EXPECT_FALSE(selection->hasSelection());
    EXPECT_TRUE(container.read(editorSessionControllerProvider).isAnimating());
    EXPECT_EQ(events, std::vector<QString> { "editor_feature_used" });

    // Keyframe 1 starts at 1000, so 1200 is 200 ms into its segment. It is also 75 times 16 ms,
    // the step the next test uses for one tick, so the strength can be compared exactly.
    scheduler.advance(std::chrono::milliseconds(1200));
    EXPECT_EQ(store->currentFrameIndex(), 1);
    const auto links = container.read(magnetismControllerProvider)->activeLinks();
    ASSERT_TRUE(links.find("b1"));
    // Keyframe 1's link goes away towards keyframe 2: 20 % into the segment it has faded by 20 %.
    EXPECT_NEAR(links.find("b1")->linkStrength(), 0.8, 1e-9);
    EXPECT_TRUE(links.find("b1")->isActive());
    EXPECT_TRUE(controller->getCurrentAnimatedObjectStates());

    // This makes 2100 ms in all, past the end at 2000. The last keyframe has a duration of its
    // own, counted in the 3000 above, but a play does not wait it out.
    scheduler.advance(std::chrono::milliseconds(900));
    EXPECT_EQ(timeline().playbackState(), TimelinePlaybackState::stopped);
    EXPECT_EQ(timeline().playbackPosition(), 1.0);
    EXPECT_EQ(store->currentFrameIndex(), 2);
    EXPECT_EQ(selection->selectedObjectIds(), std::vector<QString> { "p1" });
    EXPECT_TRUE(container.read(editorSessionControllerProvider).isEditing());
    EXPECT_TRUE(container.read(magnetismControllerProvider)->activeLinks().isEmpty());
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
    EXPECT_EQ(transport->events.front(), "started 0");
    EXPECT_EQ(transport->events.back(), "stopped");
    setAnalyticsSink(previousSink);
}

TEST_F(TimelineControllerTest, TickLandsWhereTheClockSays)
{
    controller->play();
    scheduler.advance(std::chrono::milliseconds(16));
    EXPECT_EQ(store->currentFrameIndex(), 0);
    // The clock jumps (a late tick, or the video re-anchoring the play): the next tick shows the
    // play time, not one tick further.
    controller->reanchorPlayTime(1500);
    scheduler.advance(std::chrono::milliseconds(16));
    EXPECT_EQ(store->currentFrameIndex(), 1);
    // One tick after the jump the play time is 1500 + 16 = 1516, a position of 0.758. Counting
    // ticks instead would give 32 ms and still show keyframe 0.
    EXPECT_NEAR(timeline().playbackPosition(), 1516.0 / 2000.0, 1e-9);
}

TEST_F(TimelineControllerTest, PauseThenPlayRestartsAtTheKeyframeStart)
{
    controller->play();
    scheduler.advance(std::chrono::milliseconds(1500));
    controller->pause();
    EXPECT_EQ(timeline().playbackState(), TimelinePlaybackState::paused);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
    controller->play();
    // The pause came at 1500, halfway through keyframe 1. Play does not resume there but goes back
    // to that keyframe's start at 1000.
    EXPECT_EQ(controller->currentAnimationElapsedMs(), 1000.0);
    scheduler.advance(std::chrono::milliseconds(16));
    EXPECT_EQ(store->currentFrameIndex(), 1);
}

TEST_F(TimelineControllerTest, NavigationChecksBoundsAndRecordsSwitches)
{
    try {
        // With three keyframes the valid indices are 0 to 2, so 3 is the first one refused. The
        // refusal leaves no entry in the history.
        controller->setCurrentFrame(3);
        FAIL();
    } catch (const ValidationException& e) {
        EXPECT_EQ(e.message(), "Frame index out of bounds");
        EXPECT_EQ(e.code(), "FRAME_INDEX_OUT_OF_BOUNDS");
        EXPECT_EQ(e.context().details()["totalFrames"], 3);
    }
    EXPECT_TRUE(history->switches.empty());
    // Keyframe 0 is already shown, so choosing it again is accepted but not recorded as a switch.
    controller->setCurrentFrame(0);
    EXPECT_TRUE(history->switches.empty());
    controller->setCurrentFrame(2);
    // The false argument moves the view without a history entry, so only the switch from 0 to 2
    // remains in the list.
    controller->setCurrentFrame(1, false);
    EXPECT_EQ(history->switches, (std::vector<std::pair<int, int>> { { 0, 2 } }));
    EXPECT_EQ(timeline().playbackPosition(), 0.5);
    // Each of the three accepted calls adds a sample, also the one that changed nothing and the
    // unrecorded one. The refused call adds none.
    EXPECT_EQ(timeline().performanceMetrics().json()["frame_time_samples"], 3);
}

// Where a playback leaves the view is a frame switch of its own, from the keyframe it started
// at: the first undo afterwards goes back there instead of to a keyframe already shown.
TEST_F(TimelineControllerTest, APlaybackRecordsTheKeyframeItSettlesOn)
{
    using Switches = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        int startAt;
        // Gets the controller and the clock, and performs the whole scenario including the time
        // that has to pass.
        std::function<void(TimelineController&, VirtualScheduler&)> run;
        Switches recorded;
    };
    const auto advance
        = [](VirtualScheduler& s, int ms) { s.advance(std::chrono::milliseconds(ms)); };
    // The times are chosen around 1000 ms per keyframe: 500 stays on the first, 1500 is in the
    // middle of the second, and 2500 is past the end from anywhere.
    const std::vector<Case> cases = {
        { "to the end", 0,
            [&](TimelineController& c, VirtualScheduler& s) {
                c.play();
                advance(s, 2500);
            },
            { { 0, 2 } } },
        { "to the end from the middle", 1,
            [&](TimelineController& c, VirtualScheduler& s) {
                // From keyframe 1 only 1000 ms are left, so 1500 reaches the end. The entry starts
                // at 1, where the play began, and not at 0.
                c.play();
                advance(s, 1500);
            },
            { { 1, 2 } } },
        { "one step", 0,
            [&](TimelineController& c, VirtualScheduler& s) {
                c.playNextFrame();
                advance(s, 1100);
            },
            { { 0, 1 } } },
        { "paused on the next keyframe", 0,
            [&](TimelineController& c, VirtualScheduler& s) {
                c.play();
                // Passing from 0 to 1 during the play is not recorded by itself; the pause settles
                // the view on 1 and makes the one entry.
                advance(s, 1500);
                c.pause();
            },
            { { 0, 1 } } },
        { "paused where it started", 0,
            [&](TimelineController& c, VirtualScheduler& s) {
                c.play();
                // Still within keyframe 0, so the play ends where it began and there is nothing to
                // undo.
                advance(s, 500);
                c.pause();
            },
            {} },
        { "from the last keyframe", 2,
            [&](TimelineController& c, VirtualScheduler& s) {
                // The view is on the last keyframe already, so the play settles where it started
                // and leaves no entry.
                c.play();
                advance(s, 100);
            },
            {} },
        // Stop's return to the first keyframe is a recorded switch already: one, not two.
        { "stopped", 0,
            [&](TimelineController& c, VirtualScheduler& s) {
                c.play();
                advance(s, 1500);
                c.stop();
            },
            { { 1, 0 } } },
        { "a keyframe picked while playing", 0,
            [&](TimelineController& c, VirtualScheduler& s) {
                c.play();
                advance(s, 1500);
                c.setCurrentFrame(0);
                // Long enough to run from keyframe 0 to the end, yet no second entry follows:
                // picking a keyframe takes the place of the entry the play would have made.
                advance(s, 2500);
            },
            { { 1, 0 } } },
    };
    for (const Case& c : cases) {
        // Goes to the start without recording and then empties the list, so neither this move nor
        // the stop() of the case before shows up in the result.
        controller->setCurrentFrame(c.startAt, false);
        history->switches.clear();
        c.run(*controller, scheduler);
        EXPECT_EQ(history->switches, c.recorded) << c.name;
        // All cases share one controller, so each play is ended and given 50 ms to settle before
        // the next case starts.
        controller->stop();
        advance(scheduler, 50);
    }
}

TEST_F(TimelineControllerTest, WithoutAnAnimationATickStepsOneKeyframe)
{
    controller->play();
    // With no animation to ask for a position, the next tick moves one keyframe on and ends the
    // play there: index 1 of 0 to 2, position 0.5.
    controller->invalidateCurrentAnimation(); // as after a failed generation
    scheduler.advance(std::chrono::milliseconds(16));
    EXPECT_EQ(store->currentFrameIndex(), 1);
    EXPECT_EQ(timeline().playbackState(), TimelinePlaybackState::stopped);
    EXPECT_EQ(timeline().playbackPosition(), 0.5);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
}

TEST_F(TimelineControllerTest, OneStepAnimationEndsAtTheNextKeyframe)
{
    controller->playNextFrame();
    EXPECT_EQ(timeline().playbackState(), TimelinePlaybackState::playing);
    // The step ends at 1000 ms; the extra 100 leave room for the tick that notices it.
    scheduler.advance(std::chrono::milliseconds(1100));
    EXPECT_EQ(store->currentFrameIndex(), 1);
    EXPECT_EQ(timeline().playbackState(), TimelinePlaybackState::stopped);
    // The play settles on keyframe 1, so its link is in force again, unlike after a full play,
    // which ends on a keyframe without links.
    EXPECT_EQ(container.read(magnetismControllerProvider)->activeLinks().size(), 1u);
}

TEST_F(TimelineControllerTest, PlayNeedsTwoKeyframes)
{
    // Removes from the back, since taking out keyframe 1 first would shift keyframe 2 down and
    // leave no index 2. With one keyframe left, play() does nothing and throws nothing.
    store->removeFrameAndShift(main, 2);
    store->removeFrameAndShift(main, 1);
    controller->play();
    EXPECT_EQ(timeline().playbackState(), TimelinePlaybackState::stopped);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
}

TEST(TimelineControllerFailureTest, ALinkLoopFailsTheStartAsCircular)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped(scheduler);
    // No real link loop is built. A provider that play() depends on throws an error whose text
    // speaks of a circular reference, and that is enough to bring out the code checked below.
    state::ProviderContainer container(
        { videoReferenceProvider.overrideWith([](state::Ref&) -> std::optional<VideoReference> {
            throw StateError(QStringLiteral("Circular reference between b1 and p1"));
        }) });
    const auto store = container.read(frameStoreProvider);
    // Two keyframes are the least a play needs; with fewer it would return before it reaches the
    // failing provider.
    store->addFrame(main);
    store->addFrame(main);
    const auto controller = container.notifier(timelineControllerProvider);
    container.read(timelineControllerProvider);
    try {
        controller->play();
        FAIL();
    } catch (const PerformanceException& e) {
        EXPECT_EQ(e.code(), "PLAYBACK_START_FAILED");
        EXPECT_TRUE(e.message().startsWith("Failed to start playback: "));
        // The error is wrapped twice: the outer code says that the start failed, and the circular
        // code is found only inside the message.
        EXPECT_TRUE(e.message().contains("(Code: CIRCULAR_DEPENDENCY)"))
            << e.message().toStdString();
    }
    // A failed start must leave nothing half begun: the state is stopped again and no tick is
    // waiting.
    EXPECT_EQ(
        container.read(timelineControllerProvider).playbackState(), TimelinePlaybackState::stopped);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
}

TEST(TimelineStateTest, EqualityLeavesOutOnlyThePerformanceFigures)
{
    const TimelineState initial;
    EXPECT_EQ(
        initial.toString(), "TimelineState(state: TimelinePlaybackState.stopped, speed: 1.0x)");
    TimelineBranchMap branches;
    branches.set(QStringLiteral("main"), TimelineBranch({ .id = QStringLiteral("main") }));
    // Each entry differs from the initial state in a single field, so a field left out of the
    // comparison is named by the failing line.
    const TimelineState changed[] = {
        initial.copyWith({ .showBranchView = true }),
        initial.copyWith({ .branches = branches }),
        initial.copyWith({ .headerCollapsed = true }),
        initial.copyWith({ .playbackPosition = 0.5 }),
    };
    for (const TimelineState& state : changed)
        EXPECT_NE(state, initial) << state.toString().toStdString();
    EXPECT_NE(initial.copyWith({ .showBranchView = true }).hash(), initial.hash());
    // Differs from the initial state in the performance figures alone, so it must compare equal
    // and, to match that, hash equal.
    const TimelineState measured
        = initial.copyWith({ .performanceMetrics = JsonMap(Json { { "fps", 60 } }) });
    EXPECT_EQ(measured, initial);
    EXPECT_EQ(measured.hash(), initial.hash());
    EXPECT_TRUE(initial.copyWith({}).branches().isEmpty());
}

TEST_F(TimelineControllerTest, TogglingTheBranchViewWakesWatchers)
{
    int wakes = 0;
    // Subscribing does not count as a wake: the counter stands at 1 after the first change.
    auto subscription = container.listen(timelineControllerProvider,
        [&](const std::optional<TimelineState>&, const TimelineState&) { ++wakes; });
    container.notifier(timelineControllerProvider)->setBranchView(true);
    // Watchers are told in a microtask, so the queue is drained before the counter is read.
    drainMicrotasks();
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(subscription.read().showBranchView());
    container.notifier(timelineControllerProvider)->setBranchView(false);
    drainMicrotasks();
    EXPECT_EQ(wakes, 2);
}

} // namespace
} // namespace velmora
