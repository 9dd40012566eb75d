#pragma once

#include "domain/editor/history_frame_records.h"

#include "data/models/history_action.h"
#include "data/models/object_state.h"
#include "data/models/strategy_object.h"
#include "data/models/timeline_branch.h"
#include "data/models/timeline_frame.h"
#include "data/models/video_reference.h"

#include "core/ordered_map.h"

#include "core/state/provider.h"

#include <memory>
#include <optional>
#include <vector>

#include <QString>

namespace velmora {

// An object's state in one keyframe of one branch, as a deletion clears it.
struct ObjectFrameState {
    QString branchId;
    int64_t frameNumber = 0;
    ObjectState state;
};

// The deletion of an object that also carries the states it had in each keyframe it was cleared
// from (history_manager_provider.cpp).
HistoryAction objectDeletionAcrossFrames(const StrategyObject& object, const ObjectState& lastState,
    const std::vector<ObjectFrameState>& frameStates);

// The history entry of a reference video change: {"after": map or null} and, as the previous
// state, {"before": map or null}.
HistoryAction videoReferenceChangeAction(const std::optional<JsonMap>& after,
    const std::optional<JsonMap>& before, const QString& description);

// Where the timeline, the magnetism editor and the reference video record undo steps; the live
// document connects the history component behind it. Implementations swallow their own failures. UI
// thread only.
class EditorHistoryHook {
public:
    virtual ~EditorHistoryHook() = default;
    // The keyframe whose undo stack takes the frame-scoped actions that follow.
    virtual void setCurrentFrameContext(int frameIndex) = 0;
    virtual void recordAction(const HistoryAction& action) = 0;
    // Straight onto the global history, whatever the action's type (an object's deletion).
    virtual void recordGlobalAction(const HistoryAction& action) { recordAction(action); }
    // True while an undo or redo is being applied: nothing may be recorded then.
    virtual bool isReplaying() const { return false; }
    // A move of the timeline's current keyframe.
    virtual void recordFrameSwitch(int fromFrame, int toFrame) = 0;
    // The branch recorders; the history builds their actions.
    virtual void recordBranchSwitch(
        const QString& fromBranch, const QString& toBranch, int frameIndex)
    {
        (void)fromBranch, (void)toBranch, (void)frameIndex;
    }
    virtual void recordBranchCreate(const TimelineBranch& branch,
        const std::vector<TimelineFrame>& frames, const QString& previousActiveBranchId,
        const std::optional<std::vector<VideoTimestamp>>& anchorsAfter)
    {
        (void)branch, (void)frames, (void)previousActiveBranchId, (void)anchorsAfter;
    }
    struct BranchDeletion {
        TimelineBranch branch;
        std::vector<TimelineFrame> branchFrames;
        QString previousActiveBranchId;
        bool wasActiveBranch = false;
        std::vector<TimelineBranch> childBranches;
        OrderedMap<QString, std::vector<TimelineFrame>> childBranchFrames;
        std::optional<std::vector<VideoTimestamp>> anchorsAfter;
        std::optional<std::vector<VideoTimestamp>> anchorsBefore;
    };
    virtual void recordBranchDelete(const BranchDeletion& deletion) { (void)deletion; }
    // The keyframe recorders; by default their actions go onto the global history. `cursor` is
    // where the branch stood before the edit.
    virtual void recordFrameAdd(
        int64_t frameIndex, const std::optional<TimelineFrame>& frame, const FrameCursor& cursor)
    {
        if (!isReplaying())
            recordGlobalAction(frame_records::frameAdd(frameIndex, frame, cursor));
    }
    virtual void recordFrameDuplicate(int64_t sourceIndex, int64_t frameIndex,
        const TimelineFrame& frame, const FrameCursor& cursor, const FrameAnchorChange& anchors)
    {
        if (!isReplaying())
            recordGlobalAction(
                frame_records::frameDuplicate(sourceIndex, frameIndex, frame, cursor, anchors));
    }
    virtual void recordFrameDelete(int64_t frameIndex, const TimelineFrame& frame,
        const FrameCursor& cursor, const FrameDeletionDetails& details)
    {
        if (!isReplaying())
            recordGlobalAction(frame_records::frameDelete(frameIndex, frame, cursor, details));
    }
    // A change of the reference video: its map after and before (none: no reference). Failures
    // reach the caller.
    virtual void recordVideoReferenceChange(const std::optional<JsonMap>& after,
        const std::optional<JsonMap>& before, const QString& description)
    {
        if (!isReplaying())
            recordGlobalAction(videoReferenceChangeAction(after, before, description));
    }
    // Nothing for an empty list. Failures reach the caller.
    virtual void recordFrameDurationChange(
        const std::vector<FrameDurationEntry>& entries, const QString& branchId, TempoScope scope)
    {
        if (!isReplaying() && !entries.empty())
            recordGlobalAction(frame_records::frameDurationChange(entries, branchId, scope));
    }
};

// The hook bound to the history holder of the container `ref` belongs to
// (history_manager_provider).
std::shared_ptr<EditorHistoryHook> defaultEditorHistoryHook(const state::Ref& ref);

// The hook in use: the history holder's, unless one is set in its place.
inline const state::StateProvider<std::shared_ptr<EditorHistoryHook>> editorHistoryHookProvider {
    state::Lifetime::kept,
    state::StateProvider<std::shared_ptr<EditorHistoryHook>>::Initial(
        [](state::Ref& ref) { return defaultEditorHistoryHook(ref); })
};

} // namespace velmora
