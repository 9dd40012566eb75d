#include "domain/neighbours/video_transport.h"

namespace velmora {

std::vector<FrameData> paceViewOfStore(const BranchAwareFrameStore& store,
    const std::optional<VideoReference>& video, const QString& branchId)
{
    (void)video;
    return store.getResolvedFrames(branchId).vector();
}

} // namespace velmora
