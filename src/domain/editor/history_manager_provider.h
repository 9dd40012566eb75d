#pragma once

#include "domain/editor/editor_history_hook.h"
#include "domain/history/history_manager_component.h"

#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include "core/state/provider.h"

#include <QString>

#include <memory>

namespace velmora {

// What the history holder publishes: the one history component and a version raised on every
// change of it, so that the history panel and the undo buttons refresh.
struct HistoryManagerState {
    std::shared_ptr<HistoryManagerComponent> component;
    int version = 0;
    friend bool operator==(const HistoryManagerState&, const HistoryManagerState&) = default;
};

// The holder through which the editor records undoable actions. It owns no history: it shares
// the process-wide HistoryManagerComponent, installs on it the accessors undo and redo use (read
// from the container at each use), and republishes a higher version on each of its changes. The
// recorders never fail towards their callers and record nothing while undo or redo applies an
// action (the process-wide recording guard). Lives as long as the container. UI thread only.
class HistoryManagerNotifier final : public state::Notifier<HistoryManagerState> {
public:
    HistoryManagerState build() override;

    void recordObjectDelete(const StrategyObject& object, const ObjectState& lastState);
    // "Switch from frame 1 to 4" for indices 0 and 3; nothing for equal indices.
    void recordFrameSwitch(int fromFrame, int toFrame);
    // Names come from the store's branches, the id where it has none; nothing for equal ids.
    void recordBranchSwitch(const QString& fromBranch, const QString& toBranch, int frameIndex);
    void recordBranchCreate(const TimelineBranch& branch, const std::vector<TimelineFrame>& frames,
        const QString& previousActiveBranchId,
        const std::optional<std::vector<VideoTimestamp>>& anchorsAfter);
    void recordBranchDelete(const EditorHistoryHook::BranchDeletion& deletion);

    // Installs again the collaborators undo and redo replay through.
    void ensureHistoryConnections();

    // Set while undo or redo applies an action.
    static bool recordingGuard();
    static void setRecordingGuard(bool on);
    // Forgets the shared component and its listener (tests).
    static void forceFreshInstance();

private:
    void push(const HistoryAction& action);
    void installHooks();

    bool m_disposed = false;
};

inline const state::NotifierProvider<HistoryManagerNotifier> historyManagerProvider {
    state::Lifetime::kept
};

// The hook the timeline and the magnetism editor record through, bound to the history holder.
std::shared_ptr<EditorHistoryHook> historyRecorderHook(const state::Ref& ref);

} // namespace velmora
