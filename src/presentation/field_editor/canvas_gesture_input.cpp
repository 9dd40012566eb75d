// Gesture start and update of the canvas: the start decides once what a press-and-move gesture
// is, the updates fill the fields the gesture end commits.

#include "domain/editor/transform_manager.h"
#include "presentation/field_editor/canvas_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/tool_settings.h"

#include "domain/editor/object_properties.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/state/provider_container.h"

#include <QLineF>

#include <cmath>
#include <limits>

namespace velmora {

namespace {

// handleScaleStart drops a one-finger gesture that begins less than this long after the last pinch
// ended; a gap of exactly 40 ms passes.
constexpr std::chrono::milliseconds pinchDebounce { 40 };
// At this count appendSample gives up the oldest sample for each new one, so a long path keeps its
// latest stretch and the vector stops growing.
constexpr std::size_t maxPathSamples = 2000;
// This is the square of 0.001 in normalised field units, so the squared distance can be compared
// without a root: a step of 0.0005 is dropped, one of 0.002 is kept.
constexpr double minSampleDistanceSquared = 0.000001;

// The first sample goes in untested. Later ones are measured against the last sample kept, not the
// last one offered, so a slow movement adds up until it passes the threshold.
void appendSample(std::vector<Position>& samples, const Position& sample)
{
    if (!samples.empty()) {
        const double dx = sample.x() - samples.back().x();
        const double dy = sample.y() - samples.back().y();
        if (dx * dx + dy * dy < minSampleDistanceSquared)
            return;
        // Erasing before the push holds the size at 2000. The first element goes, since the vector
        // is in time order.
        if (samples.size() >= maxPathSamples)
            samples.erase(samples.begin());
    }
    samples.push_back(sample);
}

// std::clamp needs its lower limit to be no greater than the upper one, so bounds must have a
// non-negative width and height.
Position clampTo(const Position& p, const QRectF& bounds)
{
    return { std::clamp(p.x(), bounds.left(), bounds.right()),
        std::clamp(p.y(), bounds.top(), bounds.bottom()) };
}

// The drag distance: normalised difference scaled by the field's width alone.
double fieldDistance(const Position& a, const Position& b, double widthMetres)
{
    // With a width of 100 m, points 0.03 apart in x and 0.04 apart in y give 0.05 * 100 = 5 m.
    return std::hypot(a.x() - b.x(), a.y() - b.y()) * widthMetres;
}

// The most links one player carries (the controller refuses a fourth).
constexpr std::size_t maxLinksPerPlayer = 3;

// startMove stores this snapshot in dragStartLinks, and updateMagnetismDuringDrag reads offsetX,
// offsetY and strength back by name, so the keys must match on both sides. The link type is stored
// as its integer value.
Json linkJson(const MagnetismLink& link)
{
    Json j = Json::object();
    j["playerId"] = link.playerId().toStdString();
    j["linkType"] = static_cast<int64_t>(link.linkType());
    j["offsetX"] = link.linkOffset().dx;
    j["offsetY"] = link.linkOffset().dy;
    j["strength"] = link.linkStrength();
    return j;
}

} // namespace

// Undoes the view step by step: takes off the canvas centre and the pan, divides by the scale,
// turns back the rotation, then normalises by the field size. On an 800x600 canvas with a 600x400
// field, no pan or rotation and scale 2, the point (600, 300) gives dx = 100 and so x = 400/600 =
// 0.667, y = 0.5. Points off the field come out below 0 or above 1, so callers that need a place
// on the field must clamp.
Position FieldEditorWidgetState::unclampedField(QPointF f) const
{
    const QSizeF s = m.canvasSize;
    const QSizeF field = fieldSizePixels();
    const TransformState& t = transform()->state();
    const double dx = (f.x() - s.width() / 2 - t.panOffset.x()) / t.scale;
    const double dy = (f.y() - s.height() / 2 - t.panOffset.y()) / t.scale;
    const double theta = t.rotationAngle;
    // This is a rotation by minus theta. With a quarter turn, a canvas offset of (0, 10) becomes u
    // = 10, v = 0.
    const double u = dx * std::cos(theta) + dy * std::sin(theta);
    const double v = -dx * std::sin(theta) + dy * std::cos(theta);
    return { (field.width() / 2 + u) / field.width(), (field.height() / 2 + v) / field.height() };
}

// The secondary-button pan takes the secondary button alone: with the primary one held too
// (buttons 3) it neither starts nor goes on.
void FieldEditorWidgetState::handlePointerDown(const CanvasPointerEvent& event)
{
    // Kept for every button, because handleScaleStart tests the rotation handle against the place
    // of the press.
    m.lastPointerDownPosition = event.position;
    if (event.buttons == Qt::RightButton)
        handleSecondaryTapDown(event.position);
}

void FieldEditorWidgetState::handlePointerMove(const CanvasPointerEvent& event)
{
    // The two optionals are dereferenced below, so a move without a recorded secondary press must
    // stop here.
    if (event.buttons != Qt::RightButton || !m.secondaryTapDownPosition || !m.secondaryTapDownPan)
        return;
    const auto manager = transform();
    // The pan is the one at the press plus the whole movement since, not a sum of small steps, so
    // no rounding or missed event can build up. A pan of (10, 0) pressed at x = 200 and now at x =
    // 230 becomes (40, 0).
    manager->setPanOffset(*m.secondaryTapDownPan + event.position - *m.secondaryTapDownPosition);
    m_container.notifier(transformStateProvider)->updateTransform(manager->state());
}

void FieldEditorWidgetState::handlePointerUp(const CanvasPointerEvent& event)
{
    // Letting go of one button while another is still held does not end the secondary pan; it ends
    // once no button is down.
    if (m.isSecondaryButtonDown && event.buttons == Qt::NoButton)
        handleSecondaryTapUp(event.position);
}

// handleScaleUpdate calls this when it sees two pointers, so that a half-made shape does not go on
// while the view zooms. A polygon in progress goes too, with the vertices already placed. Object
// drags and turn sessions are not in the test and are not cleared.
void FieldEditorWidgetState::cancelOneFingerInteractions()
{
    if (m.isDrawing || m.isDrawingArrow || m.isSelectingBox || m.isCreatingArea || m.isResizingArea
        || m.isCreatingPolygon || m.isCreatingMeasure || m.isDraggingMeasureEndpoint)
        clearCreationStates();
}

// Flags and the points that go with them are reset together, because handleScaleUpdate picks its
// branch by testing both. The fields of object drags, turns and viewport gestures are left alone,
// so a pinch that is just beginning keeps its start values.
void FieldEditorWidgetState::clearCreationStates()
{
    m.isDrawing = false;
    m.isDrawingArrow = false;
    m.isSelectingBox = false;
    m.isCreatingArea = false;
    m.isResizingArea = false;
    m.isCreatingPolygon = false;
    m.isFinishingPolygon = false;
    m.polygonVertices.clear();
    m.arrowPoints.clear();
    m.arrowSamples.clear();
    m.isCapturingArrowPath = false;
    m.polygonPreviewPoint.reset();
    m.lastPolygonTapTime.reset();
    m.lastPolygonTapScreen.reset();
    m.manualActiveStroke.reset();
    m.selectionBoxStart.reset();
    m.selectionBoxEnd.reset();
    m.areaStart.reset();
    m.areaEnd.reset();
    m.resizingAreaId.reset();
    m.resizeHandle.reset();
    m.resizeStartBounds.reset();
    m.isCreatingMeasure = false;
    m.measureStart.reset();
    m.measureEnd.reset();
    m.isDraggingMeasureEndpoint = false;
    m.measureEndpoint.reset();
    m.measureDragObjectId.reset();
    m.measureStartEndOffset.reset();
    m.measureStartAnchor.reset();
    m.measureStartEndPoint.reset();
}

// Returns the name of the handle under a canvas point, which handleScaleUpdate later uses to pick
// the sides that move. The corners are projected first and compared in canvas pixels, so the test
// also holds in a rotated view.
std::optional<QString> FieldEditorWidgetState::detectAreaResizeHandle(
    const QString& areaId, QPointF screen) const
{
    try {
        for (const StrategyObject& object : currentObjects()) {
            if (object.id() != areaId)
                continue;
            // The shape of bounds is checked here, but a missing or non-numeric member throws in
            // at() or get() and ends as "no handle" through the catch below.
            const Json& properties = object.properties().json();
            if (!properties.contains("bounds") || !properties["bounds"].is_object())
                return std::nullopt;
            const Json& b = properties["bounds"];
            const double l = b.at("left").get<double>();
            const double t = b.at("top").get<double>();
            const double w = b.at("width").get<double>();
            const double h = b.at("height").get<double>();
            const FieldProjection projection = fieldProjection();
            const QPointF tl = projection.toCanvas({ l, t });
            const QPointF tr = projection.toCanvas({ l + w, t });
            const QPointF br = projection.toCanvas({ l + w, t + h });
            const QPointF bl = projection.toCanvas({ l, t + h });
            // The reach grows with the zoom but never shrinks below its base size: corners reach
            // 10 pixels at scale 0.5 or 1 and 20 at scale 2, edges 8 and 16.
            const double grow = std::max(transform()->state().scale, 1.0);
            const std::pair<const char*, QPointF> corners[] = { { "corner-tl", tl },
                { "corner-tr", tr }, { "corner-br", br }, { "corner-bl", bl } };
            // Corners come before edges, so on a small area, where the circles overlap, the corner
            // wins.
            for (const auto& [name, point] : corners) {
                if (QLineF(point, screen).length() <= 10 * grow)
                    return QString::fromLatin1(name);
            }
            // An edge is grabbed near its midpoint, not along its whole length.
            const std::pair<const char*, QPointF> edges[]
                = { { "edge-t", (tl + tr) / 2 }, { "edge-r", (tr + br) / 2 },
                      { "edge-b", (br + bl) / 2 }, { "edge-l", (tl + bl) / 2 } };
            for (const auto& [name, point] : edges) {
                if (QLineF(point, screen).length() <= 8 * grow)
                    return QString::fromLatin1(name);
            }
            return std::nullopt;
        }
    } catch (...) {
    }
    // Reached when no object has this id or when reading its bounds threw.
    return std::nullopt;
}

// Gives the finger's direction from the object's centre in radians, with the view rotation taken
// off, so the same field direction gives the same angle however the view is turned. Canvas y runs
// downwards: in an unrotated view a finger to the right gives 0 and one straight below gives pi/2.
// After the subtraction the value is not wrapped back into the range of atan2.
std::optional<double> FieldEditorWidgetState::fingerAngleAround(
    const QString& objectId, QPointF screen) const
{
    const auto state = objectStates()->getObjectState(objectId);
    if (!state)
        return std::nullopt;
    const QPointF centre = fieldProjection().toCanvas(state->position());
    const QPointF v = screen - centre;
    // Close to the centre a movement of a pixel swings the angle widely, so within 12 pixels there
    // is no answer and the caller keeps the turn it has.
    if (std::hypot(v.x(), v.y()) < 12.0)
        return std::nullopt;
    return std::atan2(v.y(), v.x()) - transform()->state().rotationAngle;
}

void FieldEditorWidgetState::resetTrajectoryCapture()
{
    m.trajectorySamples.clear();
    m.trajectoryObjectId.reset();
    m.isEditingEndpoint = false;
}

// Prepares a drag of the whole selection, of which the grabbed object is one member. updateDrag
// works out every position from the values recorded here, so they must be complete before the
// first update and stay unchanged during the drag.
void FieldEditorWidgetState::startMove(const QString& grabbed, const Position& pointer)
{
    m.draggedObjectId = grabbed;
    m.dragStartPosition = pointer;
    // Samples and flags of an earlier drag must go first, as the code below sets them just in some
    // cases.
    resetTrajectoryCapture();
    const auto states = objectStates();
    const std::vector<QString> selected = selection()->selectedObjectIds();
    // On the first frame (index 0) no path is captured, even with capture switched on.
    const bool capture = m_container.read(trajectoryCaptureEnabledProvider)
        && frameStore()->currentFrameIndex() > 0;
    // One selected object with an incoming trajectory is enough to make the whole drag an endpoint
    // edit, and then no samples are taken, not even for a grabbed object that has no trajectory
    // itself.
    bool endpointEdit = false;
    if (capture) {
        for (const QString& id : selected) {
            if (const auto state = states->getObjectState(id); state && state->trajectoryIn())
                endpointEdit = true;
        }
    }
    if (endpointEdit) {
        m.isEditingEndpoint = true;
    } else if (capture) {
        // Linings and measures are moved without recording a path. Of a larger selection, the
        // grabbed object alone is sampled.
        bool eligible = true;
        for (const StrategyObject& object : currentObjects()) {
            if (object.id() == grabbed)
                eligible = object.type() != StrategyObjectType::lining
                    && object.type() != StrategyObjectType::measure;
        }
        if (const auto state = states->getObjectState(grabbed); eligible && state) {
            m.trajectoryObjectId = grabbed;
            // The path begins at the object's own position, not at the pointer, which may have
            // caught it off centre. updateDrag goes on with object positions too.
            m.trajectorySamples.push_back(state->position());
        }
    }
    // Leftovers here would be taken for this drag's data. dragOriginalLinks, for one, is filled
    // only when a ball has no entry yet, so an old entry would hide the new offset.
    m.dragStartPositions.clear();
    m.dragStartRotations.clear();
    m.dragLivePositions.clear();
    m.dragChangedLinks.clear();
    m.dragStartLinks.clear();
    m.dragOriginalLinks.clear();
    m.dragPassedBallIds.clear();
    const auto controller = magnetism();
    // Taken before any movement, since updateMagnetismDuringDrag rewrites the link offsets as the
    // ball moves.
    for (const QString& id : selected) {
        if (const auto link = controller->getLink(id))
            m.dragStartLinks.set(id, linkJson(*link));
    }
    // Covers selected objects that have no state of their own. If this map does not know them
    // either, they start from the middle of the field.
    const OrderedMap<QString, Position> positions = getAllObjectPositions();
    for (const QString& id : selected) {
        const auto state = states->getObjectState(id);
        m.dragStartPositions.set(
            id, state ? state->position() : positions.valueOr(id, Position(0.5, 0.5)));
        m.dragStartRotations.set(id, state ? state->rotation() : 0.0);
    }
}

// The cases are tried in a fixed order and the first that fits takes the gesture: secondary
// button, pinch, the pause after a pinch, handles and objects of the selection, the current tool,
// and last a pan of the view. Moving a case up or down changes what a press on overlapping things
// does. Exceptions end in handleError.
void FieldEditorWidgetState::handleScaleStart(const CanvasScaleStart& event)
{
    try {
        if (const auto doc = document())
            doc->setInteractionActive();
        const TransformState t = transform()->state();
        // Recorded before the early returns, because a later update with two pointers zooms from
        // these values even if this start took another path.
        m.gestureStartScale = t.scale;
        m.gestureStartPan = t.panOffset;
        m.gestureStartFocalFromCenter
            = event.focalPoint - QPointF(m.canvasSize.width() / 2, m.canvasSize.height() / 2);
        m_lastScaleFocal = event.focalPoint;
        // The secondary pan runs through handlePointerMove, so the scale gesture must not begin
        // anything beside it.
        if (m.isSecondaryButtonDown)
            return;
        m.arrowSamples.clear();
        m.isCapturingArrowPath = false;
        syncMagnetismController();
        const bool locked = m_container.read(isViewLockedProvider);
        // A pinch on a locked view is swallowed here: no pinch flag is set and no tool starts.
        if (event.pointerCount >= 2) {
            if (locked)
                return;
            m.isPinching = true;
            // These two are kept apart from the gestureStart fields because
            // reportViewportGestureToTutorial empties them when it compares start and end.
            m.viewportGestureStartPan = t.panOffset;
            m.viewportGestureStartScale = t.scale;
            haptic(HapticKind::selectionClick);
            return;
        }
        // Keeps a finger that stays down after a pinch from starting a drag or a stroke. Both
        // times are cut to whole milliseconds: with the pinch ended at 1000, a start at 1039 is
        // ignored and one at 1040 is accepted.
        if (event.pointerCount == 1 && m.pinchEndedAt) {
            using std::chrono::duration_cast;
            using std::chrono::milliseconds;
            if (duration_cast<milliseconds>(event.time)
                    - duration_cast<milliseconds>(*m.pinchEndedAt)
                < pinchDebounce)
                return;
        }
        // While this flag is set, handleScaleUpdate sends every update to zoom and pan, so it must
        // be down before a one-finger action begins.
        m.isPinching = false;
        const Position p = unclampedField(event.focalPoint);
        const QString tool = currentTool();
        const auto states = objectStates();
        const std::vector<QString> selected = selection()->selectedObjectIds();
        const bool selecting
            = tool == QLatin1String("select") || tool == QLatin1String("multi_select");
        if (selecting && !selected.empty() && !m_inputs.isReadOnly) {
            // An area handle is just remembered here and used after the measure loop, so where a
            // measure end lies on an area's corner the measure is taken.
            std::optional<std::pair<QString, QString>> areaHandle;
            for (const QString& id : selected) {
                if (const auto handle = detectAreaResizeHandle(id, event.focalPoint)) {
                    areaHandle = std::make_pair(id, *handle);
                    break;
                }
            }
            for (const QString& id : selected) {
                const auto handle = detectMeasureHandle(id, event.focalPoint);
                const auto state = handle ? states->getObjectState(id) : std::nullopt;
                if (!state)
                    continue;
                // An offset missing from the properties counts as zero, which puts the end on the
                // anchor.
                double dx = 0;
                double dy = 0;
                for (const StrategyObject& object : currentObjects()) {
                    if (object.id() != id)
                        continue;
                    const Json& props = object.properties().json();
                    dx = ObjectProperties::number(props, "endDx").value_or(0.0);
                    dy = ObjectProperties::number(props, "endDy").value_or(0.0);
                }
                m.isDraggingMeasureEndpoint = true;
                m.measureEndpoint = *handle;
                m.measureDragObjectId = id;
                m.measureStartEndOffset = QPointF(dx, dy);
                // When the anchor is dragged the other end must stay put, so its absolute place is
                // recorded. With the anchor at (0.2, 0.3) and an offset of (0.4, 0) the end is
                // (0.6, 0.3); moving the anchor to (0.3, 0.3) then makes the offset (0.3, 0).
                if (*handle == QLatin1String("anchor")) {
                    const QPointF anchor(state->position().x(), state->position().y());
                    m.measureStartAnchor = anchor;
                    m.measureStartEndPoint = anchor + QPointF(dx, dy);
                }
                haptic(HapticKind::selectionClick);
                return;
            }
            if (areaHandle) {
                for (const StrategyObject& object : currentObjects()) {
                    const Json& properties = object.properties().json();
                    if (object.id() != areaHandle->first || !properties.contains("bounds"))
                        continue;
                    const Json& b = properties["bounds"];
                    const double l = b.at("left").get<double>();
                    const double top = b.at("top").get<double>();
                    m.isResizingArea = true;
                    m.resizingAreaId = areaHandle->first;
                    m.resizeHandle = areaHandle->second;
                    m.resizeStartBounds
                        = QRectF(l, top, b.at("width").get<double>(), b.at("height").get<double>());
                    haptic(HapticKind::selectionClick);
                    return;
                }
            }
            // The test uses the place of the press, because the focal point may already have moved
            // off the handle by the time the gesture is recognised. Without a recorded press the
            // focal point has to do.
            if (const auto pivot = turnPivotOf(selected, currentObjects()); pivot
                && detectRotationHandle(
                    *pivot, m.lastPointerDownPosition.value_or(event.focalPoint))) {
                // If no session can begin, control falls through to the move test below.
                if (auto session = SelectionTurnSession::begin(m_container, selected)) {
                    m.turnSession = std::move(session);
                    m.turnPivotId = *pivot;
                    const double facing = m.turnSession->turn().facings().valueOr(*pivot, 0.0);
                    m.turnDial = TurnDial { facing, 0.0 };
                    m.turnFocalPoint = event.focalPoint;
                    // Starting at 0 means that staying at the stop at 0 gives no haptic click; the
                    // first one comes when another stop is reached.
                    m.lastTurnDelta = 0.0;
                    haptic(HapticKind::selectionClick);
                    return;
                }
            }
            // Just an object that is already selected can be dragged. A press on another one falls
            // through, to a selection box with multi_select and to a view pan with select.
            if (const auto grabbed = findObjectAtPosition(p, true);
                grabbed && selection()->isSelected(*grabbed)) {
                startMove(*grabbed, p);
                haptic(HapticKind::selectionClick);
                return;
            }
        }
        if (tool == QLatin1String("multi_select")) {
            m.isSelectingBox = true;
            m.selectionBoxStart = p;
            m.selectionBoxEnd = p;
            haptic(HapticKind::selectionClick);
            return;
        }
        if (tool == QLatin1String("draw")) {
            // Without a field position no stroke starts, but the gesture is still used up and does
            // not pan the view.
            if (const auto q = screenToFieldPosition(event.focalPoint)) {
                // The top byte is replaced by 180 whatever it held, and the lower 24 bits stay:
                // 0xFFFF0000 becomes 0xB4FF0000.
                const int64_t color = (m_container.read(currentDrawingColorProvider) & 0x00FFFFFF)
                    | (int64_t(180) << 24);
                DrawingToolSettings settings { DrawingTool::pen, color,
                    m_container.read(currentStrokeWidthProvider) };
                m_container.read(drawingEngineProvider)->setToolSettings(settings);
                ActiveStroke stroke { settings, {}, {}, event.time };
                // The first point goes into both lists, as later ones do in handleScaleUpdate, so
                // the two stay the same length while the finger moves.
                stroke.addRawPoint({ *q, event.time });
                stroke.addProcessedPoint({ *q, event.time });
                m.manualActiveStroke = std::move(stroke);
                m.isDrawing = true;
                haptic(HapticKind::selectionClick);
            }
            return;
        }
        if (tool == QLatin1String("arrow")) {
            const Position a = clampTo(p, validBounds());
            // Read once at the start, so switching the setting during the gesture does not leave a
            // path that covers half the arrow.
            m.isCapturingArrowPath = m_container.read(trajectoryCaptureEnabledProvider);
            if (m.isCapturingArrowPath)
                m.arrowSamples.push_back(a);
            m.isDrawingArrow = true;
            // Holds the tail alone for now; the first update adds the head and later ones
            // overwrite it.
            m.arrowPoints = { a };
            haptic(HapticKind::selectionClick);
            return;
        }
        if (tool == QLatin1String("area")) {
            // The area's corners are kept unclamped, unlike the arrow's points, so they may lie
            // outside the field while it is drawn.
            m.isCreatingArea = true;
            m.areaStart = p;
            m.areaEnd = p;
            haptic(HapticKind::selectionClick);
            return;
        }
        if ((tool == QLatin1String("measure") || tool == QLatin1String("measureRadius"))
            && !m_inputs.isReadOnly) {
            m.isCreatingMeasure = true;
            // Both ends begin on the same point, so a press without movement leaves a length of
            // zero.
            m.measureStart = snapMeasurePoint(p);
            m.measureEnd = m.measureStart;
            haptic(HapticKind::selectionClick);
            return;
        }
        if (tool == QLatin1String("polygon") && !m_inputs.isReadOnly) {
            // Only the press is stored here. As long as polygonScaleStartTime is set,
            // handleScaleUpdate neither moves the polygon preview nor pans the view.
            m.polygonScaleStartScreen = event.focalPoint;
            m.polygonScaleStartField = p;
            m.polygonScaleStartTime = event.time;
            return;
        }
        // The last resort: the gesture moves the view. Besides the select tool on empty ground,
        // this takes measure and polygon in read-only mode, whose cases above did not match.
        if (!m.draggedObjectId) {
            transform()->onScaleStart(
                event.focalPoint - QPointF(m.canvasSize.width() / 2, m.canvasSize.height() / 2),
                event.time);
            m.viewportGestureStartPan = transform()->state().panOffset;
            m.viewportGestureStartScale = transform()->state().scale;
            m_container.notifier(transformStateProvider)->updateTransform(transform()->state());
            haptic(HapticKind::selectionClick);
        }
    } catch (...) {
        handleError(std::current_exception());
    }
}

// Moves a point onto the nearest visible object of the kinds listed below, if one is within 16
// canvas pixels, and otherwise returns it unchanged. The distance is taken on the canvas, so
// zooming in makes the snap finer in field terms. If anything throws, the point also comes back as
// it was.
Position FieldEditorWidgetState::snapMeasurePoint(const Position& point) const
{
    try {
        const FieldProjection projection = fieldProjection();
        const QPointF at = projection.toCanvas(point);
        const auto states = objectStates();
        std::optional<Position> best;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const StrategyObject& object : currentObjects()) {
            switch (object.type()) {
            case StrategyObjectType::player:
            case StrategyObjectType::ball:
            case StrategyObjectType::cone:
            case StrategyObjectType::triangleCone:
            case StrategyObjectType::crossMark:
            case StrategyObjectType::tacklingBag:
            case StrategyObjectType::marker:
                // This break leaves the switch and goes on to the distance test, while the
                // continue in the default case skips the object.
                break;
            default:
                continue;
            }
            const auto state = states->getObjectState(object.id());
            if (!state || !state->isVisible())
                continue;
            const double d = QLineF(at, projection.toCanvas(state->position())).length();
            if (d < bestDistance) {
                bestDistance = d;
                best = state->position();
            }
        }
        // The limit is applied after the search. At equal distances the object that comes first in
        // the list wins, because the comparison above is strict.
        return best && bestDistance <= 16.0 ? *best : point;
    } catch (...) {
        return point;
    }
}

// Finds the players near each given ball and how far away they are. Both maps are emptied first,
// so they describe just the balls of the latest call; the distances are keyed by player, not by
// ball.
void FieldEditorWidgetState::updateProximityIndicators(const std::vector<QString>& ballIds,
    const OrderedMap<QString, Position>& positions,
    const OrderedMap<QString, StrategyObjectType>& kinds)
{
    m.proximityPlayerIds.clear();
    m.proximityDistances.clear();
    const auto controller = magnetism();
    // Compared with metres: at object scale 1 and a field width of 100 m, a player 0.03 away in
    // normalised units is just within reach.
    const double reach = 3.0 * getObjectScale();
    const double widthMetres = getFieldConfiguration().width();
    for (const QString& ballId : ballIds) {
        const Position* ball = positions.find(ballId);
        // An id of unknown kind is treated as a player and so skipped, since the fallback is not a
        // ball.
        if (!ball || kinds.valueOr(ballId, StrategyObjectType::player) != StrategyObjectType::ball)
            continue;
        const auto link = controller->getLink(ballId);
        OrderedSet<QString> near;
        for (const auto& [id, kind] : kinds) {
            const Position* player = positions.find(id);
            // The player who already holds the ball is not reported as near.
            if (kind != StrategyObjectType::player || !player || (link && link->playerId() == id))
                continue;
            const double d = fieldDistance(*ball, *player, widthMetres);
            if (d <= reach) {
                near.insert(id);
                m.proximityDistances.set(id, d);
            }
        }
        // A ball with nobody in reach gets no entry at all rather than an empty set.
        if (!near.isEmpty())
            m.proximityPlayerIds.set(ballId, std::move(near));
    }
}

// Decides for each dragged ball whether its link holds. Far from its player it is released; nearer
// to another player who can take it, it is passed on; otherwise it stays and the link takes the
// new offset, after which the editor may still release it. updateDrag must have written the new
// positions before this call.
void FieldEditorWidgetState::updateMagnetismDuringDrag(const std::vector<QString>& draggedIds)
{
    const auto p = play();
    if (draggedIds.empty() || !p)
        return;
    const auto states = objectStates();
    const auto controller = magnetism();
    const auto editor = m_container.read(magnetismEditorProvider);
    const auto [positions, kinds] = magnetismObjects();
    std::vector<QString> movedPlayers;
    std::vector<QString> movedBalls;
    const auto dragged = [&](const QString& id) {
        return std::find(draggedIds.begin(), draggedIds.end(), id) != draggedIds.end();
    };
    for (const QString& id : draggedIds) {
        const auto kind = kinds.find(id);
        if (kind && *kind == StrategyObjectType::player)
            movedPlayers.push_back(id);
        else if (kind && *kind == StrategyObjectType::ball)
            movedBalls.push_back(id);
    }
    // The controller must have the moved positions before any link is judged or changed below.
    controller->updateObjectData(positions, kinds);
    const double scale = getObjectScale();
    const double widthMetres = getFieldConfiguration().width();
    const auto removeFromController = [&](const QString& ball) { controller->removeLink(ball); };
    for (const QString& ball : movedBalls) {
        const auto link = controller->getLink(ball);
        // Without an active link there is nothing to release or pass, so the ball just shows who
        // is near.
        if (!link || !link->isActive()) {
            updateProximityIndicators({ ball }, positions, kinds);
            continue;
        }
        const QString player = link->playerId();
        // Saved once per ball and holder, because updateLink further down rewrites the offset on
        // every move. A later save would record a shifted offset as the original.
        if (!m.dragOriginalLinks.contains(ball)) {
            m.dragOriginalLinks.set(ball,
                Json {
                    { "originalOffset",
                        Json { { "dx", link->linkOffset().dx }, { "dy", link->linkOffset().dy } } },
                    { "playerId", player.toStdString() },
                    { "linkType", static_cast<int64_t>(link->linkType()) } });
        }
        const Position* ballAt = positions.find(ball);
        const Position* playerAt = positions.find(player);
        // If the holder is dragged along, the pair moves together and the link needs no decision.
        if (!ballAt || !playerAt || dragged(player))
            continue;
        const LinkOffset original = [&] {
            const Json offset
                = m.dragOriginalLinks.find(ball)->value("originalOffset", Json::object());
            return LinkOffset { offset.value("dx", link->linkOffset().dx),
                offset.value("dy", link->linkOffset().dy) };
        }();
        const double d = fieldDistance(*ballAt, *playerAt, widthMetres);
        // Release begins beyond 5 m times the scale, while another player takes the ball within 3
        // m. Between the two the ball stays linked: at scale 1 and a width of 100 m, a gap of 0.04
        // (4 m) holds and one of 0.06 (6 m) lets go.
        if (d > 5.0 * scale) {
            try {
                editor->removeLink(ball, true);
            } catch (...) {
                // If the editor fails, the link is still taken out of the controller, so the next
                // update does not find it again.
                removeFromController(ball);
            }
            // Records the link with the offset it had before the drag, not the stretched one of
            // this moment.
            m.dragChangedLinks.set(ball,
                Json { { "playerId", player.toStdString() },
                    { "linkType", static_cast<int64_t>(link->linkType()) },
                    { "offsetX", original.dx }, { "offsetY", original.dy },
                    { "strength", link->linkStrength() } });
            continue;
        }
        // The nearest player within reach; the ball's own player competes too. A player already
        // holding the most links a player may carry cannot take the ball, so it is no target.
        std::optional<QString> target;
        // With the holder at 2 m and another player at 1.5 m, the ball passes; with the holder at
        // 1 m it stays. At equal distances the player that comes first in the map wins.
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [id, kind] : kinds) {
            const Position* at = positions.find(id);
            if (kind != StrategyObjectType::player || !at)
                continue;
            // The holder is exempt, because this ball is already one of its links and staying adds
            // none.
            if (id != player && controller->getPlayerLinks(id).size() >= maxLinksPerPlayer)
                continue;
            const double e = fieldDistance(*ballAt, *at, widthMetres);
            if (e < best && e <= 3.0 * scale) {
                best = e;
                target = id;
            }
        }
        // No target means nobody is within reach, not even the holder, who may be up to 5 m away;
        // the link is then kept below.
        if (target && *target != player) {
            // Measured from the ball's present place, so the ball does not jump when it changes
            // holder.
            const LinkOffset offset { ballAt->x() - positions.find(*target)->x(),
                ballAt->y() - positions.find(*target)->y() };
            try {
                // The old link goes before the new one is made, as the ball is looked up by its id
                // and has one holder at a time.
                editor->removeLink(ball, true);
                editor->createLink(ball, *target, link->linkType(), true, offset,
                    link->linkStrength(), link->priority());
            } catch (...) {
                // The same change is tried on the controller itself. If that fails as well, the
                // drag goes on regardless.
                try {
                    removeFromController(ball);
                    controller->createLink(ball, *target, offset, link->linkStrength(),
                        link->linkType(), link->priority());
                } catch (...) {
                }
            }
            // The history entry has its own try, so a failure to record it neither undoes the pass
            // nor stops the drag.
            try {
                HistoryAction::MagnetismPassArgs args;
                args.ballId = ball;
                args.fromPlayerId = player;
                args.toPlayerId = *target;
                args.linkType = static_cast<int64_t>(link->linkType());
                args.fromOffsetX = original.dx;
                args.fromOffsetY = original.dy;
                args.fromStrength = link->linkStrength();
                args.toOffsetX = offset.dx;
                args.toOffsetY = offset.dy;
                args.toStrength = link->linkStrength();
                // The place the ball had before the drag, so the entry spans the whole movement
                // and not just the last step.
                args.originalBallPosition = m.dragStartPositions.valueOr(ball, *ballAt);
                args.finalBallPosition = *ballAt;
                // A pass made while dragging reads differently in the history from one made
                // when the drag ends.
                const HistoryAction pass = HistoryAction::magnetismPass(args);
                document()->recordAction(HistoryAction(pass.id(), pass.type(), pass.timestamp(),
                    pass.actionData(), pass.previousState(),
                    QStringLiteral("Ball pass from ") + player + QStringLiteral(" to ") + *target));
            } catch (...) {
            }
            m.dragPassedBallIds.insert(ball);
            // Lets the next update save a fresh original offset for the new holder. With the old
            // entry left in place, a second pass in the same drag would report the offset to the
            // first holder.
            m.dragOriginalLinks.erase(ball);
            continue;
        }
        // The ball stays with its holder and the offset follows the finger: a ball at (0.52, 0.5)
        // and a player at (0.5, 0.5) give (0.02, 0). With the old offset, the ball would be placed
        // back when the holder next moves.
        controller->updateLink(ball, std::nullopt,
            { .newOffset
                = LinkOffset { ballAt->x() - playerAt->x(), ballAt->y() - playerAt->y() } });
        // Built before onLinkedBallMove, which may end the link and leave nothing to read. The
        // offset comes from the snapshot of the drag start where there is one, since updateLink
        // has just overwritten the current value.
        Json record;
        try {
            if (const auto now = controller->getLink(ball)) {
                const Json* start = m.dragStartLinks.find(ball);
                record = Json { { "playerId", now->playerId().toStdString() },
                    { "linkType", static_cast<int64_t>(now->linkType()) },
                    { "offsetX", start ? start->value("offsetX", 0.0) : now->linkOffset().dx },
                    { "offsetY", start ? start->value("offsetY", 0.0) : now->linkOffset().dy },
                    { "strength", start ? start->value("strength", 0.0) : now->linkStrength() } };
            }
        } catch (...) {
            record = Json();
        }
        bool released = false;
        try {
            released = editor->onLinkedBallMove(ball, *ballAt, widthMetres, scale, true);
        } catch (...) {
            released = false;
        }
        // The record stays null if the link was gone or reading it threw, and then no change is
        // noted.
        if (released && record.is_object()) {
            m.dragChangedLinks.set(ball, record);
            updateProximityIndicators({ ball }, positions, kinds);
        }
    }
    // Comes after the balls, so a ball just passed to a player who is also being dragged already
    // follows its new holder.
    if (!movedPlayers.empty())
        updateLinkedBallPositions(movedPlayers);
}

// Moves the balls whose active link belongs to one of the given players to the place the
// controller works out from the link.
void FieldEditorWidgetState::updateLinkedBallPositions(const std::vector<QString>& movedPlayerIds)
{
    const auto controller = magnetism();
    const auto states = objectStates();
    const MagnetismLinkMap links = controller->activeLinks();
    for (const auto& [ball, link] : links) {
        if (!link.isActive()
            || std::find(movedPlayerIds.begin(), movedPlayerIds.end(), link.playerId())
                == movedPlayerIds.end())
            continue;
        const auto state = states->getObjectState(ball);
        if (!state)
            continue;
        // A ball already in place is not written, which spares the state's listeners a change that
        // is none.
        const auto next = controller->calculateBallPosition(ball, state->position());
        if (!next || *next == state->position())
            continue;
        // The component's listeners pass the change on to the holder's.
        states->setObjectState(ball, state->copyWith({ .position = *next }));
    }
}

// Works from the positions at the drag start plus the whole pointer movement, so nothing drifts.
// An object at x = 0.2, with the pointer going from 0.5 to 0.6, lands at 0.3. The caller must make
// sure dragStartPosition is set.
void FieldEditorWidgetState::updateDrag(const Position& pointer)
{
    double dx = pointer.x() - m.dragStartPosition->x();
    double dy = pointer.y() - m.dragStartPosition->y();
    const QRectF bounds = validBounds();
    const auto states = objectStates();
    // Held, so the list stays the same while the drag below changes the play.
    const auto objects = parsedObjects();
    const auto objectOf = [&](const QString& id) -> const StrategyObject* {
        for (const StrategyObject& object : *objects) {
            if (object.id() == id)
                return &object;
        }
        return nullptr;
    };
    if (m.dragStartPositions.size() == 1) {
        // A lone lining slides along its own axis only.
        const StrategyObject* only = objectOf(m.dragStartPositions.begin()->first);
        if (only && only->type() == StrategyObjectType::lining) {
            const Json& props = only->properties().json();
            // A lining without an orientation counts as horizontal. The movement across the axis
            // is zeroed: dy for a horizontal one, dx otherwise.
            const bool horizontal
                = !props.contains("orientation") || props["orientation"] == "horizontal";
            (horizontal ? dy : dx) = 0.0;
        }
    }
    // Every state this update writes (dragged objects, the balls riding with them) reaches the
    // frame store and the listeners once, when the batch closes.
    ObjectStateManagerComponent::WriteBatch batch(*states);
    std::vector<QString> movedIds;
    for (const auto& [id, start] : m.dragStartPositions) {
        // Each object is clamped by itself, so a group pushed against the border closes up. It
        // opens again when the pointer comes back, because the start positions are untouched.
        const Position next = clampTo(Position(start.x() + dx, start.y() + dy), bounds);
        // The path holds the clamped place of the object, not that of the pointer.
        if (m.trajectoryObjectId == id)
            appendSample(m.trajectorySamples, next);
        const auto state = states->getObjectState(id);
        states->setObjectState(
            id, state ? state->copyWith({ .position = next }) : ObjectState::atPosition(next));
        m.dragLivePositions.set(id, next);
        movedIds.push_back(id);
    }
    // Must follow the loop, since links are judged by the new positions, and precede the close, so
    // that the balls' writes fall into the same batch.
    updateMagnetismDuringDrag(movedIds);
    batch.close();
    m_container.notifier(timelineControllerProvider)->invalidateCurrentAnimation();
    // Areas and polygons carry their outline in their properties, which are not changed during the
    // drag. The shifted outline goes into preview maps instead, and each update shifts the
    // unchanged original.
    for (const QString& id : movedIds) {
        const StrategyObject* object = objectOf(id);
        if (!object)
            continue;
        const Json& props = object->properties().json();
        if (object->type() == StrategyObjectType::areaHighlight && props.contains("bounds")
            && props["bounds"].is_object()) {
            const Json& b = props["bounds"];
            const double w = b.value("width", 0.0);
            const double h = b.value("height", 0.0);
            // Keeps the whole area inside: within 0 to 1, an area of width 0.3 at 0.6 moved by 0.2
            // stops at 0.7 instead of 0.8. The std::max keeps the upper limit from falling below
            // the lower one, which std::clamp does not allow; an area wider than the field stays
            // at the left border.
            const double left = std::clamp(b.value("left", 0.0) + dx, bounds.left(),
                std::max(bounds.left(), bounds.right() - w));
            const double top = std::clamp(b.value("top", 0.0) + dy, bounds.top(),
                std::max(bounds.top(), bounds.bottom() - h));
            m.dragPreviewBounds.set(id, QRectF(left, top, w, h));
        } else if (object->type() == StrategyObjectType::polygonAnnotation
            && props.contains("vertices") && props["vertices"].is_array()) {
            Json moved = Json::array();
            // Every vertex gets the same shift and none is clamped, so the shape is kept. Entries
            // that are not objects are left out of the preview.
            for (const Json& v : props["vertices"]) {
                if (!v.is_object())
                    continue;
                moved.push_back(
                    Json { { "x", v.value("x", 0.0) + dx }, { "y", v.value("y", 0.0) + dy } });
            }
            m.dragPreviewVertices.set(id, std::move(moved));
        }
    }
}

// Viewport gestures come first; after them the state set by handleScaleStart picks the branch, and
// the first match takes the update. What is computed here is mostly preview data, but a drag or a
// turn is applied at once.
void FieldEditorWidgetState::handleScaleUpdate(const CanvasScaleUpdate& event)
{
    if (m.isSecondaryButtonDown)
        return;
    try {
        const bool locked = m_container.read(isViewLockedProvider);
        // Read before the field is overwritten in the next statement. If there is no previous
        // point, the movement comes out as zero.
        const QPointF lastFocal = m_lastScaleFocal.value_or(event.focalPoint);
        m_lastScaleFocal = event.focalPoint;
        const auto applyZoomAndPan = [&] {
            if (locked)
                return;
            const auto manager = transform();
            const double s = event.scale;
            // A scale this close to 1 counts as a plain pan, which goes step by step from the last
            // focal point. A step of half a pixel or less leaves the pan as it is.
            if (std::abs(s - 1.0) <= 0.001) {
                const QPointF moved = event.focalPoint - lastFocal;
                if (std::hypot(moved.x(), moved.y()) > 0.5)
                    manager->setPanOffset(manager->state().panOffset + moved);
            } else {
                const QPointF centre(m.canvasSize.width() / 2, m.canvasSize.height() / 2);
                const double z0 = m.gestureStartScale.value_or(manager->state().scale);
                const QPointF p0 = m.gestureStartPan.value_or(manager->state().panOffset);
                const QPointF f0
                    = m.gestureStartFocalFromCenter.value_or(event.focalPoint - centre);
                // The pan follows the scale even while the zoom is held at a limit.
                manager->setZoomLevel(s * z0, QPointF());
                // Keeps the point that was under the fingers at the start in place. With f0 = 100,
                // p0 = 20 and s = 2 the pan becomes 100 + (20 - 100) * 2 = -60: the point was 80
                // from the field centre and is now 160, which is still at 100 on the canvas. It
                // must come after setZoomLevel, so that this pan is the one that stands.
                manager->setPanOffset(f0 + (p0 - f0) * s);
            }
            m_container.notifier(transformStateProvider)->updateTransform(manager->state());
        };
        if (event.pointerCount >= 2) {
            // On a locked view a second finger neither cancels the one-finger action nor moves it
            // on.
            if (locked)
                return;
            cancelOneFingerInteractions();
            m.isPinching = true;
            // The second finger may land in the middle of a gesture, when no start was recorded.
            // An existing start is kept, so the tutorial compares against the true beginning.
            if (!m.viewportGestureStartPan)
                m.viewportGestureStartPan = transform()->state().panOffset;
            if (!m.viewportGestureStartScale)
                m.viewportGestureStartScale = transform()->state().scale;
            applyZoomAndPan();
            return;
        }
        // Once a gesture was a pinch it remains one after a finger lifts, so the finger left does
        // not begin to draw or drag.
        if (m.isPinching) {
            applyZoomAndPan();
            return;
        }
        const Position p = unclampedField(event.focalPoint);
        const QString tool = currentTool();
        if (m.isSelectingBox && m.selectionBoxStart) {
            // The optional is taken over as it is, so the end is empty while the finger has no
            // field position.
            m.selectionBoxEnd = screenToFieldPosition(event.focalPoint);
        } else if (m.turnSession) {
            // No angle means the finger is too near the centre or the object has no state; the
            // last turn applied then stays.
            if (const auto a = fingerAngleAround(*m.turnPivotId, event.focalPoint)) {
                const double total = m.turnDial->follow(*a);
                const std::optional<double> stop
                    = event.shift ? std::nullopt : SelectionTurn::snapStop(total);
                // One click on reaching a stop, none while resting on it. Between stops
                // lastTurnDelta is empty, so coming back to the same stop clicks again. With shift
                // held there are no stops and the turn is free.
                if (stop && stop != m.lastTurnDelta)
                    haptic(HapticKind::selectionClick);
                m.lastTurnDelta = stop;
                m.turnSession->apply(stop.value_or(total));
            }
            m.turnFocalPoint = event.focalPoint;
        } else if (m.isDraggingMeasureEndpoint && m.measureDragObjectId) {
            if (const auto q = screenToFieldPosition(event.focalPoint)) {
                // Clamped first and snapped second, so a snapped end lies exactly on the object.
                const Position s = snapMeasurePoint(clampTo(*q, validBounds()));
                const QPointF point(s.x(), s.y());
                if (m.measureEndpoint == QLatin1String("anchor")) {
                    if (m.measureStartEndPoint) {
                        m.measureStartAnchor = point;
                        // The other end is fixed, so the offset takes up the anchor's whole
                        // movement.
                        m.measureStartEndOffset = *m.measureStartEndPoint - point;
                    }
                } else if (const auto state
                    = objectStates()->getObjectState(*m.measureDragObjectId)) {
                    m.measureStartEndOffset
                        = point - QPointF(state->position().x(), state->position().y());
                }
            }
        } else if (m.isResizingArea && m.resizingAreaId && m.resizeHandle && m.resizeStartBounds) {
            // Starts from the bounds at the grab on every update, so sides that the handle does
            // not name stay exactly where they were.
            double l = m.resizeStartBounds->left();
            double t = m.resizeStartBounds->top();
            double r = m.resizeStartBounds->right();
            double b = m.resizeStartBounds->bottom();
            const QString& h = *m.resizeHandle;
            if (h == QLatin1String("corner-tl") || h == QLatin1String("corner-bl")
                || h == QLatin1String("edge-l"))
                l = p.x();
            if (h == QLatin1String("corner-tr") || h == QLatin1String("corner-br")
                || h == QLatin1String("edge-r"))
                r = p.x();
            if (h == QLatin1String("corner-tl") || h == QLatin1String("corner-tr")
                || h == QLatin1String("edge-t"))
                t = p.y();
            if (h == QLatin1String("corner-br") || h == QLatin1String("corner-bl")
                || h == QLatin1String("edge-b"))
                b = p.y();
            // Sorting the sides lets one be dragged past its opposite. With left 0.2 and right
            // 0.5, pulling the left edge to 0.7 gives an area from 0.5 to 0.7 instead of a
            // negative width.
            m.resizePreviewBounds = QRectF(
                QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
        } else if (m.draggedObjectId && m.dragStartPosition && !m.dragStartPositions.isEmpty()) {
            updateDrag(p);
        } else if (tool == QLatin1String("draw") && m.isDrawing && m.manualActiveStroke) {
            if (const auto q = screenToFieldPosition(event.focalPoint)) {
                const DrawingPoint point { clampTo(*q, validBounds()), event.time };
                m.manualActiveStroke->addRawPoint(point);
                m.manualActiveStroke->addProcessedPoint(point);
            }
        } else if (tool == QLatin1String("arrow") && m.isDrawingArrow && !m.arrowPoints.empty()) {
            if (const auto q = screenToFieldPosition(event.focalPoint)) {
                const Position end = clampTo(*q, validBounds());
                if (m.isCapturingArrowPath)
                    appendSample(m.arrowSamples, end);
                // The list never grows past tail and head during the gesture; the freehand path is
                // collected separately in arrowSamples.
                if (m.arrowPoints.size() == 2)
                    m.arrowPoints[1] = end;
                else
                    m.arrowPoints.push_back(end);
            }
        } else if (m.isCreatingArea && m.areaStart) {
            m.areaEnd = p;
        } else if (m.isCreatingMeasure && m.measureStart) {
            if (const auto q = screenToFieldPosition(event.focalPoint))
                m.measureEnd = snapMeasurePoint(clampTo(*q, validBounds()));
        } else if (m.isCreatingPolygon && !m.polygonVertices.empty() && !m.polygonScaleStartTime) {
            m.polygonPreviewPoint = p;
        } else if (!m.polygonScaleStartTime) {
            // Nothing else claimed the gesture, so it moves the view. A polygon press that is
            // still pending holds the view still instead.
            applyZoomAndPan();
        }
    } catch (...) {
        handleError(std::current_exception());
    }
}

// Both starts are taken out at once, so a gesture is reported at most once, and a missing one
// means there was no viewport gesture to report.
void FieldEditorWidgetState::reportViewportGestureToTutorial()
{
    const auto startPan = std::exchange(m.viewportGestureStartPan, std::nullopt);
    const auto startScale = std::exchange(m.viewportGestureStartScale, std::nullopt);
    if (!startPan || !startScale)
        return;
    const TransformState& t = transform()->state();
    // Taking the larger of the two quotients treats zooming in and out alike: from 1.0 to 0.8
    // gives 1.25, just as 1.0 to 1.25 does. A start scale of zero or less counts as no zoom and
    // avoids the division.
    const double ratio
        = *startScale <= 0 ? 1.0 : std::max(t.scale / *startScale, *startScale / t.scale);
    // Zoom is tested first, because zooming off centre moves the pan as well and would otherwise
    // pass for a pan. For the pan, the straight distance counts: (30, 30) is about 42 and is
    // enough.
    if (ratio >= 1.15)
        ports().autoAdvance(QStringLiteral("viewportZoomed"));
    else if (QLineF(t.panOffset, *startPan).length() >= 40.0)
        ports().autoAdvance(QStringLiteral("viewportPanned"));
}

} // namespace velmora
