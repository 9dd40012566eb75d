#pragma once

#include "core/async/task.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

class TeamViewRecorder;

// Measures one viewing of one team play by one player and records it: a start record when the
// view begins, an end record with the watched time (on the scheduler's clock, pauses left out),
// the frames reached and how it ended. Starts and finishes once each; a new view needs a new
// tracker. Holds its recorder, so it can finish after its screen's holders are gone. UI thread.
class TeamViewTracker {
public:
    TeamViewTracker(std::shared_ptr<TeamViewRecorder> recorder, QString teamId,
        QString teamStrategyId, QString viewerId);

    const QString& viewId() const { return m_viewId; }
    bool started() const { return m_started; }
    bool finished() const { return m_finished; }

    Task<void> startView();
    void pauseView();
    void resumeView();
    // Frames viewed is one more than the highest index reported; the total is the last one.
    void onFrameChanged(int64_t frameIndex, int64_t frameTotal);
    // Flags the view; an empty question clears an earlier one, the flag stays.
    void markNeedsClarification(std::optional<QString> question);
    // Completed when at least nine tenths of the frames (rounded up) were reached, unless
    // flagged.
    Task<void> finishView();

private:
    void runStopwatch();
    void stopStopwatch();

    std::shared_ptr<TeamViewRecorder> m_recorder;
    QString m_viewId;
    QString m_teamId;
    QString m_teamStrategyId;
    QString m_viewerId;
    std::chrono::microseconds m_elapsed { 0 };
    std::optional<std::chrono::microseconds> m_runningSince;
    int64_t m_framesViewed = 0;
    int64_t m_totalFrames = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_needsClarification = false;
    std::optional<QString> m_feedbackText;
};

} // namespace velmora
