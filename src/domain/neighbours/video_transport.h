#pragma once

#include "domain/timeline/branch_aware_frame_store.h"

#include "data/models/video_reference.h"

#include "core/state/provider.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class YoutubePlayerHandle;

struct VideoTransportState {
    bool attached = false; // a player is attached
    bool follow = true; // the video follows the timeline
    friend bool operator==(const VideoTransportState&, const VideoTransportState&) = default;
};

// The reference video's side of playback, which the timeline and the embedded player call. The
// base class does nothing: no video is attached. UI thread.
class VideoTransport {
public:
    virtual ~VideoTransport() = default;
    virtual void onPlaybackStarted(double playMs) { (void)playMs; }
    virtual void onPlaybackTick(double playMs) { (void)playMs; }
    virtual void onPlaybackStopped() { }
    virtual void onSeek(double playMs) { (void)playMs; }
    virtual VideoTransportState state() const { return {}; }

    virtual void attach(std::shared_ptr<YoutubePlayerHandle> handle) { (void)handle; }
    // Only the attached handle detaches.
    virtual void detach(const std::shared_ptr<YoutubePlayerHandle>& handle) { (void)handle; }
    virtual void setFollow(bool follow) { (void)follow; }
    virtual void onPlayerReady() { }
    // A time report of the video: the play time the timeline should restart its clock at, when
    // it drifted too far from the video.
    virtual std::optional<double> onVideoTime(int64_t videoMs)
    {
        (void)videoMs;
        return std::nullopt;
    }
};

// The transport of the editor's reference video (domain/video/paced_video_transport.h).
std::shared_ptr<VideoTransport> makeVideoTransport(state::Ref& ref);

inline const state::Provider<std::shared_ptr<VideoTransport>> videoTransportProvider {
    state::Lifetime::kept, [](state::Ref& ref) { return makeVideoTransport(ref); }
};

// The reference video of the play open in the editor, read from its live document; none for a
// play without one or one that cannot be read.
std::optional<VideoReference> videoReferenceOfDocument(state::Ref& ref);
inline const state::Provider<std::optional<VideoReference>> videoReferenceProvider {
    state::Lifetime::kept, [](state::Ref& ref) { return videoReferenceOfDocument(ref); }
};

// The frames that set a branch's pace: its resolved keyframes, re-timed where the video sets the
// pace.
std::vector<FrameData> paceViewOfStore(const BranchAwareFrameStore& store,
    const std::optional<VideoReference>& video, const QString& branchId);

} // namespace velmora
