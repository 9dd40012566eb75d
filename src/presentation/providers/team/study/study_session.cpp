#include "presentation/providers/team/study/study_session.h"

#include "presentation/providers/team/exercises/exercise_seed_providers.h"
#include "presentation/providers/team/study/held_read.h"
#include "presentation/providers/team/study/study_inputs.h"

#include "domain/analytics/analytics_events.h"
#include "domain/services/exercises/session_planner.h"
#include "domain/services/team/team_view_tracker.h"

#include "data/models/team/team_view_recorder.h"
#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/team/plan_study_providers.h"
#include "data/repositories/team/local_plan_study_repository.h"

#include "core/analytics/analytics_service.h"
#include "core/state/ref.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;

PlanStudyProgress settleProgress(
    const PlanStudyProgress& progress, const QStringList& keys, const DateTime& nowUtc)
{
    const bool legacy = progress.checkedItems().isEmpty() && progress.completedAt().has_value();
    const bool justFinished = progress.standingOver(keys).stage == StudyStage::finished
        && !progress.completedAt().has_value();
    const int64_t total = keys.size();
    if (progress.totalItems() == std::optional<int64_t>(total) && !legacy && !justFinished)
        return progress;
    PlanStudyProgress::Changes changes;
    changes.totalItems = total;
    changes.updatedAt = nowUtc;
    if (justFinished)
        changes.completedAt = nowUtc;
    if (legacy)
        changes.checkedItems = progress.completedStrategyIds();
    return progress.copyWith(changes);
}

namespace {

Json mirrorRow(const QString& planId, const QString& userId, const PlanStudyProgress& progress,
    const QStringList& keys)
{
    Json row = Json::object();
    row["plan_id"] = planId.toStdString();
    row["user_id"] = userId.toStdString();
    row["team_id"] = progress.teamId().toStdString();
    row["status"] = progress.completedAt() ? "completed" : "viewed";
    row["items_completed"] = progress.standingOver(keys).done;
    row["total_items"] = static_cast<int64_t>(keys.size());
    return row;
}

} // namespace

StudySession::StudySession(QString planId)
    : m_planId(std::move(planId))
{
}

StudySession::~StudySession()
{
    m_rewrite.cancel();
}

Task<PlanStudyProgress> StudySession::build()
{
    const state::Ref& ref = this->ref();
    ref.onDispose([this] {
        m_rewrite.cancel();
        finishCurrent();
    });
    Task<PlanStudy> studyLoad = ref.watchFuture(planStudyProvider(m_planId));
    const PlanStudy study = co_await studyLoad;
    const std::shared_ptr<LocalPlanStudyRepository> store
        = ref.watch(localPlanStudyRepositoryProvider);
    Task<void> opening = store->initialize();
    co_await opening;
    const QStringList keys = studyKeysOf(study);
    Task<std::optional<PlanStudyProgress>> reading = store->getProgress(m_planId);
    const std::optional<PlanStudyProgress> stored = co_await reading;
    if (!stored) {
        co_return PlanStudyProgress(PlanStudyProgress::Fields {
            .planId = m_planId, .teamId = study.plan.teamId(), .totalItems = keys.size() });
    }
    const PlanStudyProgress settled = settleProgress(*stored, keys, DateTime::nowUtc());
    if (!(settled == *stored)) {
        // After the build has published the settled record, so the write starts from it.
        std::weak_ptr<const void> self = keepAlive();
        const std::optional<PlanStudyProgress> previous = stored;
        m_rewrite
            = Scheduler::current().singleShot(Scheduler::Milliseconds(0), [this, self, previous] {
                  if (const auto alive = self.lock()) {
                      Task<void> rewrite = write(
                          [](const PlanStudyProgress& current) { return current; }, true, previous);
                      (void)rewrite;
                  }
              });
    }
    co_return settled;
}

Task<void> StudySession::write(
    Change change, bool mirroring, std::optional<PlanStudyProgress> previous)
{
    const auto alive = keepAlive();
    if (!mounted())
        co_return;
    Task<AsyncMutex::Guard> locking = m_writes.lock();
    const AsyncMutex::Guard turn = co_await locking;
    if (!mounted() || !hasState() || !state().hasValue())
        co_return;
    // Everything the write needs past its waits, taken while the holder is certainly here.
    const state::Ref ref = this->ref();
    const std::shared_ptr<LocalPlanStudyRepository> store
        = ref.read(localPlanStudyRepositoryProvider);
    const std::shared_ptr<StudyBackend> backend = ref.read(studyBackendProvider);
    const std::optional<QString> userId = ref.read(currentUserIdProvider);
    Task<PlanStudy> studyLoad = ref.readFuture(planStudyProvider(m_planId));
    const PlanStudy study = co_await studyLoad;
    if (!mounted() || !state().hasValue())
        co_return;
    const PlanStudyProgress current = *state().value();
    const std::optional<PlanStudyProgress> next = change(current);
    if (!next)
        co_return;
    const QStringList keys = studyKeysOf(study);
    PlanStudyProgress::Changes stamp;
    stamp.updatedAt = DateTime::nowUtc();
    const PlanStudyProgress progress
        = settleProgress(next->copyWith(stamp), keys, DateTime::nowUtc());
    setState(AsyncValue<PlanStudyProgress>::data(progress));
    const PlanStudyProgress& before = previous ? *previous : current;
    const bool justCompleted = progress.completedAt() && !before.completedAt();
    try {
        Task<void> opening = store->initialize();
        co_await opening;
        Task<void> saving = store->saveProgress(progress);
        co_await saving;
    } catch (const std::exception&) {
        // The record stays in the state: the user's progress shows while the session lives.
    }
    if (mounted())
        this->ref().invalidate(planStudyProgressProvider(m_planId));
    if (mirroring && userId) {
        try {
            Task<void> sending
                = backend->upsertPlanProgress(mirrorRow(m_planId, *userId, progress, keys));
            co_await sending;
        } catch (const std::exception&) {
            // The next change sends the whole row again.
        }
    }
    if (justCompleted && mounted()) {
        const auto profile = this->ref().notifier(playerProfileProvider);
        Task<std::vector<gamification::AchievementDefinition>> refreshing
            = profile->refreshFromServer();
        co_await refreshing;
    }
}

Task<void> StudySession::markSeen(QString stepId)
{
    if (!mounted() || !hasState() || !state().hasValue()
        || state().value()->seenSteps().contains(stepId))
        return Task<void>::ready();
    return write(
        [stepId](const PlanStudyProgress& current) -> std::optional<PlanStudyProgress> {
            if (current.seenSteps().contains(stepId))
                return std::nullopt;
            QStringList seen = current.seenSteps();
            seen.append(stepId);
            PlanStudyProgress::Changes changes;
            changes.seenSteps = seen;
            return current.copyWith(changes);
        },
        false);
}

void StudySession::onKeyframeChanged(int64_t entryIndex, int64_t keyframe, int64_t count)
{
    if (const auto tracker = m_trackers.find(entryIndex);
        tracker != m_trackers.end() && tracker->second)
        tracker->second->onFrameChanged(keyframe, count);
    int64_t& furthest = m_furthest[entryIndex];
    furthest = std::max(furthest, keyframe + 1);
    if (count <= 0)
        return;
    const auto needed = static_cast<int64_t>(std::ceil(static_cast<double>(count) * 0.9));
    if (furthest >= needed) {
        Task<void> marking = markWatched(entryIndex);
        (void)marking; // a failure reaches the global handler; a later keyframe tries again
    }
}

Task<void> StudySession::markWatched(int64_t entryIndex)
{
    const auto alive = keepAlive();
    if (!mounted() || !hasState() || !state().hasValue())
        co_return;
    Task<PlanStudy> studyLoad = heldRead(ref(), planStudyProvider(m_planId));
    const PlanStudy study = co_await studyLoad;
    if (!mounted() || entryIndex < 0 || entryIndex >= static_cast<int64_t>(study.entries.size()))
        co_return;
    const QString key = studyItemKey(study.entries[static_cast<std::size_t>(entryIndex)].item);
    if (state().value() && state().value()->completedStrategyIds().contains(key))
        co_return;
    if (m_inFlight.contains(key))
        co_return;
    m_inFlight.insert(key);
    try {
        track(analytics::StudyItemCompleted(entryIndex));
        Task<bool> asking = asksAbout(study, entryIndex);
        const bool asks = co_await asking;
        Task<void> writing = write(
            [key, asks](const PlanStudyProgress& current) -> std::optional<PlanStudyProgress> {
                if (current.completedStrategyIds().contains(key))
                    return std::nullopt;
                QStringList completed = current.completedStrategyIds();
                completed.append(key);
                QStringList checked = current.checkedItems();
                if (!asks && !checked.contains(key))
                    checked.append(key);
                PlanStudyProgress::Changes changes;
                changes.completedStrategyIds = completed;
                changes.checkedItems = checked;
                return current.copyWith(changes);
            },
            true);
        co_await writing;
    } catch (...) {
        m_inFlight.remove(key);
        throw;
    }
    m_inFlight.remove(key);
}

Task<bool> StudySession::asksAbout(PlanStudy study, int64_t entryIndex)
{
    if (!exercises::exercisesApplyTo(study.plan))
        co_return false;
    const auto alive = keepAlive();
    if (!mounted())
        co_return false;
    try {
        Task<ExerciseSeedRecord> seedsLoad
            = heldRead(ref(), exerciseSeedsProvider(std::pair(m_planId, entryIndex)));
        const ExerciseSeedRecord record = co_await seedsLoad;
        co_return !record.seeds.empty();
    } catch (const std::exception&) {
        co_return false;
    }
}

Task<void> StudySession::settleChecks(QStringList keys)
{
    if (!mounted() || !hasState() || !state().hasValue())
        return Task<void>::ready();
    return write(
        [keys](const PlanStudyProgress& current) -> std::optional<PlanStudyProgress> {
            QStringList checked = current.checkedItems();
            bool added = false;
            for (const QString& key : keys) {
                if (!checked.contains(key)) {
                    checked.append(key);
                    added = true;
                }
            }
            if (!added)
                return std::nullopt;
            PlanStudyProgress::Changes changes;
            changes.checkedItems = checked;
            return current.copyWith(changes);
        },
        true);
}

Task<void> StudySession::skipCheck()
{
    const auto alive = keepAlive();
    if (!mounted())
        co_return;
    Task<PlanStudy> studyLoad = heldRead(ref(), planStudyProvider(m_planId));
    const PlanStudy study = co_await studyLoad;
    if (!mounted())
        co_return;
    Task<void> settling = settleChecks(studyKeysOf(study));
    co_await settling;
}

Task<std::shared_ptr<TeamViewTracker>> StudySession::trackerFor(int64_t entryIndex)
{
    if (const auto found = m_trackers.find(entryIndex); found != m_trackers.end())
        co_return found->second;
    const auto alive = keepAlive();
    if (!mounted())
        co_return nullptr;
    const std::shared_ptr<TeamViewRecorder> recorder = ref().read(studyViewRecorderProvider);
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    Task<PlanStudy> studyLoad = heldRead(ref(), planStudyProvider(m_planId));
    const PlanStudy study = co_await studyLoad;
    if (!mounted() || !userId || entryIndex < 0
        || entryIndex >= static_cast<int64_t>(study.entries.size()))
        co_return nullptr;
    if (const auto found = m_trackers.find(entryIndex); found != m_trackers.end())
        co_return found->second;
    const TeamStrategy& play = study.entries[static_cast<std::size_t>(entryIndex)].teamStrategy;
    auto tracker = std::make_shared<TeamViewTracker>(recorder, play.teamId(), play.id(), *userId);
    m_trackers[entryIndex] = tracker;
    co_return tracker;
}

std::shared_ptr<TeamViewTracker> StudySession::currentTracker() const
{
    if (!m_current)
        return nullptr;
    const auto found = m_trackers.find(*m_current);
    return found == m_trackers.end() ? nullptr : found->second;
}

Task<void> StudySession::onPageVisible(int64_t entryIndex)
{
    if (m_current == entryIndex)
        co_return;
    const auto alive = keepAlive();
    finishCurrent();
    m_current = entryIndex;
    Task<std::shared_ptr<TeamViewTracker>> finding = trackerFor(entryIndex);
    const std::shared_ptr<TeamViewTracker> tracker = co_await finding;
    if (tracker && !tracker->started()) {
        Task<void> starting = tracker->startView();
        co_await starting;
    }
}

void StudySession::finishCurrent()
{
    if (const std::shared_ptr<TeamViewTracker> tracker = currentTracker();
        tracker && tracker->started() && !tracker->finished()) {
        Task<void> finishing = tracker->finishView();
        (void)finishing;
    }
    m_current.reset();
}

Task<bool> StudySession::markNeedsClarification(int64_t entryIndex, std::optional<QString> note)
{
    const auto found = m_trackers.find(entryIndex);
    if (found == m_trackers.end() || !found->second || !found->second->started() || !mounted())
        co_return false;
    const auto alive = keepAlive();
    const std::shared_ptr<TeamViewTracker> tracker = found->second;
    const std::shared_ptr<TeamViewRecorder> recorder = ref().read(studyViewRecorderProvider);
    if (!recorder)
        co_return false;
    Task<bool> asking = recorder->markNeedsClarification(tracker->viewId(), note);
    const bool recorded = co_await asking;
    if (recorded)
        tracker->markNeedsClarification(note);
    co_return recorded;
}

void StudySession::onLifecycle(AppLifecycleState state)
{
    if (state == AppLifecycleState::resumed)
        resume();
    else
        suspend();
}

void StudySession::suspend()
{
    if (const auto tracker = currentTracker())
        tracker->pauseView();
}

void StudySession::resume()
{
    if (const auto tracker = currentTracker())
        tracker->resumeView();
}

const state::AsyncNotifierProviderFamily<StudySession, QString> studySessionProvider {
    Lifetime::autoDispose
};

} // namespace velmora
