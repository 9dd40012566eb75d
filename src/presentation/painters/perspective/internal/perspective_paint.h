#pragma once

// Small drawing helpers shared by the 3D view's stages and object renderers.

#include "activities/core/argb_color.h"
#include "core/json.h"
#include "data/models/json_map.h"
#include "data/models/position.h"
#include "presentation/painters/perspective/internal/perspective_coverage.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace velmora::perspective {

constexpr double twoPi = 6.283185307179586;

// Screen points further out than this come only from absurd field coordinates (kilometres off
// the field, as a shared play may carry); the raster engine cannot fill, clip or stroke them in
// reasonable time, so what reaches them is left out.
constexpr double screenLimit = 1e7;

inline bool isSane(QPointF p)
{
    return std::fabs(p.x()) < screenLimit && std::fabs(p.y()) < screenLimit;
}

inline bool isSane(const QPolygonF& polygon)
{
    return std::all_of(polygon.begin(), polygon.end(), [](QPointF p) { return isSane(p); });
}

// True when the segment a -> b lies wholly beyond one side of a view of that size by more than
// `margin`: a stroke of half that width along it paints nothing in the view.
inline bool beyondView(QPointF a, QPointF b, QSizeF size, double margin)
{
    return std::max(a.x(), b.x()) < -margin || std::min(a.x(), b.x()) > size.width() + margin
        || std::max(a.y(), b.y()) < -margin || std::min(a.y(), b.y()) > size.height() + margin;
}

inline Position lerp(const Position& a, const Position& b, double t)
{
    return { a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()) };
}

// The length of a screen vector. Screen points here are sane (well under 1e7), so the squares
// cannot overflow, and this is several times cheaper than std::hypot.
inline double lengthOf(QPointF d)
{
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

inline double cross(QPointF a, QPointF b, QPointF c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

// 1 when a polygon's points run with positive signed area in screen coordinates, else -1.
inline double windingSign(const QPolygonF& polygon)
{
    double area = 0;
    const qsizetype n = polygon.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % n];
        area += a.x() * b.y() - b.x() * a.y();
    }
    return area >= 0 ? 1.0 : -1.0;
}

// The colour with its alpha replaced (never multiplied) by an opacity.
inline QColor withOpacity(int64_t argb, double opacity)
{
    QColor color = argbColor(argb);
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

// The colour's HSL lightness scaled and clamped to 0..1; its alpha kept.
inline QColor scaledLightness(int64_t argb, double factor)
{
    const QColor hsl = argbColor(argb).toHsl();
    const float lightness = static_cast<float>(std::clamp(hsl.lightnessF() * factor, 0.0, 1.0));
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

// Red, green and blue scaled by a shade and clamped; the alpha is the opacity.
inline QColor shaded(int64_t argb, double k, double opacity)
{
    const QColor base = argbColor(argb);
    const auto channel
        = [k](int c) { return std::clamp(static_cast<int>(std::round(c * k)), 0, 255); };
    QColor result(channel(base.red()), channel(base.green()), channel(base.blue()));
    result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

// A pen of the view: a fixed screen width, round cap and miter join unless told.
inline QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::RoundCap,
    Qt::PenJoinStyle join = Qt::MiterJoin)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(join);
    return pen;
}

// A part of the screen that an opaque figure is sure to paint over whatever lies under it: a
// convex outline, counted only below a given row.
class OpaqueCover {
public:
    OpaqueCover(QPolygonF hull, double below)
        : m_hull(std::move(hull))
    {
        const qsizetype n = m_hull.size();
        const double side = windingSign(m_hull);
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF a = m_hull[i];
            const QPointF b = m_hull[(i + 1) % n];
            const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
            if (!(length > 0))
                continue;
            const QPointF inward = QPointF(a.y() - b.y(), b.x() - a.x()) * (side / length);
            m_edges.push_back({ inward, inward.x() * a.x() + inward.y() * a.y() });
        }
        const QRectF bounds = m_hull.boundingRect();
        // Most rectangles asked about lie clear of the outline's bounds: those are turned away
        // by four comparisons before the edges are looked at. An outline of fewer than three
        // points covers nothing, and a NaN bound turns every rectangle away.
        const double none = std::numeric_limits<double>::quiet_NaN();
        const bool shape = n >= 3;
        m_top = shape ? below + margin : none;
        m_left = shape ? bounds.left() + margin : none;
        m_right = shape ? bounds.right() - margin : none;
        m_bottom = shape ? bounds.bottom() - margin : none;
    }

    const QPolygonF& hull() const { return m_hull; }

    // True when the rectangle lies inside the outline, clear of its antialiased edge, and below
    // the row.
    bool covers(const QRectF& rect) const
    {
        if (!(rect.top() > m_top) || !(rect.left() >= m_left) || !(rect.right() <= m_right)
            || !(rect.bottom() <= m_bottom))
            return false;
        return insideEdges(rect);
    }

private:
    static constexpr double margin = 1.5;

    // Kept out of line, so that the turning away above inlines into the callers' loops.
    Q_NEVER_INLINE bool insideEdges(const QRectF& rect) const
    {
        // Against each edge only the corner nearest to it counts.
        for (const Edge& edge : m_edges) {
            const double x = edge.inward.x() >= 0 ? rect.left() : rect.right();
            const double y = edge.inward.y() >= 0 ? rect.top() : rect.bottom();
            if (!(edge.inward.x() * x + edge.inward.y() * y - edge.offset >= margin))
                return false;
        }
        return true;
    }

    struct Edge {
        QPointF inward; // unit normal into the outline
        double offset; // inside where inward . p >= offset
    };
    QPolygonF m_hull;
    double m_top;
    double m_left;
    double m_right;
    double m_bottom;
    std::vector<Edge> m_edges;
};

// The covers of what is painted after a shape, and those of its own figure painted after it:
// a fill wholly under any of them would not show, so it is left out.
struct LaterCovers {
    std::span<const OpaqueCover> covers;
    std::span<const OpaqueCover> own = {};

    LaterCovers withOwn(const OpaqueCover* cover) const
    {
        return { covers, cover ? std::span(cover, 1) : std::span<const OpaqueCover>() };
    }
    LaterCovers withOwn(std::span<const OpaqueCover> mine) const { return { covers, mine }; }

    bool hide(const QRectF& rect) const
    {
        for (const OpaqueCover& cover : own) {
            if (cover.covers(rect))
                return true;
        }
        for (const OpaqueCover& cover : covers) {
            if (cover.covers(rect))
                return true;
        }
        return false;
    }

    bool empty() const { return covers.empty() && own.empty(); }
};

// Points of a polygon being cut: the facets and strips of this view have a handful, kept off
// the heap.
using BandPoints = QVarLengthArray<QPointF, 24>;

// The part of a polygon on one side of a row (or a column when `columns` is set), written to
// `out` (Sutherland-Hodgman).
template<bool columns>
inline void clipToSide(
    const QPointF* in, qsizetype n, double bound, bool keepAbove, BandPoints& out)
{
    out.clear();
    if (n == 0)
        return;
    const auto along = [](QPointF p) { return columns ? p.x() : p.y(); };
    const auto inside
        = [&](QPointF p) { return keepAbove ? along(p) >= bound : along(p) <= bound; };
    // Each point's side is found once; the edges run from each point to the next, the last back
    // to the first.
    const bool firstIn = inside(in[0]);
    QPointF a = in[0];
    bool aIn = firstIn;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF b = in[i + 1 == n ? 0 : i + 1];
        const bool bIn = i + 1 == n ? firstIn : inside(b);
        if (aIn)
            out.append(a);
        if (aIn != bIn) {
            const double t = (bound - along(a)) / (along(b) - along(a));
            const QPointF c = a + (b - a) * t;
            out.append(columns ? QPointF(bound, c.y()) : QPointF(c.x(), bound));
        }
        a = b;
        aIn = bIn;
    }
}

// The part of a polygon between two rows, or between two columns when `columns` is set,
// written to `out`.
inline void clipToBand(
    const QPointF* points, qsizetype n, double low, double high, bool columns, BandPoints& out)
{
    BandPoints first;
    if (columns) {
        clipToSide<true>(points, n, low, true, first);
        clipToSide<true>(first.constData(), first.size(), high, false, out);
    } else {
        clipToSide<false>(points, n, low, true, first);
        clipToSide<false>(first.constData(), first.size(), high, false, out);
    }
}

// About how many spans the rasteriser makes for a polygon lying between two rows. Antialiased:
// one inside each row, and along each edge one per pixel it passes and one per row it crosses.
// A convex polygon filled without antialiasing makes one per row.
inline double spanEstimate(
    const QPointF* points, qsizetype n, double top, double bottom, bool smooth = true)
{
    double spans = bottom - top;
    if (!smooth)
        return spans;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1 == n ? 0 : i + 1];
        const double y0 = std::max(std::min(a.y(), b.y()), top);
        const double y1 = std::min(std::max(a.y(), b.y()), bottom);
        if (y1 < y0)
            continue;
        const double dy = std::fabs(b.y() - a.y());
        const double dx = std::fabs(b.x() - a.x());
        spans += (dy > 0 ? dx * (y1 - y0) / dy : dx) + (y1 - y0) + 1;
    }
    return spans;
}

// The bounds of points, as QPolygonF::boundingRect gives them.
inline QRectF boundsOf(const QPointF* points, qsizetype count)
{
    if (count == 0)
        return {};
    double left = points[0].x();
    double right = left;
    double top = points[0].y();
    double bottom = top;
    for (qsizetype i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

inline QRectF boundsOf(const BandPoints& points)
{
    return boundsOf(points.constData(), points.size());
}

// Fills a polygon in the current brush, a large one in bands of rows. The raster engine hands
// every fill of more than about a hundred spans to its thread pool and waits for it; for the
// small shapes of this view that hand-over costs far more than the filling, and on a busy
// machine it dominates the frame. Bands cut on whole device rows tile exactly; each is made
// low enough to stay under that count, down to a few rows, and then cut into a few columns (a
// flat edge crossing a band makes a span per pixel it passes). Shapes so large that more cuts
// would cost more fills than the hand-over saves are left to it. The cuts are made on the
// shape's device points, so a scaled canvas (a screen of another pixel ratio, a layer drawn at
// device scale) is cut on its own rows too. Parts of the shape under `hidden` are left out,
// down to a band of rows.
inline void drawPolygonInBands(QPainter& canvas, const QPolygonF& polygon, bool convex,
    Qt::FillRule rule = Qt::OddEvenFill, const LaterCovers& hidden = {})
{
    constexpr double spanBudget = 90;
    constexpr int tallestBand = 32;
    // Without antialiasing a convex shape makes one span per row.
    constexpr int tallestAliasedBand = 88;
    constexpr int lowestBand = 4;
    if (!hidden.empty() && hidden.hide(polygon.boundingRect()))
        return;
    const auto drawWhole = [&] {
        if (convex)
            canvas.drawConvexPolygon(polygon);
        else
            canvas.drawPolygon(polygon, rule);
    };
    const QTransform t = canvas.combinedTransform();
    const double sx = t.m11();
    const double sy = t.m22();
    const QPaintDevice* device = canvas.device();
    if (t.type() > QTransform::TxScale || !(std::fabs(sx) > 0) || !(std::fabs(sy) > 0)
        || device == nullptr) {
        drawWhole();
        return;
    }
    const double dx = t.dx();
    const double dy = t.dy();
    const bool identity = t.type() == QTransform::TxNone;
    // Counted as antialiased unless one span per row is sure.
    const bool smoothFill = !convex || canvas.testRenderHint(QPainter::Antialiasing);
    // A device rectangle in the canvas's own coordinates, where the covers lie.
    const auto hiddenPart = [&](const QRectF& rect) {
        return !hidden.empty()
            && hidden.hide(QRectF(QPointF((rect.left() - dx) / sx, (rect.top() - dy) / sy),
                QPointF((rect.right() - dx) / sx, (rect.bottom() - dy) / sy))
                               .normalized());
    };
    // A part cut on device rows goes back through the canvas's own transform.
    BandPoints logical;
    const auto drawPart = [&](const BandPoints& part) {
        if (hiddenPart(boundsOf(part)))
            return;
        const QPointF* points = part.constData();
        if (!identity) {
            logical.resize(part.size());
            for (qsizetype i = 0; i < part.size(); ++i)
                logical[i] = QPointF((part[i].x() - dx) / sx, (part[i].y() - dy) / sy);
            points = logical.constData();
        }
        if (convex)
            canvas.drawConvexPolygon(points, static_cast<int>(part.size()));
        else
            canvas.drawPolygon(points, static_cast<int>(part.size()), rule);
    };
    BandPoints points(polygon.size());
    for (qsizetype i = 0; i < polygon.size(); ++i)
        points[i] = QPointF(polygon[i].x() * sx + dx, polygon[i].y() * sy + dy);
    const QRectF bounds = boundsOf(points);
    // Only the pixels of the target are cut: a shape reaching far off it costs no more bands. A
    // widget gives its size in logical pixels, an image in device pixels: the larger reading
    // covers both.
    const double ratio = std::max(1.0, device->devicePixelRatio());
    const QRectF target(-1, -1, device->width() * ratio + 2, device->height() * ratio + 2);
    const QRectF rows = bounds & target;
    if (rows.isEmpty()) {
        drawWhole();
        return;
    }
    // What lies beside the target makes no spans.
    BandPoints shape;
    if (bounds.left() < target.left() || bounds.right() > target.right())
        clipToBand(points.constData(), points.size(), target.left(), target.right(), true, shape);
    else
        shape = points;
    const double allSpans
        = spanEstimate(shape.constData(), shape.size(), rows.top(), rows.bottom(), smoothFill);
    if (allSpans < spanBudget) {
        drawWhole();
        return;
    }
    const int top = static_cast<int>(std::floor(rows.top()));
    const int bottom = static_cast<int>(std::ceil(rows.bottom()));
    const QRectF across = boundsOf(shape);
    const int tallest = smoothFill ? tallestBand : tallestAliasedBand;
    // Each band starts at the height its neighbour above fitted, the first at the shape's mean
    // spans per row, so that a band is seldom cut twice.
    const auto fittedTo = [&](double spansPerRow) {
        return std::clamp(
            static_cast<int>(0.9 * spanBudget / std::max(spansPerRow, 1e-9)), lowestBand, tallest);
    };
    int start = fittedTo(allSpans / std::max(1.0, rows.height()));
    BandPoints part;
    BandPoints lower;
    BandPoints tile;
    for (int y = top; y < bottom;) {
        int height = std::min(start, bottom - y);
        // A band wholly under a cover needs no cutting.
        if (hiddenPart(QRectF(across.left(), y, across.width(), height))) {
            y += height;
            continue;
        }
        clipToBand(shape.constData(), shape.size(), y, y + height, false, part);
        double spans = spanEstimate(part.constData(), part.size(), y, y + height, smoothFill);
        while (height > lowestBand && spans >= spanBudget) {
            // Lowered to the spans it makes per row, with room for the edges' own: as few bands
            // as the count allows.
            const int fitted = static_cast<int>(height * 0.9 * spanBudget / spans);
            height = std::max(lowestBand, std::min(height / 2 + height / 4, fitted));
            clipToBand(part.constData(), part.size(), y, y + height, false, lower);
            part = lower;
            spans = spanEstimate(part.constData(), part.size(), y, y + height, smoothFill);
        }
        // The next band may grow back where this one runs out of spans.
        start = spans > 0 ? std::max(height, fittedTo(spans / height)) : tallest;
        if (part.size() < 3)
            spans = 0;
        if (spans >= spanBudget && spans < 16 * spanBudget) {
            // A band crossed by an edge that runs nearly flat: cut across as well, into a few
            // columns of whole pixels.
            const QRectF extent = boundsOf(part) & target;
            const int left = static_cast<int>(std::floor(extent.left()));
            const int right = static_cast<int>(std::ceil(extent.right()));
            const int columns = static_cast<int>(std::ceil(spans / (0.75 * spanBudget)));
            const int width = std::max(1, (right - left + columns - 1) / columns);
            for (int x = left; x < right; x += width) {
                clipToBand(part.constData(), part.size(), x, x + width, true, tile);
                if (tile.size() >= 3)
                    drawPart(tile);
            }
        } else if (part.size() >= 3) {
            drawPart(part);
        }
        y += height;
    }
}

inline void fillPolygon(
    QPainter& canvas, const QPolygonF& polygon, const QColor& color, const LaterCovers& hidden = {})
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    drawPolygonInBands(canvas, polygon, false, Qt::OddEvenFill, hidden);
}

// Fills a path as polygons (overlapping parts filled once), in bands when tall.
inline void fillPath(
    QPainter& canvas, const QPainterPath& path, const QBrush& brush, const LaterCovers& hidden = {})
{
    if (!hidden.empty() && hidden.hide(path.controlPointRect()))
        return;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(brush);
    for (const QPolygonF& polygon : path.toFillPolygons())
        drawPolygonInBands(canvas, polygon, false, path.fillRule(), hidden);
}

// Strokes a path as the fill of its outline (made once), in bands when tall.
inline void strokePath(
    QPainter& canvas, const QPainterPath& path, const QPen& pen, const LaterCovers& hidden = {})
{
    if (pen.style() == Qt::NoPen || path.isEmpty())
        return;
    // A mitre reaches out to the pen's width at the default limit.
    const double reach = pen.widthF();
    if (!hidden.empty()
        && hidden.hide(path.controlPointRect().adjusted(-reach, -reach, reach, reach)))
        return;
    if (pen.isCosmetic() || !(pen.widthF() > 0)) {
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawPath(path);
        return;
    }
    QPainterPathStroker stroker(pen);
    fillPath(canvas, stroker.createStroke(path), pen.brush(), hidden);
}

// Strokes the closed outline of a convex polygon as strokePath would with a plain pen of
// `width` (bevel joins), but as one convex piece per side, the neighbours meeting on the
// corners' bisectors: the stroker's ring is a shape with a hole and a span on both sides of
// every row, cut into many bands. An outline too small or too sharp to keep its hole goes
// through the stroker.
inline void strokeConvexOutline(QPainter& canvas, const QPolygonF& polygon, const QColor& color,
    double width, const LaterCovers& hidden = {})
{
    const qsizetype n = polygon.size();
    const double half = width / 2;
    if (!hidden.empty()
        && hidden.hide(polygon.boundingRect().adjusted(-width, -width, width, width)))
        return;
    const auto throughStroker = [&] {
        QPainterPath outline;
        outline.addPolygon(polygon);
        outline.closeSubpath();
        const QPen pen(color, width);
        if (!(width > 0)) {
            strokePath(canvas, outline, pen, hidden);
            return;
        }
        // The stroker's outline, filled straight into the frame's image where the canvas allows.
        fillPathDirectly(canvas, QPainterPathStroker(pen).createStroke(outline), color, hidden);
    };
    constexpr qsizetype mostSides = 8;
    if (n < 3 || n > mostSides || !(width > 0)) {
        throughStroker();
        return;
    }
    const double side = windingSign(polygon);
    std::array<QPointF, mostSides> normals;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = polygon[(i + 1) % n] - polygon[i];
        const double length = std::hypot(d.x(), d.y());
        if (!(length > 1e-6)) {
            throughStroker();
            return;
        }
        normals[i] = QPointF(d.y(), -d.x()) * (side / length);
    }
    // At each corner: the middle of the bevel outside and the meeting of the moved sides inside.
    std::array<QPointF, mostSides> bevel;
    std::array<QPointF, mostSides> inner;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF previous = normals[(i + n - 1) % n];
        const QPointF next = normals[i];
        const double dot = 1 + previous.x() * next.x() + previous.y() * next.y();
        if (!(dot > 0.05)) {
            throughStroker();
            return;
        }
        bevel[i] = polygon[i] + (previous + next) * (half / 2);
        inner[i] = polygon[i] - (previous + next) * (half / dot);
    }
    // The inner outline must keep every side's direction and turn, or the pen fills the shape.
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype j = (i + 1) % n;
        const QPointF a = polygon[j] - polygon[i];
        const QPointF b = inner[j] - inner[i];
        if (!(a.x() * b.x() + a.y() * b.y() > 0)
            || !(cross(inner[i], inner[j], inner[(j + 1) % n]) * side > 0)) {
            throughStroker();
            return;
        }
    }
    std::array<QPolygonF, mostSides> pieces;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype j = (i + 1) % n;
        const QPointF out = normals[i] * half;
        pieces[i] = QPolygonF(
            { bevel[i], polygon[i] + out, polygon[j] + out, bevel[j], inner[j], inner[i] });
    }
    // Straight into the frame's image where the canvas allows, each piece on its own: as one
    // shape their cells would span the whole face.
    if (auto direct = DirectFill::of(canvas)) {
        for (qsizetype i = 0; i < n; ++i)
            direct->fill(pieces[i].constData(), pieces[i].size(), color);
        return;
    }
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    for (qsizetype i = 0; i < n; ++i)
        drawPolygonInBands(canvas, pieces[i], true, Qt::OddEvenFill, hidden);
}

// Fills a closed polygon and strokes its outline, as drawPolygon with a brush and a pen would.
inline void fillAndStrokePolygon(QPainter& canvas, const QPolygonF& polygon, const QBrush& brush,
    const QPen& pen, const LaterCovers& hidden = {})
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    fillPath(canvas, path, brush, hidden);
    strokePath(canvas, path, pen, hidden);
}

// Fills an ellipse, in bands when tall.
inline void fillEllipse(QPainter& canvas, QPointF centre, double rx, double ry, const QBrush& brush,
    const LaterCovers& hidden = {})
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    fillPath(canvas, path, brush, hidden);
}

// A facet of a faceted figure with its edges moved out by half a pixel, so that it overlaps its
// neighbours and no hairline of what lies behind shows between them.
inline void grownFacet(const QPointF* points, qsizetype n, BandPoints& grown)
{
    constexpr double grow = 0.5;
    // The outward normal of each edge for the polygon's winding.
    double area = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[i + 1 == n ? 0 : i + 1];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const double side = area >= 0 ? 1.0 : -1.0;
    const auto normal = [&](qsizetype i) {
        const QPointF d = points[i + 1 == n ? 0 : i + 1] - points[i];
        const double length = lengthOf(d);
        return length > 1e-9 ? QPointF(d.y(), -d.x()) * (side / length) : QPointF(0, 0);
    };
    grown.resize(n);
    QPointF previous = normal(n - 1);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF next = normal(i);
        const QPointF sum = previous + next;
        const double dot = 1 + previous.x() * next.x() + previous.y() * next.y();
        // The mitre of the two moved edges, limited at sharp corners.
        QPointF shift = dot > 0.25 ? sum * (grow / dot) : sum * (grow / 0.25);
        if (const double length = lengthOf(shift); length > 4 * grow)
            shift *= 4 * grow / length;
        grown[i] = points[i] + shift;
        previous = next;
    }
}

// Fills one facet of a faceted figure, grown as grownFacet grows it. A figure's facets come by
// the hundred: their painter gives `direct` (DirectFill::of the canvas) once for them all.
inline void fillFacet(std::optional<DirectFill>& direct, QPainter& canvas, const QPointF* points,
    qsizetype n, const QColor& color, const LaterCovers& hidden = {})
{
    if (n < 3)
        return;
    // Straight into the frame's image where the canvas allows: a facet is small, and the
    // engine's set-up per fill and its bands cost more than the filling.
    if (direct) {
        direct->fillFacet(points, n, color, hidden);
        return;
    }
    // Facets are filled by the thousand a frame: their points stay off the heap.
    BandPoints grown;
    grownFacet(points, n, grown);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    drawPolygonInBands(canvas, QPolygonF(QList<QPointF>(grown.begin(), grown.end())), true,
        Qt::OddEvenFill, hidden);
}

inline void fillFacet(std::optional<DirectFill>& direct, QPainter& canvas, const QPolygonF& polygon,
    const QColor& color, const LaterCovers& hidden = {})
{
    fillFacet(direct, canvas, polygon.constData(), polygon.size(), color, hidden);
}

inline void fillFacet(
    QPainter& canvas, const QPolygonF& polygon, const QColor& color, const LaterCovers& hidden = {})
{
    std::optional<DirectFill> direct = DirectFill::of(canvas);
    fillFacet(direct, canvas, polygon, color, hidden);
}

inline const Json* property(const JsonMap& properties, const char* key)
{
    const Json& map = properties.json();
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

inline QString textProperty(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                       : QString();
}

inline std::optional<QString> optionalText(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// A finite number; anything else reads as the fallback.
inline double numberProperty(const JsonMap& properties, const char* key, double fallback)
{
    const Json* value = property(properties, key);
    if (!value || !value->is_number())
        return fallback;
    const double number = value->get<double>();
    return std::isfinite(number) ? number : fallback;
}

inline std::optional<int64_t> colorProperty(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<int64_t>();
}

inline bool flagProperty(const JsonMap& properties, const char* key)
{
    const Json* value = property(properties, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Field points of a list of maps with numeric "x" and "y"; other entries are left out.
inline std::vector<Position> pointsProperty(const JsonMap& properties, const char* key)
{
    std::vector<Position> points;
    const Json* value = property(properties, key);
    if (!value || !value->is_array())
        return points;
    for (const Json& entry : *value) {
        if (!entry.is_object())
            continue;
        const auto x = entry.find("x");
        const auto y = entry.find("y");
        if (x == entry.end() || y == entry.end() || !x->is_number() || !y->is_number())
            continue;
        const double px = x->get<double>();
        const double py = y->get<double>();
        if (std::isfinite(px) && std::isfinite(py))
            points.emplace_back(px, py);
    }
    return points;
}

// Device pixels per logical pixel of the canvas, in quarter steps of a power of two.
inline double deviceScale(const QPainter& canvas)
{
    const QTransform t = canvas.combinedTransform();
    const double scale = std::sqrt(std::fabs(t.m11() * t.m22() - t.m12() * t.m21()));
    if (!std::isfinite(scale) || scale <= 0)
        return 1.0;
    return std::pow(2.0, std::clamp(std::round(std::log2(scale) * 4.0) / 4.0, -4.0, 2.0));
}

} // namespace velmora::perspective
