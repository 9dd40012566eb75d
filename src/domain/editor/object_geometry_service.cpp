/*
 * Computes the anchor, drawn scale, selection shape and handles of one object for its state in a
 * frame. A per-type table supplies size factors and picks the branch of calculateGeometry. Scale,
 * zoom and anchor are filled in before branching, because the branches and handle helpers read
 * them from the partly built geometry; an early return then leaves a geometry without selection or
 * handles. Annotation sizes pass through a process-wide cache that has no locking.
 */
#include "domain/editor/object_geometry_service.h"

#include "domain/editor/object_properties.h"
#include "domain/editor/text_block.h"

#include "core/json.h"
#include "core/numbers.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <tuple>

namespace velmora {

namespace {

// Decides which branch of calculateGeometry runs; several object types share the circular one.
enum class Shape { circular, annotation, area, polygon, lining, measure, minimal };

// The first two are scale multipliers at full air or ground progress. The last two multiply pixels
// per metre times scale and are read for circular shapes only, so the other rows hold 0.
struct TypeSizes {
    double air;
    double ground;
    Shape shape;
    double selectionFactor;
    double visualFactor;
};

TypeSizes sizesOf(StrategyObjectType type)
{
    switch (type) {
    case StrategyObjectType::player:
        return { 1.5, 0.65, Shape::circular, 1.5, 0.75 };
    case StrategyObjectType::ball:
        return { 2.0, 0.55, Shape::circular, 1.0, 0.55 };
    case StrategyObjectType::drawing:
        return { 1.3, 0.85, Shape::minimal, 0, 0 };
    case StrategyObjectType::annotation:
        return { 1.3, 0.85, Shape::annotation, 0, 0 };
    case StrategyObjectType::marker:
    case StrategyObjectType::cone:
        return { 1.3, 0.7, Shape::circular, 1.5, 0.8 };
    case StrategyObjectType::areaHighlight:
        return { 1.3, 0.85, Shape::area, 0, 0 };
    case StrategyObjectType::tacklingBag:
        return { 1.3, 0.7, Shape::circular, 1.5, 0.75 };
    case StrategyObjectType::triangleCone:
    case StrategyObjectType::crossMark:
        return { 1.3, 0.7, Shape::circular, 1.5, 1.1 };
    case StrategyObjectType::polygonAnnotation:
        return { 1.3, 0.85, Shape::polygon, 0, 0 };
    case StrategyObjectType::lining:
        return { 1.0, 1.0, Shape::lining, 0, 0 };
    case StrategyObjectType::measure:
        return { 1.0, 1.0, Shape::measure, 0, 0 };
    }
    // Catches a type value without a case above: neutral factors and no selection.
    return { 1.0, 1.0, Shape::minimal, 0, 0 };
}

// A size meant in screen pixels, in canvas pixels.
double screen(double pixels, double zoom)
{
    // At zoom 2, 40 screen pixels are 20 canvas pixels, which the view enlarges back to 40. A
    // zero, negative or NaN zoom leaves the number unchanged.
    return zoom > 0 ? pixels / zoom : pixels;
}

// Initialised by member order, scale before maxWidth, whereas measureText takes maxWidth before
// scale.
struct MetricsKey {
    QString text;
    double scale;
    double maxWidth;
};

// Both containers must change together: eviction takes the front key of the queue to find the
// entry to remove from the hash. The queue is in insertion order, and a cache hit doesn't move its
// entry.
struct TextMetricsCache {
    std::deque<MetricsKey> order;
    QHash<QString, QSizeF> sizes;

    // The two numbers come last, so a '|' inside the text can't be mistaken for a separator.
    static QString keyOf(const MetricsKey& k)
    {
        return k.text + u'|' + formatDouble(k.scale) + u'|' + formatDouble(k.maxWidth);
    }
};

TextMetricsCache& metricsCache()
{
    static TextMetricsCache cache;
    return cache;
}

double numberOr(const JsonMap& map, const char* key, double fallback)
{
    return ObjectProperties::number(map, key).value_or(fallback);
}

ObjectGeometry minimal(ObjectGeometry geometry)
{
    geometry.selection.reset();
    geometry.visualRadius.reset();
    geometry.handles.clear();
    return geometry;
}

// Lies straight above the anchor, whatever the object's rotation, and at least 40 screen pixels
// away. With 10 pixels per metre, scale 1, zoom 1 and a visual radius of 7.5, the sum is 7.5 + 10
// + 2 + 3 = 22.5, so 40 wins.
HandleGeometry rotationHandle(
    const ObjectGeometry& g, double ppm, std::optional<double> visualRadius)
{
    const double scale = g.scale;
    const double d = 0.3 * ppm * scale;
    const double distance = visualRadius
        ? std::max(*visualRadius + 10 * scale + 0.2 * ppm * scale + d, screen(40, g.zoom))
        : std::max(1.5 * ppm * scale, screen(40, g.zoom));
    return HandleGeometry::create(g.anchor - QPointF(0, distance), HandleType::rotation, g.zoom, d);
}

// Lies below the anchor, farther out than the rotation handle. `ring` repeats that handle's
// distance formula for a given radius, so the two must change together. With the same numbers as
// there, ring is 40, the sum 40 + 3 + 2 + 11 = 56, and the 70 pixel minimum wins.
HandleGeometry dragPuckHandle(const ObjectGeometry& g, double ppm, double r)
{
    const double scale = g.scale;
    const double s = screen(11, g.zoom);
    const double gap = 0.2 * ppm * scale;
    const double d = 0.3 * ppm * scale;
    const double ring = std::max(r + 10 * scale + gap + d, screen(40, g.zoom));
    const double distance = std::max(ring + d + gap + s, screen(70, g.zoom));
    return HandleGeometry::create(g.anchor + QPointF(0, distance), HandleType::dragPuck, g.zoom, s);
}

QPointF anchorOf(QSizeF canvasSize, const ObjectState& state)
{
    return QPointF(
        state.position().x() * canvasSize.width(), state.position().y() * canvasSize.height());
}

// The single source of the drawn scale for bodyPlacement and calculateGeometry. A state scale of
// 1.2, a global scale of 0.5 and a ball fully in the air (2.0) give 1.2.
double effectiveScale(StrategyObjectType type, const ObjectState& state, double globalScale)
{
    return state.scale() * globalScale * ObjectGeometryService::airGroundFactor(type, state);
}

// Takes four edges, unlike QRectF's own four-number constructor, which expects width and height
// last.
QRectF ltrb(double l, double t, double r, double b)
{
    return QRectF(QPointF(l, t), QPointF(r, b));
}

} // namespace

std::optional<ObjectGeometryService::BodyPlacement> ObjectGeometryService::bodyPlacement(
    QSizeF canvasSize, const FieldConfiguration& configuration, const StrategyObject& object,
    const ObjectState& state, double globalScale, double activitySizeMultiplier)
{
    const TypeSizes sizes = sizesOf(object.type());
    if (sizes.shape != Shape::circular)
        return std::nullopt;
    const double scale = effectiveScale(object.type(), state, globalScale);
    // As calculateGeometry reckons it, to the last bit.
    const double base = configuration.pixelsPerMeter() * scale * activitySizeMultiplier;
    // Keep the grouping of the circular branch, factor times finished base: floating-point
    // products can round differently when regrouped.
    return BodyPlacement { anchorOf(canvasSize, state), sizes.visualFactor * base };
}

double ObjectGeometryService::airGroundFactor(StrategyObjectType type, const ObjectState& state)
{
    const TypeSizes sizes = sizesOf(type);
    const JsonMap& props = state.customProperties();
    const std::optional<double> airProgress = ObjectProperties::number(props, "inAirProgress");
    const std::optional<double> groundProgress
        = ObjectProperties::number(props, "onGroundProgress");
    // The flags count only when neither progress number is present; a progress of 0 is enough to
    // have them ignored. With both flags set, onGround wins.
    if (!airProgress && !groundProgress) {
        if (ObjectProperties::flag(props, "onGround").value_or(false))
            return sizes.ground;
        if (ObjectProperties::flag(props, "inAir").value_or(false))
            return sizes.air;
        return 1.0;
    }
    // Ground progress above 0 takes precedence over air progress. Both interpolate linearly from
    // 1: a player at ground 0.5 gets 1 - 0.5 x 0.35 = 0.825, at air 0.5 it gets 1 + 0.5 x 0.5 =
    // 1.25.
    const double ground = groundProgress.value_or(0.0);
    if (ground > 0)
        return 1.0 - ground * (1.0 - sizes.ground);
    return 1.0 + airProgress.value_or(0.0) * (sizes.air - 1.0);
}

QSizeF ObjectGeometryService::measureText(const QString& text, double maxWidth, double scale)
{
    TextMetricsCache& cache = metricsCache();
    const MetricsKey key { text, scale, maxWidth };
    const QString k = TextMetricsCache::keyOf(key);
    auto found = cache.sizes.constFind(k);
    if (found != cache.sizes.constEnd())
        return found.value();
    const TextBlockPtr block
        = TextBlock::layOut(text, TextStyle { 24 * scale, 600, 0.2 * scale, 1.15 }, maxWidth);
    // Evicting before inserting keeps the count within the capacity. Only a miss gets here, so a
    // key is never queued twice; a duplicate would let a later eviction drop an entry that is
    // still queued.
    if (cache.order.size() >= textMetricsCapacity) {
        cache.sizes.remove(TextMetricsCache::keyOf(cache.order.front()));
        cache.order.pop_front();
    }
    cache.order.push_back(key);
    cache.sizes.insert(k, block->size());
    return block->size();
}

std::size_t ObjectGeometryService::textMetricsCacheSize()
{
    return metricsCache().order.size();
}

// Only looks, without laying out text or adding an entry. Scale comes before maxWidth here, the
// reverse of measureText, and a mix-up would still compile.
bool ObjectGeometryService::textMetricsCached(const QString& text, double scale, double maxWidth)
{
    return metricsCache().sizes.contains(TextMetricsCache::keyOf({ text, scale, maxWidth }));
}

void ObjectGeometryService::clearTextMetricsCache()
{
    metricsCache().order.clear();
    metricsCache().sizes.clear();
}

QRectF ObjectGeometryService::inflateToMinimumTouchTarget(const QRectF& rect, double zoom)
{
    // Half the minimum side, so 2 * h is the full 48 screen pixels. The padding is split evenly to
    // keep the centre: at zoom 1, a 30 by 60 rectangle gains 9 left and right and nothing above or
    // below.
    const double h = screen(24, zoom);
    const double padX = std::max((2 * h - rect.width()) / 2, 0.0);
    const double padY = std::max((2 * h - rect.height()) / 2, 0.0);
    if (padX == 0 && padY == 0)
        return rect;
    return ltrb(rect.left() - padX, rect.top() - padY, rect.right() + padX, rect.bottom() + padY);
}

bool ObjectGeometryService::isNearVertical(double rotation)
{
    constexpr double tenDegrees = 0.17453292519943295;
    // Folding into one turn first lets negative and multi-turn radians work: -90 degrees becomes
    // 270 and matches. 85 degrees matches as well, 75 does not.
    const double m = euclideanMod(rotation, 2 * std::numbers::pi);
    return std::fabs(m - std::numbers::pi / 2) < tenDegrees
        || std::fabs(m - 3 * std::numbers::pi / 2) < tenDegrees;
}

ObjectGeometry ObjectGeometryService::calculateGeometry(QSizeF canvasSize,
    const FieldConfiguration& configuration, const StrategyObject& object, const ObjectState& state,
    double globalScale, double zoom, double activitySizeMultiplier)
{
    const TypeSizes sizes = sizesOf(object.type());
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    const double ppm = configuration.pixelsPerMeter();
    const JsonMap& props = object.properties();

    ObjectGeometry g;
    g.type = object.type();
    g.position = state.position();
    g.scale = effectiveScale(object.type(), state, globalScale);
    g.zoom = zoom;
    g.fieldSize = canvasSize;
    g.anchor = anchorOf(canvasSize, state);
    const double scale = g.scale;

    switch (sizes.shape) {
    case Shape::minimal:
        // Drawings end here, with position, scale and anchor but nothing to select or grab.
        return g;
    case Shape::circular: {
        const double base = ppm * scale * activitySizeMultiplier;
        const double visual = sizes.visualFactor * base;
        // The visual radius is a lower bound for the selection, and only the hit radius grows to
        // 24 screen pixels. A player at 10 pixels per metre, with scale, multiplier and zoom 1,
        // has visual 7.5, selection 15 and hit radius 24.
        const double radius = std::max(sizes.selectionFactor * base, visual);
        const double hitRadius = std::max(radius, screen(24, zoom));
        g.visualRadius = visual;
        g.selection = std::make_shared<CircularSelection>(g.anchor, radius, hitRadius);
        g.handles = { rotationHandle(g, ppm, visual), dragPuckHandle(g, ppm, visual) };
        return g;
    }
    case Shape::annotation: {
        const QString text = ObjectProperties::text(props, "annotationText").value_or(QString());
        if (text.isEmpty())
            return g;
        const QSizeF measured = measureText(text, 0.3 * W, scale);
        // Ten base-canvas pixels converted to this canvas, per axis; the vertical one takes the
        // field's width in pixels as the base height. On a canvas twice the base width, spaceX is
        // 20.
        double spaceX = 10 * W / configuration.baseCanvasWidth();
        double spaceY = 10 * H / (configuration.width() * ppm);
        // Text turned by about a quarter has its own x axis along the canvas's y axis, so the two
        // margins trade places.
        if (isNearVertical(state.rotation()))
            std::swap(spaceX, spaceY);
        // Relative to the anchor, which is the text's top left. With scale 1, margins of 10 and
        // text of 100 by 30, it runs from (-16, -16) to (116, 46).
        const QRectF rect = ltrb(-(6 * scale + spaceX), -(6 * scale + spaceY),
            measured.width() + 6 * scale + spaceX, measured.height() + 6 * scale + spaceY);
        g.selection = std::make_shared<RectangularSelection>(
            g.anchor, rect, inflateToMinimumTouchTarget(rect, zoom), true);
        const double corner = 0.25 * ppm * scale;
        // The corners are offsets from the anchor, as the rectangle is, while the rotation handle
        // is a point on the canvas.
        g.handles = { rotationHandle(g, ppm, std::nullopt),
            HandleGeometry::create(rect.topLeft(), HandleType::cornerTopLeft, zoom, corner),
            HandleGeometry::create(rect.topRight(), HandleType::cornerTopRight, zoom, corner),
            HandleGeometry::create(rect.bottomLeft(), HandleType::cornerBottomLeft, zoom, corner),
            HandleGeometry::create(
                rect.bottomRight(), HandleType::cornerBottomRight, zoom, corner) };
        return g;
    }
    case Shape::area: {
        const Json* bounds = ObjectProperties::member(props, "bounds");
        if (!bounds || !bounds->is_object())
            return g;
        // Each missing number falls back on its own. The rectangle comes from these bounds alone;
        // the state's position plays no part in it.
        const double left = ObjectProperties::number(*bounds, "left").value_or(0.0);
        const double top = ObjectProperties::number(*bounds, "top").value_or(0.0);
        const double width = ObjectProperties::number(*bounds, "width").value_or(0.1);
        const double height = ObjectProperties::number(*bounds, "height").value_or(0.1);
        // Already in canvas pixels, hence the zero origin below, with a margin of 1% of the canvas
        // per side: left 0.2 and width 0.1 on a 1000 wide canvas give 190 to 310.
        const QRectF rect = ltrb((left - 0.01) * W, (top - 0.01) * H, (left + width + 0.01) * W,
            (top + height + 0.01) * H);
        g.selection = std::make_shared<RectangularSelection>(
            QPointF(0, 0), rect, inflateToMinimumTouchTarget(rect, zoom), false);
        const double base = 0.25 * ppm * scale;
        const QPointF c = rect.center();
        g.handles = {
            HandleGeometry::create(rect.topLeft(), HandleType::cornerTopLeft, zoom, base),
            HandleGeometry::create(rect.topRight(), HandleType::cornerTopRight, zoom, base),
            HandleGeometry::create(rect.bottomLeft(), HandleType::cornerBottomLeft, zoom, base),
            HandleGeometry::create(rect.bottomRight(), HandleType::cornerBottomRight, zoom, base),
            HandleGeometry::create(QPointF(c.x(), rect.top()), HandleType::edgeTop, zoom, base),
            HandleGeometry::create(
                QPointF(c.x(), rect.bottom()), HandleType::edgeBottom, zoom, base),
            HandleGeometry::create(QPointF(rect.left(), c.y()), HandleType::edgeLeft, zoom, base),
            HandleGeometry::create(QPointF(rect.right(), c.y()), HandleType::edgeRight, zoom, base),
        };
        return g;
    }
    case Shape::polygon: {
        std::vector<QPointF> points;
        const Json* vertices = ObjectProperties::member(props, "vertices");
        if (vertices && vertices->is_array()) {
            for (const Json& v : *vertices) {
                const std::optional<double> x = ObjectProperties::number(v, "x");
                const std::optional<double> y = ObjectProperties::number(v, "y");
                // A vertex lacking either coordinate is dropped, and the minimum of three applies
                // to those kept.
                if (x && y)
                    points.emplace_back(*x * W, *y * H);
            }
        }
        if (points.size() < 3)
            return g;
        // Dereferenced without a check, which relies on the size test above.
        const QRectF box = *SelectionGeometry::boundingBox(points);
        const QRectF bounds = box.adjusted(-0.01 * W, -0.01 * H, 0.01 * W, 0.01 * H);
        const double tolerance = screen(24, zoom);
        const QRectF hitBounds = bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance);
        const double base = 0.25 * ppm * scale;
        // Must run before the points are moved into the selection. The handles share one type
        // whichever corner they mark, so the type can't tell vertices apart.
        for (const QPointF& p : points)
            g.handles.push_back(HandleGeometry::create(p, HandleType::cornerTopLeft, zoom, base));
        g.selection
            = std::make_shared<PolygonSelection>(std::move(points), tolerance, bounds, hitBounds);
        return g;
    }
    case Shape::lining: {
        const QString orientation
            = ObjectProperties::text(props, "orientation").value_or(QStringLiteral("horizontal"));
        const Position& p = state.position();
        // "horizontal" gives a strip of full canvas height around x, any other text one of full
        // width around y. At x 0.5 on a 1000 wide canvas it spans 470 to 530.
        const QRectF rect = orientation == QLatin1String("horizontal")
            ? ltrb((p.x() - 0.03) * W, 0, (p.x() + 0.03) * W, H)
            : ltrb(0, (p.y() - 0.03) * H, W, (p.y() + 0.03) * H);
        g.selection = std::make_shared<RectangularSelection>(
            QPointF(0, 0), rect, inflateToMinimumTouchTarget(rect, zoom), false);
        return g;
    }
    case Shape::measure: {
        const Position& p = state.position();
        // The end is stored as a normalised offset from the position: x 0.2 with endDx 0.3 on a
        // 1000 wide canvas ends at 500. Without offsets it coincides with the anchor.
        const QPointF end((p.x() + numberOr(props, "endDx", 0.0)) * W,
            (p.y() + numberOr(props, "endDy", 0.0)) * H);
        const bool isRadius
            = ObjectProperties::text(props, "measureMode").value_or(QStringLiteral("segment"))
            == QLatin1String("radius");
        const double z = zoom > 0 ? zoom : 1.0;
        g.selection = std::make_shared<SegmentSelection>(g.anchor, end, isRadius, 6 / z, 14 / z);
        return g;
    }
    }
    // Reached only by a shape value without a case, since each branch returns.
    return minimal(g);
}

} // namespace velmora
