#pragma once

#include "domain/editor/object_state_manager.h"

#include "data/models/history_action.h"
#include "data/models/strategy_object.h"

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class BranchAwareFrameStore;
class TimelineState;

// The holder of the object state component of the open play. Every build hands out the same
// component, also after a reset of the holder (whoever holds it keeps writing into the one the
// editor shows); only forceFreshInstance followed by a reset makes a new one. It keeps the
// component on the keyframe the frame store shows: when the editor moves to another keyframe or
// branch, or playback stops, it loads that keyframe's states, completing those of objects without
// one (from the keyframe before, or the object's own position on keyframe 0). It also adds, changes
// and removes objects in the live document and the frame store together. Lives as long as the
// container. UI thread only.
class ObjectStateManagerNotifier final
    : public state::Notifier<std::shared_ptr<ObjectStateManagerComponent>> {
public:
    std::shared_ptr<ObjectStateManagerComponent> build() override;
    // Ends the disposal state: frame-following work runs again.
    void resetDisposalFlag();
    // The next build makes a new component (another play opens); clears the disposal state.
    void forceFreshInstance();

    std::optional<ObjectState> getObjectState(const QString& objectId) const;
    // Writes the state into the current keyframe (logged, written through), then tells the
    // component's listeners and this holder's. The component's validation errors reach the
    // caller.
    void updateObjectState(
        const QString& objectId, const ObjectState& state, bool skipHistory = false);
    // Undo and redo: puts back a state the play held, in the current keyframe, never refused
    // (an older play may hold it past today's bounds); tells the listeners as updateObjectState.
    void restoreObjectState(const QString& objectId, const ObjectState& state);
    // Adds the object to the live document and starts it at (0.5, 0.5) in the current keyframe.
    // Records nothing: callers record the creation.
    void addObject(const StrategyObject& object, bool skipHistory = false);
    // Undo and redo: adds the object to the live document with exactly `state` in the current
    // keyframe, or without one at (0.5, 0.5) as addObject does. Records nothing.
    void restoreObject(const StrategyObject& object, const std::optional<ObjectState>& state);
    // Takes the object out of the component, of every keyframe of every branch and of the
    // document; records the deletion unless `skipHistory` or the object cannot be read.
    void removeObject(const QString& objectId, bool skipHistory = false);
    // The same for each of the objects, recorded as one undo step (one object as removeObject
    // records it): the toolbar's and the canvas's Delete.
    void removeObjects(const std::vector<QString>& objectIds);

    // Shows the store's current keyframe, completing the states of objects it lacks (nothing
    // while disposing).
    void reloadCurrentFrame();
    // A modifiable copy of the current keyframe's states.
    ObjectStateMap getAllCurrentStates() const;

private:
    std::shared_ptr<BranchAwareFrameStore> store() const;
    // removeObject without the recording: the deletion to record, when the object and its state
    // could be read.
    std::optional<HistoryAction> takeOut(const QString& objectId);
    // False when no play is open.
    bool putIntoDocument(const StrategyObject& object);
    void switchToFrame(int frameIndex, bool skipSave = false);
    void loadFrameFromStore(int frameIndex);
    void processNavigationChange(const BranchAwareFrameStore& store);
    void processPlaybackStateChange(
        const std::optional<TimelineState>& previous, const TimelineState& next);
    void reloadLinks(int frameIndex);

    // The component every build hands out, kept after a disposal so that late calls find an
    // object.
    std::shared_ptr<ObjectStateManagerComponent> m_component;
    bool m_freshNext = false;
    // Set while the holder is disposed: frame-following work then does nothing.
    bool m_disposing = false;
    Subscription m_componentListener;
    int m_lastFrameIndex = -1;
    QString m_lastBranchId;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

inline const state::NotifierProvider<ObjectStateManagerNotifier> objectStateManagerProvider {
    state::Lifetime::kept
};

} // namespace velmora
