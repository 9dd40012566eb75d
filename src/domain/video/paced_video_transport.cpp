/*
 * Drives an attached video player from the timeline's start, tick, stop and seek calls. Starting a
 * playback captures a layout, the timeline with its anchors and window, and ticks compare the play
 * time with it to start, pause or park the video. The presence of that layout marks a run in
 * progress, while the phase records what the player was last told, so commands go out on changes
 * and not on every tick. In the other direction, the video's time reports can yield a corrected
 * play time.
 */
#include "domain/video/paced_video_transport.h"

#include "domain/neighbours/analytics.h"
#include "domain/timeline/frame_store_provider.h"

#include <cmath>

namespace velmora {

namespace {

constexpr double rateSteps[] = { 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0 };

double seconds(int64_t ms)
{
    return static_cast<double>(ms) / 1000.0;
}

} // namespace

// The strict comparison keeps the earlier, lower step on a tie: 1.125 lies 0.125 from both 1.0 and
// 1.25 and gives 1.0. Rates beyond the table end at its edges, so 5 gives 2.0.
double snapYoutubeRate(double rate)
{
    double best = rateSteps[0];
    for (const double step : rateSteps)
        if (std::fabs(step - rate) < std::fabs(best - rate))
            best = step;
    return best;
}

PacedVideoTransport::PacedVideoTransport(Sources sources)
    : m_sources(std::move(sources))
{
}

std::optional<PacedVideoTransport::Layout> PacedVideoTransport::layout() const
{
    const std::optional<video_pace::PaceView> view
        = m_sources.paceView ? m_sources.paceView() : std::nullopt;
    if (!view || !view->window)
        return std::nullopt;
    KeyframeTimeline timeline = KeyframeTimeline::of(view->frames);
    // Both edges are the start times of their keyframes, read before the timeline is moved into
    // the result.
    const double start = timeline.startOf(static_cast<int>(view->window->firstFrame));
    const double end = timeline.startOf(static_cast<int>(view->window->lastFrame));
    return Layout { std::move(timeline), view->anchors, *view->window, start, end };
}

void PacedVideoTransport::attach(std::shared_ptr<YoutubePlayerHandle> handle)
{
    m_handle = std::move(handle);
    m_state.attached = m_handle != nullptr;
}

void PacedVideoTransport::detach(const std::shared_ptr<YoutubePlayerHandle>& handle)
{
    // A late detach from a replaced handle must not drop the one attached since.
    if (!handle || handle != m_handle)
        return;
    m_handle.reset();
    m_phase = Phase::idle;
    m_state.attached = false;
}

void PacedVideoTransport::setFollow(bool follow)
{
    if (follow == m_state.follow)
        return;
    // Pause while the handle still counts as followed; once follow is off, ticks no longer reach
    // the player.
    if (!follow && m_phase == Phase::running) {
        if (m_handle)
            m_handle->pause();
        m_phase = Phase::idle;
    }
    m_state.follow = follow;
    if (m_sources.track)
        m_sources.track(editorFeatureUsedEvent(analytics::EditorFeature::videoFollow,
            follow ? analytics::FeatureDetail::on : analytics::FeatureDetail::off));
}

void PacedVideoTransport::onPlayerReady()
{
    if (!active())
        return;
    m_handle->setRate(snapYoutubeRate(m_rate));
    // No layout means no playback is running, so the video is parked at the current keyframe's
    // start.
    if (!m_layout) {
        if (const std::optional<Layout> parking = layout())
            park(*parking,
                parking->timeline.startOf(
                    m_sources.currentFrameIndex ? m_sources.currentFrameIndex() : 0));
        return;
    }
    m_phase = Phase::idle; // the next tick starts the video where the timeline is
}

void PacedVideoTransport::onPlaybackStarted(double playMs)
{
    m_rate = 1.0;
    // Captured even when inactive, so a player attached or followed mid-run can join at a later
    // tick. The run keeps this snapshot until it stops.
    m_layout = layout();
    m_phase = Phase::idle;
    m_lastPlayMs = playMs;
    m_lastReanchorMs.reset();
    if (!active())
        return;
    m_handle->setRate(snapYoutubeRate(m_rate));
    if (m_layout)
        follow(playMs);
}

void PacedVideoTransport::onPlaybackTick(double playMs)
{
    m_lastPlayMs = playMs;
    if (m_layout && active())
        follow(playMs);
}

void PacedVideoTransport::onPlaybackStopped()
{
    if (m_phase == Phase::running && m_handle)
        m_handle->pause();
    m_phase = Phase::idle;
    m_layout.reset();
    m_lastReanchorMs.reset();
}

void PacedVideoTransport::onSeek(double playMs)
{
    // During a run the ticks steer the video, so a seek parks it only while the timeline stands.
    if (!active() || m_layout)
        return;
    if (const std::optional<Layout> parking = layout())
        park(*parking, playMs);
}

// Callers must have checked active() and m_layout, as both are dereferenced here unchecked.
void PacedVideoTransport::follow(double playMs)
{
    const Layout& l = *m_layout;
    if (l.startMs <= playMs && playMs <= l.endMs) {
        if (m_phase == Phase::running)
            return;
        const std::optional<int64_t> videoMs
            = video_pace::videoMsAtPlayMs(l.timeline, l.anchors, playMs);
        // The phase stays unchanged, so the next tick tries again.
        if (!videoMs)
            return;
        m_handle->seekTo(seconds(*videoMs));
        m_handle->play();
        m_phase = Phase::running;
        // Starting counts as a re-anchor, which holds back corrections for the first 1000 ms of
        // play time.
        m_lastReanchorMs = playMs;
    } else if (m_phase == Phase::running) {
        m_handle->pause();
        m_phase = Phase::idle;
    } else if (playMs < l.startMs && m_phase == Phase::idle) {
        parkAt(l.window.firstVideoMs);
        m_phase = Phase::parked;
    }
}

void PacedVideoTransport::park(const Layout& layout, double playMs)
{
    if (const std::optional<int64_t> videoMs
        = video_pace::videoMsAtPlayMs(layout.timeline, layout.anchors, playMs))
        parkAt(*videoMs);
}

void PacedVideoTransport::parkAt(int64_t videoMs)
{
    const YoutubePlaybackStatus status
        = m_sources.status ? m_sources.status() : YoutubePlaybackStatus::unstarted;
    // A player that has not started is cued; otherwise it is moved and then paused, so that it
    // stands at the new time.
    if (status == YoutubePlaybackStatus::unstarted || status == YoutubePlaybackStatus::cued) {
        m_handle->cueAt(seconds(videoMs));
        return;
    }
    m_handle->seekTo(seconds(videoMs));
    m_handle->pause();
}

// Corrects only drift above 250 ms, and at most once per 1000 ms of play time. With the last tick
// at 5000, a report mapping to 5200 is ignored, while 5300 is returned; the next correction then
// waits until ticks reach 6300.
std::optional<double> PacedVideoTransport::onVideoTime(int64_t videoMs)
{
    if (!m_layout || !active() || m_phase != Phase::running)
        return std::nullopt;
    const std::optional<double> playMs
        = video_pace::playMsAtVideoMs(m_layout->timeline, m_layout->anchors, videoMs);
    if (!playMs || std::fabs(*playMs - m_lastPlayMs) <= 250.0)
        return std::nullopt;
    if (m_lastReanchorMs && std::fabs(m_lastPlayMs - *m_lastReanchorMs) < 1000.0)
        return std::nullopt;
    m_lastReanchorMs = playMs;
    m_lastPlayMs = *playMs;
    return playMs;
}

std::shared_ptr<VideoTransport> makeVideoTransport(state::Ref& ref)
{
    // The lambdas outlive this call, so they capture a copy of the reference and look up the store
    // and the other providers each time they run.
    const state::Ref kept = ref;
    PacedVideoTransport::Sources sources;
    sources.paceView = [kept]() -> std::optional<video_pace::PaceView> {
        const auto store = kept.read(frameStoreProvider);
        if (!store)
            return std::nullopt;
        return video_pace::paceViewOfStore(*store, kept.read(videoReferenceProvider));
    };
    sources.currentFrameIndex = [kept] {
        const auto store = kept.read(frameStoreProvider);
        return store ? store->currentFrameIndex() : 0;
    };
    sources.status = [kept] { return kept.read(youtubePlaybackProvider).status; };
    sources.track = [kept](const AnalyticsEvent& event) {
        trackUnlessSandbox(kept.read(editorSandboxProvider), event);
    };
    return std::make_shared<PacedVideoTransport>(std::move(sources));
}

} // namespace velmora
