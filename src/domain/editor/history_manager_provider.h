#pragma once

#include "domain/editor/editor_history_hook.h"
#include "domain/editor/history_availability.h"
#include "domain/history/history_manager_component.h"

#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/strategy_object.h"
#include "data/models/trajectory.h"

#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// What the history holder publishes: the one history component and a version raised on every
// change of it, so that the history panel and the undo buttons refresh.
struct HistoryManagerState {
    std::shared_ptr<HistoryManagerComponent> component;
    int version = 0;
    friend bool operator==(const HistoryManagerState&, const HistoryManagerState&) = default;
};

// What a move changed besides the position, each only when given.
struct HistoryMoveDetails {
    std::optional<double> fromRotation {};
    std::optional<Trajectory> fromTrajectoryIn {};
    std::optional<HistoryAction::LinkOffset> newLinkOffset {};
    std::optional<HistoryAction::LinkOffset> oldLinkOffset {};
    std::optional<double> toRotation {};
    std::optional<Trajectory> toTrajectoryIn {};
};

// The holder through which the editor records undoable actions. It owns no history: it shares
// the process-wide HistoryManagerComponent, installs on it the accessors undo and redo use (read
// from the container at each use), and republishes a higher version on each of its changes. The
// recorders never fail towards their callers and record nothing while undo or redo applies an
// action (the process-wide recording guard). Lives as long as the container. UI thread only.
class HistoryManagerNotifier final : public state::Notifier<HistoryManagerState> {
public:
    HistoryManagerState build() override;

    // The canvas's own actions (link edits, passes, resizes, turns ...), onto the global stack.
    void recordAction(const HistoryAction& action);
    // "Created <name>"; the object's state in the current keyframe goes along when there is one.
    void recordObjectCreate(const StrategyObject& object, const Position& position);
    // On the current keyframe of the store's current branch.
    void recordObjectMove(const QString& objectId, const Position& fromPosition,
        const Position& toPosition, const HistoryMoveDetails& details = {});
    void recordTrajectoryClear(const QString& objectId, const Trajectory& previousTrajectory);
    // Failures reach the caller.
    void recordVideoReferenceChange(const std::optional<JsonMap>& after,
        const std::optional<JsonMap>& before, const QString& description);
    void recordObjectDelete(const StrategyObject& object, const ObjectState& lastState);
    // A deletion that cleared the object from several keyframes: undo puts every one of those
    // states back, redo clears them all again.
    void recordObjectDeleteAcrossFrames(const StrategyObject& object, const ObjectState& lastState,
        const std::vector<ObjectFrameState>& frameStates);
    // "Switch from frame 1 to 4" for indices 0 and 3; nothing for equal indices.
    void recordFrameSwitch(int fromFrame, int toFrame);
    // Names come from the store's branches, the id where it has none; nothing for equal ids.
    void recordBranchSwitch(const QString& fromBranch, const QString& toBranch, int frameIndex);
    void recordBranchCreate(const TimelineBranch& branch, const std::vector<TimelineFrame>& frames,
        const QString& previousActiveBranchId,
        const std::optional<std::vector<VideoTimestamp>>& anchorsAfter);
    void recordBranchDelete(const EditorHistoryHook::BranchDeletion& deletion);
    // The keyframe edits of the timeline, onto the global stack; `cursor` is where the branch
    // stood before the edit. The stored frames are deep copies.
    void recordFrameAdd(
        int64_t frameIndex, const std::optional<TimelineFrame>& frame, const FrameCursor& cursor);
    void recordFrameDuplicate(int64_t sourceIndex, int64_t frameIndex, const TimelineFrame& frame,
        const FrameCursor& cursor, const FrameAnchorChange& anchors = {});
    void recordFrameDelete(int64_t frameIndex, const TimelineFrame& frame,
        const FrameCursor& cursor, const FrameDeletionDetails& details);
    // Nothing for an empty list; failures reach the caller.
    void recordFrameDurationChange(
        const std::vector<FrameDurationEntry>& entries, const QString& branchId, TempoScope scope);

    // Empties every stack of the component (another play opens); ignores the recording guard.
    void clearAllHistory();

    // Undoes the newest action of the global stack and applies what lives outside the history
    // component (keyframes, branches, the live document, linked balls, the video reference).
    // True when an action was undone. Failures are logged and give false. One undo or redo runs
    // at a time; one asked for meanwhile runs after it, and nothing is recorded until the last
    // has ended.
    Task<bool> performUndo();
    // The same for the newest action of the redo side.
    Task<bool> performRedo();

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
    // The component's can-undo and can-redo into historyAvailabilityProvider.
    void publishAvailability();
    // A higher version for the same component.
    void publishNewVersion();
    Task<bool> perform(bool undo);
    bool redoneByComponentAlone(const HistoryAction& action) const;
    // The holder's side of an undone or redone move: linked balls, then recorded anchors.
    void applyMove(const HistoryAction& action, bool undo);
    void followMove(const HistoryAction& action, bool undo);
    Task<void> applyUndoAction(const HistoryAction& action);
    Task<void> applyRedoAction(const HistoryAction& action);
    Task<void> undoFrameAdd(const Json& data, const Json& previous);
    Task<void> undoFrameDelete(const Json& data);
    Task<void> undoBranchDelete(const Json& previous);
    Task<void> redoFrameAdd(const Json& data);
    // Whether the link controller ties any ball to the player, or to any player without one
    // (false once disposed).
    bool hasPlayerLinks(const std::optional<QString>& playerId) const;
    void updateLinkedBallsAfterPlayerMove(const QString& playerId, const Position& position);
    void restoreVideoReference(const Json& value);
    void restoreAnchors(const Json& value);
    std::optional<int64_t> currentFrameNumber() const;

    struct HookAdapters;

    bool m_disposed = false;
    // The adapters the installed hooks hand out; dropped with the holder.
    std::shared_ptr<HookAdapters> m_adapters;
    // The availability holder's notifier, published to after every step: looked up again only
    // once that holder is gone.
    std::shared_ptr<state::StateController<HistoryAvailability>> m_availability;
};

inline const state::NotifierProvider<HistoryManagerNotifier> historyManagerProvider {
    state::Lifetime::kept
};

// The hook the timeline and the magnetism editor record through, bound to the history holder.
std::shared_ptr<EditorHistoryHook> historyRecorderHook(const state::Ref& ref);

} // namespace velmora
