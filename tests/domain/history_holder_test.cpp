/*
 * Records edits through the notifier behind historyManagerProvider and reads back what lands on
 * the global undo stack: the description, the data map and the previous-state map. The notifier
 * works on a history component that outlives its container, so a fresh one is forced before and
 * after each test. A static recording guard silences the recorders while it is up, and tests that
 * raise it lower it again before they end. One test enters through the editor hook to show that it
 * reaches the same stack.
 */
#include "domain/editor/editor_history_hook.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace velmora {
namespace {

class HistoryHolderTest : public ::testing::Test {
protected:
    void SetUp() override { HistoryManagerNotifier::forceFreshInstance(); }
    void TearDown() override
    {
        // The order matters: the container goes first, microtasks still queued then run, and the
        // shared component is replaced last, so late work from this test cannot touch the next
        // test's history.
        container.reset();
        drainMicrotasks();
        HistoryManagerNotifier::forceFreshInstance();
    }
    std::shared_ptr<HistoryManagerNotifier> holder()
    {
        return container->notifier(historyManagerProvider);
    }
    // Reads the provider anew on each call, so it still works after a test has replaced the
    // container. The reference is to the live stack, while getUndoActions on it gives a snapshot
    // that later records do not change.
    const HistoryStack& global()
    {
        return container->read(historyManagerProvider).component->globalStack();
    }

    std::unique_ptr<state::ProviderContainer> container
        = std::make_unique<state::ProviderContainer>();
};

TEST_F(HistoryHolderTest, FrameSwitchNamesFramesFromOne)
{
    // Switching to the same frame is no edit and records nothing. Otherwise the index stays
    // zero-based in the data and the text adds one: 0 to 3 reads as 1 to 4.
    holder()->recordFrameSwitch(2, 2);
    EXPECT_EQ(global().getUndoActions().size(), 0u);
    holder()->recordFrameSwitch(0, 3);
    const auto actions = global().getUndoActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].description(), QStringLiteral("Switch from frame 1 to 4"));
    EXPECT_EQ(actions[0].actionData().json()["toFrameIndex"], 3);
    EXPECT_EQ(actions[0].actionData().json()["toFrameNumber"], 4);
    EXPECT_EQ(actions[0].previousState().json()["fromFrameNumber"], 1);
    EXPECT_EQ(actions[0].actionData().json()["branchId"], "main");
}

TEST_F(HistoryHolderTest, BranchSwitchFallsBackToTheId)
{
    // Staying on the same branch records nothing. b_9 was never registered and so has no name: its
    // id fills the text and toBranchName, while main is shown as Main Timeline.
    holder()->recordBranchSwitch(QStringLiteral("main"), QStringLiteral("main"), 0);
    holder()->recordBranchSwitch(QStringLiteral("main"), QStringLiteral("b_9"), 2);
    const auto actions = global().getUndoActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].description(),
        QStringLiteral("Switch from branch \"Main Timeline\" to \"b_9\""));
    EXPECT_EQ(actions[0].actionData().json()["toBranchName"], "b_9");
    EXPECT_EQ(actions[0].previousState().json()["currentFrameIndex"], 2);
}

TEST_F(HistoryHolderTest, GuardSuppressesRecordingEverywhere)
{
    // The guard is static, so it also holds for a notifier fetched later through holder().
    HistoryManagerNotifier::setRecordingGuard(true);
    holder()->recordFrameSwitch(0, 1);
    EXPECT_TRUE(global().getUndoActions().empty());
    HistoryManagerNotifier::setRecordingGuard(false);
    holder()->recordFrameSwitch(0, 1);
    EXPECT_EQ(global().getUndoActions().size(), 1u);
}

TEST_F(HistoryHolderTest, EachRecordRaisesTheVersionOnceAlsoAfterARebuild)
{
    auto keep = container->listen(historyManagerProvider, [](const auto&, const auto&) {});
    const int before = container->read(historyManagerProvider).version;
    holder()->recordFrameSwitch(0, 1);
    EXPECT_EQ(container->read(historyManagerProvider).version, before + 1);

    // A new container takes over the same component with one listener, not two.
    keep.close();
    // Held to compare with the new container's component: the history outlives its container, and
    // the same pointer must come back. If the old listener stayed attached as well, one record
    // would raise the version by 2.
    const auto component = container->read(historyManagerProvider).component;
    container = std::make_unique<state::ProviderContainer>();
    auto keepAgain = container->listen(historyManagerProvider, [](const auto&, const auto&) {});
    EXPECT_EQ(container->read(historyManagerProvider).component, component);
    const int rebuilt = container->read(historyManagerProvider).version;
    holder()->recordFrameSwitch(1, 2);
    EXPECT_EQ(container->read(historyManagerProvider).version, rebuilt + 1);
    EXPECT_TRUE(global().getRedoActions().empty()) << "a push empties the redo entries";
}

TEST_F(HistoryHolderTest, TheEditorsHookRecordsIntoTheSharedHistory)
{
    const auto hook = container->read(editorHistoryHookProvider);
    ASSERT_TRUE(hook);
    hook->recordFrameSwitch(0, 1);
    // Setting the frame context is no edit, so the count stays at the one switch.
    hook->setCurrentFrameContext(0);
    EXPECT_EQ(global().getUndoActions().size(), 1u);
    HistoryManagerNotifier::setRecordingGuard(true);
    // While the guard is up the hook reports a replay, though no undo or redo is running.
    EXPECT_TRUE(hook->isReplaying());
    HistoryManagerNotifier::setRecordingGuard(false);
}

TEST_F(HistoryHolderTest, BranchCreationNamesItsForkAndKeepsTheAnchorsOnBothSides)
{
    const auto store = container->read(frameStoreProvider);
    store->addFrame(QStringLiteral("main"));
    store->addFrame(QStringLiteral("main"));
    store->registerBranch(
        QStringLiteral("b_1"), 1, QStringLiteral("Option"), QStringLiteral("main"));
    const TimelineBranch branch({ .id = QStringLiteral("b_1"),
        .name = QStringLiteral("Option"),
        .parentBranchId = QStringLiteral("main"),
        .branchPoint = 1 });
    const std::vector<VideoTimestamp> anchors { VideoTimestamp({ .videoPositionMs = 400 }) };
    holder()->recordBranchCreate(branch, {}, QStringLiteral("main"), anchors);
    const auto actions = global().getUndoActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].description(), QStringLiteral("Create branch \"Option\" at frame 1"));
    EXPECT_EQ(actions[0].actionData().json()["color"], 0xFF4CAF50) << "a branch without colour";
    // b_1 is registered before the record is made, yet the previous state counts 1 branch, the
    // number before its creation. Creating a branch leaves the anchors unchanged, so the same list
    // stands on both sides.
    EXPECT_EQ(actions[0].previousState().json()["totalBranches"], 1);
    EXPECT_EQ(actions[0].previousState().json()["videoAnchorsBefore"],
        actions[0].actionData().json()["videoAnchorsAfter"]);
    EXPECT_EQ(actions[0].actionData().json()["videoAnchorsAfter"][0]["videoPositionMs"], 400);
}

// The keyframe recorders, each row one call: its description and the keys its maps carry.
TEST_F(HistoryHolderTest, KeyframeRecordersDescribeTheirEditAndKeepTheirOwnCopies)
{
    const auto frame = [](int64_t number, int64_t duration) {
        return TimelineFrame({ .frameNumber = number,
            .objectStates = ObjectStateMap { { QStringLiteral("p1"),
                ObjectState::atPosition(Position(0.25, 0.5)) } },
            .duration = duration });
    };
    const std::vector<VideoTimestamp> anchors { VideoTimestamp({ .videoPositionMs = 900 }) };
    const FrameCursor cursor { 4, 2 };
    // record is kept as a function because the table runs twice: once to check each entry and once
    // more with the guard up. The lambdas refer to the cursor and anchors above, which therefore
    // have to outlive the table.
    struct Row {
        const char* name;
        std::function<void()> record;
        const char* description; // nullptr: nothing recorded
        const char* data; // the action data's keys, in order
        const char* previous;
    };
    const Row rows[] = {
        { "add without a frame", [&] { holder()->recordFrameAdd(4, std::nullopt, cursor); },
            "Add frame at position 4", "frameIndex frameData", "totalFrames currentFrame" },
        { "duplicate with anchors",
            [&] {
                // Only the first anchor list is filled. It becomes videoAnchorsAfter, and the
                // empty side leaves out its key, so the previous state has no videoAnchorsBefore.
                holder()->recordFrameDuplicate(1, 2, frame(7, 800), cursor, { anchors, {} });
            },
            "Duplicate frame 1 to position 2",
            "frameIndex sourceIndex sourceFrameNumber frameData isDuplicate videoAnchorsAfter",
            "totalFrames currentFrame" },
        { "delete",
            [&] {
                holder()->recordFrameDelete(3, frame(3, 800), cursor,
                    { .branchId = QStringLiteral("b_1"), .anchors = { anchors, anchors } });
            },
            "Delete frame at position 3",
            "frameIndex frameData cascadeImpact branchId videoAnchorsAfter",
            "totalFrames currentFrame videoAnchorsBefore" },
        { "one duration",
            [&] {
                // Index 2 is named frame 3, and 1500 ms is shown as 1.5 s. The old value travels
                // inside the entry, so the previous-state map stays empty.
                holder()->recordFrameDurationChange(
                    { { 2, 1000, 1500 } }, QStringLiteral("main"), TempoScope::frame);
            },
            "Frame 3 arrives in 1.5 s", "entries scope branchId", "" },
        { "four durations",
            [&] {
                holder()->recordFrameDurationChange(
                    { { 0, 900, 2000 }, { 1, 900, 2000 }, { 2, 800, 2000 }, { 3, 700, 2000 } },
                    QStringLiteral("main"), TempoScope::all);
            },
            "4 frames arrive in 2.0 s", "entries scope branchId", "" },
        { "no durations",
            [&] {
                holder()->recordFrameDurationChange({}, QStringLiteral("main"), TempoScope::all);
            },
            nullptr, "", "" },
    };
    // The expected strings are not alphabetical, so the comparison relies on Json keeping its keys
    // in insertion order.
    const auto keys = [](const Json& map) {
        QString out;
        for (const auto& [key, value] : map.items())
            out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(key);
        return out;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t before = global().getUndoActions().size();
        row.record();
        const auto actions = global().getUndoActions();
        if (!row.description) {
            EXPECT_EQ(actions.size(), before);
            continue;
        }
        ASSERT_EQ(actions.size(), before + 1);
        const HistoryAction& a = actions.front(); // the newest
        EXPECT_EQ(a.description().toStdString(), row.description);
        EXPECT_EQ(keys(a.actionData().json()).toStdString(), row.data);
        EXPECT_EQ(keys(a.previousState().json()).toStdString(), row.previous);
    }
    // Six rows ran and the one without durations recorded nothing, which leaves five. Once
    // reversed, index 0 is the first row and index 4 the one with four durations.
    auto actions = global().getUndoActions();
    std::reverse(actions.begin(), actions.end()); // oldest first
    ASSERT_EQ(actions.size(), 5u);
    // A missing frame still writes its key, with an empty object as the value.
    EXPECT_EQ(actions[0].actionData().json()["frameData"], Json::object());
    EXPECT_EQ(actions[0].previousState().json()["currentFrame"], 2);
    EXPECT_EQ(actions[1].actionData().json()["sourceFrameNumber"], 7);
    EXPECT_EQ(TimelineFrame::fromJson(actions[1].actionData().json()["frameData"]), frame(7, 800));
    EXPECT_EQ(actions[3].actionData().json()["entries"][0],
        (Json { { "frameIndex", 2 }, { "from", 1000 }, { "to", 1500 } }));
    EXPECT_EQ(actions[4].actionData().json()["scope"], "all");

    // The guard keeps every recorder quiet.
    HistoryManagerNotifier::setRecordingGuard(true);
    for (const Row& row : rows)
        row.record();
    HistoryManagerNotifier::setRecordingGuard(false);
    EXPECT_EQ(global().getUndoActions().size(), 5u);
}

} // namespace
} // namespace velmora
