#include "presentation/field_editor/canvas_document.h"

#include "domain/timeline/branch_aware_frame_store.h"

namespace velmora {

EditedFrame editedFrameOf(const BranchAwareFrameStore& store)
{
    EditedFrame edited { std::nullopt, store.currentBranchId() };
    const FrameList frames = store.getResolvedFrames(store.currentBranchId());
    if (const auto frame = frames.at(store.currentFrameIndex()))
        edited.frameNumber = frame->frameNumber();
    return edited;
}

} // namespace velmora
