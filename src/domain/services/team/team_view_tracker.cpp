/*
 * Times one viewing and reports it to a recorder twice under the same view id, at the start and at
 * the finish. startView must come first: pause, resume and finish do nothing before it. Watched
 * time is gathered in stretches, added to a running sum when the stopwatch stops. Frame reports
 * and clarification flags only gather state that finishView reads.
 */
#include "domain/services/team/team_view_tracker.h"

#include "data/models/team/team_view_recorder.h"

#include "core/async/scheduler.h"
#include "core/ids.h"

namespace velmora {

TeamViewTracker::TeamViewTracker(std::shared_ptr<TeamViewRecorder> recorder, QString teamId,
    QString teamStrategyId, QString viewerId)
    : m_recorder(std::move(recorder))
    , m_viewId(randomUuidV4())
    , m_teamId(std::move(teamId))
    , m_teamStrategyId(std::move(teamStrategyId))
    , m_viewerId(std::move(viewerId))
{
}

void TeamViewTracker::runStopwatch()
{
    // Restarting a running stopwatch would lose the stretch measured so far, so a repeated resume
    // changes nothing.
    if (!m_runningSince)
        m_runningSince = Scheduler::current().now();
}

void TeamViewTracker::stopStopwatch()
{
    if (m_runningSince) {
        m_elapsed += Scheduler::current().now() - *m_runningSince;
        m_runningSince.reset();
    }
}

Task<void> TeamViewTracker::startView()
{
    if (m_started)
        co_return;
    // Set before the wait below, so a second call during it returns at once instead of recording
    // another start.
    m_started = true;
    TeamStrategyView start({ .id = m_viewId,
        .teamId = m_teamId,
        .teamStrategyId = m_teamStrategyId,
        .viewerId = m_viewerId,
        .viewedAt = DateTime::now() });
    // The time of the backend call already counts.
    runStopwatch();
    // The local pointer keeps the recorder alive across the wait, and nothing after the wait reads
    // a member.
    const std::shared_ptr<TeamViewRecorder> recorder = m_recorder;
    if (!recorder)
        co_return;
    Task<bool> recording = recorder->recordViewStart(std::move(start));
    (void)co_await recording;
}

void TeamViewTracker::pauseView()
{
    if (m_started && !m_finished)
        stopStopwatch();
}

void TeamViewTracker::resumeView()
{
    if (m_started && !m_finished)
        runStopwatch();
}

void TeamViewTracker::onFrameChanged(int64_t frameIndex, int64_t frameTotal)
{
    m_framesViewed = std::max(m_framesViewed, frameIndex + 1);
    m_totalFrames = frameTotal;
}

void TeamViewTracker::markNeedsClarification(std::optional<QString> question)
{
    m_needsClarification = true;
    m_feedbackText = std::move(question);
}

Task<void> TeamViewTracker::finishView()
{
    if (!m_started || m_finished)
        co_return;
    m_finished = true;
    // Closes the running stretch first, as m_elapsed holds finished stretches only. The division
    // then drops part seconds: 1,999,999 microseconds count as 1.
    stopStopwatch();
    const int64_t seconds = m_elapsed.count() / 1'000'000;
    ViewCompletionStatus status = ViewCompletionStatus::viewed;
    // Nine tenths of the frames, rounded up, in whole numbers: (9 T + 9) / 10.
    const int64_t needed = (9 * m_totalFrames + 9) / 10;
    // A flag outranks completion. Otherwise 11 frames need (99 + 9) / 10 = 10 reached. A total of
    // 0 would need 0, so the test for at least one frame keeps an empty play from counting as
    // completed.
    if (m_needsClarification)
        status = ViewCompletionStatus::needsClarification;
    else if (m_totalFrames >= 1 && m_framesViewed >= needed)
        status = ViewCompletionStatus::completed;
    const DateTime now = DateTime::now();
    TeamStrategyView end({ .id = m_viewId,
        .teamId = m_teamId,
        .teamStrategyId = m_teamStrategyId,
        .viewerId = m_viewerId,
        .viewedAt = now,
        .viewDurationSeconds = seconds,
        .completionStatus = status,
        .framesViewed = m_framesViewed,
        .totalFrames = m_totalFrames,
        .feedbackText = m_feedbackText,
        .feedbackAt = m_feedbackText ? std::optional<DateTime>(now) : std::nullopt });
    const std::shared_ptr<TeamViewRecorder> recorder = m_recorder;
    if (!recorder)
        co_return;
    Task<bool> recording = recorder->recordViewFinish(std::move(end));
    (void)co_await recording;
}

} // namespace velmora
