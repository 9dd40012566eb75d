#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "domain/timeline/branch_node.h"
#include "domain/timeline/frame_data.h"

#include "data/models/strategy.h"

#include "core/ordered_map.h"

#include <QSet>
#include <QString>

#include <vector>

// Derives the questions worth asking about one play as a player studies one line of it, and
// puts a chosen one to the player. Pure: nothing is kept between calls.
namespace velmora::exercises {

using BranchNodeMap = OrderedMap<QString, BranchNode>;

// The seeds of one play: movement seeds first (the player's own objects, or the ball carrier
// and the biggest mover when they give none), then passes and ball flights, then branch calls.
// Fewer than two keyframes, or a field without a measurable length and width, give none.
// `board` is the activity's valid position rectangle; `ownIds` the objects of the player's own
// position.
std::vector<ExerciseSeed> eligibleSeeds(const FieldRect& board, const BranchNodeMap& branches,
    const QString& itemKey, const std::vector<FrameData>& frames, const QString& branchId,
    const Strategy& play, const QSet<QString>& ownIds);

// The exercise of a seed at a level; at recognition the true spot and one or two distractors,
// shuffled. Throws ArgumentError("Recognition needs a position truth") for recognition of any
// other truth.
Exercise materialize(const ExerciseSeed& seed, ExerciseLevel level, ExerciseRandom& random,
    const FieldRect& board, const std::vector<FrameData>& frames, const Strategy& play);

} // namespace velmora::exercises
