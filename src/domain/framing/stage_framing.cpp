/*
 * Works out which part of the canvas a view should show so that a set of positions sits in its
 * middle, and writes the result out as metadata. The padded bounding box is what is framed, and
 * the view is that box enlarged by 1.08 across and 1.3 down; toMetadata divides by the same
 * factors to get the box back, so both places must change together.
 */
#include "domain/framing/stage_framing.h"

#include <algorithm>
#include <cmath>

namespace velmora {

// Positions (0.2, 0.4) and (0.6, 0.5) give extents 0.6 and 0.3, the latter raised to 0.5, so the
// view is 0.648 by 0.65 with pan 0.1 and 0.05.
StageFraming StageFraming::around(const std::vector<Position>& positions)
{
    bool any = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const Position& p : positions) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        if (!any) {
            minX = maxX = p.x();
            minY = maxY = p.y();
            any = true;
            continue;
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    if (!any)
        return StageFraming {};
    const double extentX = std::clamp(maxX - minX + 0.2, 0.5, 1.0);
    const double extentY = std::clamp(maxY - minY + 0.2, 0.5, 1.0);
    return StageFraming { 0.5 - (minX + maxX) / 2, 0.5 - (minY + maxY) / 2, extentX * 1.08,
        extentY * 1.3 };
}

JsonMap StageFraming::toMetadata() const
{
    return JsonMap(
        Json { { "viewport_pan_normalized_x", panX }, { "viewport_pan_normalized_y", panY },
            { "viewport_rotation", 0.0 }, { "viewport_view_width", viewWidth },
            { "viewport_view_height", viewHeight }, { "viewer_frame_center_x", 0.5 - panX },
            { "viewer_frame_center_y", 0.5 - panY }, { "viewer_frame_width", viewWidth / 1.08 },
            { "viewer_frame_height", viewHeight / 1.3 }, { "viewer_frame_rotation", 0.0 } });
}

} // namespace velmora
