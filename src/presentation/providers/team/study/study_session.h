#pragma once

#include "presentation/providers/team/study/plan_study_providers.h"

#include "data/models/team/plan_study_models.h"

#include "core/async/async_mutex.h"
#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/platform/app_lifecycle.h"
#include "core/state/future_provider.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace velmora {

class TeamViewTracker;

// `progress` against the plan's current keys: the count of entries, the moment the study first
// finished, and the checks of a record from before checks were kept. The same record when
// nothing changes.
PlanStudyProgress settleProgress(
    const PlanStudyProgress& progress, const QStringList& keys, const DateTime& nowUtc);

// One user's study of one team plan while its feed is shown: the only writer of the plan's study
// progress. Every change is stored on the device first, then mirrored as the user's row of the
// plan's progress at the backend (failures there are dropped; the next change sends the whole
// row again). Writes run one after the other, each applying its change to the record current at
// its turn, so overlapping writes lose nothing. UI thread.
class StudySession : public state::AsyncNotifier<PlanStudyProgress> {
public:
    explicit StudySession(QString planId);
    ~StudySession() override;

    Task<PlanStudyProgress> build() override;

    // Stored, not mirrored.
    Task<void> markSeen(QString stepId);
    // Starts the view record of the play page now shown; the same index again does nothing.
    Task<void> onPageVisible(int64_t entryIndex);
    void finishCurrent();
    // A play counts as watched once the furthest keyframe shown reaches 90 % of its keyframes,
    // rounded up; a play without keyframes never does.
    void onKeyframeChanged(int64_t entryIndex, int64_t keyframe, int64_t count);
    Task<void> settleChecks(QStringList keys);
    Task<void> skipCheck();
    // False without a view record of that play.
    Task<bool> markNeedsClarification(int64_t entryIndex, std::optional<QString> note);
    void onLifecycle(AppLifecycleState state);
    void suspend();
    void resume();

private:
    using Change = std::function<std::optional<PlanStudyProgress>(const PlanStudyProgress&)>;

    Task<void> write(Change change, bool mirroring, std::optional<PlanStudyProgress> previous = {});
    Task<void> markWatched(int64_t entryIndex);
    Task<bool> asksAbout(PlanStudy study, int64_t entryIndex);
    Task<std::shared_ptr<TeamViewTracker>> trackerFor(int64_t entryIndex);
    std::shared_ptr<TeamViewTracker> currentTracker() const;

    QString m_planId;
    AsyncMutex m_writes;
    std::map<int64_t, std::shared_ptr<TeamViewTracker>> m_trackers;
    std::map<int64_t, int64_t> m_furthest;
    std::optional<int64_t> m_current;
    QSet<QString> m_inFlight;
    TimerHandle m_rewrite;
};

extern const state::AsyncNotifierProviderFamily<StudySession, QString> studySessionProvider;

} // namespace velmora
