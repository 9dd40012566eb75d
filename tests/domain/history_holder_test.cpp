#include "domain/editor/editor_history_hook.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

class HistoryHolderTest : public ::testing::Test {
protected:
    void SetUp() override { HistoryManagerNotifier::forceFreshInstance(); }
    void TearDown() override
    {
        container.reset();
        drainMicrotasks();
        HistoryManagerNotifier::forceFreshInstance();
    }
    std::shared_ptr<HistoryManagerNotifier> holder()
    {
        return container->notifier(historyManagerProvider);
    }
    const HistoryStack& global()
    {
        return container->read(historyManagerProvider).component->globalStack();
    }

    std::unique_ptr<state::ProviderContainer> container
        = std::make_unique<state::ProviderContainer>();
};

TEST_F(HistoryHolderTest, FrameSwitchNamesFramesFromOne)
{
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
    hook->setCurrentFrameContext(0);
    EXPECT_EQ(global().getUndoActions().size(), 1u);
    HistoryManagerNotifier::setRecordingGuard(true);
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
    EXPECT_EQ(actions[0].previousState().json()["totalBranches"], 1);
    EXPECT_EQ(actions[0].previousState().json()["videoAnchorsBefore"],
        actions[0].actionData().json()["videoAnchorsAfter"]);
    EXPECT_EQ(actions[0].actionData().json()["videoAnchorsAfter"][0]["videoPositionMs"], 400);
}

} // namespace
} // namespace velmora
