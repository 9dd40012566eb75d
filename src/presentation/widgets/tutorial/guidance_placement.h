#pragma once

#include "presentation/field_editor/tool_settings.h"

#include <QMargins>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace velmora {

// Where the tutorial guidance panel goes, in window pixels. Pure functions; any thread.
namespace guidance_placement {

// The tool rail's width for the window's diagonal and the rail state.
int lateralMenuWidth(LateralMenuState state, QSize window);

// Values fixed once per floating or docked guidance: left edge, width and the resting
// distance of its bottom edge above the window's bottom.
struct Slot {
    int left = 0;
    int width = 0;
    int restingBottom = 0;
    friend bool operator==(const Slot&, const Slot&) = default;
};
Slot slotFor(QSize window, int railWidth, int timelineHeight, bool branchViewOpen);

// Where a panel sits: `top` or `bottom` (distance of its bottom edge above the window's
// bottom) and a height limit. With neither set the panel rests at the slot's bottom.
struct Placement {
    std::optional<int> top;
    std::optional<int> bottom;
    std::optional<int> maxHeight;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The floating guidance kept clear of `clear` (window pixels); `insets` are the system's
// view paddings. Without a rectangle it rests.
Placement floatingPlacement(
    const Slot& slot, int windowHeight, const std::optional<QRect>& clear, QMargins insets = {});

// The docked guidance moved off a watched target that overlaps its default slot, or nothing
// when it keeps the slot.
std::optional<Placement> clearOfTarget(
    const QRect& slot, int windowHeight, const std::optional<QRect>& target, QMargins insets = {});

// The smallest rectangle holding both; the other one when one is absent.
std::optional<QRect> unite(const std::optional<QRect>& a, const std::optional<QRect>& b);

// How far the field must move up so that the objects (canvas points) clear a panel whose top
// edge is `panelTop`, keeping the highest one 46 px below the canvas top; 0 without objects.
double stageLift(const std::vector<QPointF>& objectPoints, double panelTop);

// The gesture hint's side length over a target.
double gestureSizeOverTarget(const QRectF& target);

} // namespace guidance_placement

} // namespace velmora
