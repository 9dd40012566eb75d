#pragma once

#include "data/models/field_configuration.h"

#include "core/state/provider.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace velmora {

// The editor canvas's view, in the least form the live document needs of it: the canvas
// transform, the view size with the insets that panels cover, the object scale and the current
// keyframe counters. The canvas keeps them up to date.

// Zoom, pan offset in pixels and rotation in radians.
struct TransformState {
    double scale = 1.0;
    QPointF panOffset {};
    double rotation = 0.0;
    friend bool operator==(const TransformState&, const TransformState&) = default;
};

inline const state::StateProvider<TransformState> transformManagerProvider { state::Lifetime::kept,
    TransformState {} };

// The pan offset in field-normalised units at a zoom: (x / (baseCanvasWidth * zoom),
// y / (width * pixelsPerMeter * zoom)).
QPointF panOffsetToFieldNormalized(
    const FieldConfiguration& field, const QPointF& panOffset, double zoom);

// The canvas's view size in logical pixels and the insets (left, top, right, bottom) covered by
// panels and chrome. Value.
struct EditorViewport {
    QSizeF size {};
    QMarginsF insets {};

    static constexpr double minClearExtent = 96.0;

    // The view rectangle deflated by the insets; the whole view when that leaves less than 96
    // pixels in either direction (NaN does not count as less).
    QRectF clear() const;
    // The centre of clear() minus the centre of the whole view.
    QPointF clearShift() const;
    EditorViewport copyWith(const QMarginsF& newInsets) const { return { size, newInsets }; }

    friend bool operator==(const EditorViewport&, const EditorViewport&) = default;
};

// None before the canvas has been laid out.
inline const state::StateProvider<std::optional<EditorViewport>> currentEditorViewportProvider {
    state::Lifetime::kept, std::optional<EditorViewport>()
};

// The document-wide object scale, 0.1 to 1.0.
inline const state::StateProvider<double> globalObjectScaleProvider { state::Lifetime::kept, 1.0 };

// The frame store's current keyframe index, and the keyframe count of its current branch.
extern const state::Provider<int> currentTimelineFrameProvider;
extern const state::Provider<int> totalTimelineFramesProvider;

} // namespace velmora
