/*
 * Computes where a guidance panel sits so that it stays off the thing it explains. A resting slot
 * is worked out from the window, and a rectangle to avoid then turns it into a placement that pins
 * either the top or the bottom edge and limits the height. Separate helpers merge rectangles, lift
 * the canvas content above a panel and size the gesture hint. Nothing is stored between calls.
 */
#include "presentation/widgets/tutorial/guidance_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::guidance_placement {

namespace {
constexpr int gap = 16;
// Below this much room on either side the panel gives up avoiding the target and takes the top.
constexpr int minimumRoom = 260;
// The docked panel goes below a target when this much room is left there.
constexpr int dockedRoomBelow = 150;
// How much of the target's top the panel may cover when there is no room.
constexpr int allowedOverlap = 84;
constexpr double objectMargin = 46.0;
} // namespace

int lateralMenuWidth(LateralMenuState state, QSize window)
{
    // The diagonal decides, not the width: 1200 x 500 measures exactly 1300 and already counts as
    // large.
    const bool large = std::hypot(double(window.width()), double(window.height())) >= 1300.0;
    switch (state) {
    case LateralMenuState::expanded:
        return large ? 200 : 170;
    case LateralMenuState::collapsed:
        return large ? 64 : 56;
    case LateralMenuState::hidden:
        break;
    }
    return 32;
}

Slot slotFor(QSize window, int railWidth, int timelineHeight, bool branchViewOpen)
{
    Slot slot;
    slot.left = railWidth + 12;
    // The panel's right edge aims at 65 % of the window. With a rail of 64, a 1000 wide window
    // gives 650 - 76 = 574, cut to 360.
    const double width = window.width() * 0.65 - slot.left;
    slot.width = int(std::clamp(width, 240.0, 360.0));
    slot.restingBottom
        = timelineHeight + 32 + (branchViewOpen ? int(std::round(0.38 * window.height())) : 0);
    return slot;
}

Placement floatingPlacement(
    const Slot& slot, int windowHeight, const std::optional<QRect>& clear, QMargins insets)
{
    Placement placement;
    if (!clear) {
        placement.bottom = slot.restingBottom;
        return placement;
    }
    const int top = clear->top();
    // Not QRect::bottom(), which is one pixel less than y + height.
    const int bottom = clear->y() + clear->height();
    const int topMargin = insets.top() + gap;
    const int roomAbove = top - topMargin;
    const int roomBelow = windowHeight - insets.bottom() - bottom - gap;
    // In an 800 high window without insets, a target from 200 to 560 leaves 184 above and 224
    // below, so the panel starts at 16 and may reach 284, covering 84 of the target.
    if (std::max(roomAbove, roomBelow) < minimumRoom) {
        placement.top = topMargin;
        placement.maxHeight = std::max(0, top + allowedOverlap - topMargin);
    } else if (roomAbove >= roomBelow) {
        placement.bottom = windowHeight - top + gap;
        placement.maxHeight = roomAbove;
    } else {
        placement.top = bottom + gap;
        placement.maxHeight = roomBelow;
    }
    return placement;
}

std::optional<Placement> clearOfTarget(
    const QRect& slot, int windowHeight, const std::optional<QRect>& target, QMargins insets)
{
    if (!target)
        return std::nullopt;
    const QRect& r = *target;
    const int rBottom = r.y() + r.height();
    const int sBottom = slot.y() + slot.height();
    const int rRight = r.x() + r.width();
    const int sRight = slot.x() + slot.width();
    // Strict comparisons: rectangles that merely touch do not overlap, and the slot is kept.
    const bool overlaps
        = r.x() < sRight && rRight > slot.x() && r.y() < sBottom && rBottom > slot.y();
    if (!overlaps)
        return std::nullopt;
    Placement placement;
    const int below = windowHeight - insets.bottom() - rBottom - gap;
    if (below >= dockedRoomBelow) {
        placement.top = rBottom + gap;
        placement.maxHeight = below;
        return placement;
    }
    const int above = r.y() - (insets.top() + gap);
    // Too little room below for the preferred spot: the larger side wins, and a tie goes above.
    if (below <= above) {
        placement.bottom = windowHeight - r.y() + gap;
        placement.maxHeight = std::max(above, 0);
        return placement;
    }
    placement.top = rBottom + gap;
    placement.maxHeight = std::max(below, 0);
    return placement;
}

std::optional<QRect> unite(const std::optional<QRect>& a, const std::optional<QRect>& b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return a->united(*b);
}

double stageLift(const std::vector<QPointF>& objectPoints, double panelTop)
{
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (const QPointF& point : objectPoints) {
        if (!std::isfinite(point.y()))
            continue;
        any = true;
        minY = std::min(minY, point.y());
        maxY = std::max(maxY, point.y());
    }
    if (!any)
        return 0.0;
    double lift = maxY - (panelTop - objectMargin);
    if (lift <= 0.0)
        return 0.0;
    // The lift stops before the highest point comes nearer than the margin to the canvas top.
    // Points at 120 and 600 with a panel at 500 ask for 146 but get 74.
    const double highestAllowed = minY - objectMargin;
    if (lift >= highestAllowed)
        lift = highestAllowed > 0.0 ? highestAllowed : 0.0;
    return lift;
}

double gestureSizeOverTarget(const QRectF& target)
{
    return std::clamp(std::min(target.width(), target.height()) / 0.27, 64.0, 280.0);
}

} // namespace velmora::guidance_placement
