#pragma once

#include "domain/magnetism/magnetism_link.h"
#include "domain/timeline/frame_data.h"

#include "data/models/object_state.h"

#include <QString>

#include <optional>

namespace velmora {

class StrategyObject;

// What undo and redo of the history component need of the rest of the editor, one small
// interface per collaborator. The history holder supplies them through the component's hooks
// (history_adapters.h wraps the domain's own classes). Implementations may throw; the component
// swallows or reports as its rules say. UI thread only.

// The ball-player links of the open play.
class HistoryMagnetismEditor {
public:
    virtual ~HistoryMagnetismEditor() = default;
    // With `replay` the editor checks no editing phase, records no history and notifies.
    virtual void createLink(const QString& ballId, const QString& playerId, MagnetismLinkType type,
        bool replay, std::optional<LinkOffset> customOffset, std::optional<double> customStrength)
        = 0;
    // Without `skipHistory` this is the user's removal: refused outside editing, recorded.
    virtual void removeLink(const QString& ballId, bool skipHistory) = 0;
    virtual void updateLinkOffset(const QString& ballId, const LinkOffset& offset) = 0;
    // Places the balls linked in that keyframe of the current branch.
    virtual void applyMagnetismToFrame(int frameIndex) = 0;
};

// The object state manager's holder: current keyframe states and the live document's objects.
// Nothing done through it is recorded in the history.
class HistoryObjectStates {
public:
    virtual ~HistoryObjectStates() = default;
    virtual std::optional<ObjectState> getObjectState(const QString& objectId) const = 0;
    // In the current keyframe.
    virtual void updateObjectState(const QString& objectId, const ObjectState& state) = 0;
    // Into the live document with `state` in the current keyframe; without one the keyframe gets
    // none (a stroke is created without a state, and its redo must not invent one).
    virtual void addObject(const StrategyObject& object, const std::optional<ObjectState>& state)
        = 0;
    // Its state in the current keyframe and the object in the live document.
    virtual void removeObject(const QString& objectId) = 0;
    virtual void notifyListeners() = 0;
};

// The object state component itself.
class HistoryStateComponent {
public:
    virtual ~HistoryStateComponent() = default;
    virtual void setCurrentFrame(int frameIndex, bool createIfNotExists) = 0;
    virtual void setObjectStateForFrame(
        const QString& objectId, const ObjectState& state, int frameIndex, bool recordHistory)
        = 0;
    // A state the frame store's keyframe already holds, taken into memory without history and
    // without writing it to the store again.
    virtual void adoptStoredObjectState(
        const QString& objectId, const ObjectState& state, int frameIndex)
    {
        setObjectStateForFrame(objectId, state, frameIndex, false);
    }
    // The memory only, without history.
    virtual void removeObjectState(const QString& objectId, int frameIndex) = 0;
};

// The keyframes of the open play.
class HistoryFrameStore {
public:
    virtual ~HistoryFrameStore() = default;
    virtual QString currentBranchId() const = 0;
    virtual int currentFrameIndex() const = 0;
    virtual FrameList getResolvedFrames(const QString& branchId) const = 0;
    // Written into the keyframe in the branch that owns it.
    virtual void updateSingleObjectState(
        const QString& branchId, int index, const QString& objectId, const ObjectState& state)
        = 0;
    // Drops the object's state from the keyframe in the branch that owns it.
    virtual void removeObjectState(const QString& branchId, int index, const QString& objectId) = 0;
};

// Timeline navigation, never recorded in the history.
class HistoryTimeline {
public:
    virtual ~HistoryTimeline() = default;
    virtual void switchBranch(const QString& branchId) = 0;
    virtual void setCurrentFrame(int index) = 0;
};

} // namespace velmora
