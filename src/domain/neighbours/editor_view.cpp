/*
 * Converts pan offsets to field units, works out which part of the canvas the panels leave free,
 * and exposes the frame store's counters as providers.
 */
#include "domain/neighbours/editor_view.h"

#include "domain/timeline/frame_store_provider.h"

namespace velmora {

QPointF panOffsetToFieldNormalized(
    const FieldConfiguration& field, const QPointF& panOffset, double zoom)
{
    const double width = field.baseCanvasWidth() * zoom;
    const double height = field.width() * field.pixelsPerMeter() * zoom;
    return { panOffset.x() / width, panOffset.y() / height };
}

QRectF EditorViewport::clear() const
{
    const QRectF view(QPointF(0.0, 0.0), size);
    const QRectF deflated = view.marginsRemoved(insets);
    // In a 400 by 300 view a left inset of 320 leaves 80, under 96, so the insets are ignored.
    if (deflated.width() < minClearExtent || deflated.height() < minClearExtent)
        return view;
    return deflated;
}

QPointF EditorViewport::clearShift() const
{
    const QRectF view(QPointF(0.0, 0.0), size);
    // A 1000 wide view with a left inset of 200 shifts by 600 - 500 = 100.
    return clear().center() - view.center();
}

const state::Provider<int> currentTimelineFrameProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(frameStoreProvider)->currentFrameIndex(); } };

const state::Provider<int> totalTimelineFramesProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(frameStoreProvider)->currentBranchFrameCount(); } };

} // namespace velmora
