#pragma once

#include "presentation/field_editor/canvas_input.h"
#include "presentation/field_editor/drawing_engine.h"
#include "presentation/field_editor/jersey_numbering.h"
#include "presentation/field_editor/painting/canvas_paint_types.h"
#include "presentation/field_editor/selection_turn_session.h"

#include "domain/editor/field_projection.h"
#include "domain/editor/spatial_index.h"

#include "data/models/field_configuration.h"
#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/strategy_object.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/json.h"
#include "core/ordered_map.h"
#include "core/ordered_set.h"
#include "core/platform/editor_ports.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

class CanvasDocument;
class ObjectStateManagerComponent;
class BranchAwareFrameStore;
class BallMagnetismControllerComponent;
class SelectionManagerComponent;
class TransformManagerComponent;
enum class TimelinePlaybackState;
struct CanvasStillLayer;
struct FieldCanvasPainterInputs;
struct PlaybackReachMemo;

enum class FabCornerPosition { topLeft, topRight, bottomLeft, bottomRight };

// The inputs the editor screen gives the canvas.
struct FieldEditorInputs {
    std::optional<QString> activityId {};
    bool isReadOnly = false;
    std::function<void(const StrategyObject&)> onObjectCreated {};
    std::function<void(const std::vector<QString>&)> onSelectionChanged {};
    std::function<void()> onObjectMoved {};
    std::function<void(const QString& playerId)> onBallLinked {};
    std::function<void()> onReady {};
};

// The two ends of a turn's finger angle: the last wrapped angle and the unwrapped total.
struct TurnDial {
    double lastAngle = 0.0;
    double total = 0.0;
    // The total after the finger reached `angle`; steps are brought into [-pi, pi].
    double follow(double angle);
};

// Every piece of transient interaction state of the canvas, with its initial value. Times are
// the scheduler's clock; offsets are canvas-local logical pixels; positions field-normalised.
struct FieldEditorFields {
    using Time = std::chrono::microseconds;
    using LinkMap = OrderedMap<QString, Json>;

    std::vector<double> frameTimesMs;
    std::optional<int> lastSyncedFrameIndex;
    std::optional<QString> lastSyncedBranchId;
    bool isSyncingMagnetism = false;
    std::optional<int> lastSeenFrameIndex;
    std::optional<QString> lastSeenBranchId;
    // The ids the spatial index holds, in paint order.
    std::optional<std::vector<QString>> indexedObjectIds;
    QSizeF canvasSize { 800.0, 600.0 };
    std::optional<QSizeF> publishedViewportSize;
    std::optional<double> gestureStartScale;
    std::optional<QPointF> gestureStartFocalFromCenter;
    std::optional<QPointF> gestureStartPan;
    std::optional<std::vector<QString>> tapCycleCandidates;
    std::optional<QPointF> lastTapPosition;
    std::optional<Time> lastTapTime;
    int tapCycleIndex = 0;
    bool isDrawing = false;
    bool isDrawingArrow = false;
    bool isPinching = false;
    std::optional<Time> pinchEndedAt;
    bool initialZoomApplied = false;
    std::optional<QSizeF> lastFixedScaleCanvasSize;
    Position textInputPosition { 0.5, 0.5 };
    std::vector<Position> arrowPoints;
    std::vector<Position> arrowSamples;
    bool isCapturingArrowPath = false;
    std::optional<ActiveStroke> manualActiveStroke;
    bool showTextInput = false;
    std::optional<QPointF> viewportGestureStartPan;
    std::optional<double> viewportGestureStartScale;
    std::optional<QString> draggedObjectId;
    std::optional<Position> dragStartPosition;
    OrderedMap<QString, Position> dragStartPositions;
    OrderedMap<QString, double> dragStartRotations;
    OrderedMap<QString, Position> dragLivePositions;
    LinkMap dragChangedLinks;
    LinkMap dragStartLinks;
    LinkMap dragOriginalLinks;
    OrderedSet<QString> dragPassedBallIds;
    std::vector<Position> trajectorySamples;
    std::optional<QString> trajectoryObjectId;
    bool isEditingEndpoint = false;
    std::optional<Position> selectionBoxStart;
    std::optional<Position> selectionBoxEnd;
    bool isSelectingBox = false;
    bool isCreatingArea = false;
    std::optional<Position> areaStart;
    std::optional<Position> areaEnd;
    bool isCreatingPolygon = false;
    bool isFinishingPolygon = false;
    std::vector<Position> polygonVertices;
    std::optional<Position> polygonPreviewPoint;
    std::optional<Time> lastPolygonTapTime;
    std::optional<QPointF> lastPolygonTapScreen;
    std::optional<QPointF> polygonScaleStartScreen;
    std::optional<Position> polygonScaleStartField;
    std::optional<Time> polygonScaleStartTime;
    OrderedMap<QString, Json> dragPreviewVertices;
    bool isCreatingMeasure = false;
    std::optional<Position> measureStart;
    std::optional<Position> measureEnd;
    bool isDraggingMeasureEndpoint = false;
    std::optional<QString> measureEndpoint;
    std::optional<QString> measureDragObjectId;
    std::optional<QPointF> measureStartEndOffset;
    std::optional<QPointF> measureStartAnchor;
    std::optional<QPointF> measureStartEndPoint;
    bool isResizingArea = false;
    std::optional<QString> resizingAreaId;
    std::optional<QString> resizeHandle;
    std::optional<QRectF> resizeStartBounds;
    std::shared_ptr<SelectionTurnSession> turnSession;
    std::optional<QString> turnPivotId;
    std::optional<TurnDial> turnDial;
    std::optional<QPointF> turnFocalPoint;
    std::optional<double> lastTurnDelta;
    std::optional<QPointF> lastPointerDownPosition;
    std::optional<QRectF> resizePreviewBounds;
    OrderedMap<QString, QRectF> dragPreviewBounds;
    OrderedMap<QString, OrderedSet<QString>> proximityPlayerIds;
    OrderedMap<QString, double> proximityDistances;
    std::optional<QString> errorMessage;
    std::optional<QString> quickFabObjectId;
    std::optional<OrderedSet<QString>> quickFabGroupIds;
    QPointF quickFabPosition;
    FabCornerPosition quickFabCorner = FabCornerPosition::bottomLeft;
    std::optional<QPointF> secondaryTapDownPosition;
    std::optional<QPointF> secondaryTapDownPan;
    bool isSecondaryButtonDown = false;
};

// The state of the editor canvas: what every gesture, tap and creation tool does with the play.
// It holds only transient interaction state; the play, the object states, the keyframes and the
// view live in the container's holders, which it reads at each call and writes through their
// own operations. Every handler catches its own failures and hands them to the error path (the
// banner and the global error handler). Input arrives as plain event values, so the whole model
// runs headless. UI thread only; the container must outlive the state.
class FieldEditorWidgetState {
public:
    FieldEditorWidgetState(state::ProviderContainer& container, FieldEditorInputs inputs);
    ~FieldEditorWidgetState();
    FieldEditorWidgetState(const FieldEditorWidgetState&) = delete;
    FieldEditorWidgetState& operator=(const FieldEditorWidgetState&) = delete;

    const FieldEditorFields& fields() const { return m; }
    const FieldEditorInputs& inputs() const { return m_inputs; }
    // The screen's read-only phases (presentation, frame composing) come and go after creation.
    void setReadOnly(bool readOnly) { m_inputs.isReadOnly = readOnly; }
    const JerseyNumbering& jerseyNumbers() const { return m_jerseys; }
    const SpatialIndex& spatialIndex() const { return m_spatialIndex; }
    // The valid bounds of the play's field to the object-state manager (its validation on),
    // the magnetism editor and controller, and with the field's x:y scale to playback.
    void pushFieldBounds();
    // Layout: the canvas area's size.
    void setCanvasSize(QSizeF size);
    // The play was loaded (first load or another play): counters restored, links synced,
    // onReady called.
    void playLoaded();

    // The current tool changed: the tap cycle starts over, a polygon being placed is dropped and
    // leaving the selection tools clears the selection.
    void toolChanged(const QString& from, const QString& to);
    // The objects the painter draws: those with a state in the current frame at that state's
    // position, and during a drag those with a live drag position; the spatial index is updated
    // with their bounds.
    std::vector<StrategyObject> objectsForPainter();
    // The same list and the states of those with one, shared: rewritten in place for the
    // objects that moved once nobody holds the last ones, so a drag frame copies only what it
    // moves.
    struct PaintedObjects {
        std::shared_ptr<const std::vector<StrategyObject>> objects;
        std::shared_ptr<const ObjectStateMap> states;
        // Per object, a number that changes whenever its object or state does.
        std::shared_ptr<const std::vector<std::uint64_t>> revisions;
    };
    PaintedObjects paintedObjects();
    // The play's objects as currentObjects reads them, read again only when the live document
    // was replaced or edited since the last read.
    std::shared_ptr<const std::vector<StrategyObject>> parsedObjects() const;

    // ---- reactions and view (canvas_reactions.cpp)
    // Starts following the play, playback, the keyframe shown, keyframe loads, the selection
    // and the tool, and the one-second frame-time analysis; the open play counts as loaded
    // after the current step. detach() (also run by the destructor) ends all of it.
    void attach();
    void detach();
    // Called when the painted picture changed without a holder change.
    void setRepaintCallback(std::function<void()> repaint) { m_onRepaint = std::move(repaint); }
    // Called on each playback tick with where the canvas changed, in view coordinates: none
    // for everywhere, an empty rectangle for nowhere. Without it a tick repaints everything.
    void setPlaybackRepaintCallback(std::function<void(std::optional<QRectF>)> repaint)
    {
        m_onPlaybackRepaint = std::move(repaint);
    }
    // The animated states of the playback tick, none while not playing.
    const AnimatedObjectStates::Value& animatedStates() const { return m_animatedStates->value(); }
    bool isPlaybackTickerRunning() const { return m_playbackTicker.isActive(); }
    void playbackStateChanged(TimelinePlaybackState next);
    // Shows the tick's states `next` in place of `shown` and repaints what that changes.
    void showPlaybackTick(AnimatedObjectStates::Value next);
    void loadFrameData(int index);
    // The field renderer's canvas (run-off included, 20 px per metre).
    QSizeF renderCanvasSize() const;
    // Once per canvas size: a new play gets 0.9 of the fit after the frame; a restored or
    // already changed view stays.
    void setInitialZoomForFixedScale(QSizeF viewSize, QSizeF canvasSize);
    // Wheel zoom by the wheel's dy (positive scrolling down): 0.9 down, 1.1 up.
    void handlePointerSignal(QPointF position, double dy);
    // Hands the size to the editor viewport after the frame; an equal size does nothing.
    void publishViewportSize(QSizeF size);
    void recordFrameTime(double milliseconds);
    void analyseFrameTimes();
    RenderingQuality getPerformanceMode() const;

    // What this build of the canvas shows, for the canvas painter (canvas_painter_inputs.cpp).
    FieldCanvasPainterInputs painterInputs();
    // The part of painterInputs() a playback tick's change is computed from.
    FieldCanvasPainterInputs playbackChangeInputs();
    // That part, for the objects `painted`.
    FieldCanvasPainterInputs objectPaintInputs(const PaintedObjects& painted);

    // ---- reads
    FieldConfiguration getFieldConfiguration() const;
    std::vector<StrategyObject> getObjectsListFromStrategy(const Json* play) const;
    std::vector<StrategyObject> currentObjects() const;
    double getObjectScale() const;
    double activitySizeMultiplier(StrategyObjectType type) const;
    QSizeF fieldSizePixels() const;
    FieldProjection fieldProjection() const;
    std::optional<Position> screenToFieldPosition(QPointF point) const;
    OrderedMap<QString, Position> getAllObjectPositions() const;

    // ---- errors
    void handleError(std::exception_ptr error);
    // Hides the banner; its timer is left to run out.
    void closeErrorBanner();

    // ---- hit tests
    std::vector<QString> findAllObjectsAtPosition(
        const Position& position, bool selectedOnly = false);
    std::optional<QString> findObjectAtPosition(
        const Position& position, bool selectedOnly = false);
    bool detectRotationHandle(const QString& objectId, QPointF screenPoint) const;
    std::optional<QString> turnPivotOf(
        const std::vector<QString>& selectedIds, const std::vector<StrategyObject>& objects) const;

    // ---- jersey numbers, copies
    QString getNextJerseyNumber(int64_t color) { return m_jerseys.nextNumber(color); }
    Json saveJerseyNumberCounters(const Json& metadata) const
    {
        return m_jerseys.savedInto(metadata);
    }
    std::vector<QString> getDescendantBranches(const QString& branchId, int64_t frameNumber) const;

    // ---- creation
    bool addObjectToStrategy(const StrategyObject& object);
    void createPlayerAtPosition(const Position& position);
    void createBallAtPosition(const Position& position);
    void createConeAtPosition(const Position& position);
    void createTriangleConeAtPosition(const Position& position);
    void createCrossMarkAtPosition(const Position& position);
    void createTacklingBagAtPosition(const Position& position);

    // Hidden in every keyframe, shown from the current frame on: in the current branch, the
    // branch the current frame comes from and the branches splitting off later.
    // `logChanges`: whether the mirror into the object-state manager enters its change log.
    void placeFromCurrentFrameOnward(
        const QString& id, const ObjectState& visible, bool logChanges = false);
    // Visible in the current frame of the current branch, without a state in the others.
    void placeInCurrentFrameOnly(const QString& id, const ObjectState& state);
    void showTextInputDialog(const Position& position);
    void submitTextInput(const QString& text);
    void cancelTextInput() { m.showTextInput = false; }
    void createTextAnnotation(const Position& position, const QString& text);
    void finalizeMeasureCreation();
    // An anchor drag records the anchor's move and the end offset's change as one undo step.
    void commitMeasureEndpointDrag();
    // The position of the nearest visible point object within 16 px on screen, else `point`.
    Position snapMeasurePoint(const Position& point) const;
    // "endpoint" within 18 px of the measure's end, else "anchor" within 18 px of its start.
    std::optional<QString> detectMeasureHandle(const QString& measureId, QPointF screen) const;
    void finishStroke();
    // The second tap of a two-tap arrow: the arrow exists in the current frame only.
    void endArrowDrawing(const Position& end);
    void finishDraggedArrow();
    // Asks for the label (the text prompt port); a cancelled prompt creates nothing.
    Task<void> finishAreaCreation();
    // A tap within 300 ms and 40 px of the previous vertex closes a polygon of 3 or more.
    void handlePolygonTap(const Position& position, QPointF screen);
    Task<void> finishPolygon();
    void resetPolygon();
    Task<void> createLiningAtPosition(Position position);

    // ---- taps and context actions
    void handleTapUp(const CanvasTapEvent& tap);
    void handleObjectSelection(
        const Position& position, bool multiSelect, QPointF screen, bool shift = false);
    void handleSecondaryTapDown(QPointF position);
    void handleSecondaryTapUp(QPointF position);
    void handleLongPressStart(QPointF position);
    void resetTapCycle();

    // ---- gestures
    void handlePointerDown(const CanvasPointerEvent& event);
    void handlePointerMove(const CanvasPointerEvent& event);
    void handlePointerUp(const CanvasPointerEvent& event);
    void handleScaleStart(const CanvasScaleStart& event);
    void handleScaleUpdate(const CanvasScaleUpdate& event);
    Task<void> handleScaleEnd();
    // A second finger came: the stroke, arrow, box, area, polygon or measure under way is
    // discarded (a running move or turn goes on).
    void cancelOneFingerInteractions();

    // ---- keyboard (canvas_keyboard.cpp)
    // True when the key stops here; false lets it travel on.
    bool handleKeyboardEvent(const CanvasKeyEvent& event);
    // Drops the unfinished work of the tool being left, then makes `toolId` current. A read-only
    // canvas takes only the selection and freehand tools.
    void switchTool(const QString& toolId);
    void handleArrowNudge(int key, bool shift);
    void handleEscapeShortcut();
    void handleSelectAllShortcut();
    // Every selected object leaves every keyframe of every branch; the deletion records the
    // state of each keyframe it leaves, so undo can put them all back.
    void handleDeleteShortcut();
    void handleUndoShortcut();
    void handleRedoShortcut();

    // ---- quick-properties button (placement)
    std::optional<std::pair<QPointF, FabCornerPosition>> calculateFABPosition(
        const QString& objectId) const;
    std::optional<std::pair<QPointF, FabCornerPosition>> calculateGroupFABPosition(
        const OrderedSet<QString>& ids) const;
    double calculateFABScaleFactor() const;
    double calculateFABWidth(const QString& objectId) const;
    double calculateGroupFABWidth(const OrderedSet<QString>& ids) const;

    // Drag-time link bookkeeping is filled by the canvas's magnetism layer; tests seed it here.
    FieldEditorFields& mutableFields() { return m; }

private:
    std::shared_ptr<CanvasDocument> document() const;
    std::shared_ptr<const Json> play() const;
    std::shared_ptr<ObjectStateManagerComponent> objectStates() const;
    std::shared_ptr<BranchAwareFrameStore> frameStore() const;
    std::shared_ptr<SelectionManagerComponent> selection() const;
    std::shared_ptr<TransformManagerComponent> transform() const;
    std::shared_ptr<BallMagnetismControllerComponent> magnetism() const;
    QString currentTool() const;
    int64_t drawingColor() const;
    QRectF validBounds() const;
    void haptic(HapticKind kind) const;
    EditorPorts ports() const;
    std::chrono::microseconds now() const;
    void guarded(const std::function<void()>& step);

    void placeInEveryKeyframe(const QString& id, const ObjectState& state);
    // After a box selection whose first object is an annotation or an area: every resolved
    // keyframe's states of the active branch into the object-state manager, unrecorded.
    void refreshStatesAfterBoxing(const QString& firstId);
    void finishPointCreation(const StrategyObject& object, const ObjectState& state);
    void openSingleFab(const QString& id);
    void openGroupFab(const OrderedSet<QString>& ids);
    void syncMagnetismController();
    void performMagnetismSync(const Json& play, const QString& branch, int frame);

    // gesture start and update (canvas_gesture_input.cpp)
    void startMove(const QString& grabbed, const Position& pointer);
    void updateDrag(const Position& pointer);
    // What the magnetism controller knows of the play: the position and kind of every player
    // and ball with a state in the current frame, in document order (links join nothing else).
    struct MagnetismObjects {
        OrderedMap<QString, Position> positions;
        OrderedMap<QString, StrategyObjectType> kinds;
    };
    MagnetismObjects magnetismObjects() const;
    void updateMagnetismDuringDrag(const std::vector<QString>& draggedIds);
    void updateLinkedBallPositions(const std::vector<QString>& movedPlayerIds);
    void updateProximityIndicators(const std::vector<QString>& ballIds,
        const OrderedMap<QString, Position>& positions,
        const OrderedMap<QString, StrategyObjectType>& kinds);
    void clearCreationStates();
    std::optional<QString> detectAreaResizeHandle(const QString& areaId, QPointF screen) const;
    std::optional<double> fingerAngleAround(const QString& objectId, QPointF screen) const;
    Position unclampedField(QPointF focal) const;
    void reportViewportGestureToTutorial();

    // gesture end (canvas_gesture_end.cpp)
    void commitSelectionBox();
    void commitTurn();
    void commitAreaResize();
    void commitObjectDrag();
    void clearDragFields();
    std::vector<QString> ballsLinkingAtDragEnd(const std::vector<QString>& balls) const;
    void checkAndCreateMagnetismLinks(const std::vector<QString>& selectedIds);
    void resetTrajectoryCapture();

    state::ProviderContainer& m_container;
    FieldEditorInputs m_inputs;
    FieldEditorFields m;
    JerseyNumbering m_jerseys;
    SpatialIndex m_spatialIndex;
    // What repaints reuse between builds: the objects read from the document and, per object,
    // the copy shown at its state's position with its spatial bounds.
    struct ObjectReadCache;
    std::shared_ptr<ObjectReadCache> m_objectCache;
    std::shared_ptr<CanvasStillLayer> m_stillLayer;
    TimerHandle m_errorTimer;
    // The label prompt of a tap-started creation, kept until it ends.
    std::optional<Task<void>> m_pendingPrompt;
    void frameStoreChanged();
    void selectionChanged();

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // The stored field configuration last reported as unreadable, as JSON text.
    mutable std::string m_unreadableFieldReported;
    std::vector<std::function<void()>> m_reactions;
    TimerHandle m_performanceTimer;
    TimerHandle m_playbackTicker;
    // Also the painter's repaint signal.
    std::shared_ptr<AnimatedObjectStates> m_animatedStates
        = std::make_shared<AnimatedObjectStates>();
    std::function<void()> m_onRepaint;
    std::function<void(std::optional<QRectF>)> m_onPlaybackRepaint;
    // Made on the first playback tick.
    std::shared_ptr<PlaybackReachMemo> m_playbackReaches;
    // The focal point of the previous scale update, for the pure pans.
    std::optional<QPointF> m_lastScaleFocal;
    // The undo or redo the keyboard started; nobody waits for it.
    std::optional<Task<bool>> m_pendingHistoryStep;
};

} // namespace velmora
