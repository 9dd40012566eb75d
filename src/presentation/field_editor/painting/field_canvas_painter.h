#pragma once

#include "presentation/field_editor/drawing_engine.h"
#include "presentation/field_editor/painting/canvas_paint_types.h"

#include "activities/core/banded_image.h"

#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_data.h"
#include "domain/timeline/timeline_state.h"

#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/strategy_object.h"

#include "core/json.h"
#include "core/ordered_map.h"
#include "core/ordered_set.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

class FieldRendererComponent;
class ObjectStateManagerComponent;
class SpatialIndex;
class ViewportControllerComponent;

// The field and the objects a running drag does not move, painted once into an image and reused
// by the drag's repaints (the moved objects are drawn over it). Held by the canvas host across
// builds; the painter alone fills and reads it. UI thread.
struct CanvasStillLayer {
    struct Key {
        QTransform matrix;
        QSizeF paintSize;
        // What the culling of the image's objects saw.
        QSizeF viewSize;
        double devicePixelRatio = 1.0;
        const void* objectsSource = nullptr;
        const void* fieldRenderer = nullptr;
        double globalObjectScale = 1.0;
        RenderingQuality renderingQuality = RenderingQuality::high;
        bool showGrid = false;
        QString activityId;
        int currentFrameIndex = 0;
        QString activeBranchId;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // One per object the image was made for, in paint order.
    struct Entry {
        QString id;
        // Left out of the image (in `excluded`): drawn live on every paint.
        bool live = false;
        // The state the image shows the object in, or was culled in; none without one.
        std::optional<ObjectState> state;
    };
    // The value of `revisions` for an object drawn live.
    static constexpr std::uint64_t liveRevision = UINT64_MAX;
    std::optional<Key> key;
    BandedImage image;
    // Left out of the image: drawn live on every paint.
    QSet<QString> excluded;
    std::vector<Entry> entries;
    // The places of the live entries.
    std::vector<std::size_t> liveAt;
    // The objects' revisions the image was made with (empty when the host gave none).
    std::vector<std::uint64_t> revisions;
    // How often the image was painted (for tests).
    int builds = 0;
};

// The reaches the last playback tick computed, by object id, so that the next tick reuses those
// of the states it replaces. Held by the canvas host across ticks; the painter alone fills it.
struct PlaybackReachMemo {
    struct Key {
        const void* objects = nullptr;
        QString activityId;
        QSizeF canvasSize;
        double objectScale = 1.0;
        double viewRotation = 0.0;
        double zoom = 1.0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    std::optional<Key> key;
    // The object's reach with its glow, for the state it was computed in.
    QHash<QString, std::pair<ObjectState, std::optional<QRectF>>> reaches;
};

// The ground of the view around and under the field.
struct CanvasBackdrop {
    QRectF rect; // paint-area coordinates
    QColor color;
};

// Everything one paint of the editor canvas shows, as the canvas host hands it in on each build.
// Positions and rectangles are field-normalised; colours 0xAARRGGBB. Members held through a
// shared handle are compared by identity in the repaint rule (a fresh handle means "changed");
// the gesture state of the canvas (strokes, previews, boxes) comes from the canvas's own fields.
// The painter only reads what the handles point to. RenderingQuality and the repaint signal
// AnimatedObjectStates had no home yet: they live in canvas_paint_types.h.
struct FieldCanvasPainterInputs {
    // Also the painter's repaint signal; may be none.
    std::shared_ptr<const AnimatedObjectStates> repaint;
    // Culling only; queried during the paint (its result set is the index's own).
    SpatialIndex* spatialIndex = nullptr;
    std::shared_ptr<const ViewportControllerComponent> viewportController;
    // Kept across builds by the host so that its painted field layer is reused.
    std::shared_ptr<const FieldRendererComponent> fieldRenderer;
    // In document order; the very same list object lets a repaint reuse the render order.
    std::shared_ptr<const std::vector<StrategyObject>> objects;
    // In selection order.
    std::shared_ptr<const OrderedSet<QString>> selectedObjectIds;
    QSet<QString> highlightObjectIds;
    std::shared_ptr<const ActiveStroke> activeStroke;
    RenderingQuality renderingQuality = RenderingQuality::high;
    TransformState transformState;
    int currentFrameIndex = 0;
    QString activeBranchId = QStringLiteral("main");
    TimelinePlaybackState playbackState = TimelinePlaybackState::stopped;
    std::shared_ptr<const ObjectStateManagerComponent> objectStateManager;
    std::shared_ptr<const BallMagnetismControllerComponent> magnetismController;
    std::shared_ptr<const std::vector<FrameData>> frames;
    std::shared_ptr<const ObjectStateMap> interpolatedStates;
    // The current frame's states of `objects` as the host read them, used as they are when no
    // animation tick or `interpolatedStates` is given (none: each is asked of
    // `objectStateManager`).
    std::shared_ptr<const ObjectStateMap> frameStates;
    // Optional, one per object of `objects`: a number that changes whenever the object or its
    // state in `frameStates` does. The still layer then sees that nothing it shows has changed
    // without comparing states.
    std::shared_ptr<const std::vector<std::uint64_t>> objectRevisions;
    std::shared_ptr<const std::vector<Position>> arrowPreviewPoints;
    std::optional<int64_t> arrowPreviewColor;
    std::optional<double> arrowStrokeWidth;
    std::shared_ptr<const std::vector<LinkVisualizationData>> linkVisualizations;
    // Per dragged free ball, the players within capture distance.
    std::shared_ptr<const OrderedMap<QString, OrderedSet<QString>>> proximityCandidates;
    // The distance measure (metres) from the dragged ball to each candidate player.
    std::shared_ptr<const OrderedMap<QString, double>> proximityDistances;
    std::optional<Position> boxSelectStart;
    std::optional<Position> boxSelectEnd;
    bool isBoxSelecting = false;
    bool showObjectPaths = false;
    // While playing: the selection when playback started.
    std::optional<OrderedSet<QString>> playbackHighlightIds;
    bool showGrid = false;
    bool showSelectionAreas = false;
    double globalObjectScale = 1.0;
    QString activityId = QStringLiteral("rugby");
    bool isCreatingArea = false;
    std::optional<Position> areaStart;
    std::optional<Position> areaEnd;
    std::optional<int64_t> areaColor;
    bool isResizingArea = false;
    std::optional<QString> resizeAreaId;
    std::optional<QRectF> resizePreviewBounds;
    OrderedMap<QString, QRectF> dragAreaPreviews;
    bool isCreatingMeasure = false;
    std::optional<Position> measureStart;
    std::optional<Position> measureEnd;
    QString measureMode = QStringLiteral("segment"); // "radius" or "segment"
    std::optional<int64_t> measureColor;
    std::optional<QString> measureDragId;
    std::optional<QPointF> measureDragOffset; // the live endDx, endDy
    std::optional<QPointF> measureDragAnchor; // the live start while the anchor is dragged
    bool isDrawingPolygon = false;
    std::vector<Position> polygonVertices;
    std::optional<Position> polygonCursor;
    std::optional<int64_t> polygonColor;
    bool isFinishingPolygon = false;
    // Live vertices by polygon id: each a JSON list of {"x", "y"} maps.
    OrderedMap<QString, Json> dragPolygonPreviews;
    std::vector<Position> dragPathSamples;
    std::optional<QString> dragPathObjectId;
    bool isEndpointEditMode = false;
    std::optional<QString> draggedObjectId;
    // Facing (radians) of each turned object when the running turn began.
    std::shared_ptr<const OrderedMap<QString, double>> turnStartFacings;
    double turnAngle = 0.0; // radians
    QSizeF viewSize;
    // While objects are dragged: the ids the drag moves (the dragged objects and the balls
    // linked to them), and where the rest is kept painted. The layer is used only when both are
    // given and the paint shows no paths, highlights or shape previews.
    QSet<QString> movingObjectIds;
    std::shared_ptr<CanvasStillLayer> stillLayer;
    // The list the objects were read from; a different one means the objects changed.
    std::shared_ptr<const void> objectsSource;
    // When given, the paint first fills the backdrop (where the still layer covers it opaquely,
    // the layer's own pixels stand in for it).
    std::optional<CanvasBackdrop> backdrop;
};

// The painter of the editor canvas: the field, the optional grid, the objects with their paths
// and glows, the editing overlays in field space and then, in screen space, the selection box and
// the creation previews. The host builds a new painter on every build of the canvas; between
// builds it repaints whenever `repaint` notifies. A failure in any layer is reported once per
// paint through the global error handler and leaves a tinted "Field rendering error" panel; paint
// never throws. Immutable apart from its render-order cache; UI thread only.
class FieldCanvasPainter {
public:
    explicit FieldCanvasPainter(FieldCanvasPainterInputs inputs);
    ~FieldCanvasPainter();
    FieldCanvasPainter(FieldCanvasPainter&&) noexcept;
    FieldCanvasPainter& operator=(FieldCanvasPainter&&) noexcept;

    const FieldCanvasPainterInputs& inputs() const { return m_inputs; }
    // What the host listens to for repaints between builds (none when not given).
    const std::shared_ptr<const AnimatedObjectStates>& repaintListenable() const
    {
        return m_inputs.repaint;
    }

    // Paints one frame; `size` is the paint area (the field's render canvas), centred in the view.
    void paint(QPainter& canvas, QSizeF size);
    bool shouldRepaint(const FieldCanvasPainter& old) const;
    // Where the paint of size `size` changes when a playback tick replaces the animated states
    // `shown` by `next`, in the same coordinates as paint() (empty when nothing changes): the
    // reach of every object whose state changed, before and after, and of its glow. None when
    // the paint shows what follows the states but is not bounded here (the selection, paths,
    // highlight rings, selection areas) or an object's reach is unknown: repaint everything.
    // Needs only the inputs the objects' paint reads (see playbackChangeInputs of the host).
    std::optional<QRectF> playbackChange(const ObjectStateMap& shown, const ObjectStateMap& next,
        QSizeF size, PlaybackReachMemo* memo = nullptr) const;

private:
    struct RenderOrderCache;

    // `groundPainted` is set once the backdrop is down.
    void paintLayers(QPainter& canvas, QSizeF size, bool& groundPainted);
    // The still layer's key for this paint, or none when the layer does not apply to it.
    std::optional<CanvasStillLayer::Key> stillLayerKey(
        const QPainter& canvas, QSizeF size, bool isObjectsItself) const;
    // `objects` itself when no drag or resize preview applies, else copies in `storage` whose
    // "bounds" or "vertices" show the live shapes (the document is not touched).
    const std::vector<StrategyObject>& patchObjectsForDragPreviews(
        std::vector<StrategyObject>& storage) const;

    FieldCanvasPainterInputs m_inputs;
    std::unique_ptr<RenderOrderCache> m_cache;
};

} // namespace velmora
