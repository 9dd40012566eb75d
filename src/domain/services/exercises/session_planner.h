#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "data/models/team/plan_study_models.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {
class TrainingPlan;
}

// Which exercises a sitting asks and in what order, and how many of a plan are due. Chains of
// exercises about one plan item each, due reviews first, then the player's own position, then
// the least known items; runs replace spots once an item's spot reaches box 3.
namespace velmora::exercises {

// A plan's memories by exerciseMemoryKey.
using MemoryMap = OrderedMap<QString, ExerciseMemory>;
// The memory map of stored memories, later ones replacing earlier ones under one key; memories
// of a kind this version does not know are left out.
MemoryMap memoryMapOf(const std::vector<ExerciseMemory>& memories);
// Each plan item's seeds by item key, in the plan's order.
using SeedsByItem = OrderedMap<QString, std::vector<ExerciseSeed>>;

struct PlannedExercise {
    bool due = false; // settled into the review boxes only when true
    std::optional<ExerciseMemory> memory;
    ExerciseSeed seed;

    friend bool operator==(const PlannedExercise&, const PlannedExercise&) = default;
};

struct DueSummary {
    int64_t count = 0;
    std::optional<DateTime> dueBy; // the earliest due time among the counted reviews

    friend bool operator==(const DueSummary&, const DueSummary&) = default;
};

// Published, not a review, with at least one item.
bool exercisesApplyTo(const TrainingPlan& plan);

// Whether a kind of an item may be asked now (runs once the spot is at box 3).
bool kindOpen(ExerciseKind kind, const QSet<ExerciseKind>& kinds, const QString& itemKey,
    const MemoryMap& memories);

DueSummary dueSummary(const MemoryMap& memories, const DateTime& now, const SeedsByItem& seeds,
    const QSet<QString>& studiedItems);

struct SessionOptions {
    int64_t chain = 3; // the most exercises per item
    std::optional<QString> onlyItem;
    std::optional<QSet<QString>> studiedItems;
};

// At most `limit` planned exercises.
std::vector<PlannedExercise> planSession(int64_t limit, const MemoryMap& memories,
    const DateTime& now, ExerciseRandom& random, const SeedsByItem& seeds,
    const SessionOptions& options = {});

// One exercise per item at most, in the items' order; kinds not yet due are eligible, retired
// and closed ones are not.
std::vector<PlannedExercise> planCheck(const MemoryMap& memories, const DateTime& now,
    const std::vector<std::pair<QString, std::vector<ExerciseSeed>>>& items,
    ExerciseRandom& random);

} // namespace velmora::exercises
