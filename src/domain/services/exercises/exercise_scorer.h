#pragma once

#include "domain/services/exercises/exercise_model.h"

// Scores one answer against its exercise in field metres and degrees.
namespace velmora::exercises {

// Right within the tolerance, off beyond twice it, close between.
ExerciseOutcome band(const ExerciseTolerance& tolerance, double metres);

// Throws ArgumentError("<Answer> does not answer <Truth>") for an answer of the wrong kind. A
// field without a measurable length and width, or a position off every number, scores off
// without distances.
ExerciseResult score(
    const Exercise& exercise, const ExerciseAnswer& answer, const FieldConfiguration& field);

} // namespace velmora::exercises
