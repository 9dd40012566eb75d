#pragma once

#include "presentation/providers/team/study/plan_study_providers.h"

#include "domain/services/exercises/exercise_model.h"
#include "domain/services/exercises/session_planner.h"
#include "domain/timeline/frame_data.h"

#include "core/state/future_provider.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace velmora {

// All a quiz needs of one play of a plan: where positions may lie, the play as studied, the
// keyframes of the studied line and the questions it offers (none below two keyframes).
struct ExerciseSeedRecord {
    exercises::FieldRect bounds;
    StudyItem item;
    std::vector<FrameData> keyframes;
    std::vector<exercises::ExerciseSeed> seeds;
    friend bool operator==(const ExerciseSeedRecord&, const ExerciseSeedRecord&) = default;
};

// By (plan id, entry index); fails with the study item.
extern const state::FutureProviderFamily<ExerciseSeedRecord, std::pair<QString, int64_t>>
    exerciseSeedsProvider;
// The plan's stored review memories by "<item key>|<kind wire key>"; memories of a kind this
// version does not know are left out.
extern const state::FutureProviderFamily<exercises::MemoryMap, QString> exerciseMemoriesProvider;
// How many questions of the plan are due now and since when; (0, none) for a plan the quiz does
// not apply to or that has retired.
extern const state::FutureProviderFamily<exercises::DueSummary, QString> exercisesDueProvider;

} // namespace velmora
