#pragma once

#include "data/models/history_action.h"
#include "data/models/position.h"
#include "data/models/strategy_object.h"

#include "core/json.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

namespace state {
class ProviderContainer;
}

class BranchAwareFrameStore;
class HistoryManagerComponent;

// The keyframe an edit lands in: the frame store's current one, by frame number (none when the
// index lies past the branch's frames) and branch.
struct EditedFrame {
    std::optional<int64_t> frameNumber;
    QString branchId;
};
EditedFrame editedFrameOf(const BranchAwareFrameStore& store);

// The object's state in every keyframe of every branch that holds one, as creations and
// deletions record it so that redo and undo can put each one back:
// [{"branchId", "frameIndex", "state"}].
Json objectStatesInEveryFrame(const BranchAwareFrameStore& store, const QString& objectId);

// The canvas's way into the open play: the container's live document (`currentStrategyProvider`)
// and its history holder, read at each call. Recorders never fail towards the canvas and record
// nothing while undo or redo applies an action. A light value; the container must outlive it.
// UI thread.
class CanvasDocument {
public:
    explicit CanvasDocument(state::ProviderContainer& container)
        : m_container(&container)
    {
    }

    // The play's JSON map; null while no play is loaded.
    std::shared_ptr<const Json> document() const;
    // Makes a copy of `map` the live document and schedules the autosave.
    void updateStrategy(const Json& map) const;
    // After a change of the frame store alone: the play is edited, the autosave scheduled.
    void markEdited() const;
    // A gesture runs: the autosave waits until it is idle again.
    void setInteractionActive() const;
    void setInteractionIdle() const;

    void recordAction(const HistoryAction& action) const;
    // "Created <name>", with the object's current-frame state when it has one.
    void recordObjectCreate(const StrategyObject& object, const Position& position) const;
    // Adds the current frame number and branch to the move.
    void recordObjectMove(HistoryAction::ObjectMoveArgs args) const;
    // The component batches are opened on.
    std::shared_ptr<HistoryManagerComponent> history() const;

private:
    state::ProviderContainer* m_container;
};

} // namespace velmora
