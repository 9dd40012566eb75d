#pragma once

#include "presentation/field_editor/painting/field_canvas_painter.h"

#include "domain/editor/object_geometry.h"

#include "data/models/field_configuration.h"

#include <QColor>
#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace velmora {

// The layers of the editor canvas painter, one function each, over one paint's context. They
// are the painter's own; the header exists so that tests can check a layer's geometry alone.
namespace CanvasLayers {

inline constexpr int64_t red = 0xFFF44336;
inline constexpr int64_t orange = 0xFFFF9800;
inline constexpr int64_t green = 0xFF4CAF50;
inline constexpr int64_t blue = 0xFF2196F3;
inline constexpr int64_t black = 0xFF000000;
inline constexpr int64_t white = 0xFFFFFFFF;
inline constexpr int64_t glowCyan = 0xFF00E5FF;
inline constexpr int64_t selectionColor = 0xFF29B6F6;

// The colour with its own alpha replaced by `alpha` (0..1).
QColor colorAt(int64_t argb, double alpha);
QColor opaque(int64_t argb);

// What every layer of one paint reads.
struct CanvasPaint {
    const FieldCanvasPainterInputs& in;
    FieldConfiguration configuration;
    QSizeF canvasSize; // W x H, canvas pixels
    QSizeF paintSize; // the paint area, screen pixels
    std::function<double(StrategyObjectType)> sizeMultiplier;
    const ObjectStateMap* frameStates = nullptr; // the states of this paint
    const QHash<QString, ObjectGeometry>* geometry = nullptr;
    // The objects of `objects()` this paint draws, in their order: looked through first (the
    // selection is always drawn, and a play may hold a thousand objects).
    const std::vector<const StrategyObject*>* drawn = nullptr;

    double zoom() const { return in.transformState.scale; }
    double rotation() const { return in.transformState.rotationAngle; }
    // The zoom, or 1 when it is not above 0.
    double safeZoom() const;
    QPointF toCanvas(const Position& position) const;
    // A field-normalised position in screen pixels of the paint area.
    QPointF fieldToScreen(const Position& position) const;
    const std::vector<StrategyObject>& objects() const;
    const StrategyObject* objectById(const QString& id) const;
    bool isSelectedEmpty() const;
    std::optional<ObjectState> managerState(const QString& id) const;
    // From `interpolatedStates` when it holds the id, else from the object state manager.
    std::optional<ObjectState> liveState(const QString& id) const;
    ObjectGeometry geometryFor(const StrategyObject& object, const ObjectState& state) const;
};

// Hands a layer's failure to the error handler as a FieldEditorException whose message is
// `prefix` followed by the error's text.
void reportLayerFailure(const QString& prefix, const std::exception_ptr& error);

// ---- paint order and culling
// The field-normalised rectangle the view shows, widened by 0.05 on every side.
QRectF computeViewportRect(const TransformState& transform, QSizeF viewSize, QSizeF canvasSize);
void renderGrid(QPainter& canvas, QSizeF canvasSize);
void renderFallbackError(QPainter& canvas, QSizeF size);

// ---- selection
// The outline of a multi-selection, from the (centre, radius) circles of its indicators.
struct GroupSelectionGeometry {
    QRectF bounds;
    QPointF center() const { return bounds.center(); }
    static std::optional<GroupSelectionGeometry> fromCircles(
        const std::vector<std::pair<QPointF, double>>& circles);
};
QPainterPath dashPath(const QPainterPath& path, double dash, double gap);
void renderSelectionIndicators(QPainter& canvas, const CanvasPaint& paint);
void renderGroupSelection(
    QPainter& canvas, const CanvasPaint& paint, const GroupSelectionGeometry&);
void renderSelectionBox(QPainter& canvas, const CanvasPaint& paint);
void renderSelectionAreas(QPainter& canvas, const CanvasPaint& paint);
void renderSelectionShape(
    QPainter& canvas, const CanvasPaint& paint, const ObjectGeometry& geometry, int64_t color);

// ---- creation previews
// The two barbs of an arrow head at `tip`: the head length and half-angle for stroke width w.
struct ArrowHead {
    QPointF tip;
    QPointF base;
    double length = 0.0;
    double halfAngle = 0.0;
    QPointF left;
    QPointF right;
    static ArrowHead forScreenPoints(const std::vector<QPointF>& points, double strokeWidth);
};
void renderArrowPreview(QPainter& canvas, const CanvasPaint& paint);
void renderPolygonPreview(QPainter& canvas, const CanvasPaint& paint);
void renderMeasurePreview(QPainter& canvas, const CanvasPaint& paint);
void renderAreaPreview(QPainter& canvas, const CanvasPaint& paint);
void renderActiveStroke(QPainter& canvas, const CanvasPaint& paint);

// ---- paths, links, proximity and glows
// None stands for "every path".
std::optional<QSet<QString>> computePathObjectIds(const FieldCanvasPainterInputs& in);
QSet<QString> computeSkipLastSegmentIds(const FieldCanvasPainterInputs& in);
// `only`: the ids whose states the frame keeps (all when none).
FrameData buildLiveDragVirtualFrame(
    const FieldCanvasPainterInputs& in, const QSet<QString>* only = nullptr);
void renderTrajectoryOverlays(QPainter& canvas, const CanvasPaint& paint);
void renderMagnetismLinks(QPainter& canvas, const CanvasPaint& paint);
// The closeness fade t of a candidate at distance measure d: 0 on the ball, 1 at the edge of the
// capture distance 3 x scale.
double proximityFade(std::optional<double> distance, double globalObjectScale);
void renderProximityIndicators(QPainter& canvas, const CanvasPaint& paint);
void renderAnimationGlows(QPainter& canvas, const CanvasPaint& paint);
// Where renderAnimationGlows can paint for `object` in `state`, in canvas pixels.
QRectF animationGlowReach(
    const CanvasPaint& paint, const StrategyObject& object, const ObjectState& state);
void drawDashedLine(QPainter& canvas, QPointF from, QPointF to, const QPen& pen);
void drawDashedCircle(QPainter& canvas, QPointF center, const QPen& pen, double radius);

} // namespace CanvasLayers

} // namespace velmora
