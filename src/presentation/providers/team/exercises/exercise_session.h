#pragma once

#include "presentation/providers/team/exercises/exercise_seed_providers.h"

#include "domain/analytics/analytics_events.h"
#include "domain/services/exercises/exercise_model.h"

#include "data/models/team/plan_study_models.h"
#include "data/models/training_plan_models.h"

#include "core/async/task.h"
#include "core/date_time.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

using ExerciseSessionSource = analytics::ExerciseSessionSource;

// One question of a sitting: the play it is about, the question as put, the review memory as it
// was when the sitting was planned, and whether that memory was due (only then does the answer
// move its box).
struct ExerciseStep {
    ExerciseSeedRecord item;
    exercises::Exercise exercise;
    std::optional<ExerciseMemory> memory;
    bool due = false;
    friend bool operator==(const ExerciseStep&, const ExerciseStep&) = default;
    QString toString() const;
};

// The phase of the step on screen, kept by the step view.
enum class ExercisePhase { leadIn, prompt, answered, revealed };

struct ExerciseSessionState {
    std::vector<ExerciseStep> steps;
    int64_t index = 0; // the number of steps once the last one was left
    std::vector<exercises::ExerciseResult> results; // one per answered step, in answer order
    std::optional<ExerciseSessionSource> source;
    bool started = false;
    std::optional<DateTime> nextDue;

    const ExerciseStep* current() const;
    bool isFinished() const;
    // Right answers.
    int64_t countOf() const;
    // The outcomes of this sitting's earlier answers on the step's item and kind, then `result`'s.
    std::vector<exercises::ExerciseOutcome> outcomesLike(
        const ExerciseStep& step, const exercises::ExerciseResult& result) const;
    // The keyframe the board of step `i` starts at: where the previous reveal on the same play
    // ended, never after the step's own question frame; 0 after another play.
    int64_t leadFrameFor(int64_t i) const;

    friend bool operator==(const ExerciseSessionState&, const ExerciseSessionState&) = default;
    QString toString() const;
};

// Clamped to 0 .. 600000 for the result row.
int64_t clampedResponseMs(int64_t ms);

// One player's quiz on one team plan: plans a sitting from the plays' seeds and the review
// memories, scores each answer, settles and stores the asked item's memory, settles the item's
// check when the sitting is the study check, mirrors a player's results for the coach, and at
// the end finds when the next review falls due. Lives in memory only. UI thread.
class ExerciseSession : public state::Notifier<ExerciseSessionState> {
public:
    explicit ExerciseSession(QString planId);

    ExerciseSessionState build() override { return {}; }

    // A review sitting of at most six questions.
    Task<void> start(ExerciseSessionSource source);
    // One question per play whose check is open; plays with nothing to ask are settled at once.
    Task<void> startCheck();
    // StateError "No asking is current" without a current step.
    Task<exercises::ExerciseResult> answer(exercises::ExerciseAnswer answer, int64_t responseMs);
    Task<void> next();

private:
    Task<OrderedMap<QString, ExerciseSeedRecord>> seedsOf(
        const PlanStudy& study, std::function<bool(const QString&)> takes);
    void begin(ExerciseSessionSource source, const std::vector<exercises::PlannedExercise>& plan,
        const OrderedMap<QString, ExerciseSeedRecord>& records, exercises::ExerciseRandom& random);
    void mirror(const ExerciseStep& step, const exercises::ExerciseResult& result, int64_t ms);

    QString m_planId;
    std::optional<TrainingPlan> m_plan;
};

extern const state::NotifierProviderFamily<ExerciseSession, QString> exerciseSessionProvider;

} // namespace velmora
