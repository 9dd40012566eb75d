/*
 * Computes how the field is placed in an output: which canvas point is the centre, at what scale
 * and rotation, and at which output point (the anchor) that centre lands. The resolve function
 * picks one of the framings and builds the view box from the output size, the metadata and the
 * canvas size. The result maps points both ways with toCanvas and toField, can be narrowed onto a
 * rectangle with focusedOn, and can be blended with another box by lerp. Without an anchor, the
 * centre lands in the middle of the output.
 */
#include "presentation/painting/player_framing.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A zoom or width that is not finite and above 0 would give an infinite, zero or mirrored
// scale: it counts as absent.
std::optional<double> positive(const JsonMap& metadata, const char* key)
{
    const std::optional<double> value = ViewerFrame::read(metadata, key);
    return value && *value > 0 ? value : std::nullopt;
}

PlaybackViewBox community(QSizeF output, const JsonMap& metadata, QSizeF canvas)
{
    const QSizeF box = PlaybackViewBox::communityBox(output);
    const double W = canvas.width();
    const double H = canvas.height();
    PlaybackViewBox result;
    const auto cx = ViewerFrame::read(metadata, "community_view_center_x");
    const auto cy = ViewerFrame::read(metadata, "community_view_center_y");
    const auto cw = positive(metadata, "community_view_width");
    // The explicit view counts only when both centre coordinates and a positive width are there;
    // otherwise all three are ignored and the viewport's zoom, pan and rotation decide.
    if (cx && cy && cw) {
        result.center = QPointF(*cx * W, *cy * H);
        // The width is a fraction of the canvas width: with a box 607.5 wide, a canvas 1000 wide
        // and a stored width of 0.5, the scale is 607.5 / 500 = 1.215.
        result.scale = box.width() / (*cw * W);
        result.rotation = ViewerFrame::readOr(metadata, "community_view_rotation", 0.0);
        return result;
    }
    const double zoom = positive(metadata, "viewport_zoom").value_or(1.0);
    const double theta = ViewerFrame::readOr(metadata, "viewport_rotation", 0.0);
    result.scale = std::min(box.width() / W, box.height() / H) * zoom;
    result.center = ViewerFrame::centerFromPan(canvas,
        ViewerFrame::readOr(metadata, "viewport_pan_normalized_x", 0.0),
        ViewerFrame::readOr(metadata, "viewport_pan_normalized_y", 0.0), theta);
    result.rotation = theta;
    return result;
}

PlaybackViewBox authorViewport(QSizeF output, const JsonMap& metadata, QSizeF canvas,
    QMarginsF insets, const std::optional<StudyFramingContext>& study)
{
    // A frame in the metadata or content bounds in the study context hands over to the study
    // framing, with these insets put into its context; an empty context stands in when there is
    // none.
    if (ViewerFrame::fromMetadata(metadata, canvas) || (study && study->contentBounds))
        return StudyFraming::resolve(
            output, study.value_or(StudyFramingContext {}).withInsets(insets), metadata, canvas);
    const double theta = ViewerFrame::readOr(metadata, "viewport_rotation", 0.0);
    PlaybackViewBox result;
    result.center = ViewerFrame::centerFromPan(canvas,
        ViewerFrame::readOr(metadata, "viewport_pan_normalized_x", 0.0),
        ViewerFrame::readOr(metadata, "viewport_pan_normalized_y", 0.0), theta,
        ViewerFrame::readOr(metadata, "viewport_view_offset_x", 0.0),
        ViewerFrame::readOr(metadata, "viewport_view_offset_y", 0.0));
    // The scale here ignores the output size: a zoom of 1 gives 0.25. The floor keeps it above
    // zero, since toField divides by it and lerp takes a ratio of scales.
    result.scale = std::max(ViewerFrame::readOr(metadata, "viewport_zoom", 1.0), 0.000001) / 4;
    result.rotation = theta;
    return result;
}

PlaybackViewBox fitField(QSizeF output, QSizeF canvas)
{
    PlaybackViewBox result;
    result.center = QPointF(canvas.width() / 2, canvas.height() / 2);
    // The smaller ratio keeps the whole canvas visible, leaving spare room along the other axis.
    result.scale = std::min(output.width() / canvas.width(), output.height() / canvas.height());
    return result;
}

QString pointText(QPointF p)
{
    return QStringLiteral("Offset(%1, %2)").arg(formatDouble(p.x()), formatDouble(p.y()));
}

} // namespace

QSizeF PlaybackViewBox::communityBox(QSizeF output)
{
    // The largest box of ratio 0.5625 inside the output: 1920 by 1080 is too wide and gives 607.5
    // by 1080, while 450 by 1000 keeps its width and gives 450 by 800.
    if (output.width() / output.height() > 0.5625)
        return QSizeF(0.5625 * output.height(), output.height());
    return QSizeF(output.width(), output.width() / 0.5625);
}

PlaybackViewBox PlaybackViewBox::resolve(QSizeF output, PlayerFraming framing,
    const JsonMap& metadata, QSizeF canvas, QMarginsF safeInsets,
    const std::optional<StudyFramingContext>& study)
{
    switch (framing) {
    case PlayerFraming::community:
        return community(output, metadata, canvas);
    case PlayerFraming::authorViewport:
        return authorViewport(output, metadata, canvas, safeInsets, study);
    case PlayerFraming::fitField:
        return fitField(output, canvas);
    case PlayerFraming::study:
        // The study context is passed on as given; safeInsets matter only to the author viewport.
        return StudyFraming::resolve(
            output, study.value_or(StudyFramingContext {}), metadata, canvas);
    }
    return fitField(output, canvas);
}

QPointF PlaybackViewBox::anchorIn(QSizeF output) const
{
    return anchor.value_or(QPointF(output.width() / 2, output.height() / 2));
}

QPointF PlaybackViewBox::toCanvas(QPointF p, QSizeF output) const
{
    return anchorIn(output) + turned(p - center, rotation) * scale;
}

QPointF PlaybackViewBox::toField(QPointF q, QSizeF output) const
{
    // Undoes toCanvas in reverse order: anchor, scale, rotation, then centre. The scale must not
    // be zero.
    return center + turned((q - anchorIn(output)) / scale, -rotation);
}

PlaybackViewBox PlaybackViewBox::focusedOn(
    const QRectF& rect, QSizeF output, QMarginsF insets) const
{
    const double availableW = std::max(output.width() - insets.left() - insets.right(), 1.0);
    const double availableH = std::max(output.height() - insets.top() - insets.bottom(), 1.0);
    const double c = std::fabs(std::cos(rotation));
    const double s = std::fabs(std::sin(rotation));
    // Size of the upright box around the rotated rectangle: 200 by 100 at a quarter turn needs 100
    // by 200. The floor avoids dividing by zero for an empty rectangle.
    const double rw = std::max(rect.width() * c + rect.height() * s, 0.000001);
    const double rh = std::max(rect.width() * s + rect.height() * c, 0.000001);
    const double fit = std::min(availableW / rw, availableH / rh);
    // Focusing only ever zooms in; a rectangle that would need the same or a smaller scale leaves
    // the view unchanged.
    if (!(fit > scale))
        return *this;
    return PlaybackViewBox { rect.center(), fit, rotation,
        QPointF(insets.left() + availableW / 2, insets.top() + availableH / 2) };
}

PlaybackViewBox PlaybackViewBox::lerp(
    const PlaybackViewBox& a, const PlaybackViewBox& b, QSizeF output, double t)
{
    // The ends return the boxes themselves, so a missing anchor stays missing there; in between,
    // the anchor is always set.
    if (t <= 0 || a == b)
        return a;
    if (t >= 1)
        return b;
    const QPointF fromAnchor = a.anchorIn(output);
    const QPointF toAnchor = b.anchorIn(output);
    // The scale moves by equal ratios, so zooming looks even: from 1 to 4, halfway is 2 and not
    // 2.5. Both scales must be positive.
    return PlaybackViewBox { a.center + (b.center - a.center) * t,
        a.scale * std::pow(b.scale / a.scale, t), a.rotation + (b.rotation - a.rotation) * t,
        fromAnchor + (toAnchor - fromAnchor) * t };
}

QString PlaybackViewBox::toString() const
{
    return QStringLiteral("PlaybackViewBox(center: %1, scale: %2, rotation: %3, anchor: %4)")
        .arg(pointText(center), formatDouble(scale), formatDouble(rotation),
            anchor ? pointText(*anchor) : QStringLiteral("null"));
}

} // namespace velmora
