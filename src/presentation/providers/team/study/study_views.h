#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace velmora {

class TeamStrategy;

// The view record of one play for the coach's analytics: started once, fed the keyframes shown,
// paused while the application is away, finished once with the watch time. UI thread.
class StudyViewTracker {
public:
    virtual ~StudyViewTracker() = default;
    virtual bool hasStarted() const = 0;
    virtual bool hasFinished() const = 0;
    virtual std::optional<QString> viewId() const = 0;
    virtual Task<void> startView() = 0;
    virtual Task<void> finishView() = 0;
    virtual void onFrameChanged(int64_t keyframe, int64_t count) = 0;
    virtual void pauseView() = 0;
    virtual void resumeView() = 0;
    // The finish record then carries "needs clarification" and the note.
    virtual void markNeedsClarification(std::optional<QString> note) = 0;
};

// Where the study session gets its view trackers and sends requests for clarification. Until the
// team's view service is here, the default makes no trackers (no view records) and records no
// request.
class StudyViews {
public:
    virtual ~StudyViews() = default;
    virtual std::shared_ptr<StudyViewTracker> trackerFor(
        const TeamStrategy& play, const QString& viewerId)
        = 0;
    virtual Task<bool> markNeedsClarification(QString viewId, std::optional<QString> note) = 0;
};

extern const state::Provider<std::shared_ptr<StudyViews>> studyViewsProvider;

} // namespace velmora
