// What one build of the canvas hands its painter.

#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/field_renderer_value.h"
#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"

#include "activities/core/activity_lookup.h"

#include "domain/editor/global_object_scale.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/state/provider_container.h"

namespace velmora {

// Collects into one FieldCanvasPainterInputs value what the painter needs to draw the canvas.
// objectPaintInputs fills the part about objects, selection and playback; playbackChangeInputs
// stops there, which is enough to measure what a playback tick moved, while painterInputs adds the
// frames, the links, the viewport and the previews of running gestures. The values come from the
// providers and from the gesture state in m. Building the full inputs also has effects: it
// refreshes the magnetism controller's objects and creates or drops the still layer.
FieldCanvasPainterInputs FieldEditorWidgetState::playbackChangeInputs()
{
    return objectPaintInputs(paintedObjects());
}

// Takes the painted objects as an argument so that painterInputs can use the same snapshot for the
// states and revisions it adds.
FieldCanvasPainterInputs FieldEditorWidgetState::objectPaintInputs(const PaintedObjects& painted)
{
    FieldCanvasPainterInputs in;
    const auto selected = std::make_shared<OrderedSet<QString>>();
    for (const QString& id : selection()->selectedObjectIds())
        selected->insert(id);
    in.selectedObjectIds = selected;
    in.fieldRenderer = m_container.read(editorFieldRendererProvider);
    // The renderer falls back to rugby for an id nobody registered; the painter is told so too.
    in.activityId = m_inputs.activityId && !m_inputs.activityId->isEmpty()
            && ActivityLookup::instance().tryGet(*m_inputs.activityId)
        ? *m_inputs.activityId
        : QStringLiteral("rugby");
    in.objects = painted.objects;
    in.transformState = transform()->state();
    in.objectStateManager = objectStates();
    for (const QString& id : m_container.read(editorPositionHighlightProvider).objectIds)
        in.highlightObjectIds.insert(id);
    in.playbackState = m_container.read(timelineControllerProvider).playbackState();
    // The saved selection is passed on as a highlight while playing. In other playback states, or
    // with nothing saved, playbackHighlightIds keeps its default.
    if (in.playbackState == TimelinePlaybackState::playing) {
        if (const auto& saved
            = m_container.notifier(timelineControllerProvider)->savedSelection()) {
            OrderedSet<QString> ids;
            for (const QString& id : *saved)
                ids.insert(id);
            in.playbackHighlightIds = std::move(ids);
        }
    }
    in.showObjectPaths = m_container.read(showObjectPathsProvider);
    in.showSelectionAreas = m_container.read(showSelectionAreasProvider);
    in.globalObjectScale = getObjectScale();
    return in;
}

FieldCanvasPainterInputs FieldEditorWidgetState::painterInputs()
{
    // Called once, so that objects, states and revisions belong together; a second call could see
    // a newer state.
    const PaintedObjects painted = paintedObjects();
    FieldCanvasPainterInputs in = objectPaintInputs(painted);
    in.frameStates = painted.states;
    in.objectRevisions = painted.revisions;
    in.objectsSource = parsedObjects();
    in.spatialIndex = &m_spatialIndex;
    in.viewSize = m.canvasSize;
    in.viewportController = m_container.read(viewportControllerProvider);
    // The painter gets the shared holder itself, which each playback tick updates; its value at
    // this moment goes into interpolatedStates further down.
    in.repaint = m_animatedStates;
    in.renderingQuality = getPerformanceMode();

    // The controller gets the current objects before its links are read. In the other order the
    // links would be drawn from the objects of an earlier build.
    const auto controller = magnetism();
    {
        // The inner block ends the life of objects right after its lists are moved out, so the
        // emptied value cannot be used later.
        MagnetismObjects objects = magnetismObjects();
        controller->updateObjectData(std::move(objects.positions), std::move(objects.kinds));
    }
    in.magnetismController = controller;
    in.linkVisualizations = std::make_shared<const std::vector<LinkVisualizationData>>(
        controller->getLinkVisualizationData());
    // Separates what moves in a drag from what stands still. Dragging a player also marks the ball
    // linked to it as moving, but dragging a ball does not add its player.
    if (m.draggedObjectId && !m.dragStartPositions.isEmpty()) {
        for (const auto& [id, start] : m.dragStartPositions) {
            (void)start;
            in.movingObjectIds.insert(id);
        }
        for (const LinkVisualizationData& data : *in.linkVisualizations)
            if (in.movingObjectIds.contains(data.link.playerId()))
                in.movingObjectIds.insert(data.link.ballId());
        // Made in the first build of a drag and reused by the following ones, until a build
        // without a drag drops it.
        if (!m_stillLayer)
            m_stillLayer = std::make_shared<CanvasStillLayer>();
        in.stillLayer = m_stillLayer;
    } else {
        // Nothing to keep between drags.
        m_stillLayer.reset();
    }

    const auto store = frameStore();
    in.currentFrameIndex = store->currentFrameIndex();
    in.activeBranchId = store->currentBranchId();
    in.frames = std::make_shared<const std::vector<FrameData>>(
        store->getResolvedFrames(store->currentBranchId()).vector());
    // The value is null when no playback is shown, and interpolatedStates then stays unset.
    if (m_animatedStates->value())
        in.interpolatedStates = m_animatedStates->value();

    // One colour serves the arrow, area, measure and polygon previews; each gets it just while its
    // own gesture is running.
    const int64_t color = m_container.read(currentDrawingColorProvider);
    // A captured path needs two samples to form a line. With one sample the preview still shows
    // arrowPoints, from the second on arrowSamples.
    if (m.isDrawingArrow) {
        in.arrowPreviewPoints = std::make_shared<const std::vector<Position>>(
            m.isCapturingArrowPath && m.arrowSamples.size() >= 2 ? m.arrowSamples : m.arrowPoints);
        in.arrowPreviewColor = color;
        in.arrowStrokeWidth = m_container.read(currentStrokeWidthProvider);
    }
    in.showGrid = m_container.read(showGridProvider);

    // Copied, so points added to the stroke later do not change inputs already handed out.
    if (m.manualActiveStroke)
        in.activeStroke = std::make_shared<const ActiveStroke>(*m.manualActiveStroke);
    in.boxSelectStart = m.selectionBoxStart;
    in.boxSelectEnd = m.selectionBoxEnd;
    in.isBoxSelecting = m.isSelectingBox;
    in.proximityCandidates
        = std::make_shared<const OrderedMap<QString, OrderedSet<QString>>>(m.proximityPlayerIds);
    in.proximityDistances
        = std::make_shared<const OrderedMap<QString, double>>(m.proximityDistances);
    in.isCreatingArea = m.isCreatingArea;
    in.areaStart = m.areaStart;
    in.areaEnd = m.areaEnd;
    if (m.isCreatingArea)
        in.areaColor = color;
    in.isResizingArea = m.isResizingArea;
    in.resizeAreaId = m.resizingAreaId;
    in.resizePreviewBounds = m.resizePreviewBounds;
    in.dragAreaPreviews = m.dragPreviewBounds;
    in.isCreatingMeasure = m.isCreatingMeasure;
    in.measureStart = m.measureStart;
    in.measureEnd = m.measureEnd;
    // Every tool other than "measureRadius" gives "segment", also those that measure nothing.
    in.measureMode = currentTool() == QLatin1String("measureRadius") ? QStringLiteral("radius")
                                                                     : QStringLiteral("segment");
    if (m.isCreatingMeasure)
        in.measureColor = color;
    if (m.isDraggingMeasureEndpoint)
        in.measureDragId = m.measureDragObjectId;
    in.measureDragOffset = m.measureStartEndOffset;
    in.measureDragAnchor = m.measureStartAnchor;
    in.isDrawingPolygon = m.isCreatingPolygon;
    in.polygonVertices = m.polygonVertices;
    in.polygonCursor = m.polygonPreviewPoint;
    if (m.isCreatingPolygon)
        in.polygonColor = color;
    in.isFinishingPolygon = m.isFinishingPolygon;
    in.dragPolygonPreviews = m.dragPreviewVertices;
    in.dragPathSamples = m.trajectorySamples;
    in.dragPathObjectId = m.trajectoryObjectId;
    in.isEndpointEditMode = m.isEditingEndpoint;
    in.draggedObjectId = m.draggedObjectId;
    // The map is handed over even without a turn, then empty, so turnStartFacings is not null.
    // During a turn the facings and the angle are passed separately.
    auto facings = std::make_shared<OrderedMap<QString, double>>();
    if (m.turnSession) {
        for (const auto& [id, facing] : m.turnSession->turn().facings())
            facings->set(id, facing);
        in.turnAngle = m.turnSession->angle();
    }
    in.turnStartFacings = facings;
    return in;
}

} // namespace velmora
