#pragma once

#include "domain/history/history_context.h"
#include "domain/history/history_stack.h"

#include "data/models/history_action.h"
#include "data/models/json_map.h"

#include "core/async/async_mutex.h"
#include "core/async/task.h"
#include "core/date_time.h"
#include "core/state/change_notifier.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class HistoryFrameStore;
class HistoryMagnetismEditor;
class HistoryObjectStates;
class HistoryStateComponent;
class HistoryTimeline;

// How the component reaches the rest of the editor; the history holder installs them on each
// build. Each getter is called at every use; a missing getter, or one giving nothing, skips the
// step that needs it.
struct HistoryHooks {
    std::function<std::shared_ptr<HistoryMagnetismEditor>()> magnetismEditor {};
    std::function<std::shared_ptr<HistoryObjectStates>()> objectStateManagerRef {};
    std::function<std::shared_ptr<HistoryStateComponent>()> objectStateManagerComponentRef {};
    std::function<std::shared_ptr<HistoryFrameStore>()> frameStoreRef {};
    std::function<std::shared_ptr<HistoryTimeline>()> timelineControllerRef {};
    // The live document's JSON map, or nothing while none is loaded.
    std::function<std::optional<JsonMap>()> currentStrategyGetter {};
    // Makes the map the live document.
    std::function<void(const JsonMap&)> currentStrategyUpdater {};
    // Refreshes the history holder after an undo or redo wrote a keyframe state.
    std::function<void()> onFrameStateApplied {};
};

// The undo history of the open play: a global stack (100 entries) and per-frame stacks (50),
// history contexts, open batches, bounded memory, and undo and redo that replay the object,
// trajectory and link side of an action through the hooks. Only the global stack is undone or
// redone; actions routed to a frame stack stay there until a cleanup or clearAllHistory.
// Listeners hear of every change of the stacks or contexts. UI thread only.
class HistoryManagerComponent : public state::ChangeNotifier {
public:
    using Clock = std::function<DateTime()>;

    static constexpr int globalStackSize = 100;
    static constexpr int frameStackSize = 50;
    static constexpr int64_t memoryThresholdBytes = 52'428'800;
    static constexpr int cleanupFrameStackSize = 25;
    static constexpr int cleanupGlobalStackSize = 50;
    static constexpr std::size_t keptDurations = 100;

    // `clock` stamps contexts, cleanups and batch ids (default: local now).
    explicit HistoryManagerComponent(Clock clock = {});
    ~HistoryManagerComponent() override;

    // ---- hooks
    const HistoryHooks& hooks() const { return m_hooks; }
    void setHooks(HistoryHooks hooks);
    // Replaces the magnetism editor hook by one giving `editor`; null removes it.
    void setMagnetismEditor(std::shared_ptr<HistoryMagnetismEditor> editor);

    // ---- state
    const HistoryStack& globalStack() const { return m_globalStack; }
    const std::map<int, HistoryStack>& frameStacks() const { return m_frameStacks; }
    const std::map<int, std::map<QString, HistoryStack>>& branchStacks() const
    {
        return m_branchStacks;
    }
    const std::map<HistoryContextType, HistoryContext>& contexts() const { return m_contexts; }
    const std::map<QString, std::vector<HistoryAction>>& activeBatches() const
    {
        return m_activeBatches;
    }
    const DateTime& lastCleanupTime() const { return m_lastCleanupTime; }
    bool isReplaying() const { return m_isReplaying; }
    bool chainInProgress() const { return m_chainInProgress; }
    int64_t actionsRecorded() const { return m_actionsRecorded; }
    int64_t actionsUndone() const { return m_actionsUndone; }
    int64_t actionsRedone() const { return m_actionsRedone; }
    // The last 100 of each, in microseconds, oldest first.
    const std::deque<int64_t>& recordingDurations() const { return m_recordingDurations; }
    const std::deque<int64_t>& undoDurations() const { return m_undoDurations; }
    const std::deque<int64_t>& redoDurations() const { return m_redoDurations; }

    // ---- recording
    // Validated and routed: objectMove, objectCreate, objectDelete, objectModify and
    // trajectoryClear go to the frame context's stack when there is one, everything else to the
    // global stack. Dropped without notice while replaying. Throws BusinessRuleException
    // ACTION_RECORD_FAILED (cause EMPTY_ACTION_ID or INVALID_ACTION_DATA); nothing pushed then.
    void recordAction(const HistoryAction& action);
    // Straight onto the global stack: no validation, routing, memory check or replay test.
    void recordGlobalAction(const HistoryAction& action);
    // The frame context "frame_<n>"; creates the frame's stack and branch stack map if missing.
    void setCurrentFrameContext(int frameIndex);

    // ---- queries (the global context's stack; false, nothing or empty without one)
    bool canUndo() const;
    bool canRedo() const;
    std::optional<HistoryAction> peekUndoAction() const;
    std::optional<HistoryAction> peekRedoAction() const;
    std::vector<HistoryAction> getUndoActions() const;
    std::vector<HistoryAction> getRedoActions(std::optional<int> limit = std::nullopt) const;

    // ---- memory
    // Entries of the global stack x 1024, of frame stacks x 512, of branch stacks x 256 bytes.
    int64_t estimateMemoryUsage() const;
    // Removes empty frame stacks (with their branch stack maps), trims frame stacks to 25 and the
    // global stack to 50 undo entries; redo entries stay.
    void performMemoryCleanup();
    // Empties every stack, batch and context, then sets a fresh global context.
    void clearAllHistory();

    // ---- batches
    // A new open batch "batch_<epoch microseconds>" (the next unused microsecond when taken).
    QString startBatch(const QString& description);
    // Throws BusinessRuleException BATCH_NOT_FOUND "Batch not found or already committed".
    void addToBatch(const QString& batchId, const HistoryAction& action);
    // Closes the batch and records one batch action (none for an empty batch). Throws
    // BusinessRuleException BATCH_NOT_FOUND "Batch not found", or ACTION_RECORD_FAILED.
    void commitBatch(const QString& batchId, const QString& description);

    // ---- undo and redo
    // One undo or redo runs at a time: each first takes `replayMutex`, so one asked for during
    // another runs after it. True when something was undone (redone), false when the stack was
    // empty. Failures: BusinessRuleException UNDO_FAILED / REDO_FAILED.
    Task<bool> undo();
    Task<bool> redo();
    // For a caller that already holds `replayMutex` across its own follow-up work.
    Task<bool> undoHoldingLock();
    Task<bool> redoHoldingLock();
    AsyncMutex& replayMutex() { return m_replayMutex; }

    // Replays one action in a direction through its applier, then pauses 100 microseconds.
    // Throws BusinessRuleException ACTION_REPLAY_FAILED "Failed to replay action: <description>".
    Task<void> replayAction(HistoryAction action, bool undo);

private:
    friend class HistoryReplayer; // the appliers, internal/history_replayer.h

    DateTime now() const;
    HistoryStack* stackForContext();
    const HistoryStack* stackForContext() const;
    void checkMemoryPressure();
    static void addDuration(std::deque<int64_t>& list, int64_t microseconds);
    Task<bool> runUndo();
    Task<bool> runRedo();
    // One more undone (redone) action and the time it took from `startedMicroseconds` on.
    void countReplay(bool undo, int64_t startedMicroseconds);
    static int64_t steadyNowMicroseconds();

    Clock m_clock;
    HistoryHooks m_hooks;
    HistoryStack m_globalStack;
    std::map<int, HistoryStack> m_frameStacks;
    std::map<int, std::map<QString, HistoryStack>> m_branchStacks;
    std::map<HistoryContextType, HistoryContext> m_contexts;
    std::map<QString, std::vector<HistoryAction>> m_activeBatches;
    DateTime m_lastCleanupTime;
    int64_t m_frameEntries = 0; // undo and redo entries of all frame stacks
    int64_t m_actionsRecorded = 0;
    int64_t m_actionsUndone = 0;
    int64_t m_actionsRedone = 0;
    std::deque<int64_t> m_recordingDurations;
    std::deque<int64_t> m_undoDurations;
    std::deque<int64_t> m_redoDurations;
    bool m_isReplaying = false;
    bool m_chainInProgress = false;
    AsyncMutex m_replayMutex;
};

} // namespace velmora
