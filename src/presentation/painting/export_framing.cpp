#include "presentation/painting/export_framing.h"

#include "presentation/painting/frame_fit.h"
#include "presentation/painting/study_framing.h"

#include "core/json.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace ExportFraming {

ViewerFrame defaultFrame(const Strategy& strategy)
{
    const QSizeF canvas = FrameFits::canvasOf(strategy.fieldConfiguration());
    if (const auto authored = ViewerFrame::authoredFromMetadata(strategy.metadata(), canvas))
        return *authored;
    return StudyFraming::derivedFrame(
        StudyFraming::contentBounds(strategy.frames(), strategy.objects(), canvas),
        strategy.metadata(), canvas);
}

PlaybackViewBox contain(const ViewerFrame& frame, QSizeF output)
{
    return PlaybackViewBox { frame.center(), frame.containScale(output), frame.rotation(), {} };
}

} // namespace ExportFraming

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

namespace CommunityViewTransform {

double rotation(const JsonMap& metadata)
{
    return ViewerFrame::readOr(metadata, "community_view_rotation", 0.0);
}

double apply(
    QPainter& canvas, const JsonMap& metadata, QSizeF canvasSize, QPointF target, QSizeF targetSize)
{
    constexpr double degreesPerRadian = 180 / std::numbers::pi;
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    const auto cx = ViewerFrame::read(metadata, "community_view_center_x");
    const auto cy = ViewerFrame::read(metadata, "community_view_center_y");
    auto cw = ViewerFrame::read(metadata, "community_view_width");
    if (cw && !(*cw > 0))
        cw.reset(); // a zero or negative width would give an infinite or mirrored scale
    if (cx && cy && cw) {
        const double s = targetSize.width() / (*cw * W);
        canvas.translate(target);
        canvas.scale(s, s);
        canvas.rotate(rotation(metadata) * degreesPerRadian);
        canvas.translate(-*cx * W, -*cy * H);
        return s;
    }
    double zoom = ViewerFrame::readOr(metadata, "viewport_zoom", 1.0);
    if (!(zoom > 0))
        zoom = 1.0;
    const double px = ViewerFrame::readOr(metadata, "viewport_pan_normalized_x", 0.0);
    const double py = ViewerFrame::readOr(metadata, "viewport_pan_normalized_y", 0.0);
    const double theta = ViewerFrame::readOr(metadata, "viewport_rotation", 0.0);
    const double fit = std::min(targetSize.width() / W, targetSize.height() / H);
    canvas.translate(target.x() + px * W * zoom * fit, target.y() + py * H * zoom * fit);
    canvas.scale(fit * zoom, fit * zoom);
    canvas.rotate(theta * degreesPerRadian);
    canvas.translate(-W / 2, -H / 2);
    return fit * zoom;
}

} // namespace CommunityViewTransform

} // namespace velmora
