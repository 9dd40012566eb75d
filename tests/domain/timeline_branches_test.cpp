/*
 * Drives the timeline controller through creating, switching, syncing and deleting branches, and
 * compares three places that must agree: the frame store, the controller's branch records and the
 * strategy document. Branch operations return tasks that finish on virtual time, so a test starts
 * one, lets the fixture advance the clock until it is ready, and only then looks at the results. A
 * recording history hook shows which undo entries were made and in what order. The last test needs
 * no fixture and checks how video anchors are renumbered.
 */
#include "domain/document/live_document.h"

#include "domain/editor/editor_history_hook.h"
#include "domain/frame_store_support.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/business_exceptions.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::main;

// Turns each branch event into one line of text, so that a test can compare kind, ids and order in
// a single vector. Actions and frame switches are dropped and never show up in the log.
struct BranchRecorder final : EditorHistoryHook {
    std::vector<std::string> log;
    void setCurrentFrameContext(int) override { }
    void recordAction(const HistoryAction&) override { }
    void recordFrameSwitch(int, int) override { }
    void recordBranchSwitch(const QString& from, const QString& to, int) override
    {
        log.push_back("switch " + from.toStdString() + ">" + to.toStdString());
    }
    void recordBranchCreate(const TimelineBranch& branch, const std::vector<TimelineFrame>&,
        const QString&, const std::optional<std::vector<VideoTimestamp>>&) override
    {
        log.push_back("create " + branch.id().toStdString());
    }
    void recordBranchDelete(const BranchDeletion& deletion) override
    {
        log.push_back("delete " + deletion.branch.id().toStdString() + " children "
            + std::to_string(deletion.childBranches.size()));
    }
};

class TimelineBranchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = container.read(frameStoreProvider);
        // Main gets keyframes 0 to 3, which is why later tests expect index 3 as its last one.
        for (int i = 0; i < 4; ++i)
            store->addFrame(main);
        container.notifier(editorHistoryHookProvider)->setState(history);
        // A strategy has to be loaded here because document() dereferences the current document
        // without a check.
        container.notifier(currentStrategyProvider)
            ->updateStrategy(parseJson(R"({"id": "s", "name": "n"})"), true);
    }
    void TearDown() override { drainMicrotasks(); }

    std::shared_ptr<TimelineController> timeline()
    {
        return container.notifier(timelineControllerProvider);
    }
    // Advances virtual time in 50 ms steps, at most 20 of them, so a task gets up to one second. A
    // failed task is ready too, so callers check hasError() or failureCode() themselves. The
    // ASSERT leaves only this helper; the calling test goes on after it.
    template<typename T> void run(const Task<T>& task)
    {
        for (int i = 0; i < 20 && !task.isReady(); ++i)
            scheduler.advance(std::chrono::milliseconds(50));
        ASSERT_TRUE(task.isReady());
    }
    // Reads the error by asking for the result, which rethrows it, so the task must have been run
    // first. Other exception types pass through and fail the test.
    std::string failureCode(const Task<void>& task)
    {
        try {
            task.result();
        } catch (const BusinessRuleException& e) {
            return e.code().value_or(QString()).toStdString() + ": " + e.message().toStdString();
        }
        return "none";
    }
    Json document() { return *container.notifier(currentStrategyProvider)->document(); }

    // The order matters: members are destroyed from last to first, so the container goes away
    // while the virtual scheduler is still the current one.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    state::ProviderContainer container;
    std::shared_ptr<BranchAwareFrameStore> store;
    std::shared_ptr<BranchRecorder> history = std::make_shared<BranchRecorder>();
};

TEST_F(TimelineBranchesTest, CreatedBranchesReachTheDocument50msLater)
{
    const Task<void> created = timeline()->createBranchAtFrame(QStringLiteral("Alt"), 1);
    // One millisecond short of the 50 ms delay the document must still lack the branch; run() then
    // carries the clock past it.
    scheduler.advance(std::chrono::milliseconds(49));
    EXPECT_FALSE(document().contains("branches"));
    run(created);
    ASSERT_FALSE(created.hasError()) << failureCode(created);
    EXPECT_NE(store->currentBranchId(), main);
    const QString id = store->currentBranchId();
    EXPECT_TRUE(id.startsWith(QStringLiteral("b_")));
    EXPECT_EQ(document()["activeBranchId"], id.toStdString());
    EXPECT_TRUE(document()["branches"].contains(id.toStdString()));
    EXPECT_EQ(document()["branches"][id.toStdString()]["branchPoint"], 1);
    EXPECT_EQ(history->log, (std::vector<std::string> { "create " + id.toStdString() }));
}

TEST_F(TimelineBranchesTest, BranchesMadeInOneMillisecondGetTheirOwnIds)
{
    const Task<void> first = timeline()->createBranchAtFrame(QStringLiteral("A"), 1);
    // A created branch becomes the current one, so the store goes back to main to make the second
    // fork start there too. No virtual time passes between the two calls.
    store->navigateTo(main, 0);
    const Task<void> second = timeline()->createBranchAtFrame(QStringLiteral("B"), 2);
    run(first);
    run(second);
    EXPECT_EQ(store->branches().size(), 3u) << "the second never replaces the first";
}

TEST_F(TimelineBranchesTest, DeletingMainRefusesAndChangesNothing)
{
    const Task<void> deleting = timeline()->deleteBranch(main);
    run(deleting);
    EXPECT_EQ(failureCode(deleting), "CANNOT_DELETE_MAIN: Cannot delete main timeline");
    const Task<void> unknown = timeline()->deleteBranch(QStringLiteral("b_nope"));
    run(unknown);
    // The refusal for main arrives under its own code, while the error for an unknown id is
    // wrapped: the outer code is the general one and the inner code survives only in the message
    // text.
    EXPECT_EQ(failureCode(unknown),
        "BRANCH_DELETION_FAILED: Failed to delete branch: BusinessRuleException: Branch not found "
        "(Code: BRANCH_NOT_FOUND)");
}

TEST_F(TimelineBranchesTest, DeletingTheCurrentBranchTakesItsDescendantsAndLandsOnMain)
{
    run(timeline()->syncBranchesFromStore());
    run(timeline()->createBranchAtFrame(QStringLiteral("Child"), 1, QStringLiteral("b_1")));
    // Created while b_1 is current, so b_2 hangs below b_1 and not below main. The log entry
    // "children 1" at the end depends on that.
    run(timeline()->createBranchAtFrame(QStringLiteral("Grandchild"), 0, QStringLiteral("b_2")));
    history->log.clear();
    run(timeline()->switchToBranch(QStringLiteral("b_1")));
    // Drops the entries of the set-up steps, so the log holds only what the deletion records:
    // first the switch away, then the delete.
    history->log.clear();
    const Task<void> deleting = timeline()->deleteBranch(QStringLiteral("b_1"));
    run(deleting);
    ASSERT_FALSE(deleting.hasError()) << failureCode(deleting);
    EXPECT_EQ(store->branches().size(), 1u);
    EXPECT_EQ(store->currentBranchId(), main);
    EXPECT_EQ(store->currentFrameIndex(), 3) << "the last keyframe of main";
    EXPECT_EQ(timeline()->state().branches().size(), 1u);
    EXPECT_EQ(
        history->log, (std::vector<std::string> { "switch b_1>main", "delete b_1 children 1" }));
}

TEST_F(TimelineBranchesTest, SwitchingKeepsOrClampsTheKeyframe)
{
    run(timeline()->createBranchAtFrame(QStringLiteral("Short"), 0, QStringLiteral("b_1")));
    // With false the index is not carried over: the view lands on main's last keyframe, 3.
    run(timeline()->switchToBranch(main, false));
    EXPECT_EQ(store->currentFrameIndex(), 3);
    timeline()->setHeaderCollapsed(true);
    // With true the index 3 is kept if the target has it. The branch forked at 0 ends at keyframe
    // 1, so 3 becomes 1. The header was collapsed just before to show that a switch opens it
    // again.
    run(timeline()->switchToBranch(QStringLiteral("b_1"), true));
    EXPECT_EQ(store->currentFrameIndex(), 1) << "past the target's keyframes: its last one";
    EXPECT_FALSE(timeline()->state().headerCollapsed());
}

TEST_F(TimelineBranchesTest, RecordsFollowTheStore)
{
    // Registers the branch in the store behind the controller's back, so its record can only come
    // from the sync.
    store->registerBranch(QStringLiteral("b_9"), 2, QStringLiteral("Nine"), main);
    run(timeline()->syncBranchesFromStore());
    const TimelineBranchMap& records = timeline()->state().branches();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.find(main)->frameIndices(), (std::vector<int64_t> { 0, 1, 2, 3 }));
    EXPECT_EQ(records.find(QStringLiteral("b_9"))->branchPoint(), 2);
    EXPECT_EQ(
        records.find(QStringLiteral("b_9"))->frameIndices(), (std::vector<int64_t> { 0, 1, 2, 3 }));
}

TEST(VideoAnchors, DeletionAndInsertionMoveTheAnchorsOfTheLine)
{
    const auto anchor = [](int64_t frame, const char* branch) {
        VideoTimestamp::Fields fields;
        fields.videoPositionMs = frame * 100;
        fields.frameIndex = frame;
        if (branch)
            fields.branchId = QString::fromLatin1(branch);
        return VideoTimestamp(fields);
    };
    const std::vector<VideoTimestamp> anchors { anchor(1, nullptr), anchor(2, "main"),
        anchor(3, "main"), anchor(3, "b_late"), anchor(3, "b_early") };
    OrderedMap<QString, int64_t> forks;
    forks.set(QStringLiteral("b_late"), 2);
    forks.set(QStringLiteral("b_early"), 1);
    // Main loses keyframe 2, so its anchor goes and the one on 3 moves to 2. The branch forked at
    // 2 shares the deleted keyframe and its anchor moves from 3 to 2 as well. The branch forked at
    // 1 has left main before that point and keeps 3.
    const auto deleted = anchorsAfterDelete(anchors, 2, main, forks);
    std::vector<int64_t> frames;
    for (const VideoTimestamp& a : deleted)
        frames.push_back(a.frameIndex());
    EXPECT_EQ(frames, (std::vector<int64_t> { 1, 2, 2, 3 }));
    // The same rule upwards: anchors from keyframe 2 on move up by one, on main and on the branch
    // forked at 2. None is dropped, so five come back.
    const auto inserted = anchorsAfterInsert(anchors, 2, main, forks);
    frames.clear();
    for (const VideoTimestamp& a : inserted)
        frames.push_back(a.frameIndex());
    EXPECT_EQ(frames, (std::vector<int64_t> { 1, 3, 4, 4, 3 }));
    // Only the one anchor of the named branch goes; the anchor without a branch id stays.
    EXPECT_EQ(anchorsWithoutBranches(anchors, { QStringLiteral("b_late") }).size(), 4u);
}

} // namespace
} // namespace velmora
