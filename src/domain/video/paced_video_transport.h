#pragma once

#include "domain/animation/keyframe_timeline.h"
#include "domain/neighbours/video_transport.h"
#include "domain/video/video_pace.h"
#include "domain/video/youtube_playback.h"

#include "core/analytics/analytics_service.h"

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The nearest of the player's rate steps 0.25, 0.5, ... 2.0; the lower one on a tie.
double snapYoutubeRate(double rate);

// Keeps the embedded video in step with the timeline: inside the pace window the video plays at
// the time the anchors give the play time, before it the video waits at the first anchor, after
// it the video is paused; a standing timeline parks the video at the chosen frame's time. Time
// reports that show the timeline drifting hand back a corrected play time. UI thread.
class PacedVideoTransport final : public VideoTransport {
public:
    // What the transport reads of the editor at the moment it needs it.
    struct Sources {
        // The pace view of the frame store's current branch; none without a store.
        std::function<std::optional<video_pace::PaceView>()> paceView;
        std::function<int()> currentFrameIndex;
        std::function<YoutubePlaybackStatus()> status;
        std::function<void(const AnalyticsEvent&)> track;
    };
    enum class Phase { idle, parked, running };

    explicit PacedVideoTransport(Sources sources);

    VideoTransportState state() const override { return m_state; }
    Phase phase() const { return m_phase; }

    void attach(std::shared_ptr<YoutubePlayerHandle> handle) override;
    void detach(const std::shared_ptr<YoutubePlayerHandle>& handle) override;
    void setFollow(bool follow) override;
    void onPlayerReady() override;
    void onPlaybackStarted(double playMs) override;
    void onPlaybackTick(double playMs) override;
    void onPlaybackStopped() override;
    void onSeek(double playMs) override;
    std::optional<double> onVideoTime(int64_t videoMs) override;

private:
    struct Layout {
        KeyframeTimeline timeline;
        std::vector<video_pace::ResolvedAnchor> anchors;
        video_pace::PaceWindow window;
        double startMs = 0;
        double endMs = 0;
    };

    bool active() const { return m_handle && m_state.follow; }
    std::optional<Layout> layout() const;
    void follow(double playMs);
    void park(const Layout& layout, double playMs);
    void parkAt(int64_t videoMs);

    Sources m_sources;
    VideoTransportState m_state;
    std::shared_ptr<YoutubePlayerHandle> m_handle;
    double m_rate = 1.0;
    std::optional<Layout> m_layout;
    Phase m_phase = Phase::idle;
    double m_lastPlayMs = 0;
    std::optional<double> m_lastReanchorMs;
};

} // namespace velmora
