#pragma once

#include "data/models/history_action.h"
#include "data/models/position.h"
#include "data/models/strategy_object.h"

#include "core/json.h"
#include "core/state/provider.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

class BranchAwareFrameStore;
class HistoryManagerComponent;

// The keyframe an edit lands in: the frame store's current one, by frame number (none when the
// index lies past the branch's frames) and branch.
struct EditedFrame {
    std::optional<int64_t> frameNumber;
    QString branchId;
};
EditedFrame editedFrameOf(const BranchAwareFrameStore& store);

// The live document of the open play and its history, as the canvas commits into them. The
// document session implements it over its holders; tests use an in-memory one. Recorders never
// fail towards the canvas and record nothing while undo or redo applies an action. UI thread.
class CanvasDocument {
public:
    virtual ~CanvasDocument() = default;

    // The play's JSON map; null while no play is loaded.
    virtual std::shared_ptr<const Json> document() const = 0;
    // Makes `map` the live document and schedules the autosave.
    virtual void updateStrategy(const Json& map) = 0;
    // After a change of the frame store alone: the play is edited, the autosave scheduled.
    virtual void markEdited() = 0;
    // A gesture runs: the autosave waits until it is idle again.
    virtual void setInteractionActive() = 0;
    virtual void setInteractionIdle() = 0;

    virtual void recordAction(const HistoryAction& action) = 0;
    // "Created <name>", with the object's current-frame state when it has one.
    virtual void recordObjectCreate(const StrategyObject& object, const Position& position) = 0;
    // Adds the current frame number and branch to the move.
    virtual void recordObjectMove(HistoryAction::ObjectMoveArgs args) = 0;
    // The component batches are opened on; null while no history is connected.
    virtual std::shared_ptr<HistoryManagerComponent> history() const = 0;
};

// The document the canvas commits into; none until the editor screen connects one. Kept.
inline const state::StateProvider<std::shared_ptr<CanvasDocument>> canvasDocumentProvider {
    state::Lifetime::kept, std::shared_ptr<CanvasDocument>()
};

} // namespace velmora
