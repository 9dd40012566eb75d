/*
 * Paints the field canvas from one set of inputs and tells whether newer inputs need a repaint.
 * paint wraps paintLayers, which lays down ground, grid, objects and overlays under the field
 * transform, then the selection box and creation previews in screen space; an exception on the way
 * ends in a fallback picture. While objects are dragged, the others can come from a still image
 * that the inputs carry from paint to paint, whereas the render order is cached in the painter
 * itself. playbackChange works out, without painting, which part of the paint area differs between
 * two sets of animation states.
 */
#include "presentation/field_editor/painting/field_canvas_painter.h"

#include "presentation/field_editor/painting/canvas_layers.h"
#include "presentation/painting/painted_reach.h"
#include "presentation/painting/strategy_renderer.h"

#include "domain/editor/object_geometry_service.h"
#include "domain/editor/object_state_manager.h"
#include "domain/editor/spatial_index.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"
#include "activities/core/field_renderer_component.h"

#include "core/errors/base_exception.h"
#include "core/errors/error_handler.h"
#include "core/errors/system_exceptions.h"
#include "core/platform_errors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace velmora {

struct FieldCanvasPainter::RenderOrderCache {
    // The objects list the order was computed for; only the unchanged `objects` list is ever
    // recognised again, so a culled or patched list always computes afresh.
    const void* computedFor = nullptr;
    // Filled at the end of an unculled paint and used by the next one. The pointers lead into the
    // objects list, which the inputs hold on to.
    std::optional<std::vector<const StrategyObject*>> order;
};

FieldCanvasPainter::FieldCanvasPainter(FieldCanvasPainterInputs inputs)
    : m_inputs(std::move(inputs))
    , m_cache(std::make_unique<RenderOrderCache>())
{
}

// Defaulted here and not in the header, because destroying or moving the cache's owner needs the
// complete RenderOrderCache. A moved-from painter has no cache left and must not paint.
FieldCanvasPainter::~FieldCanvasPainter() = default;
FieldCanvasPainter::FieldCanvasPainter(FieldCanvasPainter&&) noexcept = default;
FieldCanvasPainter& FieldCanvasPainter::operator=(FieldCanvasPainter&&) noexcept = default;

namespace {

// The same handle settles it without a look at the contents; otherwise the contents decide. A
// missing list differs from an empty one.
template<typename T>
bool sameList(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

// Unlike sameList, this treats a missing list and an empty one as equal. With equal counts of zero
// the loop does not run, so a null handle is not dereferenced.
bool sameFrames(const std::shared_ptr<const std::vector<FrameData>>& a,
    const std::shared_ptr<const std::vector<FrameData>>& b)
{
    if (a == b)
        return true;
    const std::size_t na = a ? a->size() : 0;
    const std::size_t nb = b ? b->size() : 0;
    if (na != nb)
        return false;
    for (std::size_t i = 0; i < na; ++i)
        if (!((*a)[i] == (*b)[i]))
            return false;
    return true;
}

// Rethrowing is the way to get at the type behind the pointer, so `error` must not be null.
// AppException is tried first to keep its own, fuller text.
QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Looks the activity up on each call; an id the registry does not know leaves the size as it is.
double sizeMultiplierFor(const QString& activityId, StrategyObjectType type)
{
    const auto activity = ActivityRegistry::instance().tryGet(activityId);
    return activity ? activity->objectSizeMultiplier(type) : 1.0;
}

// Static, so that functions can return a reference to it when the inputs have no objects list.
const std::vector<StrategyObject>& emptyObjects()
{
    static const std::vector<StrategyObject> none;
    return none;
}

// No state now and none shown count as equal; a state on one side only is a difference.
bool sameState(const ObjectState* state, const std::optional<ObjectState>& shown)
{
    return state ? shown && *shown == *state : !shown;
}

// Whether the still layer shows every object it holds as this paint has them (and leaves out
// every moved one); then `live` gets the objects to draw over it, those in view or selected.
bool reuseStillLayer(const FieldCanvasPainterInputs& in, const CanvasStillLayer& layer,
    const std::vector<StrategyObject>& drawable, const ObjectStateMap& frameStates,
    const QRectF& viewport, std::vector<const StrategyObject*>& live)
{
    // Entries are matched to objects by index, so the counts must agree first. On any false return
    // `live` may be partly filled; rebuildStillLayer clears it.
    if (layer.entries.size() != drawable.size())
        return false;
    // An object that has just begun to move is still part of the image, which makes the image
    // useless. The reverse is fine: an id that is excluded but no longer moving simply goes on
    // being drawn live.
    for (const QString& id : in.movingObjectIds)
        if (!layer.excluded.contains(id))
            return false;
    // An index without entries would report nothing in view, so it does not cull at all.
    const bool cullsByIndex = in.spatialIndex && in.spatialIndex->length() > 0;
    const auto addLive = [&](const StrategyObject& object) {
        if (!cullsByIndex || in.spatialIndex->reports(object.id(), viewport)
            || (in.selectedObjectIds && in.selectedObjectIds->contains(object.id())))
            live.push_back(&object);
    };
    live.clear();
    // The host's revisions show a changed object without a look at its state.
    const std::vector<std::uint64_t>* revisions = in.objectRevisions.get();
    // Revisions speak for the host's own state map only, hence the comparison of addresses. States
    // built for this paint take the slower way below, as does a layer made without revisions.
    if (revisions && &frameStates == in.frameStates.get()
        && layer.revisions.size() == drawable.size() && revisions->size() == drawable.size()) {
        // Objects marked live are skipped: they are drawn anew anyway, so their changes do not
        // spoil the image.
        for (std::size_t i = 0; i < drawable.size(); ++i)
            if (layer.revisions[i] != (*revisions)[i]
                && layer.revisions[i] != CanvasStillLayer::liveRevision)
                return false;
        // liveAt holds indexes in ascending order, so `live` keeps the order of the objects.
        for (const std::size_t i : layer.liveAt) {
            if (drawable[i].id() != layer.entries[i].id)
                return false;
            addLive(drawable[i]);
        }
        return true;
    }
    // The host hands the states in the objects' order: each is then found without a lookup.
    const auto& stored = frameStates.entries();
    // The cursor moves on only when the id matches. With states for A and C and objects A, B, C: A
    // matches at 0, B finds C at 1 and falls back to the lookup, then C still matches at 1.
    std::size_t next = 0;
    const auto stateOf = [&](const QString& id) -> const ObjectState* {
        if (next < stored.size() && stored[next].first == id)
            return &stored[next++].second;
        return frameStates.find(id);
    };
    for (std::size_t i = 0; i < drawable.size(); ++i) {
        const StrategyObject& object = drawable[i];
        const CanvasStillLayer::Entry& entry = layer.entries[i];
        if (entry.id != object.id())
            return false;
        const ObjectState* state = stateOf(entry.id);
        if (entry.live)
            addLive(object);
        else if (!sameState(state, entry.state))
            return false;
    }
    return true;
}

// Paints the still layer anew for the culled objects `toDraw`; `live` gets those left out of
// it, to be drawn over it: the moved ones and, in the same view, those that changed since the
// last image was made (they are drawn live from now on, so that they do not repaint the image
// on every update).
void rebuildStillLayer(const FieldCanvasPainterInputs& in, CanvasStillLayer& layer,
    const CanvasStillLayer::Key& key, bool sameView, const std::vector<StrategyObject>& drawable,
    const std::vector<const StrategyObject*>& toDraw, const ObjectStateMap& frameStates,
    std::vector<const StrategyObject*>& live,
    const std::function<void(QImage&, const std::vector<const StrategyObject*>&)>& paintStill)
{
    // In a new view only the moved objects are left out. In the same view the earlier exclusions
    // stay, so an object that was once drawn live does not go back into the image and force
    // another rebuild when it changes again.
    QSet<QString> excluded = in.movingObjectIds;
    if (sameView) {
        excluded.unite(layer.excluded);
        for (const CanvasStillLayer::Entry& entry : layer.entries)
            if (!entry.live && !sameState(frameStates.find(entry.id), entry.state))
                excluded.insert(entry.id);
    }
    live.clear();
    std::vector<const StrategyObject*> still;
    still.reserve(toDraw.size());
    // Splitting in one pass keeps the drawing order within both lists.
    for (const StrategyObject* object : toDraw)
        (excluded.contains(object->id()) ? live : still).push_back(object);
    const double ratio = key.devicePixelRatio;
    // The image is sized in device pixels: 400 x 300 at a ratio of 1.5 makes 600 x 450. Setting
    // the ratio on the image lets the painter go on in logical units.
    const QSize pixels = (key.paintSize * ratio).toSize();
    // The last image's pixels are painted anew where they fit.
    QImage image = layer.image.release();
    if (image.size() != pixels)
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Needed in both cases: a reused image still shows the last picture, and a new QImage starts
    // uninitialised.
    image.fill(Qt::transparent);
    paintStill(image, still);
    layer.image = BandedImage(std::move(image));
    layer.key = key;
    // Every drawable object gets an entry, in view or not, and in the same order. reuseStillLayer
    // relies on that when it compares counts and walks both lists by index.
    layer.entries.clear();
    layer.entries.reserve(drawable.size());
    layer.liveAt.clear();
    const std::vector<std::uint64_t>* revisions = in.objectRevisions.get();
    // Revisions are noted only when they belong to the states just painted and line up with the
    // objects. Otherwise the list stays empty and the next check compares states.
    const bool revised
        = revisions && &frameStates == in.frameStates.get() && revisions->size() == drawable.size();
    layer.revisions.clear();
    for (std::size_t i = 0; i < drawable.size(); ++i) {
        const StrategyObject& object = drawable[i];
        const bool isLive = excluded.contains(object.id());
        // A live object's state is not in the image, so there is nothing to compare later.
        const ObjectState* state = isLive ? nullptr : frameStates.find(object.id());
        layer.entries.push_back(
            { object.id(), isLive, state ? std::optional<ObjectState>(*state) : std::nullopt });
        if (isLive)
            layer.liveAt.push_back(i);
        if (revised)
            layer.revisions.push_back(isLive ? CanvasStillLayer::liveRevision : (*revisions)[i]);
    }
    // Moved only now, as the loop above still reads the set.
    layer.excluded = std::move(excluded);
    ++layer.builds;
}

} // namespace

// One difference is enough, so the order of the checks affects the cost but not the answer.
bool FieldCanvasPainter::shouldRepaint(const FieldCanvasPainter& oldPainter) const
{
    const FieldCanvasPainterInputs& n = m_inputs;
    const FieldCanvasPainterInputs& o = oldPainter.m_inputs;
    if (n.transformState.combinedMatrix != o.transformState.combinedMatrix)
        return true;
    if (!sameList(n.objects, o.objects))
        return true;
    // Two different renderers do not yet mean a repaint: the new one is asked whether it would
    // paint differently from the old. If just one of them is missing, that is a change.
    if (n.fieldRenderer != o.fieldRenderer
        && (!n.fieldRenderer || !o.fieldRenderer
            || n.fieldRenderer->shouldRepaint(*o.fieldRenderer)))
        return true;
    if (n.viewportController != o.viewportController || n.selectedObjectIds != o.selectedObjectIds)
        return true;
    if (n.highlightObjectIds != o.highlightObjectIds)
        return true;
    if (n.activeStroke != o.activeStroke || n.renderingQuality != o.renderingQuality
        || n.arrowPreviewPoints != o.arrowPreviewPoints)
        return true;
    if (n.arrowPreviewColor != o.arrowPreviewColor || n.arrowStrokeWidth != o.arrowStrokeWidth)
        return true;
    if (n.linkVisualizations != o.linkVisualizations
        || n.proximityCandidates != o.proximityCandidates
        || n.proximityDistances != o.proximityDistances || n.showObjectPaths != o.showObjectPaths
        || n.showSelectionAreas != o.showSelectionAreas
        || n.currentFrameIndex != o.currentFrameIndex)
        return true;
    if (n.activeBranchId != o.activeBranchId || n.playbackState != o.playbackState)
        return true;
    if (n.interpolatedStates != o.interpolatedStates || n.frameStates != o.frameStates
        || n.isCreatingArea != o.isCreatingArea)
        return true;
    if (n.areaStart != o.areaStart || n.areaEnd != o.areaEnd
        || n.isCreatingMeasure != o.isCreatingMeasure || n.measureStart != o.measureStart
        || n.measureEnd != o.measureEnd || n.measureMode != o.measureMode)
        return true;
    if (n.measureDragId != o.measureDragId || n.measureDragOffset != o.measureDragOffset
        || n.measureDragAnchor != o.measureDragAnchor || n.isDrawingPolygon != o.isDrawingPolygon)
        return true;
    if (n.polygonVertices.size() != o.polygonVertices.size() || n.polygonCursor != o.polygonCursor)
        return true;
    if (n.dragPathSamples.size() != o.dragPathSamples.size()
        || n.dragPathObjectId != o.dragPathObjectId || n.isEndpointEditMode != o.isEndpointEditMode
        || n.draggedObjectId != o.draggedObjectId)
        return true;
    // A NaN on either side counts as a change.
    if (!(n.turnAngle == o.turnAngle) || n.turnStartFacings != o.turnStartFacings)
        return true;
    // Left to the end because it may have to walk all the frames.
    return !sameFrames(n.frames, o.frames);
}

// Keeps exceptions of the layers from reaching the caller: the failure is reported and an error
// picture painted in its place.
void FieldCanvasPainter::paint(QPainter& canvas, QSizeF size)
{
    // paintLayers sets this as soon as the ground is down. On a failure after that the backdrop is
    // not filled again, since it would cover what has been drawn.
    bool groundPainted = false;
    try {
        paintLayers(canvas, size, groundPainted);
    } catch (...) {
        if (m_inputs.backdrop && !groundPainted)
            canvas.fillRect(m_inputs.backdrop->rect, m_inputs.backdrop->color);
        CanvasLayers::reportLayerFailure(
            QStringLiteral("Canvas painting failed: "), std::current_exception());
        // Every layer restores what it saved on the way out, so the canvas is back in screen
        // space here.
        CanvasLayers::renderFallbackError(canvas, size);
    }
}

void FieldCanvasPainter::paintLayers(QPainter& canvas, QSizeF size, bool& groundPainted)
{
    using namespace CanvasLayers;
    const FieldCanvasPainterInputs& in = m_inputs;
    if (!in.fieldRenderer)
        throw StateError(QStringLiteral("The canvas has no field renderer"));
    const FieldConfiguration& configuration = in.fieldRenderer->fieldConfiguration();
    // The canvas height comes from the field's width in metres: 40 m at 20 pixels per metre make
    // 800.
    const QSizeF canvasSize(
        configuration.baseCanvasWidth(), configuration.width() * configuration.pixelsPerMeter());
    const std::vector<StrategyObject>& objects = in.objects ? *in.objects : emptyObjects();
    const QString activityId = in.activityId;
    // Holds its own copy of the id, so copies of the callback do not depend on this function's
    // locals.
    const auto sizeMultiplier
        = [activityId](StrategyObjectType type) { return sizeMultiplierFor(activityId, type); };

    ObjectStateMap builtStates;
    const ObjectStateMap* states = &builtStates;
    QHash<QString, ObjectGeometry> geometry;
    // The states and the geometry are handed over by pointer while still empty and filled further
    // down, so a layer sees them only if it is drawn after that.
    CanvasPaint paint { in, configuration, canvasSize, size, sizeMultiplier, states, &geometry };
    const TransformState& t = in.transformState;
    {
        // The field transform lasts until this block ends; the previews after it expect screen
        // space.
        PainterStateGuard fieldSpace(canvas);
        const auto toFieldSpace = [&](QPainter& target) {
            // Points pass through these steps from last to first: the field's centre goes to the
            // origin, then come rotation, zoom and the shift to the middle of the paint area plus
            // the pan. fieldToScreen and playbackChange do the same sum, so a change here must be
            // made there too.
            target.translate(
                t.panOffset.x() + size.width() / 2, t.panOffset.y() + size.height() / 2);
            target.scale(t.scale, t.scale);
            target.rotate(qRadiansToDegrees(t.rotationAngle));
            target.translate(-canvasSize.width() / 2, -canvasSize.height() / 2);
        };

        // Lives as long as the block, because `drawable` and the pointers in toDraw may lead into
        // it.
        std::vector<StrategyObject> patchedStorage;
        const std::vector<StrategyObject>& drawable = patchObjectsForDragPreviews(patchedStorage);
        const bool isObjectsItself = &drawable == &objects;

        // Must come before toFieldSpace touches the canvas, as the key is refused when the painter
        // is scaled or rotated.
        const std::optional<CanvasStillLayer::Key> stillKey
            = stillLayerKey(canvas, size, isObjectsItself);
        // Without a key everything goes straight to the canvas. Dropping the layer's key as well
        // makes the next drag begin with a fresh image.
        if (!stillKey) {
            if (in.stillLayer)
                in.stillLayer->key.reset();
            if (in.backdrop)
                canvas.fillRect(in.backdrop->rect, in.backdrop->color);
            groundPainted = true;
            toFieldSpace(canvas);
            in.fieldRenderer->paint(canvas, canvasSize);
            if (in.showGrid)
                renderGrid(canvas, canvasSize);
        }

        // Frame states: the animation's tick when it has one, else the host's states; the two
        // are never mixed.
        if (!in.objectStateManager)
            throw StateError(QStringLiteral("The canvas has no object state manager"));
        // The tick in `repaint` goes before interpolatedStates, as it can change without new
        // inputs.
        const ObjectStateMap* live = nullptr;
        if (in.repaint && in.repaint->value())
            live = in.repaint->value().get();
        else if (in.interpolatedStates)
            live = in.interpolatedStates.get();
        // The host's map is used in place, not copied. Its address is also what lets the still
        // layer trust the host's revisions. `paint` was set up with the built map, so its pointer
        // has to follow.
        if (!live && in.frameStates) {
            states = in.frameStates.get();
            paint.frameStates = states;
        } else {
            // Gathers one state per object: the tick's if it has one, else the manager's. An
            // object with neither gets no entry, and so no geometry below.
            for (const StrategyObject& object : objects) {
                if (live) {
                    if (const ObjectState* state = live->find(object.id())) {
                        builtStates.set(object.id(), *state);
                        continue;
                    }
                }
                if (auto state = in.objectStateManager->getObjectState(object.id()))
                    builtStates.set(object.id(), std::move(*state));
            }
        }
        const ObjectStateMap& frameStates = *states;

        const auto isSelected = [&](const QString& id) {
            return in.selectedObjectIds && in.selectedObjectIds->contains(id);
        };
        const bool cullsByIndex = in.spatialIndex && in.spatialIndex->length() > 0;
        const QRectF viewport
            = cullsByIndex ? computeViewportRect(t, in.viewSize, canvasSize) : QRectF();
        std::vector<const StrategyObject*> toDraw;
        bool culled = false;
        // The objects in view and the selected ones, in their order.
        const auto cull = [&] {
            toDraw.reserve(drawable.size());
            if (cullsByIndex) {
                const OrderedSet<QString>& visible = in.spatialIndex->query(viewport);
                for (const StrategyObject& object : drawable) {
                    if (visible.contains(object.id()) || isSelected(object.id()))
                        toDraw.push_back(&object);
                }
                // Set even if nothing was left out, because the next view may hold other objects
                // and the order cache must not keep this list.
                culled = true;
            } else {
                for (const StrategyObject& object : drawable)
                    toDraw.push_back(&object);
            }
        };

        const auto paintStill
            = [&](QPainter& target, const std::vector<const StrategyObject*>& still) {
                  toFieldSpace(target);
                  in.fieldRenderer->paint(target, canvasSize);
                  if (in.showGrid)
                      renderGrid(target, canvasSize);
                  if (still.empty())
                      return;
                  // Paths and highlights are left out of these options because stillLayerKey gives
                  // no key while either is shown.
                  StrategyPaintOptions options;
                  options.currentFrameIndex = in.currentFrameIndex;
                  options.isPlaying = in.playbackState == TimelinePlaybackState::playing;
                  options.activitySizeMultiplier = sizeMultiplier;
                  StrategyRenderer::paintObjects(activityId, target, canvasSize, configuration,
                      frameStates, still, in.globalObjectScale, t.rotationAngle, t.scale, options);
              };

        // During a drag the objects it does not move come from the still layer: painted once,
        // then only the moved ones are drawn, over it.
        if (stillKey) {
            CanvasStillLayer& layer = *in.stillLayer;
            const bool sameView = layer.key && *layer.key == *stillKey;
            std::vector<const StrategyObject*> live;
            // The layer is examined only when the view is the same. Either function fills `live`:
            // the first when the image still holds, the second when it has to be made again.
            if (!sameView || !reuseStillLayer(in, layer, drawable, frameStates, viewport, live)) {
                cull();
                rebuildStillLayer(in, layer, *stillKey, sameView, drawable, toDraw, frameStates,
                    live, [&](QImage& image, const std::vector<const StrategyObject*>& still) {
                        QPainter target(&image);
                        // A painter on an image starts with its own hints and font; taking over
                        // the canvas's keeps still and live objects alike.
                        target.setRenderHints(canvas.renderHints());
                        target.setFont(canvas.font());
                        paintStill(target, still);
                    });
            }
            if (in.backdrop)
                layer.image.fillAround(
                    canvas, QPointF(0, 0), in.backdrop->rect, in.backdrop->color);
            groundPainted = true;
            layer.image.draw(canvas, QPointF(0, 0));
            toDraw = std::move(live);
            culled = true; // the order cache only knows whole lists
            // The image is already in paint-area pixels, so the transform may be applied only once
            // it has been drawn.
            toFieldSpace(canvas);
        } else {
            cull();
        }

        // Lets objectById search the drawn objects first. Patched copies are not offered, so
        // layers then find the host's own objects.
        if (isObjectsItself)
            paint.drawn = &toDraw;
        renderAnimationGlows(canvas, paint);

        // Worked out once per drawn object and shared by the object renderer and the layers after
        // it. The glows above are painted before this is filled.
        geometry.reserve(static_cast<qsizetype>(toDraw.size()));
        for (const StrategyObject* object : toDraw) {
            if (const ObjectState* state = frameStates.find(object->id()))
                geometry.insert(object->id(),
                    ObjectGeometryService::calculateGeometry(canvasSize, configuration, *object,
                        *state, in.globalObjectScale, t.scale, sizeMultiplier(object->type())));
        }

        // Only the whole, unpatched list has an identity. An order stored for a patched list
        // points into local storage; its null identity makes the next paint drop it before use.
        const void* identity = (isObjectsItself && !culled) ? in.objects.get() : nullptr;
        if (!identity || identity != m_cache->computedFor) {
            m_cache->order.reset();
            m_cache->computedFor = identity;
        }

        // Converted only when paths are shown and there are at least two frames, since one frame
        // has no path. It must outlive `options`, which just points to it.
        std::vector<TimelineFrame> timelineFrames;
        if (in.showObjectPaths && in.frames && in.frames->size() >= 2) {
            timelineFrames.reserve(in.frames->size());
            for (const FrameData& frame : *in.frames)
                timelineFrames.push_back(frame.toTimelineFrame());
        }
        const std::optional<QSet<QString>> pathIds = computePathObjectIds(in);
        const QSet<QString> skipIds = computeSkipLastSegmentIds(in);
        StrategyPaintOptions options;
        options.showPaths = in.showObjectPaths;
        options.frames = timelineFrames.empty() ? nullptr : &timelineFrames;
        options.currentFrameIndex = in.currentFrameIndex;
        options.isPlaying = in.playbackState == TimelinePlaybackState::playing;
        // No set at all and an empty set are kept apart: the first is passed on as a null pointer.
        options.pathObjectIds = pathIds ? &*pathIds : nullptr;
        options.skipLastSegmentObjectIds = &skipIds;
        options.highlightObjectIds = &in.highlightObjectIds;
        options.cachedRenderOrder = m_cache->order ? &*m_cache->order : nullptr;
        options.geometryCache = &geometry;
        options.activitySizeMultiplier = sizeMultiplier;
        StrategyRenderer::paintObjects(activityId, canvas, canvasSize, configuration, frameStates,
            toDraw, in.globalObjectScale, t.rotationAngle, t.scale, options);
        // Computed after painting, for the next paint of the same list.
        if (!m_cache->order && !culled)
            m_cache->order = StrategyRenderer::calculateRenderOrder(toDraw, frameStates);

        // From here on the layers lie over the objects, in the order of the calls.
        renderTrajectoryOverlays(canvas, paint);
        if (in.showSelectionAreas)
            renderSelectionAreas(canvas, paint);
        renderMagnetismLinks(canvas, paint);
        renderProximityIndicators(canvas, paint);
        renderSelectionIndicators(canvas, paint);
        if (in.activeStroke)
            renderActiveStroke(canvas, paint);
    }

    // The guard has ended, so positions are in pixels of the paint area again.
    if (in.isBoxSelecting && in.boxSelectStart && in.boxSelectEnd)
        renderSelectionBox(canvas, paint);
    if (in.isCreatingArea && in.areaStart && in.areaEnd)
        renderAreaPreview(canvas, paint);
    if (in.isCreatingMeasure && in.measureStart && in.measureEnd)
        renderMeasurePreview(canvas, paint);
    if (in.isDrawingPolygon && !in.polygonVertices.empty())
        renderPolygonPreview(canvas, paint);
    if (in.arrowPreviewPoints && in.arrowPreviewPoints->size() >= 2)
        renderArrowPreview(canvas, paint);
}

// Gives the area, in paint-area pixels, that differs between the two sets of states. An empty
// rectangle means that nothing visible changes; nullopt means that the area cannot be told. The
// memo may be null, which costs only time.
std::optional<QRectF> FieldCanvasPainter::playbackChange(const ObjectStateMap& shown,
    const ObjectStateMap& next, QSizeF size, PlaybackReachMemo* memo) const
{
    using namespace CanvasLayers;
    const FieldCanvasPainterInputs& in = m_inputs;
    // Selection, paths and highlights paint more than the reach of an object and its glow, so with
    // any of them the sum below would be too small.
    if (!in.fieldRenderer || !in.objectStateManager || !in.objects
        || (in.selectedObjectIds && !in.selectedObjectIds->isEmpty()) || in.showObjectPaths
        || in.showSelectionAreas || !in.highlightObjectIds.isEmpty())
        return std::nullopt;
    const FieldConfiguration& configuration = in.fieldRenderer->fieldConfiguration();
    const QSizeF canvasSize(
        configuration.baseCanvasWidth(), configuration.width() * configuration.pixelsPerMeter());
    const QString activityId = in.activityId;
    const auto sizeMultiplier
        = [activityId](StrategyObjectType type) { return sizeMultiplierFor(activityId, type); };
    const TransformState& t = in.transformState;
    const PaintReachContext context { activityId, canvasSize, configuration, in.globalObjectScale,
        t.rotationAngle, t.scale, sizeMultiplier };
    const CanvasPaint paint { in, configuration, canvasSize, size, sizeMultiplier, &next, nullptr };
    const auto glows = [&](const QString& id) {
        return in.playbackHighlightIds && in.playbackHighlightIds->contains(id);
    };

    if (memo) {
        // The key holds what a reach depends on besides the object's state. The pan is not part of
        // it, because reaches are in field space and the pan is added at the very end.
        const PlaybackReachMemo::Key key { in.objects.get(), activityId, canvasSize,
            in.globalObjectScale, t.rotationAngle, t.scale };
        if (memo->key != key) {
            memo->key = key;
            memo->reaches.clear();
        }
    }
    // Keeps the last reach for each object and reuses it for an equal state. In steady playback,
    // the state that was `next` in one call is `shown` in the following one, so about half the
    // reaches are found here. An unknown reach is remembered too.
    const auto reachOf = [&](const StrategyObject& object, const ObjectState& state) {
        if (memo) {
            const auto kept = memo->reaches.constFind(object.id());
            if (kept != memo->reaches.constEnd() && kept->first == state)
                return kept->second;
        }
        std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
        if (reach && glows(object.id()))
            *reach |= animationGlowReach(paint, object, state);
        if (memo)
            memo->reaches.insert(object.id(), { state, reach });
        return reach;
    };

    QRectF change;
    // Returns false only when the reach is unknown. An invisible state paints nothing and so adds
    // nothing.
    const auto add = [&](const StrategyObject& object, const ObjectState& state) {
        if (!state.isVisible())
            return true;
        const std::optional<QRectF> reach = reachOf(object, state);
        if (!reach)
            return false;
        change |= *reach;
        return true;
    };
    for (const StrategyObject& object : *in.objects) {
        if (!object.isGloballyVisible())
            continue;
        const ObjectState* before = shown.find(object.id());
        const ObjectState* after = next.find(object.id());
        // Neither tick animates it: painted from the frame's states both times.
        if ((!before && !after) || (before && after && *before == *after))
            continue;
        // When just one of the ticks has the object, the other side is painted from the manager's
        // state, as paintLayers does.
        std::optional<ObjectState> held;
        if (!before || !after)
            held = in.objectStateManager->getObjectState(object.id());
        // Both places count: the old one has to be cleared and the new one painted. A reach from 0
        // to 10 before and from 30 to 40 after gives 0 to 40.
        for (const ObjectState* state : { before, after }) {
            if (!state)
                state = held ? &*held : nullptr;
            if (state && !add(object, *state))
                return std::nullopt;
        }
    }
    if (change.isNull())
        return QRectF();
    // Into the paint area, as paintLayers places the field.
    QTransform toPaint;
    toPaint.translate(t.panOffset.x() + size.width() / 2, t.panOffset.y() + size.height() / 2);
    toPaint.scale(t.scale, t.scale);
    toPaint.rotateRadians(t.rotationAngle);
    toPaint.translate(-canvasSize.width() / 2, -canvasSize.height() / 2);
    // For a rotated field this is the upright box around the turned rectangle, so it may be larger
    // than needed but not smaller.
    const QRectF mapped = toPaint.mapRect(change);
    // Infinite or NaN values cannot name an area to repaint, so the answer is that it cannot be
    // told.
    if (!std::isfinite(mapped.left()) || !std::isfinite(mapped.top())
        || !std::isfinite(mapped.width()) || !std::isfinite(mapped.height()))
        return std::nullopt;
    return mapped;
}

// Gives the key of the still image, or nullopt when this paint has to go without one. The image is
// for drags alone: it needs moving objects, an unpatched list and no running tick, path or
// highlight.
std::optional<CanvasStillLayer::Key> FieldCanvasPainter::stillLayerKey(
    const QPainter& canvas, QSizeF size, bool isObjectsItself) const
{
    const FieldCanvasPainterInputs& in = m_inputs;
    if (!in.stillLayer || in.movingObjectIds.isEmpty() || !isObjectsItself || in.showObjectPaths
        || !in.highlightObjectIds.isEmpty() || (in.repaint && in.repaint->value()))
        return std::nullopt;
    // The image is made in the paint area's own pixels: only a moved painter can show it as is.
    if (canvas.worldTransform().type() > QTransform::TxTranslate || !canvas.device()
        || size.isEmpty())
        return std::nullopt;
    // Together these are what the image depends on apart from the objects' states and the excluded
    // ids, which reuseStillLayer checks. An input that changes how the ground or a still object
    // looks has to be added here, or an old image would stay on screen.
    return CanvasStillLayer::Key { .matrix = in.transformState.combinedMatrix,
        .paintSize = size,
        .viewSize = in.viewSize,
        .devicePixelRatio = canvas.device()->devicePixelRatioF(),
        .objectsSource = in.objectsSource.get(),
        .fieldRenderer = in.fieldRenderer.get(),
        .globalObjectScale = in.globalObjectScale,
        .renderingQuality = in.renderingQuality,
        .showGrid = in.showGrid,
        .activityId = in.activityId,
        .currentFrameIndex = in.currentFrameIndex,
        .activeBranchId = in.activeBranchId };
}

// Returns the host's list itself when there is nothing to preview, else `storage` filled with
// copies. The caller must keep `storage` alive while it uses the result and can tell the two cases
// apart by address.
const std::vector<StrategyObject>& FieldCanvasPainter::patchObjectsForDragPreviews(
    std::vector<StrategyObject>& storage) const
{
    const FieldCanvasPainterInputs& in = m_inputs;
    const std::vector<StrategyObject>& objects = in.objects ? *in.objects : emptyObjects();
    const bool resizing = in.isResizingArea && in.resizeAreaId && in.resizePreviewBounds;
    if (!resizing && in.dragAreaPreviews.isEmpty() && in.dragPolygonPreviews.isEmpty())
        return objects;
    // Copies the object with one property replaced; the host's object stays as it is. Properties
    // that are not a JSON object are swapped for an empty one so that a key can be set.
    const auto withProperty = [](const StrategyObject& object, const char* key, Json value) {
        Json properties = object.properties().json();
        if (!properties.is_object())
            properties = Json::object();
        properties[key] = std::move(value);
        return object.copyWith({ .properties = JsonMap(std::move(properties)) });
    };
    const auto boundsJson = [](const QRectF& r) {
        return Json { { "left", r.left() }, { "top", r.top() }, { "width", r.right() - r.left() },
            { "height", r.bottom() - r.top() } };
    };
    storage.reserve(objects.size());
    // Order and count stay those of the host's list. An object takes one patch at most: a resize
    // goes before an area drag, and that before a polygon drag.
    for (const StrategyObject& object : objects) {
        if (resizing && object.id() == *in.resizeAreaId)
            storage.push_back(withProperty(object, "bounds", boundsJson(*in.resizePreviewBounds)));
        else if (const QRectF* rect = in.dragAreaPreviews.find(object.id()))
            storage.push_back(withProperty(object, "bounds", boundsJson(*rect)));
        else if (const Json* vertices = in.dragPolygonPreviews.find(object.id()))
            storage.push_back(withProperty(object, "vertices", *vertices));
        else
            storage.push_back(object);
    }
    return storage;
}

namespace CanvasLayers {

// Wraps the text of any failure in one exception type for the handler; the prefix says which step
// failed.
void reportLayerFailure(const QString& prefix, const std::exception_ptr& error)
{
    // Severity error, category system, not recoverable: the class's own traits.
    FieldEditorException failure(prefix + errorText(error));
    ErrorHandler::handleError(std::make_exception_ptr(failure));
}

// Takes the low 32 bits as ARGB and replaces the colour's own alpha: 0x80FF0000 at 0.3 is red at
// 0.3, and the 0x80 is lost. The clamp keeps alpha within the range that setAlphaF accepts.
QColor colorAt(int64_t argb, double alpha)
{
    QColor color = QColor::fromRgba(static_cast<QRgb>(argb & 0xFFFFFFFF));
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor opaque(int64_t argb)
{
    return colorAt(argb, 1.0);
}

// Gives 1 for a zero, negative or NaN zoom, so that the result can be divided by.
double CanvasPaint::safeZoom() const
{
    const double z = zoom();
    return z > 0 ? z : 1.0;
}

// Positions are fractions of the field: (0.5, 0.5) on a 1000 x 600 canvas is (500, 300).
QPointF CanvasPaint::toCanvas(const Position& position) const
{
    return { position.x() * canvasSize.width(), position.y() * canvasSize.height() };
}

// Does by hand what toFieldSpace does to the painter. On a 1000 x 600 canvas, (0.6, 0.5) lies 100
// right of the centre; a quarter turn puts it 100 below, scale 2 makes that 200, and in an 800 x
// 600 paint area without pan it lands at (400, 500).
QPointF CanvasPaint::fieldToScreen(const Position& position) const
{
    const double cx = position.x() * canvasSize.width() - canvasSize.width() / 2;
    const double cy = position.y() * canvasSize.height() - canvasSize.height() / 2;
    const double theta = rotation();
    const double rx = cx * std::cos(theta) - cy * std::sin(theta);
    const double ry = cx * std::sin(theta) + cy * std::cos(theta);
    const TransformState& t = in.transformState;
    return { rx * t.scale + t.panOffset.x() + paintSize.width() / 2,
        ry * t.scale + t.panOffset.y() + paintSize.height() / 2 };
}

const std::vector<StrategyObject>& CanvasPaint::objects() const
{
    return in.objects ? *in.objects : emptyObjects();
}

// Looks through the drawn objects first, then through the whole list, so a culled object is found
// as well. Null when the id is unknown.
const StrategyObject* CanvasPaint::objectById(const QString& id) const
{
    if (drawn)
        for (const StrategyObject* object : *drawn)
            if (object->id() == id)
                return object;
    for (const StrategyObject& object : objects())
        if (object.id() == id)
            return &object;
    return nullptr;
}

// No selection set and an empty one mean the same here.
bool CanvasPaint::isSelectedEmpty() const
{
    return !in.selectedObjectIds || in.selectedObjectIds->size() == 0;
}

std::optional<ObjectState> CanvasPaint::managerState(const QString& id) const
{
    if (!in.objectStateManager)
        return std::nullopt;
    return in.objectStateManager->getObjectState(id);
}

// The fallback works per object: one that the interpolated states do not hold gets the manager's
// state.
std::optional<ObjectState> CanvasPaint::liveState(const QString& id) const
{
    if (in.interpolatedStates)
        if (const ObjectState* state = in.interpolatedStates->find(id))
            return *state;
    return managerState(id);
}

// Uses the same values as the geometry loop in paintLayers, so both give the same result for the
// same state.
ObjectGeometry CanvasPaint::geometryFor(
    const StrategyObject& object, const ObjectState& state) const
{
    return ObjectGeometryService::calculateGeometry(canvasSize, configuration, object, state,
        in.globalObjectScale, zoom(), sizeMultiplier(object.type()));
}

// Undoes fieldToScreen for the view's corners and returns the box around them in fractions of the
// field. A 500 x 300 view centred on a 1000 x 600 canvas at scale 1 spans 0.25 to 0.75 both ways,
// and 0.20 to 0.80 with the margin.
QRectF computeViewportRect(const TransformState& transform, QSizeF viewSize, QSizeF canvasSize)
{
    const double scale = transform.scale;
    // Written as a negation so that a NaN scale is caught too. The whole field then counts as
    // visible, and the divisions below are avoided.
    if (!(scale > 0))
        return { 0, 0, 1, 1 };
    const double w = viewSize.width();
    const double h = viewSize.height();
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    const double r = transform.rotationAngle;
    double minU = INFINITY, maxU = -INFINITY, minV = INFINITY, maxV = -INFINITY;
    // All four corners are needed, since under rotation any of them can be the outermost.
    for (const QPointF corner : { QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h) }) {
        const double l = (corner.x() - w / 2 - transform.panOffset.x()) / scale;
        const double m = (corner.y() - h / 2 - transform.panOffset.y()) / scale;
        const double u = (l * std::cos(r) + m * std::sin(r) + W / 2) / W;
        const double v = (-l * std::sin(r) + m * std::cos(r) + H / 2) / H;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    // Five percent of the field on each side, so that objects just beyond the edge of the view are
    // still reported.
    constexpr double margin = 0.05;
    return QRectF(QPointF(minU - margin, minV - margin), QPointF(maxU + margin, maxV + margin));
}

void renderGrid(QPainter& canvas, QSizeF canvasSize)
{
    PainterStateGuard guard(canvas);
    // Flat ends: a line stops at the field's edge, not half its width beyond.
    QPen pen(colorAt(white, 0.3), 1.0, Qt::SolidLine, Qt::FlatCap);
    canvas.setPen(pen);
    // Spacing and pen width are in canvas units and grow with the zoom. Both loops include the
    // end: a width of 100 gets lines at 0, 50 and 100, a width of 120 the same three.
    constexpr double spacing = 50.0;
    for (double x = 0; x <= canvasSize.width(); x += spacing)
        canvas.drawLine(QPointF(x, 0), QPointF(x, canvasSize.height()));
    for (double y = 0; y <= canvasSize.height(); y += spacing)
        canvas.drawLine(QPointF(0, y), QPointF(canvasSize.width(), y));
}

// Covers the whole paint area, so the field transform must be off the canvas by now. It needs
// nothing from the inputs, which may be what failed.
void renderFallbackError(QPainter& canvas, QSizeF size)
{
    PainterStateGuard guard(canvas);
    const QRectF area(QPointF(0, 0), size);
    canvas.fillRect(area, colorAt(red, 0.1));
    QFont font = canvas.font();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    canvas.setFont(font);
    canvas.setPen(opaque(0xFFD32F2F));
    canvas.setLayoutDirection(Qt::LeftToRight);
    canvas.drawText(area, Qt::AlignCenter, QStringLiteral("Field rendering error\nTap to retry"));
}

} // namespace CanvasLayers

} // namespace velmora
