/*
 * Decides what of a play is painted, in which order and by which painter. A call to paintObjects
 * lays down movement paths, then highlight rings, then the objects in two passes, so paths and
 * rings end up beneath every object. Each object is dispatched by type, and those drawn as bodies
 * first need a measured geometry, taken from the caller's cache or computed on the spot. The
 * functions keep no state of their own; pixels, blurs and texts that survive between frames live
 * in shared caches. Object pointers are borrowed from the caller and must stay valid throughout
 * the call.
 */
#include "presentation/painting/strategy_renderer.h"

#include "domain/editor/object_geometry_service.h"
#include "domain/editor/object_properties.h"
#include "presentation/painters/drawing_painter.h"
#include "presentation/painters/equipment_painter.h"
#include "presentation/painters/label_painter.h"
#include "presentation/painters/measure_painter.h"
#include "presentation/painters/player_painter.h"
#include "presentation/painters/zone_painter.h"
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/highlight_halo.h"
#include "presentation/painting/layer_cache.h"
#include "presentation/painting/text_painter_cache.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/argb_color.h"
#include "core/json.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

namespace ObjectStacking {

// Lower numbers are painted first and so lie underneath. The value also picks the pass in
// paintObjects, where 2 is the last of the first pass: moving a type across that border changes
// its pass as well as its place in the sort.
int priorityOf(StrategyObjectType type)
{
    switch (type) {
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
    case StrategyObjectType::lining:
        return -1;
    case StrategyObjectType::drawing:
        return 0;
    case StrategyObjectType::annotation:
        return 1;
    case StrategyObjectType::measure:
        return 2;
    case StrategyObjectType::cone:
    case StrategyObjectType::triangleCone:
    case StrategyObjectType::tacklingBag:
    case StrategyObjectType::crossMark:
        return 3;
    case StrategyObjectType::marker:
        return 4;
    case StrategyObjectType::player:
        return 5;
    case StrategyObjectType::ball:
        return 6;
    }
    // Reached only by a value outside the listed types, which then stacks like a drawing.
    return 0;
}

// Negative when a goes beneath b: a player (5) against a ball (6) gives -1. Types of equal
// priority give 0, which leaves their order to the caller's sort.
int comparePaintOrder(const StrategyObject& a, const StrategyObject& b)
{
    return priorityOf(a.type()) - priorityOf(b.type());
}

} // namespace ObjectStacking

namespace {

bool flagOrProgress(const ObjectState* state, const char* progressKey, const char* flagKey)
{
    if (!state)
        return false;
    const JsonMap& props = state->customProperties();
    if (const auto progress = ObjectProperties::number(props, progressKey))
        return *progress > 0;
    return ObjectProperties::flag(props, flagKey).value_or(false);
}

// Null when no lookup is set up or the id is unknown, so callers must handle a play without an
// activity. The shared pointer keeps the activity alive while it is being used.
std::shared_ptr<const Activity> activityOf(const QString& id)
{
    if (!ActivityLookup::hasInstance())
        return nullptr;
    return ActivityLookup::instance().tryGet(id);
}

// Fill and stroke fall back to the object's own colour independently, so a zone may set just one
// of them.
ZonePainter::ZoneStyle zoneStyle(const StrategyObject& object)
{
    const JsonMap& p = object.properties();
    return { ObjectProperties::color(p, "fillColor").value_or(object.color()),
        ObjectProperties::color(p, "strokeColor").value_or(object.color()),
        ObjectProperties::text(p, "fillPattern").value_or(QStringLiteral("diagonal")),
        ObjectProperties::number(p, "strokeWidth").value_or(2.0),
        ObjectProperties::text(p, "labelText").value_or(QString()) };
}

// An unset size multiplier counts as 1. Rings and bodies both measure through here, which keeps a
// ring's radius in step with the object it surrounds.
ObjectGeometry measure(const SizeMultiplier& sizeMultiplier, QSizeF canvasSize,
    const FieldConfiguration& configuration, const StrategyObject& object, const ObjectState& state,
    double objectScale, double zoom)
{
    const double m = sizeMultiplier ? sizeMultiplier(object.type()) : 1.0;
    return ObjectGeometryService::calculateGeometry(
        canvasSize, configuration, object, state, objectScale, zoom, m);
}

// Requires options.highlightObjectIds to be non-null; paintObjects checks that before calling.
void renderHighlightRings(QPainter& canvas, QSizeF canvasSize,
    const FieldConfiguration& configuration, const ObjectStateMap& states,
    const std::vector<const StrategyObject*>& objects, double objectScale, double zoom,
    const StrategyRenderer::Options& options)
{
    const QColor amber = argbColor(0xFFFFB300);
    for (const StrategyObject* object : objects) {
        if (!options.highlightObjectIds->contains(object->id()) || !object->isGloballyVisible())
            continue;
        const ObjectState* state = states.find(object->id());
        // Unlike the object passes, which go on without a state, a ring needs one to be measured,
        // so an object without a state gets no ring.
        if (!state || !state->isVisible())
            continue;
        // Declared outside the branch that fills it, because the geometry pointer may refer to it
        // until the ring is drawn.
        std::optional<ObjectGeometry> computed;
        const ObjectGeometry* geometry = nullptr;
        if (options.geometryCache) {
            // A cached geometry is used as it stands, with no check against the current scale or
            // zoom, so the caller must refresh the cache when those change.
            auto found = options.geometryCache->constFind(object->id());
            if (found != options.geometryCache->constEnd())
                geometry = &found.value();
        }
        if (!geometry) {
            computed = measure(options.activitySizeMultiplier, canvasSize, configuration, *object,
                *state, objectScale, zoom);
            geometry = &*computed;
        }
        // The negated comparison also turns away a NaN radius, along with zero and negative ones.
        if (!geometry->visualRadius || !(*geometry->visualRadius > 0))
            continue;
        const double r = *geometry->visualRadius;
        const HighlightHalo halo = HighlightHalo::forBodyRadius(r);
        const QPointF c = geometry->anchor;
        const double R = halo.haloRadius;
        const double sigma = 0.3 * r;
        canvas.save();
        // Drawn about the centre, so a ring that moves with its player keeps its pixels.
        canvas.translate(c);
        // The key has to hold every number that shapes the ring, or a cached picture of another
        // size would be shown. The colours are constants, so they are left out; a colour that
        // varied would have to be added.
        QByteArray key("ring");
        for (const double v : { R, halo.glowWidth, halo.ringWidth, sigma })
            appendKey(key, v);
        // The bounds must cover the widest stroke: three sigmas of blur beyond half the glow, or
        // half of the dark stroke, which is 2.2 ring widths wide. With R 20, glow 4, ring 2 and
        // sigma 3, the glow needs 11 and the dark stroke 2.2, so reach is 20 + 11 + 2 = 33.
        const double reach
            = R + std::max({ 3 * sigma + halo.glowWidth / 2, 1.1 * halo.ringWidth, 0.0 }) + 2;
        LayerCache::instance().paint(
            canvas, key, QRectF(-reach, -reach, 2 * reach, 2 * reach), [&](QPainter& p) {
                const QPointF o(0, 0);
                p.setRenderHint(QPainter::Antialiasing);
                QColor fill = amber;
                fill.setAlphaF(0.22f);
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawEllipse(o, R, R);
                QColor glow = amber;
                glow.setAlphaF(0.6f);
                QPainterPath ring;
                ring.addEllipse(o, R, R);
                BlurCache::instance().stroke(p, ring, QPen(glow, halo.glowWidth), sigma);
                p.setBrush(Qt::NoBrush);
                // The amber stroke drawn next covers the middle of this one, leaving a dark edge
                // of 0.6 ring widths on either side. Swapping the two would bury the amber under
                // the dark.
                p.setPen(QPen(QColor::fromRgba(0x8C000000), 2.2 * halo.ringWidth));
                p.drawEllipse(o, R, R);
                p.setPen(QPen(amber, halo.ringWidth));
                p.drawEllipse(o, R, R);
            });
        canvas.restore();
    }
}

} // namespace

TextBlockPtr StrategyRenderer::getCachedTextPainter(int64_t ink, const QString& text,
    double fontSize, int fontWeight, std::optional<double> letterSpacing,
    std::optional<double> lineHeight, std::optional<double> maxWidth)
{
    return TextPainterCache::instance().get(
        ink, text, fontSize, fontWeight, letterSpacing, lineHeight, maxWidth);
}

// Must agree with the cases in renderObject that need a geometry: a type missing here is never
// measured there, and without a cached geometry it would paint nothing.
bool StrategyRenderer::usesGeometry(StrategyObjectType type)
{
    switch (type) {
    case StrategyObjectType::player:
    case StrategyObjectType::ball:
    case StrategyObjectType::marker:
    case StrategyObjectType::cone:
    case StrategyObjectType::tacklingBag:
    case StrategyObjectType::triangleCone:
    case StrategyObjectType::crossMark:
        return true;
    default:
        return false;
    }
}

bool StrategyRenderer::isInAir(const StrategyObject& object, const ObjectStateMap& states)
{
    return flagOrProgress(states.find(object.id()), "inAirProgress", "inAir");
}

bool StrategyRenderer::isOnGround(const StrategyObject& object, const ObjectStateMap& states)
{
    return flagOrProgress(states.find(object.id()), "onGroundProgress", "onGround");
}

// Sorts by stacking priority, then arranges each run of one type as on the ground, neither, in the
// air. Players A (air), B, C (ground) and D come out as C, B, D, A. An object with both marks
// counts as on the ground, since that is tested first.
std::vector<const StrategyObject*> StrategyRenderer::calculateRenderOrder(
    const std::vector<const StrategyObject*>& objects, const ObjectStateMap& states)
{
    std::vector<const StrategyObject*> sorted = objects;
    // Stability keeps the caller's order among equals; with an unstable sort, overlapping objects
    // of one priority could swap places between frames.
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const StrategyObject* a, const StrategyObject* b) {
            return ObjectStacking::comparePaintOrder(*a, *b) < 0;
        });
    std::vector<const StrategyObject*> order;
    order.reserve(sorted.size());
    for (std::size_t start = 0; start < sorted.size();) {
        std::size_t end = start;
        // Runs are split by type, not by priority. Cones and tackling bags share priority 3, so
        // cone, bag, cone stays three separate runs, and an airborne cone in the first is still
        // painted before the bag. The first comparison is of an element with itself, so each run
        // has at least one member and the outer loop advances.
        while (end < sorted.size() && sorted[end]->type() == sorted[start]->type())
            ++end;
        std::vector<const StrategyObject*> neither;
        std::vector<const StrategyObject*> air;
        for (std::size_t i = start; i < end; ++i) {
            const StrategyObject* o = sorted[i];
            if (isOnGround(*o, states))
                order.push_back(o);
            else if (isInAir(*o, states))
                air.push_back(o);
            else
                neither.push_back(o);
        }
        // Objects on the ground went straight into the order during the loop, so these two appends
        // complete the run.
        order.insert(order.end(), neither.begin(), neither.end());
        order.insert(order.end(), air.begin(), air.end());
        start = end;
    }
    return order;
}

// A geometry passed in is used unmeasured; otherwise one is computed when the object has a state
// and its type needs it. Types that need a geometry draw nothing without a state, while drawings
// and zones do not depend on one.
void StrategyRenderer::renderObject(const QString& activityId, const SizeMultiplier& sizeMultiplier,
    QPainter& canvas, QSizeF canvasSize, const FieldConfiguration& configuration,
    const StrategyObject& object, double objectScale, double viewRotation, double zoom,
    const ObjectStateMap& states, const ObjectGeometry* given)
{
    const ObjectState* state = states.find(object.id());
    std::optional<ObjectGeometry> computed;
    const ObjectGeometry* geometry = given;
    // Zones, drawings, texts and lines paint from their own properties: no geometry to measure.
    if (!geometry && state && StrategyRenderer::usesGeometry(object.type())) {
        computed
            = measure(sizeMultiplier, canvasSize, configuration, object, *state, objectScale, zoom);
        geometry = &*computed;
    }
    const JsonMap& p = object.properties();
    const double s = objectScale;
    switch (object.type()) {
    case StrategyObjectType::player: {
        if (!geometry || !state)
            return;
        const std::shared_ptr<const Activity> activity = activityOf(activityId);
        // An activity with its own player drawing takes over completely: the shield, jersey number
        // and number colour read below are then not passed on.
        if (activity && activity->usesCustomPlayerRendering()) {
            PlayerPainter::renderCustomPlayer(
                canvas, *activity, *geometry, object, *state, s, viewRotation);
            return;
        }
        PlayerPainter::renderPlayer(canvas, *geometry,
            ObjectProperties::flag(p, "hasTacklingShield").value_or(false),
            ObjectProperties::text(p, "jerseyNumber").value_or(QString()),
            ObjectProperties::color(p, "numberColor").value_or(0xFFFFFFFF), s, viewRotation, *state,
            object.color());
        return;
    }
    case StrategyObjectType::ball:
        // The activity may be null here. The temporary shared pointer lives until the call ends,
        // so the raw pointer stays valid for the painter.
        if (geometry && state)
            PlayerPainter::renderBall(
                canvas, activityOf(activityId).get(), *geometry, object, *state, s);
        return;
    case StrategyObjectType::drawing:
        DrawingPainter::renderDrawing(canvas, canvasSize, object.color(),
            ObjectProperties::text(p, "drawingType").value_or(QStringLiteral("freehand")),
            ObjectProperties::text(p, "pathKind").value_or(QString()),
            ObjectProperties::points(p, "points"),
            ObjectProperties::number(p, "strokeWidth").value_or(2.0));
        return;
    case StrategyObjectType::annotation:
        LabelPainter::renderText(canvas, canvasSize, object.color(),
            state ? state->position() : Position(0.5, 0.5),
            ObjectProperties::text(p, "annotationText").value_or(QString()), s, viewRotation);
        return;
    case StrategyObjectType::marker:
        if (geometry && state)
            EquipmentPainter::renderMarker(canvas, object.color(), *geometry,
                ObjectProperties::text(p, "markerType").value_or(QStringLiteral("circle")), s);
        return;
    case StrategyObjectType::cone:
        if (geometry && state)
            EquipmentPainter::renderCone(canvas, object.color(), *geometry, s);
        return;
    case StrategyObjectType::areaHighlight: {
        const Json* bounds = ObjectProperties::member(p, "bounds");
        // Properties are free-form JSON, so a missing or wrongly typed value drops this zone
        // rather than reaching the painter.
        if (bounds && bounds->is_object())
            ZonePainter::renderAreaHighlight(
                canvas, canvasSize, *bounds, zoneStyle(object), s, viewRotation);
        return;
    }
    case StrategyObjectType::tacklingBag:
        if (geometry && state)
            EquipmentPainter::renderTacklingBag(canvas, object.color(), *geometry, s);
        return;
    case StrategyObjectType::triangleCone:
        if (geometry && state)
            EquipmentPainter::renderTriangleCone(
                canvas, object.color(), *geometry, s, viewRotation);
        return;
    case StrategyObjectType::polygonAnnotation: {
        const Json* vertices = ObjectProperties::member(p, "vertices");
        // Fewer than three vertices enclose no area, so such a polygon is left out.
        if (vertices && vertices->is_array() && vertices->size() >= 3)
            ZonePainter::renderPolygonAnnotation(
                canvas, canvasSize, *vertices, zoneStyle(object), s, viewRotation);
        return;
    }
    case StrategyObjectType::crossMark:
        if (geometry && state)
            EquipmentPainter::renderCrossMark(canvas, object.color(), *geometry, s, viewRotation);
        return;
    case StrategyObjectType::lining:
        if (state)
            MeasurePainter::renderLining(canvas, canvasSize, object, *state, s, viewRotation);
        return;
    case StrategyObjectType::measure:
        if (state)
            MeasurePainter::renderMeasure(
                canvas, canvasSize, configuration, object, *state, s, viewRotation);
        return;
    }
}

void StrategyRenderer::paintObjects(const QString& activityId, QPainter& canvas, QSizeF canvasSize,
    const FieldConfiguration& configuration, const ObjectStateMap& states,
    const std::vector<const StrategyObject*>& objects, double objectScale, double viewRotation,
    double zoom, const Options& options)
{
    // A path joins positions from different keyframes, so a single frame has none to show.
    if (options.showPaths && options.frames && options.frames->size() >= 2)
        DrawingPainter::renderObjectPaths(canvas, canvasSize, options.currentFrameIndex,
            *options.frames, options.isPlaying, states, objects, options.pathObjectIds,
            options.skipLastSegmentObjectIds);
    if (options.highlightObjectIds && !options.highlightObjectIds->isEmpty())
        renderHighlightRings(
            canvas, canvasSize, configuration, states, objects, objectScale, zoom, options);
    // Sorting is skipped when the caller supplies an order. That list is trusted as it is: objects
    // missing from it are not painted, even if they are in the objects argument.
    const std::vector<const StrategyObject*> computed = options.cachedRenderOrder
        ? std::vector<const StrategyObject*> {}
        : calculateRenderOrder(objects, states);
    const std::vector<const StrategyObject*>& order
        = options.cachedRenderOrder ? *options.cachedRenderOrder : computed;
    // The first pass paints priorities up to 2 (zones, drawings, texts, measures), the second the
    // rest. A computed order is already sorted that way; for a supplied order this ensures that a
    // zone listed after a player still goes beneath it.
    for (int pass = 0; pass < 2; ++pass) {
        for (const StrategyObject* object : order) {
            const bool low = ObjectStacking::priorityOf(object->type()) <= 2;
            if (low != (pass == 0) || !object->isGloballyVisible())
                continue;
            const ObjectState* state = states.find(object->id());
            // Only a state that says hidden skips the object. One with no state goes on, because
            // zones and drawings paint from their properties alone.
            if (state && !state->isVisible())
                continue;
            const ObjectGeometry* geometry = nullptr;
            // An object absent from the cache passes null, which makes renderObject measure it, so
            // a partly filled cache still paints everything.
            if (options.geometryCache) {
                auto found = options.geometryCache->constFind(object->id());
                if (found != options.geometryCache->constEnd())
                    geometry = &found.value();
            }
            renderObject(activityId, options.activitySizeMultiplier, canvas, canvasSize,
                configuration, *object, objectScale, viewRotation, zoom, states, geometry);
        }
    }
}

} // namespace velmora
