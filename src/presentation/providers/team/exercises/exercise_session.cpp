#include "presentation/providers/team/exercises/exercise_session.h"

#include "presentation/providers/team/study/held_read.h"
#include "presentation/providers/team/study/study_inputs.h"
#include "presentation/providers/team/study/study_session.h"

#include "domain/services/exercises/exercise_generator.h"
#include "domain/services/exercises/exercise_scorer.h"
#include "domain/services/exercises/review_schedule.h"
#include "domain/services/exercises/session_planner.h"

#include "data/models/enum_names.h"
#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/team/plan_study_providers.h"
#include "data/providers/team/team_members.h"
#include "data/repositories/team/local_plan_study_repository.h"

#include "core/analytics/analytics_service.h"
#include "core/async/with_timeout.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

#include <nlohmann/json.hpp>

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace velmora {

using state::Lifetime;

namespace {

QString snakeSource(ExerciseSessionSource source)
{
    switch (source) {
    case ExerciseSessionSource::studyCheck:
        return QStringLiteral("study_check");
    case ExerciseSessionSource::home:
        return QStringLiteral("home");
    case ExerciseSessionSource::planDetail:
        break;
    }
    return QStringLiteral("plan_detail");
}

} // namespace

QString ExerciseStep::toString() const
{
    return QStringLiteral("ExerciseStep(item: %1, exercise: %2, memory: %3, due: %4)")
        .arg(studyItemKey(item.item.item), exercise.seed.id(),
            memory ? memory->toString() : QStringLiteral("null"),
            due ? QStringLiteral("true") : QStringLiteral("false"));
}

const ExerciseStep* ExerciseSessionState::current() const
{
    if (index < 0 || index >= static_cast<int64_t>(steps.size()))
        return nullptr;
    return &steps[static_cast<std::size_t>(index)];
}

bool ExerciseSessionState::isFinished() const
{
    return started && index >= static_cast<int64_t>(steps.size());
}

int64_t ExerciseSessionState::countOf() const
{
    return std::count_if(results.begin(), results.end(), [](const exercises::ExerciseResult& r) {
        return r.outcome == exercises::ExerciseOutcome::right;
    });
}

std::vector<exercises::ExerciseOutcome> ExerciseSessionState::outcomesLike(
    const ExerciseStep& step, const exercises::ExerciseResult& result) const
{
    std::vector<exercises::ExerciseOutcome> out;
    const exercises::ExerciseSeed& seed = step.exercise.seed;
    for (std::size_t i = 0; i < results.size() && i < steps.size(); ++i) {
        const exercises::ExerciseSeed& earlier = steps[i].exercise.seed;
        if (earlier.itemKey == seed.itemKey && earlier.kind == seed.kind)
            out.push_back(results[i].outcome);
    }
    out.push_back(result.outcome);
    return out;
}

int64_t ExerciseSessionState::leadFrameFor(int64_t i) const
{
    if (i <= 0 || i >= static_cast<int64_t>(steps.size()))
        return 0;
    const exercises::ExerciseSeed& previous = steps[static_cast<std::size_t>(i - 1)].exercise.seed;
    const exercises::ExerciseSeed& seed = steps[static_cast<std::size_t>(i)].exercise.seed;
    if (previous.itemKey != seed.itemKey)
        return 0;
    return std::min(previous.frame + previous.span, seed.frame);
}

QString ExerciseSessionState::toString() const
{
    QStringList stepTexts;
    for (const ExerciseStep& step : steps)
        stepTexts.append(step.toString());
    QStringList outcomes;
    for (const exercises::ExerciseResult& result : results)
        outcomes.append(enumText(result.outcome));
    return QStringLiteral("ExerciseSessionState(steps: [%1], index: %2, results: [%3], source: "
                          "%4, started: %5, nextDue: %6)")
        .arg(stepTexts.join(QStringLiteral(", ")))
        .arg(index)
        .arg(outcomes.join(QStringLiteral(", ")),
            source ? snakeSource(*source) : QStringLiteral("null"),
            started ? QStringLiteral("true") : QStringLiteral("false"),
            nextDue ? nextDue->toIso8601() : QStringLiteral("null"));
}

int64_t clampedResponseMs(int64_t ms)
{
    return std::clamp<int64_t>(ms, 0, 600000);
}

namespace {

exercises::SeededExerciseRandom freshRandom()
{
    return exercises::SeededExerciseRandom(QRandomGenerator::global()->generate64());
}

} // namespace

ExerciseSession::ExerciseSession(QString planId)
    : m_planId(std::move(planId))
{
}

Task<OrderedMap<QString, ExerciseSeedRecord>> ExerciseSession::seedsOf(
    const PlanStudy& study, std::function<bool(const QString&)> takes)
{
    OrderedMap<QString, ExerciseSeedRecord> out;
    if (!exercises::exercisesApplyTo(study.plan))
        co_return out;
    const auto alive = keepAlive();
    for (std::size_t i = 0; i < study.entries.size(); ++i) {
        const QString key = studyItemKey(study.entries[i].item);
        if (!takes(key))
            continue;
        if (!mounted())
            co_return out;
        try {
            Task<ExerciseSeedRecord> loading = heldRead(
                ref(), exerciseSeedsProvider(std::pair(m_planId, static_cast<int64_t>(i))));
            out.set(key, co_await loading);
        } catch (const std::exception&) {
            // A play whose seeds cannot be worked out is left out of the sitting.
        }
    }
    co_return out;
}

Task<void> ExerciseSession::start(ExerciseSessionSource source)
{
    const auto alive = keepAlive();
    if (!mounted())
        co_return;
    Task<PlanStudy> studyLoad = heldRead(ref(), planStudyProvider(m_planId));
    const PlanStudy study = co_await studyLoad;
    if (!mounted())
        co_return;
    m_plan = study.plan;
    Task<exercises::MemoryMap> memoriesLoad = heldRead(ref(), exerciseMemoriesProvider(m_planId));
    const exercises::MemoryMap memories = co_await memoriesLoad;
    if (!mounted())
        co_return;
    Task<std::optional<PlanStudyProgress>> progressLoad
        = heldRead(ref(), planStudyProgressProvider(m_planId));
    const std::optional<PlanStudyProgress> progress = co_await progressLoad;
    if (!mounted())
        co_return;
    Task<OrderedMap<QString, ExerciseSeedRecord>> seedsLoad
        = seedsOf(study, [](const QString&) { return true; });
    const OrderedMap<QString, ExerciseSeedRecord> records = co_await seedsLoad;
    if (!mounted())
        co_return;
    exercises::SeededExerciseRandom random = freshRandom();
    exercises::SeedsByItem seeds;
    for (const auto& [key, record] : records)
        seeds.set(key, record.seeds);
    QSet<QString> studied;
    if (progress)
        for (const QString& key : progress->completedStrategyIds())
            studied.insert(key);
    exercises::SessionOptions options;
    options.studiedItems = studied;
    const std::vector<exercises::PlannedExercise> plan
        = exercises::planSession(6, memories, DateTime::now(), random, seeds, options);
    begin(source, plan, records, random);
}

Task<void> ExerciseSession::startCheck()
{
    const auto alive = keepAlive();
    if (!mounted())
        co_return;
    Task<PlanStudy> studyLoad = heldRead(ref(), planStudyProvider(m_planId));
    const PlanStudy study = co_await studyLoad;
    if (!mounted())
        co_return;
    m_plan = study.plan;
    Task<PlanStudyProgress> progressLoad = heldRead(ref(), studySessionProvider(m_planId));
    const PlanStudyProgress progress = co_await progressLoad;
    if (!mounted())
        co_return;
    const QStringList keys = studyKeysOf(study);
    const QStringList open = progress.unsettled(keys);
    const QSet<QString> unsettled(open.begin(), open.end());
    Task<exercises::MemoryMap> memoriesLoad = heldRead(ref(), exerciseMemoriesProvider(m_planId));
    const exercises::MemoryMap memories = co_await memoriesLoad;
    if (!mounted())
        co_return;
    Task<OrderedMap<QString, ExerciseSeedRecord>> seedsLoad
        = seedsOf(study, [unsettled](const QString& key) { return unsettled.contains(key); });
    const OrderedMap<QString, ExerciseSeedRecord> records = co_await seedsLoad;
    if (!mounted())
        co_return;
    exercises::SeededExerciseRandom random = freshRandom();
    std::vector<std::pair<QString, std::vector<exercises::ExerciseSeed>>> items;
    for (const auto& [key, record] : records)
        items.emplace_back(key, record.seeds);
    const std::vector<exercises::PlannedExercise> plan
        = exercises::planCheck(memories, DateTime::now(), items, random);
    QSet<QString> planned;
    for (const exercises::PlannedExercise& entry : plan)
        planned.insert(entry.seed.itemKey);
    QStringList nothingToAsk;
    for (const QString& key : open)
        if (!planned.contains(key) && !nothingToAsk.contains(key))
            nothingToAsk.append(key);
    if (!nothingToAsk.isEmpty()) {
        Task<void> settling
            = ref().notifier(studySessionProvider(m_planId))->settleChecks(nothingToAsk);
        co_await settling;
        if (!mounted())
            co_return;
    }
    begin(ExerciseSessionSource::studyCheck, plan, records, random);
}

void ExerciseSession::begin(ExerciseSessionSource source,
    const std::vector<exercises::PlannedExercise>& plan,
    const OrderedMap<QString, ExerciseSeedRecord>& records, exercises::ExerciseRandom& random)
{
    std::vector<ExerciseStep> steps;
    for (const exercises::PlannedExercise& planned : plan) {
        const ExerciseSeedRecord* record = records.find(planned.seed.itemKey);
        if (!record)
            continue;
        std::vector<exercises::ExerciseLevel> allowed;
        switch (planned.seed.kind) {
        case exercises::ExerciseKind::nextPosition:
            allowed = { exercises::ExerciseLevel::recognition, exercises::ExerciseLevel::recall };
            break;
        case exercises::ExerciseKind::nextPath:
            allowed = { exercises::ExerciseLevel::production };
            break;
        case exercises::ExerciseKind::ballNext:
        case exercises::ExerciseKind::branchCall:
            allowed = { exercises::ExerciseLevel::recall };
            break;
        }
        const bool recognises
            = std::find(allowed.begin(), allowed.end(), exercises::ExerciseLevel::recognition)
            != allowed.end();
        if (planned.seed.reach.crowded && recognises)
            allowed = { exercises::ExerciseLevel::recognition };
        exercises::ExerciseLevel level = allowed.front();
        if (allowed.size() > 1)
            level = planned.memory && planned.memory->box() > 0
                ? exercises::ExerciseLevel::recall
                : exercises::ExerciseLevel::recognition;
        exercises::Exercise exercise = exercises::materialize(
            planned.seed, level, random, record->bounds, record->keyframes, record->item.strategy);
        steps.push_back({ *record, std::move(exercise), planned.memory, planned.due });
    }
    const auto count = static_cast<int64_t>(steps.size());
    ExerciseSessionState next;
    next.steps = std::move(steps);
    next.source = source;
    next.started = true;
    setState(std::move(next));
    track(analytics::ExerciseSessionStarted(source, count));
}

Task<exercises::ExerciseResult> ExerciseSession::answer(
    exercises::ExerciseAnswer answer, int64_t responseMs)
{
    const ExerciseStep* now = mounted() ? state().current() : nullptr;
    if (!now || !m_plan)
        throw StateError(QStringLiteral("No asking is current"));
    const auto alive = keepAlive();
    const ExerciseStep step = *now;
    const TrainingPlan plan = *m_plan;
    const exercises::ExerciseResult result
        = exercises::score(step.exercise, answer, step.item.item.strategy.fieldConfiguration());
    const DateTime at = DateTime::now();
    const exercises::ExerciseSeed& seed = step.exercise.seed;
    const ExerciseMemory memory = step.memory
        ? *step.memory
        : exercises::freshMemory(seed.itemKey, seed.kind, at, m_planId, plan.teamId());
    const std::vector<exercises::ExerciseOutcome> outcomes = state().outcomesLike(step, result);
    const ExerciseMemory settled
        = exercises::settleSitting(step.due, memory, at, outcomes, plan.scheduledAt());
    ExerciseSessionState next = state();
    next.results.push_back(result);
    setState(next);
    track(analytics::ExerciseAnswered(exercises::wireKey(seed.kind),
        static_cast<int64_t>(step.exercise.level), exercises::wireKey(result.outcome)));
    try {
        const auto store = ref().read(localExerciseMemoryRepositoryProvider);
        Task<void> opening = store->initialize();
        co_await opening;
        Task<void> saving = store->save(settled);
        co_await saving;
        if (mounted()) {
            ref().invalidate(exerciseMemoriesProvider(m_planId));
            ref().invalidate(exercisesDueProvider(m_planId));
        }
    } catch (const std::exception&) {
        // The answer still counts in the sitting.
    }
    if (!mounted())
        co_return result;
    // Sent before the check is settled, so a failing settle cannot keep the coach from the row.
    mirror(step, result, responseMs);
    if (state().source == ExerciseSessionSource::studyCheck) {
        Task<void> settling = ref()
                                  .notifier(studySessionProvider(m_planId))
                                  ->settleChecks(QStringList { seed.itemKey });
        co_await settling;
    }
    co_return result;
}

void ExerciseSession::mirror(
    const ExerciseStep& step, const exercises::ExerciseResult& result, int64_t ms)
{
    if (ref().read(myTeamRoleProvider) != std::optional<TeamRole>(TeamRole::player))
        return;
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    if (!userId || !m_plan)
        return;
    Json row = Json::object();
    row["plan_id"] = m_planId.toStdString();
    row["user_id"] = userId->toStdString();
    row["team_id"] = m_plan->teamId().toStdString();
    row["item_key"] = step.exercise.seed.itemKey.toStdString();
    row["kind"] = exercises::wireKey(step.exercise.seed.kind).toStdString();
    row["level"] = static_cast<int64_t>(step.exercise.level);
    row["outcome"] = exercises::wireKey(result.outcome).toStdString();
    row["response_ms"] = clampedResponseMs(ms);
    const std::shared_ptr<StudyBackend> backend = ref().read(studyBackendProvider);
    backend->insertExerciseResult(std::move(row)).then([](const Task<void>& done) {
        (void)done.error(); // a failed insert is dropped; the result is kept on the device
    });
}

Task<void> ExerciseSession::next()
{
    if (!mounted())
        co_return;
    const auto alive = keepAlive();
    ExerciseSessionState moved = state();
    moved.index += 1;
    const bool anyRight = moved.countOf() > 0;
    const bool ended = moved.index >= static_cast<int64_t>(moved.steps.size());
    setState(moved);
    if (!ended)
        co_return;
    if (anyRight) {
        try {
            Task<std::vector<gamification::AchievementDefinition>> refreshing
                = withTimeout(ref().notifier(playerProfileProvider)->refreshFromServer(),
                    std::chrono::milliseconds(5000), [] {
                        return std::make_exception_ptr(
                            StateError(QStringLiteral("The profile refresh took too long")));
                    });
            co_await refreshing;
        } catch (const std::exception&) {
            // Late or failed: the sitting ends without new achievements.
        }
        if (!mounted())
            co_return;
    }
    std::optional<DateTime> earliest;
    try {
        Task<exercises::MemoryMap> memoriesLoad
            = heldRead(ref(), exerciseMemoriesProvider(m_planId));
        const exercises::MemoryMap memories = co_await memoriesLoad;
        const DateTime now = DateTime::now();
        for (const auto& [key, memory] : memories) {
            if (memory.box() >= 4 || !memory.dueAt())
                continue;
            if (memory.dueAt()->microsecondsSinceEpoch <= now.microsecondsSinceEpoch)
                continue;
            if (!earliest
                || memory.dueAt()->microsecondsSinceEpoch < earliest->microsecondsSinceEpoch)
                earliest = memory.dueAt();
        }
    } catch (const std::exception&) {
        earliest.reset();
    }
    if (!mounted())
        co_return;
    ExerciseSessionState done = state();
    done.nextDue = earliest;
    setState(done);
}

const state::NotifierProviderFamily<ExerciseSession, QString> exerciseSessionProvider {
    Lifetime::autoDispose
};

} // namespace velmora
