/*
 * Sizes the handles drawn on a selected object: create() derives every size from base size and
 * zoom, and equality, hash and text then work on those stored results.
 */
#include "domain/editor/handle_geometry.h"

#include "core/numbers.h"

#include <algorithm>
#include <functional>

namespace velmora {

HandleGeometry HandleGeometry::create(
    QPointF position, HandleType type, double zoom, double baseSize)
{
    HandleGeometry handle;
    handle.type = type;
    handle.position = position;
    handle.zoom = zoom;
    handle.visual = baseSize * zoom;
    // Small handles stay easy to hit: base 8 at zoom 1.5 draws 12 and is touched at 22, expanded;
    // base 20 at zoom 2 gives 40 for both, not expanded.
    handle.touchTarget = std::max(handle.visual, minimumTouchTarget);
    handle.expanded = handle.visual < handle.touchTarget;
    return handle;
}

bool operator==(const HandleGeometry& a, const HandleGeometry& b)
{
    return a.type == b.type && a.position.x() == b.position.x() && a.position.y() == b.position.y()
        && a.zoom == b.zoom && a.visual == b.visual && a.touchTarget == b.touchTarget
        && a.expanded == b.expanded;
}

std::size_t HandleGeometry::hash() const
{
    // Mixes in the fields operator== compares, so equal handles hash alike.
    std::size_t seed = static_cast<std::size_t>(type);
    for (double v : { position.x(), position.y(), zoom, visual, touchTarget })
        seed ^= std::hash<double> {}(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed ^ (expanded ? 1u : 0u);
}

QString HandleGeometry::toString() const
{
    return QStringLiteral("HandleGeometry(%1, (%2, %3), visual: %4px, touch: %5px)")
        .arg(enumText(type), toStringAsFixed(position.x(), 1), toStringAsFixed(position.y(), 1),
            toStringAsFixed(visual, 1), toStringAsFixed(touchTarget, 1));
}

} // namespace velmora
