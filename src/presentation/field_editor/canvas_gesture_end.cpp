// The end of a press-and-move gesture: which interaction it was, in a fixed order of precedence,
// and the commit of that interaction into the play and its history.

#include "domain/editor/transform_manager.h"
#include "presentation/field_editor/canvas_document.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/field_editor/play_copies.h"
#include "presentation/field_editor/tool_settings.h"

#include "domain/animation/trajectory_math.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/history/history_manager_component.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/date_time.h"
#include "core/state/provider_container.h"

#include <cmath>
#include <limits>

namespace velmora {

namespace {

// Length of press below which a polygon gesture counts as a tap. The test is strict: 299 ms is a
// tap, 300 ms goes on to the other endings.
constexpr std::chrono::milliseconds polygonTapLimit { 300 };

Json xy(const Position& p)
{
    Json j = Json::object();
    j["x"] = p.x();
    j["y"] = p.y();
    return j;
}

Json boundsJson(const QRectF& r)
{
    Json j = Json::object();
    j["left"] = r.left();
    j["top"] = r.top();
    j["width"] = r.width();
    j["height"] = r.height();
    return j;
}

// First argument of the history actions built by hand here: the UTC time with its microseconds cut
// to whole milliseconds, so 1234567 becomes "1234".
QString epochMillisText()
{
    return QString::number(DateTime::nowUtc().microsecondsSinceEpoch / 1000);
}

// Clears a commit's fields also when the commit or its error report throws.
class ClearOnExit {
public:
    explicit ClearOnExit(std::function<void()> clear)
        : m_clear(std::move(clear))
    {
    }
    // Also runs while an exception unwinds the stack. The callback must not throw, because an
    // exception leaving a destructor ends the program.
    ~ClearOnExit() { m_clear(); }
    // A copy would run the callback a second time, so copying is ruled out.
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    std::function<void()> m_clear;
};

} // namespace

// Commits at most one interaction: a pinch is looked at first, then a short polygon tap, then the
// chain from the selection box down to the area creation. When several flags are set, the earlier
// branch wins and the later ones are not committed. Finishing an area is the one step that is
// awaited; the other commits are plain calls.
Task<void> FieldEditorWidgetState::handleScaleEnd()
{
    // Stands before the early returns, so the autosave is released for a secondary-button press
    // and a pinch as well.
    if (const auto doc = document())
        doc->setInteractionIdle();
    m.gestureStartScale.reset();
    m.gestureStartFocalFromCenter.reset();
    m.gestureStartPan.reset();
    // A secondary-button press commits nothing; only the gesture's start values above have been
    // cleared by now.
    if (m.isSecondaryButtonDown)
        co_return;
    if (m.isPinching) {
        // With the view locked the transform is left alone. The pinching flag is cleared below in
        // both cases, so the next gesture is not taken for a pinch.
        if (!m_container.read(isViewLockedProvider)) {
            transform()->onScaleEnd();
            reportViewportGestureToTutorial();
            // Has to follow onScaleEnd, since the provider is handed the state which that call
            // leaves behind.
            m_container.notifier(transformStateProvider)->updateTransform(transform()->state());
            m.pinchEndedAt = now();
            resetTrajectoryCapture();
        }
        m.isPinching = false;
        co_return;
    }
    if (m.polygonScaleStartTime && m.polygonScaleStartField && m.polygonScaleStartScreen) {
        // The three start values are copied and reset before the tap is handled, so the tap
        // handler already finds them empty and a longer press does not leave them to the next
        // gesture. A longer press then falls through to the chain below.
        const auto start = *m.polygonScaleStartTime;
        const auto field = m.polygonScaleStartField;
        const auto screen = m.polygonScaleStartScreen;
        m.polygonScaleStartTime.reset();
        m.polygonScaleStartField.reset();
        m.polygonScaleStartScreen.reset();
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now() - start)
            < polygonTapLimit) {
            handlePolygonTap(*field, *screen);
            co_return;
        }
    }
    // The flags are tested together with the values their commit needs, such as both corners of
    // the box, which commitSelectionBox reads without a further check. A flag without its values
    // falls through to a later branch.
    if (m.isSelectingBox && m.selectionBoxStart && m.selectionBoxEnd) {
        commitSelectionBox();
    } else if (m.turnSession) {
        commitTurn();
    } else if (m.isResizingArea && m.resizingAreaId) {
        commitAreaResize();
    } else if (m.isDraggingMeasureEndpoint && m.measureDragObjectId) {
        commitMeasureEndpointDrag();
    } else if (m.isCreatingMeasure && m.measureStart && m.measureEnd) {
        finalizeMeasureCreation();
    } else if (m.draggedObjectId) {
        // The drag's fields are cleared however the commit ends, so the next gesture starts clean.
        ClearOnExit clear([this] { clearDragFields(); });
        // The guard above lives outside this try block, so handleError still runs with the drag's
        // fields in place and they are cleared after it, even if the report throws.
        try {
            commitObjectDrag();
        } catch (...) {
            handleError(std::current_exception());
        }
    } else if (m.isDrawing) {
        finishStroke();
    } else if (m.isDrawingArrow) {
        finishDraggedArrow();
    } else if (m.isCreatingArea && m.areaStart && m.areaEnd) {
        co_await finishAreaCreation();
    } else {
        // Reached when no interaction claimed the gesture; it is then ended as one of the
        // viewport.
        transform()->onScaleEnd();
        reportViewportGestureToTutorial();
    }
}

// Selects the objects whose position lies in the box. The position alone decides: an object that
// reaches into the box with its outline, but has its position outside, is not taken.
void FieldEditorWidgetState::commitSelectionBox()
{
    ClearOnExit clear([this] {
        m.isSelectingBox = false;
        m.selectionBoxStart.reset();
        m.selectionBoxEnd.reset();
    });
    try {
        // The box can be drawn in any direction, so the corners are put in order first: from (0.6,
        // 0.7) to (0.2, 0.3) gives left 0.2, right 0.6, top 0.3 and bottom 0.7.
        const double left = std::min(m.selectionBoxStart->x(), m.selectionBoxEnd->x());
        const double right = std::max(m.selectionBoxStart->x(), m.selectionBoxEnd->x());
        const double top = std::min(m.selectionBoxStart->y(), m.selectionBoxEnd->y());
        const double bottom = std::max(m.selectionBoxStart->y(), m.selectionBoxEnd->y());
        // Both sides have to exceed 0.02, so a box 0.30 wide and 0.01 high selects nothing and the
        // former selection stays. The negated form also returns when a side is not a number.
        if (!(right - left > 0.02 && bottom - top > 0.02))
            return;
        std::vector<QString> collected;
        for (const auto& [id, p] : getAllObjectPositions()) {
            // Left and top edges inside, right and bottom outside.
            if (p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom)
                collected.push_back(id);
        }
        // An empty box gives a haptic click and leaves the former selection as it was.
        if (collected.empty()) {
            haptic(HapticKind::selectionClick);
            return;
        }
        // The old selection is dropped only now that the box is known to hold something; the
        // collected ids are then added one after the other.
        const auto manager = selection();
        manager->clearSelection();
        for (const QString& id : collected)
            manager->selectObject(id, SelectionMode::multi);
        // Called once with the finished selection, not after each object.
        if (m_inputs.onSelectionChanged)
            m_inputs.onSelectionChanged(manager->selectedObjectIds());
        haptic(HapticKind::mediumImpact);
        refreshStatesAfterBoxing(collected.front());
    } catch (...) {
        handleError(std::current_exception());
    }
}

// Only the type of the first boxed object decides. If it is one of the two types, the states of
// all objects in all frames of the current branch are adopted, not just those of the boxed ones. A
// missing play or object, or another type, leaves the manager as it is.
void FieldEditorWidgetState::refreshStatesAfterBoxing(const QString& firstId)
{
    // Annotations and areas are edited through the frame store by their panels: the manager
    // takes the store's states again so that the boxed selection shows and moves what is kept.
    const auto p = play();
    if (!p)
        return;
    const auto objects = p->find("objects");
    if (objects == p->end() || !objects->is_object())
        return;
    const auto object = objects->find(firstId.toStdString());
    if (object == objects->end() || !object->is_object())
        return;
    const std::string type = object->value("type", std::string());
    if (type != "annotation" && type != "areaHighlight")
        return;
    const auto store = frameStore();
    const auto states = objectStates();
    for (const FrameData& frame : store->getResolvedFrames(store->currentBranchId())) {
        // States are filed under the frame's number, not under its place in the resolved list.
        for (const auto& [id, state] : frame.objectStates())
            states->adoptStoredObjectState(id, state, int(frame.frameNumber()));
    }
}

// The session does the commit itself and answers whether a click is due. The guard destroys the
// session only after a possible error report, and does so on failure too, so a failed turn does
// not stay open for the next gesture.
void FieldEditorWidgetState::commitTurn()
{
    ClearOnExit clear([this] {
        m.turnSession.reset();
        m.turnPivotId.reset();
        m.turnDial.reset();
        m.turnFocalPoint.reset();
        m.lastTurnDelta.reset();
    });
    try {
        if (m.turnSession->commit())
            haptic(HapticKind::selectionClick);
    } catch (...) {
        handleError(std::current_exception());
    }
}

// Writes the previewed bounds into the play and then records the change. Without a document, a
// play, a preview or the area's entry it returns with the play unchanged, and the guard still
// drops the preview.
void FieldEditorWidgetState::commitAreaResize()
{
    ClearOnExit clear([this] {
        m.isResizingArea = false;
        m.resizingAreaId.reset();
        m.resizeHandle.reset();
        m.resizeStartBounds.reset();
        m.resizePreviewBounds.reset();
    });
    try {
        const auto doc = document();
        const auto live = play();
        if (!doc || !live || !m.resizePreviewBounds)
            return;
        // The live document is shared and const, so the change is made on a deep copy, which
        // updateStrategy then makes the live one.
        Json copy = deepCopyStrategy(live.get());
        const std::string key = m.resizingAreaId->toStdString();
        if (!copy.contains("objects") || !copy["objects"].is_object()
            || !copy["objects"].contains(key))
            return;
        Json& object = copy["objects"][key];
        Json properties = object.value("properties", Json::object());
        const QRectF& r = *m.resizePreviewBounds;
        properties["bounds"] = boundsJson(r);
        // Keeps the position at the centre of the bounds: left 0.2, top 0.3, width 0.4 and height
        // 0.2 give (0.4, 0.4). Both properties have to change together.
        properties["position"] = xy(Position(r.left() + r.width() / 2, r.top() + r.height() / 2));
        object["properties"] = properties;
        copy["modifiedAt"] = DateTime::now().toIso8601().toStdString();
        doc->updateStrategy(copy);
        // The resize is already live at this point. A failure to record it is therefore kept from
        // the outer catch, which would report the whole resize as failed.
        try {
            Json next = Json::object();
            next["bounds"] = boundsJson(r);
            Json previous = Json::object();
            previous["bounds"] = boundsJson(m.resizeStartBounds.value_or(QRectF()));
            doc->recordAction(HistoryAction::objectModify(*m.resizingAreaId, JsonMap(previous),
                JsonMap(next), QStringLiteral("Resized area highlight")));
        } catch (...) {
        }
        haptic(HapticKind::mediumImpact);
    } catch (...) {
        handleError(std::current_exception());
    }
}

// Tells which balls are due for a link without creating one, because commitObjectDrag has to know
// this before it settles the incoming paths. The choice of player has to agree with
// checkAndCreateMagnetismLinks; otherwise a ball could lose its path and still get no link.
std::vector<QString> FieldEditorWidgetState::ballsLinkingAtDragEnd(
    const std::vector<QString>& balls) const
{
    std::vector<QString> linking;
    for (const QString& ball : balls) {
        const OrderedSet<QString>* near = m.proximityPlayerIds.find(ball);
        if (!near)
            continue;
        std::optional<QString> nearest;
        double best = std::numeric_limits<double>::infinity();
        for (const QString& player : *near) {
            const double d
                = m.proximityDistances.valueOr(player, std::numeric_limits<double>::infinity());
            // The comparison is strict, so of two players at the same distance the first in the
            // set wins. A player without a recorded distance counts as infinitely far and is never
            // chosen.
            if (d < best) {
                best = d;
                nearest = player;
            }
        }
        if (!nearest)
            continue;
        // A ball dropped beside the very player whose link this drag broke is not linked again;
        // the nearest player has to be a different one.
        const Json* broken = m.dragChangedLinks.find(ball);
        if (broken && broken->value("playerId", std::string()) == nearest->toStdString())
            continue;
        linking.push_back(ball);
    }
    return linking;
}

// Links each selected ball to its nearest player and records the result as a fresh link or, when
// the drag had broken a link to another player, as a pass. It reads positions from the state
// manager, so the final positions must have been written there before the call.
void FieldEditorWidgetState::checkAndCreateMagnetismLinks(const std::vector<QString>& selectedIds)
{
    if (m.proximityPlayerIds.isEmpty())
        return;
    const auto states = objectStates();
    const auto controller = magnetism();
    const auto [positions, kinds] = magnetismObjects();
    controller->updateObjectData(positions, kinds);
    const auto editor = m_container.read(magnetismEditorProvider);
    const auto doc = document();
    const auto selected = [&](const QString& id) {
        return std::find(selectedIds.begin(), selectedIds.end(), id) != selectedIds.end();
    };
    // Loops over a copy, which stays valid whatever the link creation and the callbacks below do
    // to the live map.
    const OrderedMap<QString, OrderedSet<QString>> proximity = m.proximityPlayerIds;
    for (const auto& [ball, near] : proximity) {
        if (!selected(ball))
            continue;
        (void)near;
        const std::vector<QString> linking = ballsLinkingAtDragEnd({ ball });
        std::optional<QString> nearest;
        double best = std::numeric_limits<double>::infinity();
        for (const QString& player : near) {
            const double d
                = m.proximityDistances.valueOr(player, std::numeric_limits<double>::infinity());
            if (d < best) {
                best = d;
                nearest = player;
            }
        }
        if (!nearest)
            continue;
        const Json* broken = m.dragChangedLinks.find(ball);
        if (broken && broken->value("playerId", std::string()) == nearest->toStdString())
            continue;
        const QString player = *nearest;
        // A broken link that gets past the test above belonged to a different player, which makes
        // this a pass.
        const bool pass = broken != nullptr;
        const auto ballState = states->getObjectState(ball);
        const auto playerState = states->getObjectState(player);
        const Position* start = m.dragStartPositions.find(ball);
        // Needs a real movement: a ball still exactly at its start is no fresh drag. It may be
        // linked all the same, but then without an offset and without a history record.
        const bool freshDrag = !pass && start && ballState && !(ballState->position() == *start);
        std::optional<LinkOffset> offset;
        // The offset runs from the player to the ball: a ball at (0.52, 0.40) and a player at
        // (0.50, 0.37) give (0.02, 0.03).
        if ((freshDrag || pass) && ballState && playerState)
            offset = LinkOffset { ballState->position().x() - playerState->position().x(),
                ballState->position().y() - playerState->position().y() };
        bool created = false;
        try {
            created = editor->createLink(
                ball, player, MagnetismLinkType::possession, freshDrag || pass, offset);
        } catch (...) {
            created = false;
        }
        // A refused link and one that threw are treated alike: nothing is announced or recorded,
        // and the next ball has its turn.
        if (!created)
            continue;
        if (m_inputs.onBallLinked)
            m_inputs.onBallLinked(player);
        const auto link = controller->getLink(ball);
        if (!link || !doc)
            continue;
        if (freshDrag) {
            Json data = Json::object();
            data["ballId"] = ball.toStdString();
            data["playerId"] = player.toStdString();
            data["linkType"] = 0;
            data["offsetX"] = link->linkOffset().dx;
            data["offsetY"] = link->linkOffset().dy;
            data["linkStrength"] = link->linkStrength();
            data["wasDragLink"] = true;
            data["dragFromPosition"] = xy(*start);
            data["dragToPosition"] = xy(ballState->position());
            Json previous = Json::object();
            previous["wasLinked"] = false;
            previous["originalBallPosition"] = xy(*start);
            doc->recordAction(
                HistoryAction(epochMillisText(), HistoryActionType::magnetismLinkCreate,
                    DateTime::now(), JsonMap(data), JsonMap(previous),
                    QStringLiteral("Drag ball ") + ball + QStringLiteral(" to link with player ")
                        + player));
        } else if (pass && ballState && start) {
            // The link as it stood when the drag began is preferred; the entry kept for the broken
            // link is the fallback. That pointer is not null here, because a pass requires it.
            const Json& former
                = m.dragStartLinks.contains(ball) ? *m.dragStartLinks.find(ball) : *broken;
            HistoryAction::MagnetismPassArgs args;
            args.ballId = ball;
            args.fromPlayerId = QString::fromStdString(broken->value("playerId", std::string()));
            args.toPlayerId = player;
            args.fromOffsetX = former.value("offsetX", 0.0);
            args.fromOffsetY = former.value("offsetY", 0.0);
            args.fromStrength = former.value("strength", 0.0);
            // Measured from the two states; the offset in the link serves only when the player has
            // no state.
            args.toOffsetX = playerState ? ballState->position().x() - playerState->position().x()
                                         : link->linkOffset().dx;
            args.toOffsetY = playerState ? ballState->position().y() - playerState->position().y()
                                         : link->linkOffset().dy;
            args.toStrength = link->linkStrength();
            args.originalBallPosition = *start;
            args.finalBallPosition = ballState->position();
            doc->recordAction(HistoryAction::magnetismPass(args));
            // The pass already holds the offsets before and after, so the ball is marked and its
            // original link dropped. The offset step later in commitObjectDrag then leaves it out.
            m.dragPassedBallIds.insert(ball);
            m.dragOriginalLinks.erase(ball);
        }
    }
}

// The steps build on one another: final positions feed the geometry, the paths and the move
// records; the frame is written once positions and paths are settled; links come after that, and
// the records of lost or shifted links come last, when it is known which links stand. The drag's
// fields are input throughout, so the caller clears them only afterwards.
void FieldEditorWidgetState::commitObjectDrag()
{
    const auto holder = m_container.notifier(objectStateManagerProvider);
    const auto states = objectStates();
    const auto store = frameStore();
    const auto controller = magnetism();
    const auto doc = document();
    // 1-2: final positions.
    OrderedMap<QString, Position> finals;
    // A state that left its start wins. Otherwise a live position that moved is taken and written
    // into the state: start and state at (0.2, 0.2) with a live position of (0.5, 0.4) end at
    // (0.5, 0.4). If neither moved, the start is the final position. An object with neither a
    // state nor a live position gets no final position.
    for (const auto& [id, start] : m.dragStartPositions) {
        const auto state = states->getObjectState(id);
        const Position* live = m.dragLivePositions.find(id);
        if (state) {
            if (!(state->position() == start)) {
                finals.set(id, state->position());
            } else if (live && !(*live == start)) {
                finals.set(id, *live);
                // Through the holder, so that what listens to the states hears of it; the drag's
                // own record follows.
                holder->updateObjectState(id, ObjectState::atPosition(*live), true);
            } else {
                finals.set(id, state->position());
            }
        } else if (live) {
            finals.set(id, *live);
        }
    }
    // 3: near balls.
    const std::vector<StrategyObject> objects = currentObjects();
    const auto kindOf = [&](const QString& id) -> std::optional<StrategyObjectType> {
        for (const StrategyObject& object : objects) {
            if (object.id() == id)
                return object.type();
        }
        return std::nullopt;
    };
    // Dragged balls that have an entry in the proximity map; they get no move record of their own
    // below.
    std::vector<QString> nearBalls;
    for (const auto& [id, start] : m.dragStartPositions) {
        (void)start;
        if (kindOf(id) == StrategyObjectType::ball && m.proximityPlayerIds.contains(id))
            nearBalls.push_back(id);
    }
    // 4-5: dragged areas and polygons keep their new geometry in the document.
    const auto live = play();
    // Carries the result of the area pass into the polygon pass. Starting the second pass from the
    // live copy taken above would write the areas back to their old places.
    Json working = live ? deepCopyStrategy(live.get()) : Json();
    bool geometryChanged = false;
    // Runs once for each of the two types. Objects are shifted in a scratch copy that replaces the
    // working one only at the end, so an exception halfway through changes neither the document
    // nor the input of the next pass; it is reported and the commit goes on.
    const auto moveGeometry = [&](StrategyObjectType type) {
        try {
            if (!live || !working.contains("objects") || !working["objects"].is_object())
                return;
            Json copy = deepCopyStrategy(&working);
            bool any = false;
            const QRectF v = validBounds();
            for (const auto& [id, start] : m.dragStartPositions) {
                const std::string key = id.toStdString();
                const Position* final = finals.find(id);
                if (kindOf(id) != type || !final || !copy["objects"].contains(key))
                    continue;
                Json& object = copy["objects"][key];
                Json properties = object.value("properties", Json::object());
                if (type == StrategyObjectType::areaHighlight) {
                    if (!properties.contains("bounds"))
                        continue;
                    const Json& b = properties["bounds"];
                    const double w = b.at("width").get<double>();
                    const double h = b.at("height").get<double>();
                    double left = std::clamp(
                        final->x() - start.x() + b.at("left").get<double>(), v.left(), v.right());
                    // The first clamp keeps the left edge within the valid bounds, this one pulls
                    // it back until the right edge fits too. With bounds from 0 to 1 and a width
                    // of 0.3, a left edge of 0.6 moved by 0.2 becomes 0.8 and then 0.7. For an
                    // area wider than the bounds, the max keeps the upper limit from dropping
                    // below the lower one, which std::clamp does not allow, and the area starts at
                    // the left bound.
                    left = std::clamp(left, v.left(), std::max(v.left(), v.right() - w));
                    double top = std::clamp(
                        final->y() - start.y() + b.at("top").get<double>(), v.top(), v.bottom());
                    top = std::clamp(top, v.top(), std::max(v.top(), v.bottom() - h));
                    properties["bounds"] = boundsJson(QRectF(left, top, w, h));
                    properties["position"] = xy(Position(left + w / 2, top + h / 2));
                } else {
                    if (!properties.contains("vertices") || !properties["vertices"].is_array())
                        continue;
                    // Each vertex gets the same shift, so the shape is kept; there is no clamping
                    // as there is for areas.
                    const double dx = final->x() - start.x();
                    const double dy = final->y() - start.y();
                    Json vertices = Json::array();
                    double sx = 0;
                    double sy = 0;
                    for (const Json& vertex : properties["vertices"]) {
                        const Position moved(
                            vertex.at("x").get<double>() + dx, vertex.at("y").get<double>() + dy);
                        vertices.push_back(xy(moved));
                        sx += moved.x();
                        sy += moved.y();
                    }
                    // The position becomes the mean of the vertices: (0.1, 0.1), (0.4, 0.1) and
                    // (0.1, 0.4) give (0.2, 0.2). The lower limit of 1 avoids a division by zero
                    // for an empty list.
                    const double n = std::max<std::size_t>(vertices.size(), 1);
                    properties["vertices"] = vertices;
                    properties["position"] = xy(Position(sx / n, sy / n));
                }
                object["properties"] = properties;
                any = true;
            }
            // Dragging objects of other types alone thus neither replaces the document nor touches
            // its modification time.
            if (!any)
                return;
            copy["modifiedAt"] = DateTime::now().toIso8601().toStdString();
            if (doc)
                doc->updateStrategy(copy);
            working = std::move(copy);
            geometryChanged = true;
        } catch (...) {
            handleError(std::current_exception());
        }
    };
    moveGeometry(StrategyObjectType::areaHighlight);
    moveGeometry(StrategyObjectType::polygonAnnotation);
    (void)geometryChanged;
    // Emptied here, after the moved vertices have been offered to the document; clearDragFields
    // deals with the preview bounds.
    m.dragPreviewVertices.clear();
    // 7: captured path.
    std::optional<Trajectory> captured;
    if (!m.isEditingEndpoint && m.trajectoryObjectId) {
        // A path takes at least two samples. The final position is added when the last sample
        // differs from it, so that the path ends exactly where the object does.
        if (const Position* end = finals.find(*m.trajectoryObjectId);
            end && m.trajectorySamples.size() >= 2) {
            std::vector<Position> samples = m.trajectorySamples;
            if (!(samples.back() == *end))
                samples.push_back(*end);
            captured = trajectory_math::buildCurvyTrajectory(samples);
        }
    }
    // 8: incoming paths.
    const std::vector<QString> selected = selection()->selectedObjectIds();
    // The links themselves are made only in step 11, so the balls about to get one are worked out
    // ahead of time.
    const std::vector<QString> linking = ballsLinkingAtDragEnd(nearBalls);
    OrderedMap<QString, std::optional<Trajectory>> oldPaths;
    OrderedMap<QString, std::optional<Trajectory>> newPaths;
    for (const auto& [id, final] : finals) {
        (void) final;
        const auto state = states->getObjectState(id);
        if (!state)
            continue;
        const std::optional<Trajectory> oldPath = state->trajectoryIn();
        std::optional<Trajectory> newPath = oldPath;
        if (std::find(selected.begin(), selected.end(), id) != selected.end()) {
            // Selected objects take over the path captured in this drag and lose their old one if
            // none was captured; while an endpoint is edited they keep the old one. Objects that
            // moved without being selected keep theirs as well.
            newPath = m.isEditingEndpoint ? oldPath : captured;
            const auto kind = kindOf(id);
            // Linings, measures and objects whose type is not found in the play get no incoming
            // path.
            if (!kind || *kind == StrategyObjectType::lining
                || *kind == StrategyObjectType::measure)
                newPath.reset();
        }
        const auto link = controller->getLink(id);
        // An object with an active link, or one about to be linked, must not keep an incoming
        // path, whichever way it came by it.
        if (newPath
            && ((link && link->isActive())
                || std::find(linking.begin(), linking.end(), id) != linking.end()))
            newPath.reset();
        if (newPath != oldPath) {
            holder->updateObjectState(id,
                state->copyWith({ .trajectoryIn
                    = newPath ? CopyArg<Trajectory>(*newPath) : CopyArg<Trajectory>::clear() }));
        }
        // Stored even when nothing changed, since the change test and the move records compare the
        // two maps. An object without a state is in neither map and reads as having no path on
        // both sides.
        oldPaths.set(id, oldPath);
        newPaths.set(id, newPath);
    }
    // A drag that ends where it started changes nothing: no frame is written and the play is
    // not marked edited (the animation, the link check and the clean-up still run).
    bool changed = !m.dragChangedLinks.isEmpty() || !m.dragPassedBallIds.isEmpty();
    for (const auto& [id, final] : finals) {
        // An object back at its start still counts as changed when its incoming path was replaced
        // or dropped.
        const Position* start = m.dragStartPositions.find(id);
        if (!start || !(*start == final)
            || newPaths.valueOr(id, std::nullopt) != oldPaths.valueOr(id, std::nullopt))
            changed = true;
    }
    // 9: the moves.
    if (!finals.isEmpty() && doc) {
        std::vector<QString> moved;
        for (const auto& [id, final] : finals) {
            // Balls whose link the drag changed, balls near a player and objects that ended
            // exactly at their start are left out of the move records.
            const Position* start = m.dragStartPositions.find(id);
            if (m.dragChangedLinks.contains(id)
                || std::find(nearBalls.begin(), nearBalls.end(), id) != nearBalls.end() || !start
                || *start == final)
                continue;
            moved.push_back(id);
        }
        // Read once, so that all moves of a batch name the same frame and branch.
        const EditedFrame frame = editedFrameOf(*store);
        // Dereferences the start and the final position without a check. That holds only for ids
        // in the list above, which come from the final positions and were tested for a start.
        const auto moveArgs = [&](const QString& id) {
            const auto state = states->getObjectState(id);
            HistoryAction::ObjectMoveArgs args;
            args.objectId = id;
            args.fromPosition = *m.dragStartPositions.find(id);
            args.toPosition = *finals.find(id);
            args.fromRotation = m.dragStartRotations.value(id);
            if (state)
                args.toRotation = state->rotation();
            args.fromTrajectoryIn = oldPaths.valueOr(id, std::nullopt);
            args.toTrajectoryIn = newPaths.valueOr(id, std::nullopt);
            return args;
        };
        // Several moves are recorded as one batch, a single one as an action of its own. The batch
        // is opened only if there is a history component to take it.
        if (moved.size() > 1) {
            if (const auto history = doc->history()) {
                const QString n = QString::number(moved.size());
                const QString batch
                    = history->startBatch(QStringLiteral("Move ") + n + QStringLiteral(" objects"));
                for (const QString& id : moved) {
                    if (m.dragPassedBallIds.contains(id))
                        continue;
                    // The batch bypasses recordObjectMove, which fills in the frame and branch for
                    // a single move, so they are set by hand here.
                    HistoryAction::ObjectMoveArgs args = moveArgs(id);
                    // Each move names its frame, so undo restores the frame the drag changed.
                    args.frameNumber = frame.frameNumber;
                    args.branchId = frame.branchId;
                    history->addToBatch(batch, HistoryAction::objectMove(args));
                }
                history->commitBatch(
                    batch, QStringLiteral("Moved ") + n + QStringLiteral(" selected objects"));
            }
        } else if (moved.size() == 1 && !m.dragPassedBallIds.contains(moved.front())) {
            HistoryAction::ObjectMoveArgs args = moveArgs(moved.front());
            // Link offsets are attached only to a single move; a missing dx or dy counts as 0.
            if (const Json* original = m.dragOriginalLinks.find(moved.front())) {
                const Json offset = original->value("originalOffset", Json::object());
                args.oldLinkOffset = HistoryAction::LinkOffset { offset.value("dx", 0.0),
                    offset.value("dy", 0.0) };
                if (const auto link = controller->getLink(moved.front()))
                    args.newLinkOffset = HistoryAction::LinkOffset { link->linkOffset().dx,
                        link->linkOffset().dy };
            }
            doc->recordObjectMove(args);
        }
    }
    // 10: frame and links.
    if (!finals.isEmpty() && changed) {
        // Takes the frame's states from the manager, so it has to come after the position and path
        // updates above. If it ran earlier, the frame would keep the old paths.
        store->updateObjectStates(store->currentBranchId(), store->currentFrameIndex(),
            states->getFrameStates(store->currentFrameIndex()));
        if (m_inputs.onObjectMoved)
            m_inputs.onObjectMoved();
        const auto editor = m_container.read(magnetismEditorProvider);
        for (const auto& [id, final] : finals) {
            const auto link = controller->getLink(id);
            // Objects without a link, and those whose player has no state, keep the offset they
            // have.
            if (!link || !states->getObjectState(link->playerId()))
                continue;
            const auto player = states->getObjectState(link->playerId());
            // Computed from where both ended: a ball at (0.55, 0.40) and its player at (0.50,
            // 0.42) give (0.05, -0.02). When both were dragged by the same distance, the player's
            // state has moved too and the offset stays the same apart from rounding.
            controller->setLinkOffset(
                id, { final.x() - player->position().x(), final.y() - player->position().y() });
            // The link is fetched again so that the one written to the store carries the new
            // offset.
            if (const auto updated = controller->getLink(id))
                editor->persistLinkToStore(id, *updated);
            // Takes the ball out of the map that step 13 goes through, so no offset change is
            // recorded for it there.
            m.dragOriginalLinks.erase(id);
        }
    }
    // 11: links at drag end.
    checkAndCreateMagnetismLinks(selected);
    // 12: links the drag broke and nothing replaced.
    if (const auto history = doc ? doc->history() : nullptr) {
        for (const auto& [ball, removed] : m.dragChangedLinks) {
            const Position* start = m.dragStartPositions.find(ball);
            const Position* final = finals.find(ball);
            // A ball that has a link by now was linked anew, so its old link is not recorded as
            // removed. Without a start and a final position there is nothing for the record to
            // restore or repeat.
            if (controller->getLink(ball) || !start || !final)
                continue;
            Json data = Json::object();
            data["ballId"] = ball.toStdString();
            data["newBallPosition"] = xy(*final);
            if (const auto path = newPaths.valueOr(ball, std::nullopt))
                data["trajectoryIn"] = path->toJson();
            Json previous = Json::object();
            previous["ballId"] = ball.toStdString();
            previous["playerId"] = removed.value("playerId", std::string());
            previous["linkType"] = removed.value("linkType", int64_t(0));
            previous["offsetX"] = removed.value("offsetX", 0.0);
            previous["offsetY"] = removed.value("offsetY", 0.0);
            previous["strength"] = removed.value("strength", 0.0);
            previous["originalBallPosition"] = xy(*start);
            history->recordAction(
                HistoryAction(epochMillisText(), HistoryActionType::magnetismLinkRemove,
                    DateTime::now(), JsonMap(data), JsonMap(previous),
                    QStringLiteral("Drag-unlinked ball ") + ball + QStringLiteral(" from player ")
                        + QString::fromStdString(removed.value("playerId", std::string()))));
        }
    }
    // 13: link offsets the drag changed.
    for (const auto& [ball, original] : m.dragOriginalLinks) {
        const auto link = controller->getLink(ball);
        // For a passed ball the pass record already holds both offsets; a ball without a link has
        // no present offset to compare.
        if (m.dragPassedBallIds.contains(ball) || !link || !doc)
            continue;
        double px = 0;
        double py = 0;
        // The two sources are laid out differently: the link from the start of the drag has
        // offsetX and offsetY at its top level, the original link keeps dx and dy in a nested
        // object.
        if (const Json* start = m.dragStartLinks.find(ball)) {
            px = start->value("offsetX", 0.0);
            py = start->value("offsetY", 0.0);
        } else {
            const Json offset = original.value("originalOffset", Json::object());
            px = offset.value("dx", 0.0);
            py = offset.value("dy", 0.0);
        }
        // An exact comparison: even the smallest change is recorded, and only an offset that came
        // out identical is skipped.
        if (link->linkOffset().dx == px && link->linkOffset().dy == py)
            continue;
        // Named captures: clang does not let a lambda refer to the loop's structured bindings.
        const auto linkMap = [&, &ball = ball, &original = original](double x, double y) {
            Json j = Json::object();
            j["ballId"] = ball.toStdString();
            j["playerId"] = original.value("playerId", std::string());
            // The type the link had when the drag began, as its player is.
            j["linkType"] = original.value("linkType", static_cast<int64_t>(link->linkType()));
            j["offsetX"] = x;
            j["offsetY"] = y;
            j["strength"] = link->linkStrength();
            return j;
        };
        // Both maps come from the same lambda and differ in the offsets alone; the strength is the
        // link's present one in both.
        doc->recordAction(HistoryAction(epochMillisText(), HistoryActionType::magnetismLinkModify,
            DateTime::now(), JsonMap(linkMap(link->linkOffset().dx, link->linkOffset().dy)),
            JsonMap(linkMap(px, py)),
            QStringLiteral("Modified magnetism link offset for ball ") + ball));
    }
    // 14-16.
    m_container.notifier(timelineControllerProvider)->invalidateCurrentAnimation();
    // The frame store's changes do not pass through updateStrategy, so the play has to be marked
    // as edited separately, once the frame and the links are written.
    if (!finals.isEmpty() && changed && doc)
        doc->markEdited();
    // Passed balls are announced here once the commit is through, with the player read from the
    // link that now stands. A ball that has lost its link since is skipped.
    for (const QString& ball : m.dragPassedBallIds) {
        if (const auto link = controller->getLink(ball); link && m_inputs.onBallLinked)
            m_inputs.onBallLinked(link->playerId());
    }
}

// Called by the guard in handleScaleEnd, after the commit and any error report, because the commit
// reads these fields to its end. As it runs inside a destructor, nothing in it may throw. The
// closing haptic is therefore given after a failed commit too.
void FieldEditorWidgetState::clearDragFields()
{
    m.proximityPlayerIds.clear();
    m.proximityDistances.clear();
    m.draggedObjectId.reset();
    m.dragStartPosition.reset();
    m.dragStartPositions.clear();
    m.dragStartRotations.clear();
    m.dragLivePositions.clear();
    m.dragChangedLinks.clear();
    m.dragStartLinks.clear();
    m.dragOriginalLinks.clear();
    m.dragPassedBallIds.clear();
    m.dragPreviewBounds.clear();
    resetTrajectoryCapture();
    haptic(HapticKind::lightImpact);
}

} // namespace velmora
