/*
 * Checks that the component holding the object states of the shown keyframe stays in step with the
 * frame store, the live document and the timeline. The fixture sets up keyframes and a play with
 * two players; the tests then move the store or edit through the holder, and compare what the
 * component shows with what the store and document contain. Queued microtasks are drained after
 * setup, after a rebuild and at teardown. A recording hook shows which deletions reach the global
 * history.
 */
#include "domain/document/live_document.h"

#include "domain/editor/editor_history_hook.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/frame_store_support.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::main;

// Keeps global actions only; the other calls are swallowed, so a deletion recorded for a single
// frame would not be counted.
struct DeleteRecorder final : EditorHistoryHook {
    std::vector<HistoryAction> global;
    void setCurrentFrameContext(int) override { }
    void recordAction(const HistoryAction&) override { }
    void recordGlobalAction(const HistoryAction& action) override { global.push_back(action); }
    void recordFrameSwitch(int, int) override { }
};

// The objects are a map keyed by object id, not a list.
Json playWith(const char* objectsJson)
{
    Json map = parseJson(R"({"id": "s", "name": "n"})");
    map["objects"] = parseJson(objectsJson);
    return map;
}

class ObjectStateHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = container.read(frameStoreProvider);
        // Keyframes up to index 3 must exist, since the tests navigate that far.
        for (int i = 0; i < 4; ++i)
            store->addFrame(main);
        // The recorder takes its place before a test can delete anything, so that no deletion goes
        // to another hook.
        container.notifier(editorHistoryHookProvider)->setState(history);
        // Only p1 has a position. That separates objects starting at their own place from those
        // falling back to the centre.
        doc()->updateStrategy(playWith(R"({
            "p1": {"id": "p1", "name": "P1", "type": "player", "color": 1,
                   "properties": {"position": {"x": 0.2, "y": 0.3}},
                   "createdAt": "2024-01-01T00:00:00.000"},
            "p2": {"id": "p2", "name": "P2", "type": "player", "color": 1, "properties": {},
                   "createdAt": "2024-01-01T00:00:00.000"}})"),
            true);
        // Read only after the keyframes and the play are in place; the drain lets queued work
        // finish before a test looks at the result.
        component = container.read(objectStateManagerProvider);
        drainMicrotasks();
    }
    // Runs while the fixture's members still exist, so work still queued does not outlive them.
    void TearDown() override { drainMicrotasks(); }
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
    std::shared_ptr<ObjectStateManagerNotifier> holder()
    {
        return container.notifier(objectStateManagerProvider);
    }
    // Reads the store directly, past the component, to prove that a state was written through. The
    // keyframe and the object must both exist, as neither is checked.
    Position storedPosition(const QString& branch, int index, const QString& id)
    {
        return store->getFrame(branch, index)->objectStates().find(id)->position();
    }

    // Declared first and therefore destroyed last, after the pointers obtained from it.
    state::ProviderContainer container;
    std::shared_ptr<BranchAwareFrameStore> store;
    std::shared_ptr<ObjectStateManagerComponent> component;
    std::shared_ptr<DeleteRecorder> history = std::make_shared<DeleteRecorder>();
};

TEST_F(ObjectStateHolderTest, KeyframeZeroStartsObjectsAtTheirOwnPosition)
{
    EXPECT_EQ(component->getObjectState(QStringLiteral("p1"), 0)->position(), Position(0.2, 0.3));
    EXPECT_EQ(component->getObjectState(QStringLiteral("p2"), 0)->position(), Position(0.5, 0.5));
    EXPECT_EQ(storedPosition(main, 0, QStringLiteral("p1")), Position(0.2, 0.3))
        << "written through to the stored keyframe";
}

TEST_F(ObjectStateHolderTest, AKeyframeWithoutAStateTakesTheOneBefore)
{
    // Keyframe 3 has no state for p1 when it is shown, so it takes 0.7 from keyframe 2, and that
    // value is also written into the stored keyframe.
    store->navigateTo(main, 2);
    holder()->updateObjectState(QStringLiteral("p1"), ObjectState::atPosition(Position(0.7, 0.7)));
    store->navigateTo(main, 3);
    EXPECT_EQ(component->currentFrame(), 3);
    EXPECT_EQ(component->getObjectState(QStringLiteral("p1"))->position(), Position(0.7, 0.7));
    EXPECT_EQ(storedPosition(main, 3, QStringLiteral("p1")), Position(0.7, 0.7));
}

TEST_F(ObjectStateHolderTest, ShowingInheritedKeyframesForksNone)
{
    store->registerBranch(QStringLiteral("b_1"), 2, QStringLiteral("B"), main);
    store->navigateTo(QStringLiteral("b_1"), 1);
    // The branch owns one keyframe from the start. Showing 1 and 0, which it inherits from main,
    // must leave that count alone: filling in missing states must not turn an inherited keyframe
    // into an owned copy.
    EXPECT_EQ(store->getOwnedFrames(QStringLiteral("b_1")).size(), 1u);
    store->navigateTo(QStringLiteral("b_1"), 0);
    EXPECT_EQ(store->getOwnedFrames(QStringLiteral("b_1")).size(), 1u);
}

TEST_F(ObjectStateHolderTest, RemovalReachesEveryBranchAndTheDocument)
{
    store->registerBranch(QStringLiteral("b_1"), 1, QStringLiteral("B"), main);
    // Showing this keyframe gives it object states, so the removal has something to clear on a
    // branch other than the shown one.
    store->navigateTo(QStringLiteral("b_1"), 2);
    store->navigateTo(main, 0);
    holder()->removeObject(QStringLiteral("p1"));
    // Resolved frames include the inherited ones, so each branch is checked as a viewer would see
    // it.
    for (const QString& branch : { main, QStringLiteral("b_1") }) {
        for (const FrameData& frame : store->getResolvedFrames(branch))
            EXPECT_FALSE(frame.objectStates().contains(QStringLiteral("p1")))
                << branch.toStdString() << " " << frame.frameNumber();
    }
    EXPECT_FALSE((*doc()->document())["objects"].contains("p1"));
    ASSERT_EQ(history->global.size(), 1u);
    EXPECT_EQ(history->global[0].description(), QStringLiteral("Deleted P1"));
    // Each keyframe that held the player once, under the branch owning it (b_1 inherits main#0).
    QStringList cleared;
    for (const Json& entry : history->global[0].previousState().json()["frameStates"])
        cleared << QStringLiteral("%1#%2").arg(toQString(entry["branchId"].get<std::string>()),
            QString::number(entry["frameNumber"].get<int>()));
    // The keyframes main#1 to main#3 are absent because they held no state for the player.
    EXPECT_EQ(cleared, (QStringList { "main#0", "b_1#2" }));

    holder()->removeObject(QStringLiteral("p2"), true);
    EXPECT_EQ(history->global.size(), 1u) << "skipHistory records nothing";
}

// Whoever read the component before a reset (the link editor, the history) must keep writing
// into the one the editor shows: a reset holder hands out the same component again, showing the
// store's keyframe; only a fresh instance asked for (another play opens) and a new container
// give a new one.
TEST_F(ObjectStateHolderTest, AResetHolderKeepsItsComponentUnlessAFreshOneIsAskedFor)
{
    // Written to the store and not through the holder, so the position found after the rebuild
    // shows that the store's keyframe is used.
    store->updateSingleObjectState(
        main, 0, QStringLiteral("p1"), ObjectState::atPosition({ 0.6, 0.6 }));
    container.invalidate(objectStateManagerProvider);
    const auto rebuilt = container.read(objectStateManagerProvider);
    drainMicrotasks();
    EXPECT_EQ(rebuilt, component);
    ASSERT_TRUE(rebuilt->getObjectState(QStringLiteral("p1")));
    EXPECT_EQ(rebuilt->getObjectState(QStringLiteral("p1"))->position(), Position(0.6, 0.6))
        << "the rebuilt holder shows the store's keyframe";

    // The request comes before the invalidation so that the rebuild finds it.
    holder()->forceFreshInstance();
    container.invalidate(objectStateManagerProvider);
    const auto fresh = container.read(objectStateManagerProvider);
    drainMicrotasks();
    // The fixture still holds the old component, so a new one cannot happen to reuse its address.
    EXPECT_NE(fresh, component);
    ASSERT_TRUE(fresh->getObjectState(QStringLiteral("p1")));
    EXPECT_EQ(fresh->getObjectState(QStringLiteral("p1"))->position(), Position(0.6, 0.6));
    EXPECT_EQ(container.read(objectStateManagerProvider), fresh);

    state::ProviderContainer other;
    EXPECT_NE(other.read(objectStateManagerProvider), fresh);
    // The second container goes out of scope before TearDown runs, so its queued work is drained
    // here.
    drainMicrotasks();
}

TEST_F(ObjectStateHolderTest, AddedObjectsStartInTheCentre)
{
    // The object's own position of 0.9 is ignored when it is added, unlike on keyframe zero at
    // setup, where p1 starts at its stored place.
    const StrategyObject cone = StrategyObject::fromJson(parseJson(R"({"id": "c1", "name": "C",
        "type": "cone", "color": 1, "properties": {"position": {"x": 0.9, "y": 0.9}},
        "createdAt": "2024-01-01T00:00:00.000"})"));
    holder()->addObject(cone);
    EXPECT_TRUE((*doc()->document())["objects"].contains("c1"));
    EXPECT_EQ(component->getObjectState(QStringLiteral("c1"))->position(), Position(0.5, 0.5));
}

// While the timeline plays, the keyframes it passes are not loaded into the component one by one;
// a pause keeps it where it was, and only the end of a run (playing to stopped) loads the keyframe
// the store shows.
TEST_F(ObjectStateHolderTest, PlaybackHoldsTheComponentUntilItStops)
{
    // Starting at 1 keeps the held keyframe distinct from those passed while playing (3 and 2) and
    // from the first one (0).
    store->navigateTo(main, 1);
    ASSERT_EQ(component->currentFrame(), 1);
    const auto timeline = container.notifier(timelineControllerProvider);

    timeline->play();
    ASSERT_EQ(
        container.read(timelineControllerProvider).playbackState(), TimelinePlaybackState::playing);
    store->navigateTo(main, 3);
    EXPECT_EQ(component->currentFrame(), 1) << "a keyframe passed while playing";
    timeline->pause();
    EXPECT_EQ(component->currentFrame(), 1) << "paused";

    timeline->play();
    store->navigateTo(main, 2);
    EXPECT_EQ(component->currentFrame(), 1);
    std::vector<int> shownAtStop;
    // Stopping has two steps: the component loads keyframe 2, which the store shows, and then goes
    // back to 0. Once stop() has returned only the 0 is left, so the 2 has to be caught from
    // inside the notification.
    const auto watch = container.listen(timelineControllerProvider,
        [&](const std::optional<TimelineState>&, const TimelineState& next) {
            if (next.playbackState() == TimelinePlaybackState::stopped)
                shownAtStop.push_back(component->currentFrame());
        });
    timeline->stop();
    EXPECT_EQ(shownAtStop, std::vector<int> { 2 }) << "the keyframe shown when the run ended";
    EXPECT_EQ(component->currentFrame(), 0) << "then the return to the first keyframe";
}

TEST_F(ObjectStateHolderTest, AnObjectThatCannotBeReadIsRemovedWithoutARecord)
{
    // Three unreadable forms: not an object at all, an object without a type, and a type that is a
    // number.
    for (const char* entry : { "7", R"({"id": "bad"})", R"({"id": "bad", "type": 3})" }) {
        SCOPED_TRACE(entry);
        Json play = *doc()->document();
        play["objects"]["bad"] = parseJson(entry);
        doc()->updateStrategy(play, true);
        // Even an unreadable entry gets a state in the centre, so it can be removed like any other
        // object.
        holder()->reloadCurrentFrame();
        ASSERT_TRUE(component->getObjectState(QStringLiteral("bad")));
        EXPECT_EQ(component->getObjectState(QStringLiteral("bad"))->position(), Position(0.5, 0.5));

        holder()->removeObject(QStringLiteral("bad"));
        EXPECT_FALSE(component->getObjectState(QStringLiteral("bad")));
        EXPECT_FALSE(store->getFrame(main, 0)->objectStates().contains(QStringLiteral("bad")));
        EXPECT_FALSE((*doc()->document())["objects"].contains("bad"));
        // The recorder is shared by all three rounds, so a record left by an earlier one would
        // show here too.
        EXPECT_TRUE(history->global.empty());
    }
}

} // namespace
} // namespace velmora
