/*
 * Works out which part of the canvas an output shows and at what scale. An export takes the
 * authored frame or one derived from the content, and contain fits it to the output size; the
 * community view instead sets the painter's transform directly from numbers in the metadata.
 */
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

namespace CommunityViewTransform {

double rotation(const JsonMap& metadata)
{
    return ViewerFrame::readOr(metadata, "community_view_rotation", 0.0);
}

// Leaves the painter transformed, so a caller that needs the old transform must save it first.
// Returns the scale applied.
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
    // All three are needed; a partial set falls through to the viewport values. Only the width
    // sets the scale: 0.5 of a 1000 wide canvas on an 800 wide target gives 800 / 500 = 1.6.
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
    // Runs before scale and rotate, so the pan is in target units and unaffected by the rotation:
    // pan 0.1, width 1000, zoom 2 and fit 0.8 move it by 160.
    canvas.translate(target.x() + px * W * zoom * fit, target.y() + py * H * zoom * fit);
    canvas.scale(fit * zoom, fit * zoom);
    canvas.rotate(theta * degreesPerRadian);
    // Called last, so it acts on points first: the canvas centre becomes the origin that rotation
    // and zoom turn about.
    canvas.translate(-W / 2, -H / 2);
    return fit * zoom;
}

} // namespace CommunityViewTransform

} // namespace velmora
