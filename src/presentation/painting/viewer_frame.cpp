/*
 * Converts a camera rectangle between three forms: canvas fractions in a play's metadata, canvas
 * pixels in a ViewerFrame, and the editor's pan, rotation and zoom. Loading prefers the authored
 * keys and falls back to the saved viewport; saving divides by the canvas size again. Turning by
 * the rotation leads from canvas to view axes, turning by its negative leads back, and the
 * conversions here depend on that sign. Canvas sizes, extents and zoom are used as divisors
 * without a check, so callers must pass non-zero ones.
 */
#include "presentation/painting/viewer_frame.h"

#include "domain/editor/object_properties.h"

#include "core/json.h"
#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

// A quarter turn takes (1, 0) to (0, 1), which looks clockwise where y points down.
QPointF turned(QPointF p, double a)
{
    const double c = std::cos(a);
    const double s = std::sin(a);
    return QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
}

std::optional<double> ViewerFrame::read(const JsonMap& metadata, const char* key)
{
    return ObjectProperties::number(metadata, key);
}

double ViewerFrame::readOr(const JsonMap& metadata, const char* key, double fallback)
{
    return read(metadata, key).value_or(fallback);
}

double ViewerFrame::roundTo6(double value)
{
    return roundHalfAwayFromZero(value * 1000000.0) / 1000000.0;
}

double ViewerFrame::normalizeAngle(double x)
{
    // Three quarters of a turn, 3 pi / 2, exceeds pi and becomes -pi / 2.
    double m = euclideanMod(x, 2 * std::numbers::pi);
    if (m > std::numbers::pi)
        m -= 2 * std::numbers::pi;
    // Both ends of the range mean the same half turn, so values near either give +pi. A stored
    // 3.141593 lies just above pi and wraps to about -3.1415923; without this step its sign would
    // flip on the next save.
    if (std::fabs(std::fabs(m) - std::numbers::pi) < 0.00001)
        return std::numbers::pi;
    return m;
}

std::optional<ViewerFrame> ViewerFrame::authoredFromMetadata(const JsonMap& metadata, QSizeF canvas)
{
    const auto cx = read(metadata, "viewer_frame_center_x");
    const auto cy = read(metadata, "viewer_frame_center_y");
    const auto w = read(metadata, "viewer_frame_width");
    const auto h = read(metadata, "viewer_frame_height");
    const auto rotation = read(metadata, "viewer_frame_rotation");
    if (!cx || !cy || !w || !h || !rotation)
        return std::nullopt;
    // The limits apply to fractions, before scaling: a width of 32 means 32 canvas widths.
    if (!(*w > 0 && *w <= 32) || !(*h > 0 && *h <= 32) || std::fabs(*cx) > 32
        || std::fabs(*cy) > 32)
        return std::nullopt;
    return ViewerFrame(QPointF(*cx * canvas.width(), *cy * canvas.height()),
        QSizeF(*w * canvas.width(), *h * canvas.height()), *rotation);
}

bool ViewerFrame::hasAuthored(const JsonMap& metadata)
{
    // Validation looks at fractions alone, so a unit canvas gives the same answer as the real one.
    return authoredFromMetadata(metadata, QSizeF(1, 1)).has_value();
}

std::optional<ViewerFrame> ViewerFrame::automaticFromMetadata(
    const JsonMap& metadata, QSizeF canvas)
{
    const auto w = read(metadata, "viewport_view_width");
    const auto h = read(metadata, "viewport_view_height");
    if (!w || !h || !(*w > 0) || !(*h > 0))
        return std::nullopt;
    // Only the size is required. Absent pan, offset and rotation count as 0, which centres an
    // unturned frame on the canvas.
    const double theta = readOr(metadata, "viewport_rotation", 0.0);
    const QPointF c = centerFromPan(canvas, readOr(metadata, "viewport_pan_normalized_x", 0.0),
        readOr(metadata, "viewport_pan_normalized_y", 0.0), theta,
        readOr(metadata, "viewport_view_offset_x", 0.0),
        readOr(metadata, "viewport_view_offset_y", 0.0));
    return ViewerFrame(c, QSizeF(*w * canvas.width(), *h * canvas.height()), theta);
}

std::optional<ViewerFrame> ViewerFrame::fromMetadata(const JsonMap& metadata, QSizeF canvas)
{
    // The choice is all or nothing: one missing or invalid authored key drops the whole authored
    // frame, and the two sets of keys are never mixed.
    if (auto authored = authoredFromMetadata(metadata, canvas))
        return authored;
    return automaticFromMetadata(metadata, canvas);
}

QPointF ViewerFrame::centerFromPan(
    QSizeF canvas, double panX, double panY, double theta, double offsetX, double offsetY)
{
    // With a 1000 x 500 canvas, panX 0.1 and a quarter turn, a is -100 and the centre moves from
    // (500, 250) to (500, 350).
    const double a = (offsetX - panX) * canvas.width();
    const double b = (offsetY - panY) * canvas.height();
    return QPointF(canvas.width() / 2 + a * std::cos(theta) + b * std::sin(theta),
        canvas.height() / 2 - a * std::sin(theta) + b * std::cos(theta));
}

ViewerFrame ViewerFrame::fromEditorView(
    QSizeF canvas, QSizeF viewport, QPointF pan, const QRectF& window, double rotation, double zoom)
{
    const QPointF viewportCenter(viewport.width() / 2, viewport.height() / 2);
    // Undoes the pan, then the zoom, then the turn. With a full window, pan (100, 0), zoom 2 and
    // no rotation, v is (-50, 0), so the centre lies 50 canvas pixels left of the middle.
    const QPointF v = (window.center() - viewportCenter - pan) / zoom;
    const QPointF canvasCenter(canvas.width() / 2, canvas.height() / 2);
    return ViewerFrame(canvasCenter + turned(v, -rotation), window.size() / zoom, rotation);
}

JsonMap ViewerFrame::toAuthoredMetadata(QSizeF canvas) const
{
    return JsonMap(Json { { "viewer_frame_center_x", roundTo6(m_center.x() / canvas.width()) },
        { "viewer_frame_center_y", roundTo6(m_center.y() / canvas.height()) },
        { "viewer_frame_width", roundTo6(m_extent.width() / canvas.width()) },
        { "viewer_frame_height", roundTo6(m_extent.height() / canvas.height()) },
        { "viewer_frame_rotation", roundTo6(normalizeAngle(m_rotation)) } });
}

JsonMap ViewerFrame::toCommunityMetadata(QSizeF canvas) const
{
    // Unlike the authored form, these values are neither rounded nor normalized, and the height is
    // left out, so this map alone cannot restore the extent.
    return JsonMap(Json { { "community_view_center_x", m_center.x() / canvas.width() },
        { "community_view_center_y", m_center.y() / canvas.height() },
        { "community_view_width", m_extent.width() / canvas.width() },
        { "community_view_rotation", m_rotation } });
}

double ViewerFrame::containScale(QSizeF size) const
{
    // The smaller ratio keeps the whole extent visible: 400 x 200 in 800 x 600 gives min(2, 3) =
    // 2.
    return std::min(size.width() / m_extent.width(), size.height() / m_extent.height());
}

QSizeF ViewerFrame::fieldSpan() const
{
    // Absolute values make the upright bounding box the same for either turning direction; 400 x
    // 200 at a quarter turn spans 200 x 400.
    const double c = std::fabs(std::cos(m_rotation));
    const double s = std::fabs(std::sin(m_rotation));
    const double w = m_extent.width();
    const double h = m_extent.height();
    return QSizeF(w * c + h * s, w * s + h * c);
}

bool ViewerFrame::holdsAll(const std::vector<QPointF>& points) const
{
    const double c = std::cos(m_rotation);
    const double s = std::sin(m_rotation);
    for (const QPointF& p : points) {
        const QPointF d = p - m_center;
        // Each offset is turned into the frame's own axes and compared with half the extent, with
        // 0.01 canvas pixel of slack for rounding. The negated comparisons make a NaN coordinate
        // fail; an empty list passes.
        if (!(std::fabs(d.x() * c - d.y() * s) <= m_extent.width() / 2 + 0.01)
            || !(std::fabs(d.x() * s + d.y() * c) <= m_extent.height() / 2 + 0.01))
            return false;
    }
    return true;
}

EditorView ViewerFrame::toEditorView(QSizeF canvas, QSizeF viewport, const QRectF& window) const
{
    // Inverse of fromEditorView when window and extent share an aspect ratio. Otherwise the centre
    // survives but the extent grows: 400 x 200 in an 800 x 600 window comes back as 400 x 300.
    const double zoom = containScale(window.size());
    const QPointF rotated
        = turned(m_center - QPointF(canvas.width() / 2, canvas.height() / 2), m_rotation);
    const QPointF pan
        = (window.center() - QPointF(viewport.width() / 2, viewport.height() / 2)) - rotated * zoom;
    return { pan, m_rotation, zoom };
}

QString ViewerFrame::toString() const
{
    return QStringLiteral("ViewerFrame(center: Offset(%1, %2), extent: Size(%3, %4), rotation: %5)")
        .arg(formatDouble(m_center.x()), formatDouble(m_center.y()), formatDouble(m_extent.width()),
            formatDouble(m_extent.height()), formatDouble(m_rotation));
}

} // namespace velmora
