/*
 * Pins down the undo history, from the bounded stack up to the component that owns one global
 * stack and one stack per frame. Stack tests push and pop directly; component tests go through
 * recordAction, which validates an action, picks a stack by its type and the current frame
 * context, notifies listeners and may set off a memory cleanup. A batch collects actions under an
 * id until its commit turns them into a single global entry. Batch ids and the cleanup interval
 * derive from the clock, so tests that depend on them move time by hand.
 */
#include "domain/history/batch_operation.h"
#include "domain/history/history_context.h"
#include "domain/history/history_manager_component.h"
#include "domain/history/history_stack.h"

#include "core/async/virtual_scheduler.h"
#include "core/errors/business_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <unordered_set>

namespace velmora {
namespace {

// The default data map holds one key because recordAction refuses an action whose data and
// previous state are both empty. An omitted description becomes "action " plus the id, so
// action("a") reads "action a".
HistoryAction action(const QString& id, HistoryActionType type = HistoryActionType::branchSwitch,
    Json data = Json { { "k", 1 } }, Json previous = Json::object(), QString description = {})
{
    return HistoryAction(id, type, DateTime::fromMillisecondsSinceEpoch(1000), JsonMap(data),
        JsonMap(previous), description.isEmpty() ? QStringLiteral("action ") + id : description);
}

std::vector<QString> ids(const std::vector<HistoryAction>& actions)
{
    std::vector<QString> out;
    for (const auto& a : actions)
        out.push_back(a.id());
    return out;
}

// Runs a task on the virtual clock until it completes.
template<typename T> T settle(VirtualScheduler& scheduler, Task<T> task)
{
    // Each pass moves virtual time by 1 ms, so a task may use up to 100 virtual seconds; the bound
    // keeps one that never completes from looping forever.
    for (int i = 0; i < 100000 && !task.isReady(); ++i)
        scheduler.advance(std::chrono::milliseconds(1));
    return task.result();
}

// A clock the test moves by hand.
struct TestClock {
    // Shared rather than held directly, so a clock handed out before advanceSeconds still sees the
    // new time. advanceSeconds can be const because it changes the pointed-to number, not the
    // struct.
    std::shared_ptr<int64_t> micros = std::make_shared<int64_t>(1'700'000'000'000'000);
    HistoryManagerComponent::Clock clock() const
    {
        return [m = micros] { return DateTime { *m, false }; };
    }
    void advanceSeconds(int64_t s) const { *micros += s * 1'000'000; }
};

TEST(HistoryStackTest, SizesBelowOneAreRefused)
{
    for (int size : { 0, -1 }) {
        try {
            HistoryStack stack(size);
            FAIL() << size;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), "Must be positive");
            EXPECT_EQ(e.name(), "maxSize");
            EXPECT_EQ(e.invalidValue(), QVariant(size));
            EXPECT_EQ(e.toString(),
                QStringLiteral("Invalid argument (maxSize): Must be positive: %1").arg(size));
        }
    }
    HistoryStack one(1);
    one.push(action("a"));
    one.push(action("b"));
    EXPECT_EQ(ids(one.getUndoActions()), std::vector<QString>({ "b" }));
    EXPECT_EQ(one.droppedCount(), 1);
}

TEST(HistoryStackTest, PushPopAndListsKeepTheirOrder)
{
    HistoryStack stack(100);
    // One push more than the capacity evicts the oldest entry, so action 1 goes and action 2 is at
    // the front. totalPushed still counts the evicted one: 101 pushed, 1 dropped.
    for (int i = 1; i <= 101; ++i)
        stack.push(action(QString::number(i)));
    EXPECT_EQ(stack.undoQueue().size(), 100u);
    EXPECT_EQ(stack.undoQueue().front().id(), "2");
    EXPECT_EQ(stack.totalPushed(), 101);
    EXPECT_EQ(stack.droppedCount(), 1);

    HistoryStack abc(10);
    for (const char* id : { "A", "B", "C" })
        abc.push(action(id));
    // getUndoActions lists the newest first, the reverse of undoQueue, whose front is the oldest
    // entry.
    EXPECT_EQ(ids(abc.getUndoActions()), std::vector<QString>({ "C", "B", "A" }));
    const auto popped = abc.popForUndo();
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->id(), "C");
    EXPECT_EQ(ids(abc.getRedoActions()), std::vector<QString>({ "C" }));
    EXPECT_EQ(ids(abc.getUndoActions()), std::vector<QString>({ "B", "A" }));
    EXPECT_EQ(abc.toString(), "HistoryStack(undo: 2/10, redo: 1, total: 3)");
    // Pushing the very action just undone still empties the redo side.
    abc.push(*popped);
    EXPECT_FALSE(abc.canRedo());
    EXPECT_FALSE(HistoryStack(3).popForUndo());
    EXPECT_FALSE(HistoryStack(3).popForRedo());
}

TEST(HistoryStackTest, RedoListLimitsAndCopies)
{
    HistoryStack stack(10);
    for (const char* id : { "1", "2", "3", "4", "5" })
        stack.push(action(id));
    for (int i = 0; i < 5; ++i)
        stack.popForUndo();
    // Undo took 5 first and 1 last, so 1 is the next to redo. The list starts there and runs
    // forward, and the limit of 2 keeps 1 and 2.
    EXPECT_EQ(ids(stack.getRedoActions(2)), std::vector<QString>({ "1", "2" }));
    EXPECT_EQ(stack.getRedoActions(9).size(), 5u);
    auto copy = stack.getRedoActions();
    copy.clear();
    EXPECT_EQ(stack.redoQueue().size(), 5u);
    // Redo returns entries without trimming; compact leaves redo entries alone.
    HistoryStack small(2);
    for (const char* id : { "a", "b" })
        small.push(action(id));
    small.popForUndo();
    small.popForUndo();
    small.push(action("c"));
    EXPECT_FALSE(small.canRedo());
    small.push(action("d"));
    small.popForUndo();
    // At this point c can be undone and d can be redone. Compacting to 0 drops c and keeps d, so
    // trimming does not cost a pending redo.
    small.compact(0);
    EXPECT_EQ(small.undoQueue().size(), 0u);
    EXPECT_EQ(small.redoQueue().size(), 1u);
}

TEST(HistoryContextTest, EqualityAndHashIgnoreTimeAndObject)
{
    HistoryContext a = HistoryContext::forFrame(3);
    HistoryContext b = a;
    // Only the timestamp and the object change here. Neither takes part in equality, so neither
    // may enter the hash, or equal contexts could land in different buckets.
    b.createdAt = DateTime { 5, true };
    b.object = QStringLiteral("x");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, HistoryContext::forFrame(4));
    EXPECT_NE(HistoryContext::global(), a);
    std::unordered_set<HistoryContext> set { a, b, HistoryContext::global() };
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(a.toString(),
        "HistoryContext(id: frame_3, type: HistoryContextType.frame, frame: 3, object: null)");
    EXPECT_EQ(HistoryContext::global().id, "global_context");
}

TEST(HistoryComponentTest, StartsWithAGlobalContextAndEmptyStacks)
{
    TestClock clock;
    HistoryManagerComponent history(clock.clock());
    EXPECT_EQ(history.globalStack().maxSize(), 100);
    ASSERT_EQ(history.contexts().size(), 1u);
    EXPECT_EQ(history.contexts().at(HistoryContextType::global).id, "global_context");
    // The cleanup time starts at construction rather than at zero, so the first one-minute
    // interval is measured from the component's creation.
    EXPECT_EQ(history.lastCleanupTime().microsecondsSinceEpoch, *clock.micros);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.isReplaying());
}

TEST(HistoryComponentTest, RecordingRoutesFrameScopedActionsToTheFrameContext)
{
    HistoryManagerComponent history;
    int notified = 0;
    const Subscription sub = history.addListener([&] { ++notified; });
    history.setCurrentFrameContext(3);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(history.contexts().at(HistoryContextType::frame).id, "frame_3");
    ASSERT_TRUE(history.branchStacks().contains(3));

    // Routing depends on the type as well as the context: objectMove goes to the stack of frame 3,
    // while magnetismLinkCreate goes to the global stack although the same frame is current.
    // canUndo looks at the global stack, so the move alone leaves it false.
    history.recordAction(action("m", HistoryActionType::objectMove));
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.frameStacks().at(3).undoQueue().size(), 1u);
    EXPECT_EQ(history.frameStacks().at(3).maxSize(), 50);
    history.recordAction(action("l", HistoryActionType::magnetismLinkCreate));
    EXPECT_TRUE(history.canUndo());
    EXPECT_EQ(history.peekUndoAction()->id(), "l");
    EXPECT_EQ(history.actionsRecorded(), 2);
    EXPECT_EQ(history.recordingDurations().size(), 2u);
    EXPECT_EQ(notified, 3);

    // Without a frame context everything goes global.
    HistoryManagerComponent plain;
    plain.recordAction(action("m", HistoryActionType::objectMove));
    EXPECT_TRUE(plain.canUndo());
    // The direct push onto the global stack skips routing and validation.
    history.recordGlobalAction(action("", HistoryActionType::objectMove, Json::object()));
    EXPECT_EQ(history.globalStack().undoQueue().size(), 2u);
}

TEST(HistoryComponentTest, InvalidActionsFailWithTheirCause)
{
    struct Case {
        HistoryAction action;
        const char* cause;
    };
    const Case cases[] = {
        { action("", HistoryActionType::objectMove, Json { { "a", 1 } }, Json::object(), "Move"),
            "EMPTY_ACTION_ID" },
        { action("7", HistoryActionType::frameSwitch, Json::object(), Json::object(), "Switch"),
            "INVALID_ACTION_DATA" },
    };
    for (const Case& c : cases) {
        HistoryManagerComponent history;
        try {
            history.recordAction(c.action);
            FAIL() << c.cause;
        } catch (const BusinessRuleException& e) {
            EXPECT_EQ(e.message(), "Failed to record action: " + c.action.description());
            EXPECT_EQ(e.code(), "ACTION_RECORD_FAILED");
            // The outer exception carries the general code and the action's details. The broken
            // rule sits in the cause, which has to be rethrown before its code can be read.
            ASSERT_TRUE(e.cause());
            try {
                std::rethrow_exception(e.cause()->exception());
            } catch (const AppException& cause) {
                EXPECT_EQ(cause.code(), c.cause);
            }
            EXPECT_EQ(e.context().details()["action_id"], c.action.id().toStdString());
            EXPECT_EQ(
                e.context().details()["action_type"], enumText(c.action.type()).toStdString());
        }
        // A refused action leaves no trace: nothing is pushed and the counter does not move.
        EXPECT_FALSE(history.canUndo());
        EXPECT_EQ(history.actionsRecorded(), 0);
    }
    // Data on one side is enough.
    HistoryManagerComponent history;
    history.recordAction(
        action("8", HistoryActionType::frameSwitch, Json::object(), Json { { "x", 1 } }));
    EXPECT_TRUE(history.canUndo());
}

TEST(HistoryComponentTest, CleanupRemovesEmptyFrameStacksAndTrims)
{
    HistoryManagerComponent history;
    history.setCurrentFrameContext(1); // stays empty
    history.setCurrentFrameContext(2);
    // Frame 2 gets ids 0 to 39. Cleanup keeps the newest 25, so 15 becomes the oldest one left.
    for (int i = 0; i < 40; ++i)
        history.recordAction(action(QString::number(i), HistoryActionType::objectMove));
    // The global stack gets 0 to 80 and then x, 82 entries in all. Undoing x moves it to the redo
    // side, and trimming the remaining 81 to 50 leaves 31 to 80.
    for (int i = 0; i < 81; ++i)
        history.recordGlobalAction(action(QString::number(i)));
    history.recordGlobalAction(action("x"));
    // One redo entry on the global stack survives the compaction.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler current(scheduler);
    EXPECT_TRUE(settle(scheduler, history.undo()));
    history.performMemoryCleanup();
    EXPECT_FALSE(history.frameStacks().contains(1));
    EXPECT_FALSE(history.branchStacks().contains(1));
    ASSERT_TRUE(history.frameStacks().contains(2));
    EXPECT_EQ(history.frameStacks().at(2).undoQueue().size(), 25u);
    EXPECT_EQ(history.frameStacks().at(2).undoQueue().front().id(), "15");
    EXPECT_EQ(history.globalStack().undoQueue().size(), 50u);
    EXPECT_EQ(history.globalStack().undoQueue().back().id(), "80");
    EXPECT_EQ(history.globalStack().redoQueue().size(), 1u);
}

TEST(HistoryComponentTest, MemoryCleanupRunsAboveTheLimitAtMostOncePerMinute)
{
    TestClock clock;
    HistoryManagerComponent history(clock.clock());
    const HistoryAction move = action("m", HistoryActionType::objectMove);
    // 2048 frame stacks of 50 entries: exactly 52,428,800 bytes.
    for (int frame = 0; frame < 2048; ++frame) {
        history.setCurrentFrameContext(frame);
        for (int i = 0; i < 50; ++i)
            history.recordAction(move);
    }
    EXPECT_EQ(history.estimateMemoryUsage(), 52'428'800);
    clock.advanceSeconds(61);
    // The current frame is still 2047, whose stack is full, so this push evicts one entry and adds
    // one. The minute has passed, yet sitting exactly at the limit triggers nothing.
    history.recordAction(move); // into a full stack: the estimate stays exact
    EXPECT_EQ(history.estimateMemoryUsage(), 52'428'800);
    EXPECT_EQ(history.frameStacks().at(0).undoQueue().size(), 50u);

    // frameSwitch goes to the global stack as entry 102,401, which puts the estimate 512 bytes
    // over. The size is checked after the push, so this very call trims the frame stacks from 50
    // to 25.
    history.recordAction(action("g", HistoryActionType::frameSwitch));
    EXPECT_EQ(history.frameStacks().at(0).undoQueue().size(), 25u);
    EXPECT_EQ(history.lastCleanupTime().microsecondsSinceEpoch, *clock.micros);

    // Over the limit again 59 s later: no second cleanup within the minute.
    clock.advanceSeconds(59);
    // Refilling brings the 25 kept entries of each frame back to 50. With the global entry still
    // there the estimate ends 512 bytes over, but only 59 s have passed since the last cleanup.
    for (int frame = 0; frame < 2048; ++frame) {
        history.setCurrentFrameContext(frame);
        for (int i = 0; i < 25; ++i)
            history.recordAction(move);
    }
    EXPECT_GT(history.estimateMemoryUsage(), 52'428'800);
    EXPECT_EQ(history.frameStacks().at(5).undoQueue().size(), 50u);
    // Exactly 60 s counts as a full interval, so the next record cleans up again.
    clock.advanceSeconds(1);
    history.recordAction(move);
    EXPECT_EQ(history.frameStacks().at(5).undoQueue().size(), 25u);
}

TEST(HistoryComponentTest, ClearAllHistoryDropsBatchesAndContexts)
{
    HistoryManagerComponent history;
    history.setCurrentFrameContext(2);
    history.recordAction(action("m", HistoryActionType::objectMove));
    history.recordAction(action("g"));
    // Still open when the history is cleared, so the later addToBatch must find its id gone.
    const QString batch = history.startBatch("drag");
    history.clearAllHistory();
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.frameStacks().empty());
    EXPECT_TRUE(history.branchStacks().empty());
    ASSERT_EQ(history.contexts().size(), 1u);
    EXPECT_TRUE(history.contexts().contains(HistoryContextType::global));
    try {
        history.addToBatch(batch, action("x"));
        FAIL();
    } catch (const BusinessRuleException& e) {
        EXPECT_EQ(e.code(), "BATCH_NOT_FOUND");
        EXPECT_EQ(e.message(), "Batch not found or already committed");
        EXPECT_EQ(e.context().details()["batch_id"], batch.toStdString());
    }
}

TEST(HistoryBatchTest, CommitRecordsOneBatchActionOnTheGlobalStack)
{
    TestClock clock;
    HistoryManagerComponent history(clock.clock());
    history.setCurrentFrameContext(1);
    const QString id = history.startBatch("two moves");
    EXPECT_EQ(id, QStringLiteral("batch_") + QString::number(*clock.micros));
    history.addToBatch(id,
        action(
            "1", HistoryActionType::objectMove, Json { { "a", 1 } }, Json { { "b", 2 } }, "first"));
    history.addToBatch(id, action("2", HistoryActionType::objectMove));
    // Commit wraps both moves in one entry of type frameAdd, so the type alone does not mark it as
    // a batch; isBatchAction does. Its id puts a second prefix before the batch id, giving
    // batch_batch_1700000000000000.
    history.commitBatch(id, "D");
    ASSERT_TRUE(history.canUndo());
    const HistoryAction batch = *history.peekUndoAction();
    EXPECT_EQ(batch.description(), "Batch: D (2 actions)");
    EXPECT_EQ(batch.type(), HistoryActionType::frameAdd);
    EXPECT_EQ(batch.id(), "batch_" + id);
    EXPECT_TRUE(BatchOperation::isBatchAction(batch));
    const Json& data = batch.actionData().json();
    EXPECT_EQ(data["action_count"], 2);
    EXPECT_EQ(data["batch_actions"][0],
        Json(
            { { "id", "1" }, { "type", "HistoryActionType.objectMove" }, { "description", "first" },
                { "actionData", { { "a", 1 } } }, { "previousState", { { "b", 2 } } } }));
    EXPECT_EQ(batch.previousState().json()["action_ids"], Json({ "1", "2" }));
    // The members do not reach the stack of frame 1, although it is current and a move recorded
    // directly would go there.
    EXPECT_TRUE(history.frameStacks().at(1).undoQueue().empty());
    EXPECT_TRUE(history.activeBatches().empty());
}

TEST(HistoryBatchTest, EmptyAndUnknownBatches)
{
    HistoryManagerComponent history;
    const QString id = history.startBatch("nothing");
    // Committing an empty batch records nothing but still closes it, so its id is afterwards as
    // unknown as one never opened.
    history.commitBatch(id, "nothing");
    EXPECT_FALSE(history.canUndo());
    for (const QString& unknown : { id, QStringLiteral("batch_1") }) {
        try {
            history.commitBatch(unknown, "again");
            FAIL();
        } catch (const BusinessRuleException& e) {
            EXPECT_EQ(e.message(), "Batch not found");
            EXPECT_EQ(e.code(), "BATCH_NOT_FOUND");
        }
    }
}

TEST(HistoryBatchTest, BatchesOpenedInOneMicrosecondKeepTheirOwnIds)
{
    TestClock clock;
    HistoryManagerComponent history(clock.clock());
    // The clock stands still, so all three ids would be equal. Later ones step up by a microsecond
    // to stay distinct: the second start gets +1 and the third +2, and the first batch keeps its
    // action.
    const QString first = history.startBatch("a");
    history.addToBatch(first, action("1"));
    const QString second = history.startBatch("b");
    const QString third = history.startBatch("c");
    EXPECT_EQ(second, QStringLiteral("batch_") + QString::number(*clock.micros + 1));
    EXPECT_EQ(third, QStringLiteral("batch_") + QString::number(*clock.micros + 2));
    EXPECT_EQ(history.activeBatches().at(first).size(), 1u);
}

} // namespace
} // namespace velmora
