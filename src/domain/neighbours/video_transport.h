#pragma once

#include "domain/timeline/branch_aware_frame_store.h"

#include "data/models/video_reference.h"

#include "core/state/provider.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

struct VideoTransportState {
    bool attached = false; // a player is attached
    bool follow = false; // the video follows the timeline
    friend bool operator==(const VideoTransportState&, const VideoTransportState&) = default;
};

// The reference video's side of playback. The base class does nothing: no video is attached.
class VideoTransport {
public:
    virtual ~VideoTransport() = default;
    virtual void onPlaybackStarted(double playMs) { (void)playMs; }
    virtual void onPlaybackTick(double playMs) { (void)playMs; }
    virtual void onPlaybackStopped() { }
    virtual void onSeek(double playMs) { (void)playMs; }
    virtual VideoTransportState state() const { return {}; }
};

inline const state::Provider<std::shared_ptr<VideoTransport>> videoTransportProvider {
    state::Lifetime::kept, [](state::Ref&) { return std::make_shared<VideoTransport>(); }
};

// The play's reference video: none until the video issue provides one.
inline const state::Provider<std::optional<VideoReference>> videoReferenceProvider {
    state::Lifetime::kept, [](state::Ref&) { return std::optional<VideoReference>(); }
};

// The frames that set a branch's pace: its resolved keyframes (re-timing from a video comes with
// the video issue).
std::vector<FrameData> paceViewOfStore(const BranchAwareFrameStore& store,
    const std::optional<VideoReference>& video, const QString& branchId);

} // namespace velmora
