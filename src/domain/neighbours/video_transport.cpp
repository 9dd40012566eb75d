#include "domain/neighbours/video_transport.h"

#include "domain/document/live_document.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/video/video_pace.h"

namespace velmora {

std::vector<FrameData> paceViewOfStore(const BranchAwareFrameStore& store,
    const std::optional<VideoReference>& video, const QString& branchId)
{
    return video_pace::paceViewOfStore(store, video, branchId).frames;
}

std::optional<VideoReference> videoReferenceOfDocument(state::Ref& ref)
{
    // Watching the document's state wakes this holder on every new map handed over, which is
    // how every change of the reference reaches the document.
    ref.watch(currentStrategyProvider);
    return VideoReferenceNotifier(ref.notifier(currentStrategyProvider)).reference();
}

} // namespace velmora
