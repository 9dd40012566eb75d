/*
 * Sizes the answer zone of a move by weighing the free space around the target against what a
 * fingertip covers on the reference board. ofMove compares the finger size on a view of the whole
 * play with that on a square around the move, and zooms when the square gives the finer touch.
 * Tolerance, least move and zoom area all follow from that choice. Sizes are worked out in metres
 * and turned into field fractions in square, so the field needs a positive length and width.
 */
#include "domain/services/exercises/exercise_reach.h"

#include <algorithm>

namespace velmora::exercises::reach {

namespace {

constexpr double boardShortPx = 360.0;
constexpr double boardLongPx = 480.0;
constexpr double fingerPx = 24.0;
constexpr double narrowestFingerM = 0.5;

double baseSize(const FieldConfiguration& field)
{
    return std::min({ field.length(), field.width(), 10.0 });
}

// Big fields ask for at least 2 m of movement whatever the fingertip.
double bigFieldFloor(const FieldConfiguration& field)
{
    return field.length() > 40.0 ? 2.0 : 0.0;
}

} // namespace

double fingerFloorM(double widthM, double heightM)
{
    const double longer = std::max(widthM, heightM);
    const double shorter = std::min(widthM, heightM);
    // The tighter side of the board decides the scale, so that the whole region fits. For 126 x
    // 81.6 m the sides give 0.2625 and 0.227 m per pixel; 24 pixels at the larger value cover 6.3
    // m.
    const double metresPerPixel = std::max(longer / boardLongPx, shorter / boardShortPx);
    return std::max(narrowestFingerM, fingerPx * metresPerPixel);
}

double minAskM(const FieldConfiguration& field)
{
    // The smallest square ofMove can zoom to, with its 1.2 margin. On a 105 x 68 m field that is
    // 12 m, a finger of 0.8 m and twice that 1.6 m, which the big-field floor lifts to 2 m.
    const double side = 1.2 * baseSize(field);
    return std::max(2.0 * fingerFloorM(side, side), bigFieldFloor(field));
}

std::optional<FieldRect> playArea(const std::vector<FrameData>& frames)
{
    std::optional<FieldRect> area;
    for (const FrameData& frame : frames) {
        for (const auto& [id, state] : frame.objectStates()) {
            const Position& p = state.position();
            if (!state.isVisible() || !isFinitePosition(p))
                continue;
            // The first visible position opens the box as a single point; starting from the
            // default rectangle would make the result the whole field.
            if (!area) {
                area = FieldRect { p.x(), p.y(), p.x(), p.y() };
                continue;
            }
            area->left = std::min(area->left, p.x());
            area->top = std::min(area->top, p.y());
            area->right = std::max(area->right, p.x());
            area->bottom = std::max(area->bottom, p.y());
        }
    }
    return area;
}

FieldRect square(
    const Position& centre, const FieldConfiguration& field, const FieldRect& board, double sideM)
{
    const double half = sideM / 2.0;
    const double hx = half / field.length();
    const double hy = half / field.width();
    // A square at least as wide as the board is centred on it and may stick out; testing this
    // first also keeps the clamp bounds in order. Otherwise the centre moves inwards: with hx 0.06
    // on a full board, a centre at 0.02 moves to 0.06.
    const double cx = 2.0 * hx >= board.width()
        ? (board.left + board.right) / 2.0
        : std::clamp(centre.x(), board.left + hx, board.right - hx);
    const double cy = 2.0 * hy >= board.height()
        ? (board.top + board.bottom) / 2.0
        : std::clamp(centre.y(), board.top + hy, board.bottom - hy);
    return { cx - hx, cy - hy, cx + hx, cy + hy };
}

ExerciseReach ofMove(const FieldRect& board, const std::vector<Position>& spots,
    const FieldConfiguration& field, const Position& from, const FieldRect& play,
    const Position& to)
{
    const double move = metresBetween(from, to, field);
    // Starts at the move itself, so the start position counts as a neighbour of the target even
    // when there are no other spots.
    double clearance = move;
    for (const Position& spot : spots)
        clearance = std::min(clearance, metresBetween(to, spot, field));
    const double base = baseSize(field);
    const double side = std::max({ 1.3 * move, 4.0 * clearance, base });
    const double viewWidth = std::max(play.width() * field.length(), base);
    const double viewHeight = std::max(play.height() * field.width(), base);
    const double viewFinger = fingerFloorM(1.2 * viewWidth, 1.2 * viewHeight);
    const double squareFinger = fingerFloorM(1.2 * side, 1.2 * side);
    const bool zoom = viewFinger > squareFinger;
    const double finger = zoom ? squareFinger : viewFinger;
    const ExerciseTolerance fieldTolerance = ExerciseTolerance::forField(field);
    // Half the clearance keeps the zone from reaching past the midpoint to the nearest neighbour,
    // unless the finger is larger. The upper bound is raised to the finger because std::clamp
    // needs ordered bounds. On a 105 x 68 m field, a 10 m move with a player 4 m from the target
    // gives a side of 16 m, a square finger of 1.28 m and, when zoomed, a tolerance of 2 m.
    const double tolerance
        = std::clamp(clearance / 2.0, finger, std::max(finger, fieldTolerance.metres));
    const double minMove = std::max(2.0 * finger, bigFieldFloor(field));
    std::optional<FieldRect> area;
    if (zoom) {
        const Position middle { (from.x() + to.x()) / 2.0, (from.y() + to.y()) / 2.0 };
        area = square(middle, field, board, 1.2 * side);
    }
    // Crowded means that the finger alone is wider than half the clearance, so a touch could not
    // tell the target from its neighbour.
    return { ExerciseTolerance { tolerance }, finger, minMove, area, finger > clearance / 2.0 };
}

} // namespace velmora::exercises::reach
