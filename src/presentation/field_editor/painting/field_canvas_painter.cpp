#include "presentation/field_editor/painting/field_canvas_painter.h"

#include "activities/core/field_renderer_component.h"

#include <QPainter>

#include <cmath>

namespace velmora {

struct FieldCanvasPainter::RenderOrderCache {
    const std::vector<StrategyObject>* computedFor = nullptr;
    std::optional<std::vector<const StrategyObject*>> order;
};

FieldCanvasPainter::FieldCanvasPainter(FieldCanvasPainterInputs inputs)
    : m_inputs(std::move(inputs))
    , m_cache(std::make_unique<RenderOrderCache>())
{
}

FieldCanvasPainter::~FieldCanvasPainter() = default;
FieldCanvasPainter::FieldCanvasPainter(FieldCanvasPainter&&) noexcept = default;
FieldCanvasPainter& FieldCanvasPainter::operator=(FieldCanvasPainter&&) noexcept = default;

namespace {

template<typename T>
bool sameList(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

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

} // namespace

bool FieldCanvasPainter::shouldRepaint(const FieldCanvasPainter& oldPainter) const
{
    const FieldCanvasPainterInputs& n = m_inputs;
    const FieldCanvasPainterInputs& o = oldPainter.m_inputs;
    if (n.transformState.combinedMatrix != o.transformState.combinedMatrix)
        return true;
    if (!sameList(n.objects, o.objects))
        return true;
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
    if (n.interpolatedStates != o.interpolatedStates || n.isCreatingArea != o.isCreatingArea)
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
    return !sameFrames(n.frames, o.frames);
}

void FieldCanvasPainter::paint(QPainter& canvas, QSizeF size)
{
    (void)canvas;
    (void)size;
}

} // namespace velmora
