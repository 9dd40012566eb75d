#pragma once

#include "domain/editor/editor_viewport.h"

#include "data/models/strategy.h"

#include "core/json.h"
#include "core/state/provider_container.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace velmora {

class TransformManagerComponent;

// What the stored view is measured against when a play opens.
struct ViewRestoreContext {
    // The canvas view, none before the canvas published its size.
    std::optional<EditorViewport> viewport;
    // The coordinate system's screen size.
    QSizeF screenSize;
    // The visible size inside the editor chrome, for a stored view offset without a viewport.
    std::optional<QSizeF> chromeVisibleSize;
    // Fits the field when nothing is stored; without it the transform manager's own fit.
    std::function<void()> fitField;
};

// The object scale a play opens with: the activity's default for a new play; else a stored
// floating-point "global_object_scale" within 0.1 .. 1.0, or the activity's default (1.0 for an
// unknown activity) when it is absent or outside. Throws FormatError for a stored value that is
// not a floating-point number.
double restoredObjectScale(const Strategy& play, bool createNew);

// The zoom that shows the stored visible extent, or none (a fraction missing or not above 0,
// an empty available size).
std::optional<double> zoomForVisibleExtent(const FieldConfiguration& field,
    std::optional<double> widthFraction, std::optional<double> heightFraction, bool hasViewOffset,
    const ViewRestoreContext& context);

// A stored rotation in radians as the degrees the transform opens at: reduced into [0, 360),
// where 315 or more counts as 0 so that a quarter turn back opens as 270.
double restoredRotationDegrees(double radians);

// Applies the zoom, pan and rotation stored in the play's metadata to `manager`, fitting the
// field when none is stored, and marks the view restored. A failure ends it where it happened.
void applyStoredView(
    const Strategy& play, TransformManagerComponent& manager, const ViewRestoreContext& context);

// No objects, at most one keyframe and the name "New Strategy".
bool isUntouchedNewPlay(const Json& map);

// The area the field is fitted into: its size, its centre's offset from the canvas centre and
// the sport's render canvas size.
struct FieldFitParams {
    QSizeF areaSize;
    QPointF centreOffset;
    std::optional<QSizeF> canvasSize;
};
FieldFitParams fieldFitParams(state::ProviderContainer& container);

} // namespace velmora
