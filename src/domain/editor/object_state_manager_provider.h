#pragma once

#include "domain/editor/object_state_manager.h"

#include "data/models/strategy_object.h"

#include "core/state/component_notifier.h"
#include "core/state/provider.h"

#include <memory>
#include <optional>

namespace velmora {

class BranchAwareFrameStore;
class TimelineState;

// The holder of the object state component of the open play; a reset of the holder retires the
// component and the next build makes a fresh one. It keeps the component on the keyframe the frame
// store shows: when the editor moves to another keyframe or branch, or playback stops, it loads
// that keyframe's states, completing those of objects without one (from the keyframe before, or the
// object's own position on keyframe 0). It also adds, changes and removes objects in the live
// document and the frame store together. Lives as long as the container. UI thread only.
class ObjectStateManagerNotifier final
    : public state::ComponentNotifier<ObjectStateManagerComponent> {
public:
    std::optional<ObjectState> getObjectState(const QString& objectId) const;
    // Writes the state into the current keyframe (logged, written through), then tells the
    // component's listeners and this holder's. The component's validation errors reach the
    // caller.
    void updateObjectState(
        const QString& objectId, const ObjectState& state, bool skipHistory = false);
    // Adds the object to the live document and starts it at (0.5, 0.5) in the current keyframe.
    // Records nothing: callers record the creation.
    void addObject(const StrategyObject& object, bool skipHistory = false);
    // Undo and redo: adds the object to the live document with exactly `state` in the current
    // keyframe, or none. Records nothing.
    void restoreObject(const StrategyObject& object, const std::optional<ObjectState>& state);
    // Takes the object out of the component, of every keyframe of every branch and of the
    // document; records the deletion unless `skipHistory` or the object cannot be read.
    void removeObject(const QString& objectId, bool skipHistory = false);

    // Shows the stored states of the store's current keyframe (nothing while disposing).
    void reloadCurrentFrame();
    // A modifiable copy of the current keyframe's states.
    ObjectStateMap getAllCurrentStates() const;

protected:
    std::shared_ptr<ObjectStateManagerComponent> make() override;
    void retire(ObjectStateManagerComponent&) override;

private:
    std::shared_ptr<BranchAwareFrameStore> store() const;
    // False when no play is open.
    bool putIntoDocument(const StrategyObject& object);
    void switchToFrame(int frameIndex, bool skipSave = false);
    void loadFrameFromStore(int frameIndex);
    void processNavigationChange(const BranchAwareFrameStore& store);
    void processPlaybackStateChange(
        const std::optional<TimelineState>& previous, const TimelineState& next);
    void reloadLinks(int frameIndex);

    // The component of the current build (the one the base hands out), kept after a disposal
    // so that late calls find an object.
    std::shared_ptr<ObjectStateManagerComponent> m_component;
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
