#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "data/models/team/plan_study_models.h"

#include "core/date_time.h"

#include <optional>
#include <vector>

// The review boxes of answered questions: 0 to 3 come back after 0, 1, 3 and 7 days, 4 is
// retired. Reviews are packed before the plan's session (never later than a day before it),
// and every question retires once the session is more than 6 hours past.
namespace velmora::exercises {

// "<item key>|<kind wire key>": the key of a plan's memories.
QString exerciseMemoryKey(const QString& itemKey, ExerciseKind kind);

// Box 0, due now, nothing answered yet.
ExerciseMemory freshMemory(const QString& itemKey, ExerciseKind kind, const DateTime& now,
    const QString& planId, const QString& teamId);

// The memory after one answer.
ExerciseMemory settle(const ExerciseMemory& memory, const DateTime& now, ExerciseOutcome outcome,
    const std::optional<DateTime>& session);

// The memory after a sitting so far, settled again from the memory the sitting started with:
// the box moves once, by the worst outcome, and only when the answers count; the counters add
// every answer. `outcomes` holds at least one, the latest last.
ExerciseMemory settleSitting(bool counts, const ExerciseMemory& memory, const DateTime& now,
    const std::vector<ExerciseOutcome>& outcomes, const std::optional<DateTime>& session);

// True once the session is more than 7 days and 6 hours past; never without a session.
bool planRetired(const std::optional<DateTime>& session, const DateTime& now);

} // namespace velmora::exercises
