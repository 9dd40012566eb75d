/*
 * Runs the frame orchestrator against a live document, the branch-aware frame store and a history
 * hook that records what it is given, all taken from one provider container. A test puts a play
 * into the document as JSON, has reloadFrames fill the store from it, then adds, removes or
 * retimes keyframes and checks the store, the document, the recorded actions and the message bars.
 * Time is virtual: tasks get on only when the scheduler is advanced, so a task has to be driven to
 * its end before its outcome is read. Two tests build their own container instead of using the
 * fixture, to make a load or a document edit fail.
 */
#include "data/providers/timeline/timeline_providers.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/strategy.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/storage_exceptions.h"
#include "core/json.h"
#include "core/state/state.h"

#include "support/recording_message_bar.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora::testing {
namespace {

// Keeps recorded actions in the order they arrive and ignores frame context and frame switches, so
// the counts in the tests are of edits alone.
struct RecordingHook final : EditorHistoryHook {
    std::vector<HistoryAction> actions;
    void setCurrentFrameContext(int) override { }
    void recordAction(const HistoryAction& action) override { actions.push_back(action); }
    void recordFrameSwitch(int, int) override { }
};

// Keyframes are numbered from 0, last 1000 ms each and store no object states, so a play of five
// lasts 5000 ms. A count of 0 gives an empty array, not a missing one.
Json playWithFrames(int count)
{
    Json map = parseJson(R"({"id": "strategy_1", "name": "Drill",
        "fieldConfiguration": {"fieldType": "rugby", "length": 100.0, "width": 70.0}, "objects": {},
        "createdAt": "2024-01-01T10:00:00.000"})");
    map["frames"] = Json::array();
    for (int i = 0; i < count; ++i)
        map["frames"].push_back(Json { { "frameNumber", i }, { "objectStates", Json::object() },
            { "createdAt", "2024-01-01T10:00:00.000" }, { "duration", 1000 } });
    return map;
}

class FrameOrchestratorTest : public ::testing::Test {
protected:
    // The hook is in place before anything is loaded, so a load that recorded an action would be
    // seen.
    void SetUp() override { container.notifier(editorHistoryHookProvider)->setState(hook); }
    // Runs what is still queued while the scheduler and the container exist; the members are
    // destroyed only after this.
    void TearDown() override { drainMicrotasks(); }

    std::shared_ptr<FrameOrchestratorNotifier> orchestrator()
    {
        return container.notifier(frameOrchestratorProvider);
    }
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
    std::shared_ptr<BranchAwareFrameStore> store() { return container.read(frameStoreProvider); }

    // The document must hold the play before the reload, which takes the keyframes from it.
    void load(const Json& map)
    {
        doc()->updateStrategy(map, true);
        run(orchestrator()->reloadFrames());
    }
    // Gives the task at most 20 steps of 60 ms, 1200 ms of virtual time. Only completion is
    // checked, not success, so a test can look at hasError itself. The assertion leaves this
    // helper alone; the calling test goes on after it fails.
    template<typename T> void run(const Task<T>& task)
    {
        for (int i = 0; i < 20 && !task.isReady(); ++i)
            scheduler.advance(std::chrono::milliseconds(60));
        ASSERT_TRUE(task.isReady());
    }

    // The order of these members matters: the scheduler is made current before the container is
    // built, and since destruction runs backwards the container is gone before the scheduler.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
    std::shared_ptr<RecordingHook> hook = std::make_shared<RecordingHook>();
    std::shared_ptr<RecordingMessageBarHost> screen = std::make_shared<RecordingMessageBarHost>();
};

TEST_F(FrameOrchestratorTest, EmptyPlayOpensWithOneKeyframeWrittenBack)
{
    int notified = 0;
    auto listener = store()->addListener([&] { ++notified; });
    load(playWithFrames(0));
    // The default keyframe of 1000 ms goes into both the store and the document, but it is no edit
    // of the user, so nothing is recorded.
    ASSERT_EQ(store()->currentBranchFrameCount(), 1);
    EXPECT_EQ(store()->getFrame(QStringLiteral("main"), 0)->duration(), 1000);
    EXPECT_EQ((*doc()->document())["frames"].size(), 1u);
    EXPECT_TRUE(hook->actions.empty());
    EXPECT_FALSE(container.read(frameLoadingStateProvider));
}

TEST_F(FrameOrchestratorTest, LoadingAnnouncesOnceAndRecordsNothing)
{
    Json map = playWithFrames(3);
    map["frames"][1]["objectStates"]["p1"] = parseJson(
        R"({"position": {"x": 0.2, "y": 0.4}, "rotation": 0.0, "isVisible": true, "scale": 1.0})");
    // Does the steps of load() by hand, so that the listener is added between them and counts only
    // what the reload announces.
    doc()->updateStrategy(map, true);
    int notified = 0;
    auto listener = store()->addListener([&] { ++notified; });
    run(orchestrator()->reloadFrames());
    EXPECT_EQ(store()->currentBranchFrameCount(), 3);
    EXPECT_EQ(notified, 2) << "the clear, then the whole load at once";
    EXPECT_TRUE(hook->actions.empty());
    // The states must have reached the object state manager too; p1 is asked for at index 1, the
    // only keyframe that stores it.
    EXPECT_TRUE(container.read(objectStateManagerProvider)
                    ->getObjectState(QStringLiteral("p1"), 1)
                    .has_value());
}

TEST_F(FrameOrchestratorTest, UnreadableKeyframesStayOutOfTheDocument)
{
    // Keyframe 0 has text where its duration should be a number. The store ends with one keyframe,
    // yet the document must keep both exactly as they were, so that merely opening a play loses
    // none of its stored data.
    Json map = playWithFrames(2);
    map["frames"][0]["duration"] = "not a number";
    load(map);
    EXPECT_EQ(store()->currentBranchFrameCount(), 1);
    EXPECT_EQ((*doc()->document())["frames"], map["frames"]) << "the stand-in is not written";
}

TEST_F(FrameOrchestratorTest, FrameCapShowsItsMessageAndRethrows)
{
    // The branch is filled to the cap, so the very next addition is the one refused.
    load(playWithFrames(100));
    const Task<void> adding = orchestrator()->addFrame(screen);
    run(adding);
    // The refusal is both shown and thrown: the task carries the error, and the count stays at
    // 100.
    EXPECT_TRUE(adding.hasError());
    EXPECT_EQ(store()->currentBranchFrameCount(), 100);
    ASSERT_EQ(screen->bars.size(), 1u);
    EXPECT_EQ(screen->bars[0].text, QStringLiteral("Maximum 100 frames per branch reached"));
    EXPECT_EQ(screen->bars[0].color, 0xFFE53935);
    EXPECT_EQ(screen->bars[0].duration, std::chrono::milliseconds(3000));
    EXPECT_EQ(screen->clears, 1);

    // A screen no longer shown gets nothing.
    screen->shown = false;
    // The same refusal happens again, but the bar count stays at one because the screen is no
    // longer shown.
    run(orchestrator()->addFrame(screen));
    EXPECT_EQ(screen->bars.size(), 1u);
}

TEST_F(FrameOrchestratorTest, RemovalRefusalsAreOrangeAndNotThrown)
{
    load(playWithFrames(1));
    const Task<void> removing = orchestrator()->removeFrame(0, screen);
    run(removing);
    // A refused removal ends as a normal task. Its orange bar with "OK" tells it from the red used
    // for the frame cap and for removals that fail.
    EXPECT_FALSE(removing.hasError());
    ASSERT_EQ(screen->bars.size(), 1u);
    EXPECT_EQ(screen->bars[0].text, QStringLiteral("Cannot delete the last frame in a branch"));
    EXPECT_EQ(screen->bars[0].color, 0xFFF57C00);
    EXPECT_EQ(screen->bars[0].actionLabel, QStringLiteral("OK"));

    // An inherited keyframe can only be deleted in its own branch.
    load(playWithFrames(3));
    // The branch forks from main at index 1, so its index 0 is a keyframe inherited from main.
    store()->registerBranch(QStringLiteral("b_1"), 1, QStringLiteral("B"), QStringLiteral("main"));
    store()->navigateTo(QStringLiteral("b_1"), 0);
    run(orchestrator()->removeFrame(0, screen));
    // The same screen is used throughout the test, so the earlier refusal is still the first bar
    // and this one is the second.
    ASSERT_EQ(screen->bars.size(), 2u);
    EXPECT_EQ(screen->bars[1].text,
        QStringLiteral("This frame belongs to the parent branch and can only be deleted there"));
    EXPECT_EQ(store()->getFrameCount(QStringLiteral("main")), 3);
}

// A load that fails before the store takes the play's keyframes (here an object-state listener
// that throws while the states are cleared) leaves the one default keyframe; the playback
// controller must count that one, not the five of the play opened before.
TEST(TimelineLoad, AFailedOpenLeavesOneKeyframeInTheControllerToo)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
    container.notifier(editorHistoryHookProvider)->setState(std::make_shared<RecordingHook>());
    const auto orchestrator = container.notifier(frameOrchestratorProvider);
    // Opens a play as the fixture's load does, and also expects the task to end without an error:
    // a load that fails inside has to recover, not throw.
    const auto open = [&](const Json& map) {
        container.notifier(currentStrategyProvider)->updateStrategy(map, true);
        const Task<void> loading = orchestrator->reloadFrames();
        for (int i = 0; i < 20 && !loading.isReady(); ++i)
            scheduler.advance(std::chrono::milliseconds(60));
        ASSERT_TRUE(loading.isReady());
        EXPECT_FALSE(loading.hasError());
    };
    const auto timeline = [&] { return container.read(timelineControllerProvider); };
    // Five keyframes of 1000 ms give 5000 ms. A controller that missed the next open would still
    // report this number.
    open(playWithFrames(5));
    ASSERT_EQ(timeline().animationDuration(), 5000.0);

    // The listener is added after the first open, so that one succeeds, and it throws only while
    // the flag is set. The flag is cleared straight after the second open so that later
    // notifications pass.
    bool failing = true;
    auto listener = container.read(objectStateManagerProvider)->addListener([&] {
        if (failing)
            throw std::runtime_error("listener failed");
    });
    open(playWithFrames(3));
    failing = false;
    const auto store = container.read(frameStoreProvider);
    // One keyframe, neither the three of the new play nor the five of the old, and so a duration
    // of 1 x 1000 ms.
    EXPECT_EQ(store->currentBranchFrameCount(), 1);
    EXPECT_EQ(timeline().animationDuration(), 1000.0);
    EXPECT_EQ(timeline().playbackPosition(), 0.0);
    // The loading state must be left on the failing path too.
    EXPECT_FALSE(container.read(frameLoadingStateProvider));
    drainMicrotasks();
}

// A live document whose save cannot be scheduled: every edit handed to it fails after it is held.
class DocumentThatCannotSave final : public LiveDocumentNotifier {
public:
    // Null until a test sets it, so that a play can be loaded first. While it is set, each save
    // that is to be scheduled throws this same exception.
    std::exception_ptr failure;

protected:
    // Replaces the scheduling altogether: without a failure the call does nothing, so no save is
    // ever started for this document.
    void scheduleSaveFor(const std::shared_ptr<Json>&) override
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

TEST(FrameRemovalFailure, ShowsTheErrorInRedAndDoesNotThrow)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString text;
    };
    // The bar's text is built from the exception: a standard one gives its what() text, a
    // StorageException its text form with the code in brackets.
    const Case cases[] = {
        { "a foreign error shows its own text",
            std::make_exception_ptr(std::runtime_error("disk full")),
            QStringLiteral("Failed to remove frame: disk full") },
        { "the system's own error shows its text form",
            std::make_exception_ptr(StorageException(
                QStringLiteral("No space left"), { .code = QStringLiteral("QUOTA") })),
            QStringLiteral(
                "Failed to remove frame: StorageException: No space left (Code: QUOTA)") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualScheduler scheduler;
        ScopedCurrentScheduler scope { scheduler };
        auto document = std::make_shared<DocumentThatCannotSave>();
        // The provider hands out the test's own document, so the test can switch the failure on
        // after the play is loaded.
        state::ProviderContainer container({ currentStrategyProvider.overrideWith(
            [document]() -> std::shared_ptr<LiveDocumentNotifier> { return document; }) });
        container.notifier(editorHistoryHookProvider)->setState(std::make_shared<RecordingHook>());
        container.notifier(currentStrategyProvider)->updateStrategy(playWithFrames(3), true);
        const auto orchestrator = container.notifier(frameOrchestratorProvider);
        const Task<void> loading = orchestrator->reloadFrames();
        scheduler.advance(std::chrono::milliseconds(200));
        ASSERT_TRUE(loading.isReady());
        // Set only once the load is done; from here on the removal is what meets the failure.
        document->failure = c.failure;

        const auto screen = std::make_shared<RecordingMessageBarHost>();
        // Index 1 of three on main is neither the last keyframe left nor an inherited one, so no
        // refusal applies and the failing save is what the bar reports.
        const Task<void> removing = orchestrator->removeFrame(1, screen);
        scheduler.advance(std::chrono::milliseconds(200));
        ASSERT_TRUE(removing.isReady());
        EXPECT_FALSE(removing.hasError());
        ASSERT_EQ(screen->bars.size(), 1u);
        EXPECT_EQ(screen->bars[0].text, c.text);
        EXPECT_EQ(screen->bars[0].color, 0xFFE53935);
        EXPECT_EQ(screen->bars[0].actionLabel, QStringLiteral("Dismiss"));
        // Each case has its own scheduler and container, so its queued work must run before they
        // go at the end of the loop body.
        drainMicrotasks();
    }
}

TEST_F(FrameOrchestratorTest, AddingCopiesThePreviousKeyframeAndRecords)
{
    // Keyframe 1 is made to differ from keyframe 0 in duration and states, so the checks show
    // which of the two was copied.
    Json map = playWithFrames(2);
    map["frames"][1]["duration"] = 700;
    map["frames"][1]["objectStates"]["p1"] = parseJson(R"({"position": {"x": 0.2, "y": 0.4},
        "rotation": 0.0, "isVisible": true, "scale": 1.0,
        "trajectoryIn": {"knots": [{"x": 0.1, "y": 0.1}], "kind": "polyline"}})");
    load(map);
    // Index 0 lies inside the branch, so the new keyframe goes to the end, index 2, and copies
    // index 1 rather than index 0.
    run(orchestrator()->addFrame(screen, 0));
    ASSERT_EQ(store()->currentBranchFrameCount(), 3);
    const FrameData added = *store()->getFrame(QStringLiteral("main"), 2);
    EXPECT_EQ(added.duration(), 700);
    ASSERT_TRUE(added.objectStates().contains(QStringLiteral("p1")));
    // The copy takes the object's state and the duration of 700 ms but leaves out the incoming
    // trajectory.
    EXPECT_FALSE(added.objectStates().find(QStringLiteral("p1"))->trajectoryIn().has_value());
    EXPECT_EQ(store()->currentFrameIndex(), 2) << "an index inside the branch appends";
    ASSERT_EQ(hook->actions.size(), 1u);
    EXPECT_EQ(hook->actions[0].description(), QStringLiteral("Add frame at position 2"));
    EXPECT_EQ((*doc()->document())["frames"].size(), 3u);
}

TEST_F(FrameOrchestratorTest, RemovingBeforeTheShownKeyframeMovesTheEditorDown)
{
    load(playWithFrames(6));
    // The last of six keyframes is shown. Removing index 2 shifts the later ones down, so the same
    // keyframe is now index 4; an index left at 5 would be past the end.
    container.notifier(timelineControllerProvider)->setCurrentFrame(5, false);
    run(orchestrator()->removeFrame(2, screen));
    EXPECT_TRUE(screen->bars.empty());
    EXPECT_EQ(store()->currentBranchFrameCount(), 5);
    EXPECT_EQ(store()->currentFrameIndex(), 4);
    ASSERT_EQ(hook->actions.size(), 1u);
    EXPECT_EQ(hook->actions[0].description(), QStringLiteral("Delete frame at position 2"));
}

// After a load, and after a deletion that keeps the shown index, every object of the play has a
// state in the shown keyframe, also one the keyframe stores nothing for.
TEST_F(FrameOrchestratorTest, TheShownKeyframeGivesEveryObjectAStateAfterALoadOrADeletion)
{
    Json map = playWithFrames(3);
    map["objects"] = parseJson(R"({
        "p1": {"id": "p1", "name": "A", "type": "player", "color": 4280391411,
            "createdAt": "2024-01-01T10:00:00.000",
            "properties": {"position": {"x": 0.2, "y": 0.3}}},
        "p2": {"id": "p2", "name": "B", "type": "player", "color": 4280391411,
            "createdAt": "2024-01-01T10:00:00.000",
            "properties": {"position": {"x": 0.7, "y": 0.6}}}})");
    const Json state = parseJson(
        R"({"position": {"x": 0.4, "y": 0.4}, "rotation": 0.0, "isVisible": true, "scale": 1.0})");
    // Keyframe 0 stores only p1 and keyframe 1 only p2, so whichever of them is shown lacks a
    // state for one object.
    map["frames"][0]["objectStates"]["p1"] = state;
    map["frames"][1]["objectStates"]["p2"] = state;
    // Asks without a keyframe index, so the answer is for the one shown.
    const auto shown = [&](const char* id) {
        return container.read(objectStateManagerProvider)->getObjectState(QString::fromLatin1(id));
    };

    load(map);
    ASSERT_EQ(store()->currentFrameIndex(), 0);
    ASSERT_TRUE(shown("p1"));
    ASSERT_TRUE(shown("p2")) << "keyframe 0 stores no state for p2";
    EXPECT_EQ(shown("p2")->position(), Position(0.7, 0.6)) << "the object's own position";

    // Keyframe 1 (holding p2 only) becomes the shown keyframe 0.
    run(orchestrator()->removeFrame(0, screen));
    ASSERT_EQ(store()->currentFrameIndex(), 0);
    ASSERT_TRUE(shown("p2"));
    EXPECT_EQ(shown("p2")->position(), Position(0.4, 0.4));
    ASSERT_TRUE(shown("p1")) << "the new keyframe 0 stores no state for p1";
    // This is p1's position from its own properties. The (0.4, 0.4) it had in the removed keyframe
    // must not live on.
    EXPECT_EQ(shown("p1")->position(), Position(0.2, 0.3));
}

TEST_F(FrameOrchestratorTest, ArrivalTimes)
{
    load(playWithFrames(5));
    // The time a keyframe takes to arrive is stored as the duration of the one before it. Index 0
    // has none before it, so a change to it alone gives no entries.
    EXPECT_TRUE(orchestrator()->setArrivalTime(0, 400, TempoScope::frame).empty());
    const auto one = orchestrator()->setArrivalTime(2, 30, TempoScope::frame);
    ASSERT_EQ(one.size(), 1u);
    // Arriving at index 2 changes the duration of index 1. An entry holds index, old and new
    // duration: 1000 becomes 50, because the 30 asked for is raised to 50.
    EXPECT_EQ(one[0], (FrameDurationEntry { 1, 1000, 50 }));
    // With the scope of all keyframes index 0 is accepted. Only index 1, left at 50 by the call
    // before, differs from 1000, so it is the one entry.
    const auto all = orchestrator()->setArrivalTime(0, 1000, TempoScope::all);
    ASSERT_EQ(all.size(), 1u) << "keyframes already at the value give no entry";
    EXPECT_EQ(store()->getFrame(QStringLiteral("main"), 4)->duration(), 1000);
    // Three calls but two actions: the call that changed nothing recorded nothing.
    ASSERT_EQ(hook->actions.size(), 2u);
    EXPECT_EQ(hook->actions[0].description(), QStringLiteral("Frame 2 arrives in 0.1 s"));
    // Entries and branch can be read back from the recorded action alone.
    EXPECT_EQ(FrameDurationEntry::fromAction(hook->actions[1]), all);
    EXPECT_EQ(FrameDurationEntry::branchOf(hook->actions[1]), QStringLiteral("main"));
}

} // namespace
} // namespace velmora::testing
