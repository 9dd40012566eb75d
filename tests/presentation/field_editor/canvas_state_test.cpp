/*
 * Drives the canvas through taps, drags, pointer events and direct writes to its fields, then
 * checks what reaches the document, the frame store, the object states, the selection and the undo
 * history. A fixture supplies these parts and takes positions as fractions of the field, which its
 * helpers turn into screen points. Its scheduler moves only when told to, so time windows can be
 * tested to the millisecond, while deferred work needs the microtasks drained before its result
 * shows. Later tests play one long session, compare it with a stored text and take it back and
 * forth through the history. Steps build on each other within a test, so their order matters.
 */
#include "canvas_fixture.h"

#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/selection_turn_session.h"

#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"

#include "activities/core/new_plays.h"

#include "core/errors/validation_exceptions.h"

#include "support/test_paths.h"

#include <QFile>
#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::CanvasFixture;

// Builds the expected lists of QString from plain literals, which keeps the comparisons below on
// one line.
std::vector<QString> ids(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* s : list)
        out.push_back(QString::fromLatin1(s));
    return out;
}

TEST(CanvasState, InitialFieldsAreTheDocumentedOnes)
{
    CanvasFixture f;
    // A second canvas on the same container, never given a size, so its fields are still those set
    // at construction.
    FieldEditorWidgetState fresh(f.container, {});
    const FieldEditorFields& m = fresh.fields();
    EXPECT_EQ(m.canvasSize, QSizeF(800, 600));
    EXPECT_EQ(m.textInputPosition, Position(0.5, 0.5));
    EXPECT_EQ(m.tapCycleIndex, 0);
    EXPECT_EQ(m.quickFabCorner, FabCornerPosition::bottomLeft);
    EXPECT_EQ(m.quickFabPosition, QPointF());
    EXPECT_FALSE(m.isPinching || m.isDrawing || m.isDrawingArrow || m.isSelectingBox
        || m.isCreatingArea || m.isCreatingPolygon || m.isCreatingMeasure || m.isResizingArea
        || m.isSecondaryButtonDown || m.showTextInput || m.isSyncingMagnetism);
    EXPECT_FALSE(m.draggedObjectId || m.turnSession || m.errorMessage || m.quickFabObjectId
        || m.quickFabGroupIds || m.tapCycleCandidates || m.lastSyncedFrameIndex);
    EXPECT_TRUE(m.dragStartPositions.isEmpty() && m.proximityPlayerIds.isEmpty()
        && m.arrowPoints.empty() && m.polygonVertices.empty());
    // Before the first layout a tap at the view centre is the field centre.
    const auto centre = fresh.screenToFieldPosition({ 400, 300 });
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(centre->x(), 0.5);
    EXPECT_DOUBLE_EQ(centre->y(), 0.5);
}

TEST(CanvasState, ReadsFallBackAsDocumented)
{
    CanvasFixture f;
    Json play = *f.doc->map();
    play.erase("fieldConfiguration");
    // Two of the four entries are unreadable: "bad" has a number as its type and "s" is no map.
    // They are dropped one by one, without losing the readable ones.
    play["objects"] = parseJson(R"({
        "b":{"id":"b","name":"B","type":"ball","color":1,"properties":{},
             "createdAt":"2026-01-01T00:00:00.000"},
        "bad":{"id":"bad","type":7},
        "z":{"id":"z","name":"Z","type":"areaHighlight","color":1,
             "properties":{"initialPosition":{"x":0.2}},"createdAt":"2026-01-01T00:00:00.000"},
        "s":"not a map"})");
    f.doc->setMap(play);
    FieldEditorWidgetState canvas(f.container, {});
    EXPECT_EQ(canvas.getFieldConfiguration(), rugbyField());
    const std::vector<StrategyObject> objects = canvas.currentObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].id(), "z"); // areas paint first, balls last
    EXPECT_EQ(objects[1].id(), "b");
    const OrderedMap<QString, Position> positions = canvas.getAllObjectPositions();
    // "b" stores no position and gets the centre. "z" stores only x, so 0.2 is kept and y alone
    // falls back to 0.5.
    EXPECT_EQ(positions.valueOr("b", {}), Position(0.5, 0.5));
    EXPECT_EQ(positions.valueOr("z", {}), Position(0.2, 0.5));

    // A stored configuration that cannot be read paints the default field instead of throwing.
    play["fieldConfiguration"] = parseJson(R"({"width":3})");
    f.doc->setMap(play);
    FieldEditorWidgetState damaged(f.container, {});
    EXPECT_EQ(damaged.getFieldConfiguration(), rugbyField());
}

// The damaged entry still reaches the error banner, once, after the paint that met it.
TEST(CanvasState, AnUnreadableFieldConfigurationIsReportedOnceThroughTheBanner)
{
    CanvasFixture f;
    Json play = *f.doc->map();
    // The length is text where a number is needed, so the entry exists but cannot be turned into a
    // configuration.
    play["fieldConfiguration"] = parseJson(R"({"fieldType":"rugby","length":"long","width":70})");
    f.doc->setMap(play);
    // The read returns the default at once and leaves the report to a microtask, because changing
    // the banner in the middle of a paint would alter state the paint is using.
    EXPECT_EQ(f.canvas->getFieldConfiguration(), rugbyField());
    EXPECT_FALSE(f.canvas->fields().errorMessage) << "not while painting";
    drainMicrotasks();
    EXPECT_EQ(f.canvas->fields().errorMessage, "An unexpected error occurred");
    // Lets the banner run out, so that a second report of the same entry could not hide behind the
    // first.
    f.scheduler.advance(5000ms);
    ASSERT_FALSE(f.canvas->fields().errorMessage);
    f.canvas->getFieldConfiguration();
    drainMicrotasks();
    EXPECT_FALSE(f.canvas->fields().errorMessage) << "the same entry is reported once";
    // A changed entry counts as a new one, even though it is still unreadable, and is reported
    // again.
    play["fieldConfiguration"]["width"] = "wide";
    f.doc->setMap(play);
    f.canvas->getFieldConfiguration();
    drainMicrotasks();
    EXPECT_TRUE(f.canvas->fields().errorMessage);
}

TEST(CanvasState, ErrorBannerShowsTheLatestFailureFor5Seconds)
{
    CanvasFixture f;
    f.canvas->handleError(std::make_exception_ptr(ValidationException(
        QStringLiteral("x"), { .code = QStringLiteral("INVALID_AREA_BOUNDS") })));
    EXPECT_EQ(f.canvas->fields().errorMessage, "Object placed outside the field area.");
    // The first banner would end at 5000 ms. The second error arrives at 3000 ms and must start
    // the time afresh.
    f.scheduler.advance(3000ms);
    f.canvas->handleError(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_EQ(f.canvas->fields().errorMessage, "An unexpected error occurred");
    // This reaches 7999 ms, well past the end of the first banner, and the message still stands.
    // One millisecond later, at 8000 ms, it goes.
    f.scheduler.advance(4999ms);
    EXPECT_TRUE(f.canvas->fields().errorMessage);
    f.scheduler.advance(1ms);
    EXPECT_FALSE(f.canvas->fields().errorMessage);
}

TEST(CanvasRun, TapsPlaceNumberedPlayersBallsAndCones)
{
    CanvasFixture f;
    f.tool("player");
    f.tap(0.3, 0.5);
    f.tap(0.4, 0.5);
    f.tool("ball");
    f.tap(0.6, 0.5);
    f.tool("cone");
    f.tap(1.2, 0.7); // beside the field: placed all the same
    ASSERT_EQ(f.created.size(), 4u);
    // One replacement of the document per placement: the object, its states and the jersey
    // metadata do not arrive as separate changes.
    EXPECT_EQ(f.doc->replacements, 4);
    const Json& objects = (*f.doc->map())["objects"];
    EXPECT_EQ(objects[f.idOfKind("player", 0)->toStdString()]["properties"]["jerseyNumber"], "1");
    EXPECT_EQ(objects[f.idOfKind("player", 1)->toStdString()]["properties"]["jerseyNumber"], "2");
    const Json& metadata = (*f.doc->map())["metadata"];
    // Placing a player marks its number as used, which asking for a number alone does not do.
    EXPECT_EQ(dumpJson(metadata["usedJerseyNumbersByColor"]), R"({"4294901760":["1","2"]})");
    // Every keyframe holds the new objects.
    for (const FrameData& frame : f.store->getResolvedFrames(QStringLiteral("main")))
        EXPECT_EQ(frame.objectStates().size(), 4u);
    const auto cone = *f.idOfKind("cone");
    // The position is kept as tapped, beyond 1.0, so nothing is pulled back to the edge of the
    // field on placement.
    EXPECT_EQ(f.at(cone), Position(1.2, 0.7));
    EXPECT_EQ(f.states->getObjectState(cone)->scale(), 0.5);
    EXPECT_EQ(f.doc->undoDescriptions(),
        ids({ "objectCreate: Created Player 1", "objectCreate: Created Player 2",
            "objectCreate: Created Ball", "objectCreate: Created Cone" }));
    EXPECT_EQ(f.haptics, std::vector<HapticKind>(4, HapticKind::lightImpact));

    // Marker kinds carry their shape's flags in the first state as well as in the object.
    for (const char* kind : { "triangleCone", "crossMark" }) {
        f.tool(kind);
        f.tap(0.5, 0.3);
        const auto id = f.idOfKind(kind);
        ASSERT_TRUE(id) << kind;
        const std::optional<ObjectState> state = f.states->getObjectState(*id);
        ASSERT_TRUE(state) << kind;
        const Json& custom = state->customProperties().json();
        EXPECT_EQ(custom.value("size", 0.0), 1.0) << kind;
        EXPECT_TRUE(custom.value("isMovable", false)) << kind;
    }
}

// Inherits the fixture, so the test uses its members directly, with no "f" in front.
struct HistoryReplay : ::testing::Test, test::CanvasFixture { };

// A creation recorded without its first state (an older play's history) is redone as a new
// object is placed: at the centre, visible, found and selected by a tap.
TEST_F(HistoryReplay, ARecreatedObjectWithoutAStateIsShownAndSelectable)
{
    const StrategyObject player = ObjectFactoryComponent::createPlayer(
        QStringLiteral("7"), 0xFF2196F3, QStringLiteral("team"));
    container.notifier(objectStateManagerProvider)->addObject(player, true);
    // Holds the object but no state, which is the gap the redo has to fill by itself.
    Json data = Json::object();
    data["object"] = player.toJson();
    doc->component()->recordGlobalAction(
        HistoryAction(QStringLiteral("1"), HistoryActionType::objectCreate, DateTime::now(),
            JsonMap(data), JsonMap(), QStringLiteral("Created Player 7")));
    // Passing true undoes and false redoes. The undo must come first, since it removes the object
    // that the redo then has to bring back.
    ASSERT_TRUE(step(true));
    ASSERT_FALSE((*doc->map())["objects"].contains(player.id().toStdString()));
    // Taken out of the keyframes as well: no state is left behind to show it again.
    EXPECT_FALSE(states->getObjectState(player.id()));
    for (const FrameData& frame : store->getResolvedFrames(QStringLiteral("main")))
        EXPECT_FALSE(frame.objectStates().contains(player.id()));
    ASSERT_TRUE(step(false));

    const std::optional<ObjectState> state = states->getObjectState(player.id());
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isVisible());
    EXPECT_EQ(state->position(), Position(0.5, 0.5));
    // A state in the manager is not enough: the hit test has to find the object too, or it would
    // be shown without being selectable.
    EXPECT_EQ(canvas->findObjectAtPosition(Position(0.5, 0.5)), player.id());
    tool("select");
    tap(0.5, 0.5);
    EXPECT_EQ(container.read(selectionManagerProvider)->selectedObjectIds(),
        std::vector<QString> { player.id() });
}

TEST(CanvasRun, ReadOnlyCanvasCreatesNothingButStillClicks)
{
    CanvasFixture f;
    f.inputs.isReadOnly = true;
    // A separate canvas is needed because the fixture's own one was built before the flag was set.
    // It gets the size 2000 by 1400 explicitly.
    FieldEditorWidgetState canvas(f.container, f.inputs);
    canvas.setCanvasSize({ 2000, 1400 });
    f.tool("player");
    canvas.handleTapUp({ f.screen(0.5, 0.5), false });
    EXPECT_TRUE((*f.doc->map())["objects"].empty());
    // The click feedback is given even though the tap created nothing.
    EXPECT_EQ(f.haptics, std::vector<HapticKind> { HapticKind::lightImpact });
    // Read-only blocks the creation of objects, not the start of an arrow: the first tap still
    // opens one.
    f.tool("arrow");
    canvas.handleTapUp({ f.screen(0.5, 0.5), false });
    EXPECT_TRUE(canvas.fields().isDrawingArrow);
}

TEST(CanvasRun, TapsSelectCycleAndToggle)
{
    CanvasFixture f;
    f.tool("cone");
    // Two cones on exactly the same spot give the later taps two candidates to choose from.
    f.tap(0.5, 0.5);
    f.tap(0.5, 0.5);
    const QString first = *f.idOfKind("cone", 0);
    const QString second = *f.idOfKind("cone", 1);
    f.tool("select");
    // Placing the cones produced feedback of its own, which is dropped before the selection taps.
    f.haptics.clear();
    f.tap(0.5, 0.5);
    const auto selection = f.container.read(selectionManagerProvider);
    ASSERT_EQ(selection->selectedObjectIds().size(), 1u);
    const QString top = selection->selectedObjectIds().front();
    // 200 ms lies inside the tap window, so the next tap moves on to the other cone, and the one
    // after it returns to the first.
    f.scheduler.advance(200ms);
    f.tap(0.5, 0.5);
    EXPECT_NE(selection->selectedObjectIds().front(), top);
    f.scheduler.advance(200ms);
    f.tap(0.5, 0.5);
    EXPECT_EQ(selection->selectedObjectIds().front(), top);
    f.scheduler.advance(600ms); // past the window: the best one again
    // Because the window has passed, this tap restarts at the best candidate instead of cycling.
    // That one is already selected, so Shift removes it and leaves nothing selected.
    f.tap(0.5, 0.5, true); // with Shift the best one (selected) is toggled off
    EXPECT_TRUE(selection->selectedObjectIds().empty());
    f.tap(0.9, 0.9); // empty field
    EXPECT_TRUE(f.selectionReports.back().empty());
    // Hitting nothing also forgets the stored candidates, so a later tap cannot continue an old
    // cycle.
    EXPECT_EQ(f.canvas->fields().tapCycleCandidates, std::nullopt);
    (void)first;
    (void)second;
}

TEST(CanvasRun, BallDroppedOnPlayerLinks)
{
    CanvasFixture f;
    f.tool("player");
    f.tap(0.5, 0.5);
    f.tool("ball");
    f.tap(0.7, 0.5);
    const QString player = *f.idOfKind("player");
    const QString ball = *f.idOfKind("ball");
    f.tool("select");
    f.tap(0.7, 0.5);
    // Drops the ball 0.01 to the right of the player at 0.5, close enough to link. The offset
    // expected below is measured from the player to the ball.
    f.drag(0.7, 0.5, 0.51, 0.5);
    const auto link = f.container.read(magnetismControllerProvider)->getLink(ball);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->playerId(), player);
    EXPECT_NEAR(link->linkOffset().dx, 0.01, 1e-9);
    EXPECT_EQ(f.linkedTo, std::vector<QString> { player });
    // The link and the move that caused it end the history as a link entry, not as a plain move.
    EXPECT_EQ(f.doc->undoDescriptions().back(),
        "magnetismLinkCreate: Drag ball " + ball + " to link with player " + player);
    // The bookkeeping of the drag has to be empty afterwards, or the next gesture would start from
    // old positions.
    EXPECT_TRUE(f.canvas->fields().dragStartPositions.isEmpty());
    EXPECT_TRUE(f.canvas->fields().proximityPlayerIds.isEmpty());
}

TEST(CanvasRun, ACanvasEditAfterAnEditorLinkIsStillUndoable)
{
    CanvasFixture f;
    // The ball stands 0.01 from the player, and the cone is kept far from both so that its drag
    // meets no link.
    const QString player = f.placePlayer(0.3, 0.5);
    const QString ball = f.placeBall(0.31, 0.5);
    f.tool("cone");
    f.tap(0.7, 0.7);
    const QString cone = *f.idOfKind("cone");
    // A link made by the editor (the properties panel's Link) leaves a keyframe context set.
    ASSERT_TRUE(f.container.read(magnetismEditorProvider)
                    ->createLink(ball, player, MagnetismLinkType::possession));
    f.tool("select");
    f.tap(0.7, 0.7);
    f.drag(0.7, 0.7, 0.8, 0.6);
    ASSERT_NEAR(f.at(cone).x(), 0.8, 1e-9);
    // The edit must be recorded as an ordinary move on frame 0, in spite of the context that the
    // link left behind.
    EXPECT_EQ(f.doc->undoDescriptions().back(), "objectMove: Moved object " + cone + " on frame 0");
    ASSERT_TRUE(f.step(true));
    // Both coordinates are checked, since the drag changed x and y and a half restored position
    // would pass on one alone.
    EXPECT_NEAR(f.at(cone).x(), 0.7, 1e-9);
    EXPECT_NEAR(f.at(cone).y(), 0.7, 1e-9);
}

TEST(CanvasRun, SeededPassRecordsOneMagnetismPass)
{
    CanvasFixture f;
    f.tool("player");
    f.tap(0.3, 0.5);
    f.tap(0.6, 0.5);
    f.tool("ball");
    f.tap(0.31, 0.5);
    const QString from = *f.idOfKind("player", 0);
    const QString to = *f.idOfKind("player", 1);
    const QString ball = *f.idOfKind("ball");
    f.tool("select");
    f.tap(0.31, 0.5);
    // The drag pulled the ball away from its first player: the magnetism layer broke the link.
    FieldEditorFields& m = f.canvas->mutableFields();
    // The gesture is played by hand instead of with the drag helper, because the broken link has
    // to be entered between its start and its update.
    f.canvas->handleScaleStart({ f.screen(0.31, 0.5), 1, f.scheduler.now() });
    // The entry describes the link as it was before the drag: the ball at 0.31 is 0.01 right of
    // the player at 0.3.
    m.dragChangedLinks.set(ball,
        parseJson(std::string(R"({"playerId":")") + from.toStdString()
            + R"(","linkType":0,"offsetX":0.01,"offsetY":0.0,"strength":1.0})"));
    // The ball ends at 0.59, next to the second player at 0.6. An old link to one player and a
    // drop at another make a pass.
    f.canvas->handleScaleUpdate({ f.screen(0.59, 0.5), 1, 1.0, f.scheduler.now(), false });
    f.canvas->handleScaleEnd();
    // Counts entries instead of looking at the last one, so a pass recorded twice would fail as
    // well.
    int passes = 0;
    for (const QString& d : f.doc->undoDescriptions())
        passes += d.startsWith(QStringLiteral("magnetismPass"));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(f.container.read(magnetismControllerProvider)->getLink(ball)->playerId(), to);
    EXPECT_FALSE(f.linkedTo.empty());
    EXPECT_EQ(f.linkedTo.back(), to);
}

TEST(CanvasRun, BoxSelectionThenThreeObjectsMoveAsOneBatch)
{
    CanvasFixture f;
    f.tool("cone");
    f.tap(0.3, 0.3);
    f.tap(0.4, 0.3);
    f.tap(0.5, 0.3);
    f.tap(0.8, 0.8);
    f.tool("multi_select");
    // The box spans 0.25 to 0.55 in x and 0.25 to 0.35 in y, so it takes three cones and leaves
    // out the one at (0.8, 0.8).
    f.drag(0.25, 0.25, 0.55, 0.35);
    const auto selection = f.container.read(selectionManagerProvider);
    ASSERT_EQ(selection->selectedObjectIds().size(), 3u);
    EXPECT_EQ(f.haptics.back(), HapticKind::mediumImpact);
    f.tool("select");
    // Only the middle cone is dragged, by 0.2 downwards. The other two are selected and must move
    // by the same amount, from 0.3 to 0.5.
    f.drag(0.4, 0.3, 0.4, 0.5);
    for (const QString& id : selection->selectedObjectIds())
        EXPECT_NEAR(f.at(id).y(), 0.5, 1e-9);
    EXPECT_TRUE(
        f.doc->undoDescriptions().back().contains(QStringLiteral("Moved 3 selected objects")));
    // Three objects moved, yet one move is reported, matching the single batch in the history.
    EXPECT_EQ(f.moves, 1);
    EXPECT_EQ(f.haptics.back(), HapticKind::lightImpact);
    // The moves carry the frame they changed, so undo restores that frame.
    const HistoryAction batch = *f.doc->component()->peekUndoAction();
    EXPECT_NE(batch.toJson().dump().find("\"frameNumber\""), std::string::npos);
}

// Boxing an annotation first takes the frame store's states into the object-state manager:
// what its panel changed in the store is what the selection then shows and moves.
TEST(CanvasRun, BoxingAnAnnotationTakesTheStoresStatesAgain)
{
    CanvasFixture f;
    const QString note = f.place(ObjectFactoryComponent::createAnnotation(QStringLiteral("Note"),
                                     QRectF(0, 0, 1, 1), Position(0.3, 0.3), 0xFF000000),
        Position(0.3, 0.3));
    const QString main = QStringLiteral("main");
    // Writes to the store directly and gives each keyframe different values: rotation 0.25 and y
    // 0.31 in the first, 0.5 and 0.32 in the second. A copy from the wrong keyframe would be
    // noticed.
    for (int frame = 0; frame < 2; ++frame)
        f.store->updateSingleObjectState(main, frame, note,
            ObjectState(ObjectState::Fields {
                .position = Position(0.32, 0.31 + 0.01 * frame), .rotation = 0.25 * (frame + 1) }));
    // Makes sure the two really differ before the box is drawn, as the comparison at the end would
    // otherwise prove nothing.
    ASSERT_NE(f.states->getObjectState(note, 0)->rotation(), 0.25) << "the store alone changed";
    f.tool("multi_select");
    f.drag(0.25, 0.25, 0.45, 0.4);
    ASSERT_EQ(f.container.read(selectionManagerProvider)->selectedObjectIds(),
        std::vector<QString> { note });
    // Both keyframes are compared, not just the current one, because the states are taken over for
    // the keyframes as a whole.
    for (int frame = 0; frame < 2; ++frame) {
        const auto kept = f.store->getResolvedFrames(main)[frame].objectStates().find(note);
        ASSERT_TRUE(kept);
        EXPECT_EQ(f.states->getObjectState(note, frame), *kept) << "frame " << frame;
    }
}

TEST(CanvasRun, SelectionBoxEdgesAndSmallBoxes)
{
    CanvasFixture f;
    f.tool("cone");
    f.tap(0.3, 0.3);
    f.tap(0.5, 0.4);
    const QString left = *f.idOfKind("cone", 0);
    f.tool("multi_select");
    // The first cone lies on the top left corner and is taken. The second has x = 0.5, exactly the
    // right edge, and is not, although its y of 0.4 is well inside.
    f.drag(0.3, 0.3, 0.5, 0.6); // left/top edge inside, right/bottom outside
    const auto selection = f.container.read(selectionManagerProvider);
    EXPECT_EQ(selection->selectedObjectIds(), std::vector<QString> { left });
    f.haptics.clear();
    // A box this narrow is treated as an accident: it neither selects anything nor clears what was
    // selected before.
    f.drag(0.1, 0.1, 0.12, 0.5); // 0.02 wide: nothing, no haptic from the commit
    EXPECT_EQ(selection->selectedObjectIds(), std::vector<QString> { left });
    // One click of feedback comes from the gesture itself. A box that had selected something would
    // have added a medium impact.
    EXPECT_EQ(f.haptics, std::vector<HapticKind> { HapticKind::selectionClick });
}

TEST(CanvasRun, TurnCarriesALinkedRiderAndRecordsOneBatch)
{
    CanvasFixture f;
    f.tool("player");
    f.tap(0.5, 0.5);
    f.tool("ball");
    f.tap(0.52, 0.5);
    const QString player = *f.idOfKind("player");
    const QString ball = *f.idOfKind("ball");
    const auto controller = f.container.read(magnetismControllerProvider);
    // The controller keeps its own record of positions and types, which is filled in here before
    // the link is asked for.
    controller->updateObjectData({ { player, f.at(player) }, { ball, f.at(ball) } },
        { { player, StrategyObjectType::player }, { ball, StrategyObjectType::ball } });
    ASSERT_TRUE(controller->createLink(ball, player, LinkOffset { 0.02, 0.0 }));
    // Only the player is passed in. The ball follows through its link, which is why the history
    // speaks of two objects.
    EXPECT_TRUE(SelectionTurnSession::turnSelection(f.container, { player }, M_PI / 2));
    EXPECT_NEAR(f.states->getObjectState(player)->rotation(), M_PI / 2, 1e-9);
    // The offset turns in canvas pixels: 40 px right becomes 40 px down (40 / 1400 in y).
    EXPECT_NEAR(f.at(ball).x(), 0.5, 1e-9);
    EXPECT_NEAR(f.at(ball).y(), 0.5 + 40.0 / 1400.0, 1e-9);
    EXPECT_TRUE(f.doc->undoDescriptions().back().contains(QStringLiteral("Turned 2 objects")));
    // Two objects change, but the document must receive them as one edit.
    EXPECT_EQ(f.doc->edits(), 1);
    // A full turn ends where it began, so the call reports false and there is nothing to record.
    EXPECT_FALSE(SelectionTurnSession::turnSelection(f.container, { player }, 2 * M_PI));
}

TEST(CanvasRun, QuickButtonByRightClickAndLongPress)
{
    CanvasFixture f;
    f.tool("player");
    f.tap(0.5, 0.5);
    f.tool("cone");
    f.tap(0.3, 0.6);
    const QString player = *f.idOfKind("player");
    const QString cone = *f.idOfKind("cone");
    f.tool("select");
    f.haptics.clear();
    // The button opens on release, not on press. The release is 3 px away from the press, which
    // still counts as a click.
    f.canvas->handlePointerDown({ f.screen(0.5, 0.5), Qt::RightButton, f.scheduler.now() });
    f.canvas->handlePointerUp(
        { f.screen(0.5, 0.5) + QPointF(3, 0), Qt::NoButton, f.scheduler.now() });
    EXPECT_EQ(f.canvas->fields().quickFabObjectId, player);
    EXPECT_FALSE(f.canvas->fields().isSecondaryButtonDown);
    EXPECT_EQ(f.haptics, std::vector<HapticKind> { HapticKind::mediumImpact });
    EXPECT_EQ(f.tutorial, ids({ "quickFabOpened" }));
    f.tutorial.clear();
    // Read-only (presentation mode came on with the button still open): no lesson is told.
    f.canvas->setReadOnly(true);
    // The player is hit again just as before, so the missing lesson can only come from the
    // read-only flag.
    f.canvas->handlePointerDown({ f.screen(0.5, 0.5), Qt::RightButton, f.scheduler.now() });
    f.canvas->handlePointerUp({ f.screen(0.5, 0.5), Qt::NoButton, f.scheduler.now() });
    EXPECT_TRUE(f.tutorial.empty());
    f.canvas->setReadOnly(false);
    // A press that travelled is a pan, not a click.
    f.canvas->handlePointerDown({ f.screen(0.3, 0.6), Qt::RightButton, f.scheduler.now() });
    f.canvas->handlePointerUp(
        { f.screen(0.3, 0.6) + QPointF(10, 0), Qt::NoButton, f.scheduler.now() });
    // The cone was under the press, but 10 px of travel made it a pan, so the button still belongs
    // to the player.
    EXPECT_EQ(f.canvas->fields().quickFabObjectId, player);
    // The long press acts on the selection wherever the finger is.
    f.container.read(selectionManagerProvider)->selectObject(cone);
    // The point (0.9, 0.9) is empty field, which shows that the selection decides and not what
    // lies under the finger.
    f.canvas->handleLongPressStart(f.screen(0.9, 0.9));
    EXPECT_EQ(f.canvas->fields().quickFabObjectId, cone);
    EXPECT_FALSE(f.canvas->fields().quickFabGroupIds);
    // Adds the player to the selected cone. With two objects selected the button switches from a
    // single id to a group, and the single id has to be cleared.
    f.container.read(selectionManagerProvider)->selectObject(player, SelectionMode::multi);
    f.canvas->handleLongPressStart(f.screen(0.9, 0.9));
    EXPECT_FALSE(f.canvas->fields().quickFabObjectId);
    EXPECT_EQ(f.canvas->fields().quickFabGroupIds->size(), 2u);
}

TEST(CanvasRun, AnnotationsShowFromTheCurrentFrameOnward)
{
    CanvasFixture f;
    // The main branch of the fixture starts with two keyframes, so three more make five, numbered
    // 0 to 4.
    for (int i = 0; i < 3; ++i)
        f.store->addFrame(QStringLiteral("main"));
    f.store->registerBranch(
        QStringLiteral("late"), 4, QStringLiteral("Late"), QStringLiteral("main"));
    f.store->addFrame(QStringLiteral("late"));
    // The store and the object states each keep a current keyframe, and both are set to 3 before
    // the annotation is made.
    f.store->navigateTo(QStringLiteral("main"), 3);
    f.states->setCurrentFrame(3);
    f.canvas->showTextInputDialog(Position(0.4, 0.6));
    f.canvas->submitTextInput(QStringLiteral("   "));
    EXPECT_TRUE(f.canvas->fields().showTextInput); // empty text keeps the overlay open
    f.canvas->submitTextInput(QStringLiteral("  Press here "));
    EXPECT_FALSE(f.canvas->fields().showTextInput);
    const QString id = *f.idOfKind("annotation");
    // Collects one letter per keyframe, so a single comparison shows where the annotation is
    // visible: hidden in 0 to 2, shown in 3 and 4.
    QString shown;
    for (const FrameData& frame : f.store->getResolvedFrames(QStringLiteral("main")))
        shown += frame.objectStates().find(id)->isVisible() ? u'v' : u'-';
    EXPECT_EQ(shown, "---vv");
    const FrameList late = f.store->getResolvedFrames(QStringLiteral("late"));
    // The last keyframe of this branch is its own, added after it left main at 4. The annotation
    // has to be visible there as well.
    EXPECT_TRUE(late[late.size() - 1].objectStates().find(id)->isVisible());
    EXPECT_EQ(
        (*f.doc->map())["objects"][id.toStdString()]["properties"]["annotationText"], "Press here");
}

// A switch to another branch at the same keyframe number shows that branch's states, in the
// shown keyframe and in the others, and so does the way back.
TEST(CanvasRun, ABranchSwitchAtTheSameKeyframeShowsTheNewBranchsStates)
{
    CanvasFixture f;
    const QString main = QStringLiteral("main");
    const QString other = QStringLiteral("b_1");
    // Both sides of the later switch use keyframe 1, so the number alone gives no sign that
    // anything changed.
    f.store->navigateTo(main, 1);
    f.states->setCurrentFrame(1);
    const QString player = f.placePlayer(0.3, 0.5);
    drainMicrotasks();
    // The branch leaves main at keyframe 0, so its keyframe 1 is its own and can hold another
    // position than main's.
    f.store->registerBranch(other, 0, QStringLiteral("Other"), main);
    ObjectStateMap moved;
    moved.set(player, ObjectState::atPosition(Position(0.7, 0.2)));
    // The branch is not the shown one yet, so this write must not disturb the states on display,
    // which the assertion after it confirms.
    f.store->updateObjectStates(other, 1, moved);
    drainMicrotasks();
    // Returns (-1, -1) when there is no state, so a missing object fails the comparison instead of
    // dereferencing an empty optional.
    const auto shownAt = [&](int frame) {
        const auto state = f.states->getObjectState(player, frame);
        return state ? state->position() : Position(-1, -1);
    };
    ASSERT_EQ(shownAt(1), Position(0.3, 0.5));

    f.store->navigateTo(other, 1);
    // The states follow the store in a microtask, so reading them before this point would still
    // give the old branch.
    drainMicrotasks();
    EXPECT_EQ(f.states->currentFrame(), 1);
    EXPECT_EQ(f.states->getObjectState(player)->position(), Position(0.7, 0.2));
    EXPECT_EQ(shownAt(1), Position(0.7, 0.2));
    // Going back must restore 0.3, which shows that the visit to the other branch did not write
    // its position into main.
    f.store->navigateTo(main, 1);
    drainMicrotasks();
    EXPECT_EQ(f.states->getObjectState(player)->position(), Position(0.3, 0.5));
}

// The painter gets the id of the activity whose renderer draws the field: an id nobody
// registered draws rugby, and the painter hears "rugby".
TEST(CanvasState, ThePainterGetsTheActivityThatDrawsTheField)
{
    struct Case {
        // An absent id and a null string are separate cases here, and both have to lead to rugby.
        std::optional<QString> given;
        const char* painted;
    };
    const Case cases[] = {
        { QStringLiteral("soccer"), "soccer" },
        { QStringLiteral("curling"), "rugby" },
        { QString(), "rugby" },
        { std::nullopt, "rugby" },
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        f.inputs.activityId = c.given;
        // The activity id is handed over when the canvas is built, so each case replaces the
        // fixture's canvas with a new one.
        f.canvas = std::make_unique<FieldEditorWidgetState>(f.container, f.inputs);
        EXPECT_EQ(f.canvas->objectPaintInputs(f.canvas->paintedObjects()).activityId,
            QString::fromLatin1(c.painted))
            << c.given.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(CanvasRun, MeasuresNeedHalfAMetre)
{
    CanvasFixture f;
    f.tool("measure");
    f.drag(0.5, 0.5, 0.5049, 0.5); // 0.49 m on a 100 m field
    EXPECT_FALSE(f.idOfKind("measure"));
    // A drag that is too short must also drop its start point, or the next measure would begin
    // from it.
    EXPECT_FALSE(f.canvas->fields().isCreatingMeasure || f.canvas->fields().measureStart);
    // 0.005 of a 100 m field is exactly 0.5 m, and the limit itself is allowed.
    f.drag(0.5, 0.5, 0.505, 0.5);
    const auto id = f.idOfKind("measure");
    ASSERT_TRUE(id);
    const Json& properties = (*f.doc->map())["objects"][id->toStdString()]["properties"];
    EXPECT_EQ(properties["measureMode"], "segment");
    // The end is stored relative to the start, so the value is the drag distance 0.005 and not the
    // end position 0.505.
    EXPECT_NEAR(properties["endDx"].get<double>(), 0.005, 1e-12);
    EXPECT_EQ(f.at(*id), Position(0.5, 0.5));
    EXPECT_EQ(f.haptics.back(), HapticKind::mediumImpact);
}

// Used to count the passes in a long history, where looking at the last entry would not show a
// duplicate.
int countStartingWith(const std::vector<QString>& descriptions, const char* prefix)
{
    int n = 0;
    for (const QString& d : descriptions)
        n += d.startsWith(QLatin1String(prefix));
    return n;
}

// One session of taps and drags through every kind of gesture, played into the fixture;
// returns the start and end texts. What leaves no trace in the document (selection, the quick
// button) is checked on the way.
std::pair<QString, QString> playScriptedSession(CanvasFixture& f)
{
    // Taken before the first gesture, as this is the text that undoing everything has to
    // reproduce.
    const QString start = f.describe();
    f.tool("player");
    f.tap(0.3, 0.5);
    f.tap(0.6, 0.5);
    f.tool("ball");
    f.tap(0.8, 0.5);
    f.tool("cone");
    f.tap(0.3, 0.2);
    f.tap(0.4, 0.2);
    f.tap(0.5, 0.2);
    const QString first = *f.idOfKind("player", 0);
    const QString second = *f.idOfKind("player", 1);
    const QString ball = *f.idOfKind("ball");

    f.tool("select");
    f.tap(0.8, 0.5);
    f.drag(0.8, 0.5, 0.61, 0.5); // the ball links to the second player
    // A single entry proves the ball linked once, and to the player at 0.6 and not to the one at
    // 0.3.
    EXPECT_EQ(f.linkedTo, std::vector<QString> { second });

    f.tool("multi_select");
    f.drag(0.25, 0.15, 0.55, 0.25);
    EXPECT_EQ(f.container.read(selectionManagerProvider)->selectedObjectIds().size(), 3u);
    f.tool("select");
    // Starts on the first cone of the box selection and moves the three of them from y 0.2 to 0.3.
    f.drag(0.3, 0.2, 0.3, 0.3); // the three cones move
    EXPECT_TRUE(
        f.doc->undoDescriptions().back().contains(QStringLiteral("Moved 3 selected objects")))
        << f.doc->undoDescriptions().back().toStdString();

    // A pass: the drag pulls the ball off the second player (the magnetism layer broke the
    // link) and drops it at the first.
    f.container.read(selectionManagerProvider)->clearSelection();
    // The selection was cleared first, so this tap picks the ball alone and the following gesture
    // cannot drag the cones along.
    f.tap(0.61, 0.5);
    // Lets the tap window run out, so the coming press is not taken as a continuation of the last
    // tap.
    f.scheduler.advance(600ms);
    f.canvas->handleScaleStart({ f.screen(0.61, 0.5), 1, f.scheduler.now() });
    // Takes the link away as the magnetism layer would during a drag. The old link is then entered
    // by hand, since the pass is recognised from it.
    f.container.read(magnetismControllerProvider)->removeLink(ball);
    f.canvas->mutableFields().dragChangedLinks.set(ball,
        parseJson(std::string(R"({"playerId":")") + second.toStdString()
            + R"(","linkType":0,"offsetX":0.01,"offsetY":0.0,"strength":1.0})"));
    // The ball comes to rest at 0.31, which is 0.01 from the first player, while the entered link
    // still names the second.
    f.canvas->handleScaleUpdate({ f.screen(0.31, 0.5), 1, 1.0, f.scheduler.now(), false });
    f.canvas->handleScaleEnd();
    drainMicrotasks();
    EXPECT_EQ(countStartingWith(f.doc->undoDescriptions(), "magnetismPass"), 1);
    EXPECT_EQ(f.linkedTo.back(), first);

    // The first player turns a quarter; its ball rides along.
    f.scheduler.advance(600ms);
    EXPECT_TRUE(SelectionTurnSession::turnSelection(f.container, { first }, M_PI / 2));
    EXPECT_TRUE(f.doc->undoDescriptions().back().contains(QStringLiteral("Turned 2 objects")));

    f.tool("draw");
    f.drag(0.2, 0.8, 0.35, 0.9); // a stroke: shown in the keyframe it was drawn in
    EXPECT_TRUE(f.states->getObjectState(*f.idOfKind("drawing")));

    f.tool("arrow");
    f.drag(0.5, 0.75, 0.7, 0.85); // captured while dragging
    f.scheduler.advance(600ms);
    // The two taps set the start and the end. After the second one the arrow is finished and the
    // drawing flag is off again.
    f.tap(0.1, 0.9); // two taps make another
    f.tap(0.2, 0.95);
    EXPECT_FALSE(f.canvas->fields().isDrawingArrow);

    f.tool("area");
    // An unset answer stands for a cancelled prompt, and the area must then be dropped although
    // the drag was complete.
    f.promptAnswer.reset();
    f.drag(0.95, 0.6, 0.8, 0.7); // the label prompt cancelled: nothing
    EXPECT_FALSE(f.idOfKind("areaHighlight"));
    f.promptAnswer = QStringLiteral("Zone");
    f.drag(0.95, 0.6, 0.8, 0.7);
    EXPECT_TRUE(f.idOfKind("areaHighlight"));

    f.promptAnswer = QStringLiteral("Box");
    f.tool("polygon");
    f.tap(0.7, 0.05);
    // Waiting 400 ms between taps keeps each one a new vertex. Two taps close together in time and
    // place would end the polygon.
    f.scheduler.advance(400ms);
    f.tap(0.9, 0.05);
    f.scheduler.advance(400ms);
    f.tap(0.8, 0.15);
    f.scheduler.advance(250ms); // a quick tap near the last vertex closes it
    // 20 px from the last vertex after 250 ms is near and quick enough to close the shape without
    // adding a point.
    f.canvas->handleTapUp({ f.screen(0.8, 0.15) + QPointF(20, 0), false });
    f.scheduler.advance(1ms);
    // The label is asked for after the closing tap, so the polygon exists only once the deferred
    // steps have run.
    drainMicrotasks();
    EXPECT_TRUE(f.idOfKind("polygonAnnotation"));
    EXPECT_FALSE(f.canvas->fields().isCreatingPolygon);

    f.tool("measure");
    f.drag(0.1, 0.4, 0.2, 0.4);
    EXPECT_TRUE(f.idOfKind("measure"));

    // Two cones on one spot: taps in quick succession cycle through them.
    f.tool("cone");
    f.tap(0.15, 0.6);
    f.tap(0.15, 0.6);
    f.tool("select");
    f.scheduler.advance(600ms);
    const auto selection = f.container.read(selectionManagerProvider);
    f.tap(0.15, 0.6);
    // Copies the list of ids, since the selection is read again after the next tap to see that it
    // changed.
    const std::vector<QString> top = selection->selectedObjectIds();
    f.scheduler.advance(200ms);
    f.tap(0.15, 0.6);
    EXPECT_EQ(selection->selectedObjectIds().size(), 1u);
    EXPECT_NE(selection->selectedObjectIds(), top);

    // The quick button: a right click on the second player, a long press for the selection.
    f.canvas->handlePointerDown({ f.screen(0.6, 0.5), Qt::RightButton, f.scheduler.now() });
    f.canvas->handlePointerUp({ f.screen(0.6, 0.5), Qt::NoButton, f.scheduler.now() });
    EXPECT_EQ(f.canvas->fields().quickFabObjectId, second);
    // One cone is selected at this time, so the long press replaces the player chosen by the right
    // click with that cone.
    f.canvas->handleLongPressStart(f.screen(0.9, 0.9));
    EXPECT_EQ(f.canvas->fields().quickFabObjectId, selection->selectedObjectIds().front());
    return { start, f.describe() };
}

int undoAll(CanvasFixture& f)
{
    int undone = 0;
    // Counts the steps that succeeded, and ends after 200 of them. The session itself has far
    // fewer, and the count is handed back so that a redo can be limited to it.
    while (f.doc->component()->canUndo() && undone < 200)
        undone += f.step(true);
    return undone;
}

// The document and keyframes must match the golden text; undo all must give back the start.
TEST(CanvasRun, ScriptedSessionMatchesGoldenAndUndoAllGivesBackTheStart)
{
    CanvasFixture f;
    const auto [start, end] = playScriptedSession(f);
    const QString golden = test::sourcePath(
        QStringLiteral("tests/presentation/field_editor/golden/canvas_session.txt"));
    // With the variable set, the stored text is replaced by the current result first, so the
    // comparison after it passes by construction. Only the undo check still says something in such
    // a run.
    if (qEnvironmentVariableIsSet("VELMORA_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(end.toUtf8());
    }
    QFile file(golden);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << golden.toStdString();
    // Compared as std::string, which gtest prints readably when the two texts differ.
    EXPECT_EQ(end.toStdString(), QString::fromUtf8(file.readAll()).toStdString());
    // The comparison with the stored text has to come before this, though it uses a text taken
    // earlier and not the live document.
    undoAll(f);
    EXPECT_EQ(f.describe().toStdString(), start.toStdString());
}

// Redo all must give back the end of the session: a creation is redone into every keyframe it
// had placed the object in, not only the current one.
TEST(CanvasRun, ScriptedSessionRedoAllGivesBackTheEnd)
{
    CanvasFixture f;
    const auto [start, end] = playScriptedSession(f);
    int undone = undoAll(f);
    // Redoes at most as many steps as were undone, so the loop ends even if something keeps
    // offering a redo.
    while (f.doc->component()->canRedo() && undone-- > 0)
        f.step(false);
    EXPECT_EQ(f.describe().toStdString(), end.toStdString());
}

TEST(CanvasRun, TapMappingFollowsTheViewRotationWithoutClamping)
{
    CanvasFixture f;
    f.container.read(transformManagerProvider)->setRotation(90, false);
    f.tool("cone");
    // With the view at 2000 by 1400 the centre is (1000, 700), so this point is 100 px to its
    // right.
    f.canvas->handleTapUp({ QPointF(1100, 700), false }); // right of the view centre
    const QString cone = *f.idOfKind("cone");
    // The allowed quarter turn is a decimal close to pi / 2, hence the tolerance.
    EXPECT_NEAR(f.at(cone).x(), 0.5, 1e-5);
    // Under the quarter turn, right on the screen is up on the field: x stays at 0.5 and y falls
    // by 100 of 1400 px, to about 0.4286.
    EXPECT_NEAR(f.at(cone).y(), 0.5 - 100.0 / 1400.0, 1e-5);
}

TEST(CanvasRun, HitTestsRankStackedObjectsAndIgnoreStatelessOnes)
{
    CanvasFixture f;
    f.tool("cone");
    f.tap(0.5, 0.5);
    f.tool("player");
    f.tap(0.5, 0.5);
    const QString cone = *f.idOfKind("cone");
    const QString player = *f.idOfKind("player");
    // The order is the rank: the player comes before the cone at the same spot, and the first
    // entry is what a plain hit would return.
    EXPECT_EQ(f.canvas->findAllObjectsAtPosition(Position(0.5, 0.5)),
        (std::vector<QString> { player, cone }));
    f.container.read(selectionManagerProvider)->selectObject(cone);
    // With the flag set, the selected cone wins over the player that ranks higher, so an object
    // under another one can still be dragged.
    EXPECT_EQ(f.canvas->findObjectAtPosition(Position(0.5, 0.5), true), cone);
    // The player stays in the document and loses only its state in this keyframe, which is enough
    // to take it out of the hits.
    f.states->removeObject(player, f.states->currentFrame());
    EXPECT_EQ(
        f.canvas->findAllObjectsAtPosition(Position(0.5, 0.5)), std::vector<QString> { cone });
    EXPECT_TRUE(f.canvas->findAllObjectsAtPosition(Position(0.1, 0.9)).empty());
    // A selection of cones has no turn pivot.
    EXPECT_FALSE(f.canvas->turnPivotOf({ cone }, f.canvas->currentObjects()));
}

TEST(CanvasRun, LinkSyncRestoresStoredLinksAndGivesStatelessObjectsAState)
{
    CanvasFixture f;
    f.tool("player");
    f.tap(0.5, 0.5);
    const QString player = *f.idOfKind("player");
    f.tool("ball");
    // Four balls at 0.52, 0.53, 0.54 and 0.55, which match the offsets of the links stored further
    // down.
    for (int i = 0; i < 4; ++i)
        f.tap(0.52 + 0.01 * i, 0.5);
    Json play = *f.doc->map();
    // An object in the document with no state in any keyframe. Its initial position lies outside
    // the field on both axes.
    play["objects"]["loose"] = parseJson(R"({"id":"loose","name":"L","type":"cone","color":1,
        "properties":{"initialPosition":{"x":1.4,"y":-0.2}},"createdAt":"2026-01-01T00:00:00.000"})");
    f.doc->setMap(play);
    MagnetismLinkMap links;
    for (int i = 0; i < 4; ++i) {
        const QString ball = *f.idOfKind("ball", i);
        links.set(ball, MagnetismLink::possession(ball, player, { 0.02 + 0.01 * i, 0.0 }));
    }
    // Put into the store behind the controller's back, as they would be after opening a saved
    // play. Loading is what has to bring them over.
    f.store->setMagnetismLinks(QStringLiteral("main"), 0, links);
    f.canvas->playLoaded();
    // Four links to one player: more than a new link may make, but stored ones all come back.
    EXPECT_EQ(f.container.read(magnetismControllerProvider)->getPlayerLinks(player).size(), 4u);
    // The state is made from the initial position with each coordinate limited to the field: 1.4
    // becomes 1.0 and -0.2 becomes 0.0. Placing by tap has no such limit.
    EXPECT_EQ(f.at(QStringLiteral("loose")), Position(1.0, 0.0));
    EXPECT_EQ(f.canvas->fields().lastSyncedFrameIndex, 0);
}

TEST(CanvasRun, AnOlderInStateLinkIsRestoredOnlyWhenWhole)
{
    CanvasFixture f;
    const QString player = f.placePlayer(0.5, 0.5);
    // Here the link lives in the ball's own state, with "%1" standing in for the player's id until
    // the lambda fills it in.
    const char* whole
        = R"({"playerId":"%1","linkType":1,"offsetX":0.03,"offsetY":0.01,"strength":0.7,"priority":50})";
    // Each case spoils one field of the whole link; none may come back with defaults.
    const std::vector<const char*> spoilt = {
        R"({"playerId":"%1","linkType":1,"offsetX":0.03,"strength":0.7,"priority":50})",
        R"({"playerId":"%1","linkType":"support","offsetX":0.03,"offsetY":0.01,"strength":0.7,"priority":50})",
        R"({"playerId":"%1","linkType":1,"offsetX":0.03,"offsetY":0.01,"strength":"0.7","priority":50})",
        R"({"playerId":"%1","linkType":1,"offsetX":0.03,"offsetY":0.01,"strength":0.7})",
    };
    // Places a ball and then overwrites its state with one carrying the link under "magnetism".
    // The position is repeated so that the overwrite does not move the ball.
    const auto ballWith = [&](const char* link, double x) {
        const QString ball = f.placeBall(x, 0.5);
        Json custom = Json::object();
        custom["magnetism"] = parseJson(QString::fromLatin1(link).arg(player).toStdString());
        f.container.notifier(objectStateManagerProvider)
            ->updateObjectState(ball,
                ObjectState::atPosition({ x, 0.5 })
                    .copyWith({ .customProperties = JsonMap(custom) }),
                true);
        return ball;
    };
    const QString kept = ballWith(whole, 0.53);
    std::vector<QString> skipped;
    // The spoilt cases lack offsetY, give the type as text, give the strength as text, and lack
    // the priority. Each gets its own ball at 0.6, 0.65, 0.7 and 0.75.
    for (std::size_t i = 0; i < spoilt.size(); ++i)
        skipped.push_back(ballWith(spoilt[i], 0.6 + 0.05 * double(i)));
    f.canvas->playLoaded();
    const auto controller = f.container.read(magnetismControllerProvider);
    const auto link = controller->getLink(kept);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->playerId(), player);
    // The stored number 1 has to come back as this type, while the offset and strength are taken
    // over as written.
    EXPECT_EQ(link->linkType(), MagnetismLinkType::support);
    EXPECT_EQ(link->linkOffset(), (LinkOffset { 0.03, 0.01 }));
    EXPECT_EQ(link->linkStrength(), 0.7);
    // A half read link would place the ball wrongly, so a single bad field means no link for that
    // ball.
    for (std::size_t i = 0; i < skipped.size(); ++i)
        EXPECT_FALSE(controller->getLink(skipped[i])) << i;
}

TEST(CanvasRun, PainterListAndToolChanges)
{
    CanvasFixture f;
    f.tool("cone");
    f.tap(0.2, 0.2);
    f.tap(0.4, 0.4);
    const QString kept = *f.idOfKind("cone", 0);
    const QString live = *f.idOfKind("cone", 1);
    // Without a state in the current keyframe the cone is left out of the painted list, though the
    // document still has it.
    f.states->removeObject(live, 0);
    EXPECT_EQ(f.canvas->objectsForPainter().size(), 1u);
    FieldEditorFields& m = f.canvas->mutableFields();
    // A drag has to be under way for the live positions to count. The object in the hand and the
    // one with the live position are different here.
    m.draggedObjectId = kept;
    m.dragLivePositions.set(live, Position(0.6, 0.6));
    const std::vector<StrategyObject> painted = f.canvas->objectsForPainter();
    ASSERT_EQ(painted.size(), 2u);
    // The painter receives the live position inside the object's properties, so it needs no other
    // source for it.
    EXPECT_EQ(painted[1].properties().json()["position"]["x"], 0.6);
    EXPECT_EQ(f.canvas->spatialIndex().length(), 2u);
    m.draggedObjectId.reset();

    f.container.read(selectionManagerProvider)->selectObject(kept);
    m.tapCycleCandidates = std::vector<QString> { kept };
    // The two selection tools share the selection, so a change between them keeps it. The tap
    // cycle is forgotten even so.
    f.canvas->toolChanged(QStringLiteral("select"), QStringLiteral("multi_select"));
    EXPECT_TRUE(f.container.read(selectionManagerProvider)->hasSelection());
    EXPECT_FALSE(m.tapCycleCandidates);
    // A placing tool has no use for a selection, and changing to it clears what was selected.
    f.canvas->toolChanged(QStringLiteral("multi_select"), QStringLiteral("player"));
    EXPECT_FALSE(f.container.read(selectionManagerProvider)->hasSelection());
}

// A drag frame rewrites the painted list in place only when nobody holds it: a painter still
// holding the last list keeps what it was given, and the index follows every move.
TEST(CanvasRun, PaintedListFollowsMovesAndSparesHeldLists)
{
    CanvasFixture f;
    f.tool("cone");
    for (int i = 0; i < 4; ++i)
        f.tap(0.2 + 0.1 * i, 0.2);
    const QString moved = *f.idOfKind("cone", 1);
    // Reads the x the painter would see for the moved cone, or -1 when it is not in the list.
    const auto x = [&](const FieldEditorWidgetState::PaintedObjects& painted) {
        for (const StrategyObject& object : *painted.objects)
            if (object.id() == moved)
                return object.properties().json()["position"]["x"].get<double>();
        return -1.0;
    };
    // Asks the spatial index for a square of 0.02 around the given x. A cone left behind at its
    // old place in the index would be found there.
    const auto near = [&](double at) {
        const FieldCanvasPainterInputs in = f.canvas->painterInputs();
        return in.spatialIndex->query(QRectF(at - 0.01, 0.19, 0.02, 0.02)).contains(moved);
    };

    // Kept alive until the end of the test and standing for a painter that has not finished with
    // its list.
    const auto held = f.canvas->paintedObjects();
    f.states->setObjectState(moved, ObjectState::atPosition({ 0.7, 0.2 }));
    auto next = f.canvas->paintedObjects();
    EXPECT_NE(next.objects, held.objects);
    // The held list and the held states both keep 0.3, so they still agree with each other after
    // the move.
    EXPECT_DOUBLE_EQ(x(held), 0.3);
    EXPECT_DOUBLE_EQ(held.states->find(moved)->position().x(), 0.3);
    EXPECT_DOUBLE_EQ(x(next), 0.7);
    EXPECT_EQ(next.states->find(moved)->position(), Position(0.7, 0.2));
    EXPECT_TRUE(near(0.7));
    EXPECT_FALSE(near(0.3));

    // Let go of, the list is rewritten where it stands.
    const void* list = next.objects.get();
    const void* states = next.states.get();
    // Must come before the move: with the newer list released, the canvas is its only owner and
    // may write into it.
    next = {};
    f.states->setObjectState(moved, ObjectState::atPosition({ 0.8, 0.2 }));
    auto last = f.canvas->paintedObjects();
    // The same addresses as before show that both the list and the states were updated in place
    // and not built anew.
    EXPECT_EQ(last.objects.get(), list);
    EXPECT_EQ(last.states.get(), states);
    EXPECT_DOUBLE_EQ(x(last), 0.8);
    EXPECT_EQ(last.states->size(), 4u);
    EXPECT_TRUE(near(0.8));
    EXPECT_FALSE(near(0.7));

    // One shown at its live drag position only is painted but has no state to hand on.
    const QString live = *f.idOfKind("cone", 3);
    f.states->removeObject(live, 0);
    FieldEditorFields& m = f.canvas->mutableFields();
    m.draggedObjectId = moved;
    m.dragLivePositions.set(live, Position(0.9, 0.5));
    // Released first, so that this frame too may reuse the list while an object in it changes from
    // having a state to having none.
    last = {};
    last = f.canvas->paintedObjects();
    EXPECT_EQ(last.objects->size(), 4u);
    // The painted list keeps its four objects, while the states drop to three because the live one
    // has none.
    EXPECT_EQ(last.states->size(), 3u);
    EXPECT_FALSE(last.states->contains(live));
}

TEST(CanvasRun, StrokesArrowsAndAreasAtGestureEnd)
{
    CanvasFixture f;
    f.tool("draw");
    f.drag(0.2, 0.2, 0.4, 0.3);
    const auto drawing = f.idOfKind("drawing");
    ASSERT_TRUE(drawing);
    // No label is asked for a stroke, so it gets a fixed name.
    EXPECT_EQ((*f.doc->map())["objects"][drawing->toStdString()]["name"], "Drawing");
    EXPECT_FALSE(f.canvas->fields().isDrawing || f.canvas->fields().manualActiveStroke);
    {
        // Shown where it was drawn, in the frame it was drawn in only, and painted.
        const FrameList frames = f.store->getResolvedFrames(QStringLiteral("main"));
        const ObjectState* state = frames[0].objectStates().find(*drawing);
        ASSERT_TRUE(state);
        EXPECT_TRUE(state->isVisible());
        // The position of a stroke is the point where it began, (0.2, 0.2), and not its middle or
        // its end.
        EXPECT_NEAR(state->position().x(), 0.2, 1e-9);
        EXPECT_NEAR(state->position().y(), 0.2, 1e-9);
        EXPECT_FALSE(frames[1].objectStates().contains(*drawing));
        EXPECT_TRUE(f.states->getObjectState(*drawing));
        EXPECT_TRUE(f.canvas->paintedObjects().states->contains(*drawing));
        // One undo takes the stroke away whole.
        ASSERT_TRUE(f.step(true));
        // Both the object and its state must go in the one step. A state left in a keyframe would
        // outlive its object.
        EXPECT_FALSE(f.idOfKind("drawing"));
        for (const FrameData& frame : f.store->getResolvedFrames(QStringLiteral("main")))
            EXPECT_FALSE(frame.objectStates().contains(*drawing));
        ASSERT_TRUE(f.step(false));
        ASSERT_TRUE(f.idOfKind("drawing"));
        // Redo has to bring back the state as well, since an object without one would not be
        // painted.
        EXPECT_TRUE(f.store->getResolvedFrames(QStringLiteral("main"))[0].objectStates().contains(
            *drawing));
    }

    f.tool("arrow");
    f.drag(0.5, 0.5, 0.7, 0.6);
    // Arrows are stored as drawings too, so the stroke is number 0, this arrow 1 and the two-tap
    // arrow further down 2.
    const auto arrow = f.idOfKind("drawing", 1);
    ASSERT_TRUE(arrow);
    for (const FrameData& frame : f.store->getResolvedFrames(QStringLiteral("main"))) {
        const ObjectState* state = frame.objectStates().find(*arrow);
        ASSERT_TRUE(state);
        // A dragged arrow gets a state in each keyframe of main, unlike the stroke before it. The
        // colour is written as a 64-bit literal because it does not fit a signed 32-bit value.
        EXPECT_EQ(state->customProperties().json()["arrowColor"], 0xB4FF0000LL);
    }
    EXPECT_TRUE(f.canvas->fields().arrowPoints.empty());

    // A two-tap arrow lives in the current frame only.
    f.canvas->handleTapUp({ f.screen(0.1, 0.1), false });
    f.canvas->handleTapUp({ f.screen(0.2, 0.2), false });
    const auto twoTap = f.idOfKind("drawing", 2);
    ASSERT_TRUE(twoTap);
    const FrameList frames = f.store->getResolvedFrames(QStringLiteral("main"));
    EXPECT_TRUE(frames[0].objectStates().contains(*twoTap));
    EXPECT_FALSE(frames[1].objectStates().contains(*twoTap));
    EXPECT_FALSE(f.canvas->fields().isDrawingArrow);

    f.tool("area");
    // No answer has been set at this point, which the fixture treats as a cancelled prompt.
    f.drag(0.6, 0.6, 0.4, 0.3); // cancelled: nothing
    EXPECT_FALSE(f.idOfKind("areaHighlight"));
    EXPECT_FALSE(f.canvas->fields().isCreatingArea);
    f.promptAnswer = QStringLiteral("Zone");
    f.drag(0.6, 0.6, 0.4, 0.3);
    const auto area = f.idOfKind("areaHighlight");
    ASSERT_TRUE(area);
    const Json& bounds = (*f.doc->map())["objects"][area->toStdString()]["properties"]["bounds"];
    // The drag runs from the lower right to the upper left, so the corners have to be sorted: left
    // is 0.4, and the height is 0.6 less 0.3.
    EXPECT_NEAR(bounds["left"].get<double>(), 0.4, 1e-9);
    EXPECT_NEAR(bounds["height"].get<double>(), 0.3, 1e-9);
    // The cancelled drag asked for a label as well, hence two prompts for one area.
    EXPECT_EQ(f.prompts, ids({ "Area Label", "Area Label" }));
    EXPECT_EQ(f.haptics.back(), HapticKind::mediumImpact);
}

TEST(CanvasRun, PolygonClosesOnAQuickNearTapAndLiningsAskForALabel)
{
    CanvasFixture f;
    // The spaces around the word check that the label is trimmed before it becomes the name.
    f.promptAnswer = QStringLiteral(" Box ");
    f.tool("polygon");
    const auto vertexCount = [&] { return f.canvas->fields().polygonVertices.size(); };
    f.tap(0.3, 0.3);
    f.scheduler.advance(400ms);
    f.tap(0.5, 0.3);
    f.scheduler.advance(400ms);
    f.tap(0.4, 0.5);
    // The time limit is exclusive: at exactly 300 ms the tap no longer closes, although it is only
    // 5 px from the last vertex.
    f.scheduler.advance(300ms); // 300 ms: one more vertex
    f.canvas->handleTapUp({ f.screen(0.4, 0.5) + QPointF(5, 0), false });
    EXPECT_EQ(vertexCount(), 4u);
    f.scheduler.advance(100ms); // near in time but 40 px away: one more vertex
    // The last vertex is at +5 px, so +45 px is 40 px from it. A quick tap that far away adds a
    // fifth vertex.
    f.canvas->handleTapUp({ f.screen(0.4, 0.5) + QPointF(45, 0), false });
    EXPECT_EQ(vertexCount(), 5u);
    EXPECT_FALSE(f.idOfKind("polygonAnnotation"));
    f.scheduler.advance(250ms); // 250 ms and 20 px: closes
    // Distance is measured from the newest vertex, at +45 px, which makes this 20 px. Measured
    // from the third vertex it would be 65 px.
    f.canvas->handleTapUp({ f.screen(0.4, 0.5) + QPointF(65, 0), false });
    f.scheduler.advance(1ms);
    drainMicrotasks();
    const auto polygon = f.idOfKind("polygonAnnotation");
    ASSERT_TRUE(polygon);
    EXPECT_EQ((*f.doc->map())["objects"][polygon->toStdString()]["name"], "Box");
    EXPECT_EQ(vertexCount(), 0u);
    // A polygon, unlike a lining, is entered in the change log of the keyframe it was drawn in.
    const auto logs = [&](const QString& id) {
        // Reads the log for keyframe 0, the one being edited throughout this test.
        const auto changes = f.container.read(objectStateManagerProvider)->stateChanges(0);
        return std::any_of(changes.begin(), changes.end(),
            [&](const StateChangeNotification& c) { return c.objectId == id; });
    };
    EXPECT_TRUE(logs(*polygon));
    EXPECT_FALSE(f.canvas->fields().isCreatingPolygon);

    f.tool("lining");
    f.promptAnswer.reset();
    // With the prompt cancelled no lining may appear, not even one without a label.
    f.tap(0.7, 0.2);
    drainMicrotasks();
    EXPECT_FALSE(f.idOfKind("lining"));
    // An answer without text is still an answer, unlike the cancelled prompt, so the lining is
    // created.
    f.promptAnswer = QString();
    f.tap(0.7, 0.2);
    drainMicrotasks();
    const auto lining = f.idOfKind("lining");
    ASSERT_TRUE(lining);
    // Only the x of the tap is used. The y is set to the middle, whatever height was tapped.
    EXPECT_EQ(f.at(*lining), Position(0.7, 0.5));
    EXPECT_FALSE(logs(*lining));
}

TEST(CanvasRun, AnchorDragOfAMeasureIsOneUndoStep)
{
    CanvasFixture f;
    f.tool("measure");
    f.drag(0.5, 0.5, 0.6, 0.5);
    const QString id = *f.idOfKind("measure");
    f.tool("select");
    // Selected through the manager instead of by a tap, so that the press on the anchor is the
    // first gesture on the measure.
    f.container.read(selectionManagerProvider)->selectObject(id);
    const std::size_t before = f.doc->component()->globalStack().undoQueue().size();
    f.drag(0.5, 0.5, 0.45, 0.5);
    EXPECT_NEAR(f.at(id).x(), 0.45, 1e-9);
    const Json& properties = (*f.doc->map())["objects"][id.toStdString()]["properties"];
    // The start moved left by 0.05 while the stored end is relative to it, so the length had to
    // grow from 0.1 to 0.15 to keep the far end at 0.6.
    EXPECT_NEAR(properties["endDx"].get<double>(), 0.15, 1e-9); // the far end stayed
    // The drag changes both the position and the properties, and the two have to share one history
    // entry to be undone together.
    EXPECT_EQ(f.doc->component()->globalStack().undoQueue().size(), before + 1);
    EXPECT_TRUE(
        f.doc->undoDescriptions().back().contains(QStringLiteral("Adjusted measure endpoint")));
    EXPECT_FALSE(
        f.canvas->fields().isDraggingMeasureEndpoint || f.canvas->fields().measureDragObjectId);
}

TEST(CanvasRun, GestureEndPrecedenceAndPolygonPressTiming)
{
    CanvasFixture f;
    // Written directly, because the mixed states checked here would be hard to reach with real
    // gestures.
    FieldEditorFields& m = f.canvas->mutableFields();
    // A selection box wins over an object drag set at the same time.
    m.isSelectingBox = true;
    m.selectionBoxStart = Position(0.0, 0.0);
    m.selectionBoxEnd = Position(0.01, 0.01);
    m.draggedObjectId = QStringLiteral("x");
    f.canvas->handleScaleEnd();
    EXPECT_FALSE(m.isSelectingBox);
    // One call finishes one gesture. The drag is left untouched for the next call.
    EXPECT_EQ(m.draggedObjectId, QStringLiteral("x"));
    f.canvas->handleScaleEnd(); // now the drag commits and clears
    EXPECT_FALSE(m.draggedObjectId);
    // The secondary button owns the pointer: nothing else ends.
    m.isSecondaryButtonDown = true;
    m.isSelectingBox = true;
    m.selectionBoxStart = m.selectionBoxEnd = Position(0.1, 0.1);
    f.canvas->handleScaleEnd();
    // The box stays open since the call returned before reaching it, so the flags have to be reset
    // by hand before going on.
    EXPECT_TRUE(m.isSelectingBox);
    m.isSecondaryButtonDown = false;
    m.isSelectingBox = false;
    // A polygon press: the three start values are consumed whichever way it ends.
    f.tool("polygon");
    // One press just under the limit of 300 ms and one exactly on it, so both ways of ending are
    // taken.
    for (auto held : { 299ms, 300ms }) {
        f.canvas->handleScaleStart({ f.screen(0.5, 0.5), 1, f.scheduler.now() });
        EXPECT_TRUE(m.polygonScaleStartTime);
        f.scheduler.advance(held);
        f.canvas->handleScaleEnd();
        // A start value left behind would be read as the beginning of the next press.
        EXPECT_FALSE(
            m.polygonScaleStartTime || m.polygonScaleStartField || m.polygonScaleStartScreen);
    }
    // Five calls end a gesture in this test but only two begin one, which accounts for the
    // difference of 3.
    EXPECT_EQ(f.doc->activeCalls(), f.doc->idleCalls() - 3);
}

} // namespace
} // namespace velmora
