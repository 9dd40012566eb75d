#pragma once

#include "domain/services/exercises/exercise_model.h"

#include "domain/timeline/frame_data.h"

#include <optional>
#include <vector>

// How large a question's answer zone is on the small board it is asked on: a fingertip covers
// 24 of the 360 x 480 pixels of the reference board and is never narrower than 0.5 m.
namespace velmora::exercises::reach {

// A region of the given size in metres fitted to the reference board: the metres a fingertip
// covers.
double fingerFloorM(double widthM, double heightM);
// The least move worth a question on this field.
double minAskM(const FieldConfiguration& field);
// The bounds of every visible state of every keyframe; none when nothing is visible.
std::optional<FieldRect> playArea(const std::vector<FrameData>& frames);
// The reach of a move from `from` to `to`, with the other players standing on `spots`.
ExerciseReach ofMove(const FieldRect& board, const std::vector<Position>& spots,
    const FieldConfiguration& field, const Position& from, const FieldRect& play,
    const Position& to);
// The zoom square of `sideM` metres around the centre, kept on the board where it fits.
FieldRect square(
    const Position& centre, const FieldConfiguration& field, const FieldRect& board, double sideM);

} // namespace velmora::exercises::reach
