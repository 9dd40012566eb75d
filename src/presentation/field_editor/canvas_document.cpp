/*
 * Reads and changes the open play through the provider container and writes the undo records for
 * canvas edits. Each call asks the container again for the notifier, store or history it needs, so
 * nothing of an earlier play is kept between calls. Creations and moves are first completed with
 * data from the frame store and then go through recordAction to the history hook. Failures while
 * that data is gathered or the hook runs are swallowed, so the edit itself stands even when its
 * record is lost.
 */
#include "presentation/field_editor/canvas_document.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/date_time.h"
#include "core/state/provider_container.h"

namespace velmora {

EditedFrame editedFrameOf(const BranchAwareFrameStore& store)
{
    EditedFrame edited { std::nullopt, store.currentBranchId() };
    const FrameList frames = store.getResolvedFrames(store.currentBranchId());
    // The store's index picks a place in the resolved list, while the result carries that frame's
    // own number; the branch is filled in either way.
    if (const auto frame = frames.at(store.currentFrameIndex()))
        edited.frameNumber = frame->frameNumber();
    return edited;
}

// Frames without a state for the object add no entry, so the indexes can have gaps: an object
// present at places 0 and 2 of a branch yields two entries, with frameIndex 0 and 2.
Json objectStatesInEveryFrame(const BranchAwareFrameStore& store, const QString& objectId)
{
    Json list = Json::array();
    for (const auto& [branchId, node] : store.branches()) {
        (void)node;
        const FrameList frames = store.getResolvedFrames(branchId);
        for (int i = 0; i < frames.size(); ++i) {
            if (const ObjectState* state = frames[i].objectStates().find(objectId)) {
                list.push_back(Json { { "branchId", branchId.toStdString() },
                    { "frameIndex", static_cast<int64_t>(i) }, { "state", state->toJson() } });
            }
        }
    }
    return list;
}

std::shared_ptr<const Json> CanvasDocument::document() const
{
    return m_container->notifier(currentStrategyProvider)->document();
}

void CanvasDocument::updateStrategy(const Json& map) const
{
    m_container->notifier(currentStrategyProvider)->updateStrategy(map);
}

void CanvasDocument::markEdited() const
{
    m_container->notifier(currentStrategyProvider)->markEdited();
}

void CanvasDocument::setInteractionActive() const
{
    m_container->notifier(currentStrategyProvider)->setInteractionActive();
}

void CanvasDocument::setInteractionIdle() const
{
    m_container->notifier(currentStrategyProvider)->setInteractionIdle();
}

void CanvasDocument::recordAction(const HistoryAction& action) const
{
    try {
        // Onto the global stack, the one undo reads: the frame context a link edit leaves set
        // would otherwise route moves and creations to a frame stack.
        if (const auto hook = m_container->read(editorHistoryHookProvider))
            hook->recordGlobalAction(action);
    } catch (...) {
    }
}

void CanvasDocument::recordObjectCreate(
    const StrategyObject& object, const Position& position) const
{
    Json data = Json::object();
    data["object"] = object.toJson();
    data["initialPosition"] = position.toJson();
    // What was gathered before a failure is kept: if the frame store cannot be read, initialState
    // is already in the data and the creation is still recorded.
    try {
        // Redo puts the object back where it was made, in the current keyframe.
        if (const auto state
            = m_container->read(objectStateManagerProvider)->getObjectState(object.id()))
            data["initialState"] = state->toJson();
        data["frameStates"]
            = objectStatesInEveryFrame(*m_container->read(frameStoreProvider), object.id());
    } catch (...) {
    }
    const DateTime now = DateTime::now();
    recordAction(HistoryAction(QString::number(now.millisecondsSinceEpoch()),
        HistoryActionType::objectCreate, now, JsonMap(data), JsonMap(),
        QStringLiteral("Created ") + object.name()));
}

void CanvasDocument::recordObjectMove(HistoryAction::ObjectMoveArgs args) const
{
    // Unlike a creation, a move whose frame cannot be read is not recorded at all. A frame number
    // or branch set by the caller is overwritten.
    try {
        const EditedFrame frame = editedFrameOf(*m_container->read(frameStoreProvider));
        args.frameNumber = frame.frameNumber;
        args.branchId = frame.branchId;
        recordAction(HistoryAction::objectMove(args));
    } catch (...) {
    }
}

std::shared_ptr<HistoryManagerComponent> CanvasDocument::history() const
{
    return m_container->read(historyManagerProvider).component;
}

} // namespace velmora
