// Gesture start, drag updates, drag magnetism, keys and the view of the canvas state, headless on
// a virtual clock.

#include "canvas_fixture.h"

#include "presentation/field_editor/painting/field_canvas_painter.h"

#include "domain/editor/editor_viewport.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"

#include "domain/timeline/timeline_controller.h"
#include "domain/timeline/timeline_state.h"

#include "activities/core/activity_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

using namespace std::chrono_literals;
using test::CanvasFixture;

// Turns degrees into the radians that rotations are stored in: 90 * degree is about 1.5708.
constexpr double degree = std::numbers::pi / 180.0;

// One gesture step by step, so a test can look between the updates.
struct Gesture {
    // The fixture must outlive the gesture. Unlike the fixture's drag, nothing here moves the
    // clock, so events share one time unless the test advances it.
    CanvasFixture& f;
    void start(double x, double y, int pointers = 1)
    {
        // The pointer count reaches the scale start alone; the pointer-down is sent once even for
        // a two-finger gesture.
        f.canvas->handlePointerDown({ f.screen(x, y), Qt::LeftButton, f.scheduler.now() });
        f.canvas->handleScaleStart({ f.screen(x, y), pointers, f.scheduler.now() });
    }
    void to(double x, double y, bool shift = false, int pointers = 1, double scale = 1.0)
    {
        // Position and scale are absolute for the gesture, not steps from the update before.
        f.canvas->handleScaleUpdate({ f.screen(x, y), pointers, scale, f.scheduler.now(), shift });
    }
    void end()
    {
        f.canvas->handleScaleEnd();
        drainMicrotasks();
    }
};

// Fingers seldom lift together, so the one left on the screen after a pinch must not begin an
// area. The two rows pin the limit: 30 ms is swallowed, exactly 40 ms is not.
TEST(GestureStart, APinchEndingLessThan40MsAgoSwallowsTheNextOneFingerGesture)
{
    for (const auto& [gap, armed] : { std::pair { 30ms, false }, std::pair { 40ms, true } }) {
        CanvasFixture f;
        f.tool("area");
        Gesture g { f };
        g.start(0.5, 0.5, 2);
        // The scale of 1.3 makes the two-finger gesture a real pinch before it ends.
        g.to(0.5, 0.5, false, 2, 1.3);
        g.end();
        f.scheduler.advance(gap);
        g.start(0.3, 0.3);
        // With the area tool active, an accepted one-finger gesture begins an area, so this flag
        // tells whether the gesture was let through.
        EXPECT_EQ(f.canvas->fields().isCreatingArea, armed) << gap.count();
        g.end();
    }
}

TEST(GestureStart, TheRotationHandleIsGrabbedAlongTheFacingWhereItIsDrawn)
{
    // The painter draws the handle at (cos a, sin a) from the centre, a the facing plus the view
    // rotation: a press there turns, a press a quarter turn back from it does not.
    for (const double facing : { 0.0, 90 * degree, 200 * degree }) {
        CanvasFixture f;
        const QString player = f.placePlayer(0.5, 0.5);
        // The facing is written straight into the state. The view is not rotated here, so the
        // handle's angle equals the facing.
        f.container.notifier(objectStateManagerProvider)
            ->updateObjectState(player,
                ObjectState::atPosition({ 0.5, 0.5 }).copyWith({ .rotation = facing }), true);
        f.select({ player });
        const QPointF centre = f.screen(0.5, 0.5);
        // Walks outwards from the body one pixel at a time and returns the first point the canvas
        // takes for the handle. The test thus depends on the direction of the handle and not on
        // its exact distance.
        const auto firstHitAlong = [&](double angle) -> std::optional<QPointF> {
            for (double r = 10; r < 200; r += 1) {
                const QPointF at = centre + r * QPointF(std::cos(angle), std::sin(angle));
                if (f.canvas->detectRotationHandle(player, at))
                    return at;
            }
            return std::nullopt;
        };
        SCOPED_TRACE(facing);
        // For facing 0 this looks straight up the screen, where the handle would be found if
        // angles were counted from "up" instead of from the x axis.
        EXPECT_FALSE(firstHitAlong(facing - std::numbers::pi / 2));
        const auto handle = firstHitAlong(facing);
        ASSERT_TRUE(handle);
        // Presses the point the search found, which proves that detection and the start of a
        // gesture agree.
        f.canvas->handlePointerDown({ *handle, Qt::LeftButton, f.scheduler.now() });
        f.canvas->handleScaleStart({ *handle, 1, f.scheduler.now() });
        EXPECT_TRUE(f.canvas->fields().turnSession);
        f.canvas->handleScaleEnd();
    }
}

TEST(GestureStart, TheSelectToolMovesOnlyTheSelectionAndPansOtherwise)
{
    // The fixture starts with the select tool, so none is set here.
    CanvasFixture f;
    const QString a = f.placePlayer(0.3, 0.3, "1");
    const QString b = f.placePlayer(0.4, 0.3, "2");
    const QString c = f.placePlayer(0.5, 0.3, "3");
    const QString loose = f.placePlayer(0.7, 0.7, "4");
    f.select({ a, b, c });
    // Grabbing one of three moves all three, each from its own start.
    f.drag(0.4, 0.3, 0.4, 0.4);
    EXPECT_NEAR(f.at(a).y(), 0.4, 1e-9);
    EXPECT_NEAR(f.at(b).y(), 0.4, 1e-9);
    EXPECT_NEAR(f.at(c).y(), 0.4, 1e-9);
    EXPECT_NEAR(f.at(a).x(), 0.3, 1e-9);
    // An unselected object under the finger is not moved: the view pans.
    const QPointF panBefore = f.container.read(transformManagerProvider)->state().panOffset;
    f.drag(0.7, 0.7, 0.75, 0.7);
    // Compared exactly: the object must not have been written at all, not merely have come back
    // close to its place.
    EXPECT_EQ(f.at(loose), Position(0.7, 0.7));
    const QPointF panAfter = f.container.read(transformManagerProvider)->state().panOffset;
    // 0.05 of a canvas 2000 px wide is a pan of 100 px.
    EXPECT_NEAR(panAfter.x() - panBefore.x(), 0.05 * 2000, 1e-6);
}

TEST(GestureStart, HandlesOfMeasuresAndAreas)
{
    CanvasFixture f;
    // A measure from (0.5, 0.5) to (0.505, 0.5): its ends lie 10 px apart on screen.
    const QString measure = f.place(
        ObjectFactoryComponent::createMeasure(0xFFFFFFFF, QStringLiteral("segment"), 0.005, 0.0),
        { 0.5, 0.5 });
    const QString area
        = f.place(ObjectFactoryComponent::createAreaHighlight(QRectF(0.2, 0.2, 0.1, 0.1),
                      0x40FF0000, QString(), 0xFFFF0000, QRectF(0, 0, 1, 1)),
            { 0.25, 0.25 });
    // Handles belong to selected objects, so both are selected before any is looked for.
    f.select({ area, measure });
    struct Case {
        QPointF screen;
        const char* handle;
    };
    // Within 18 px of both ends: the end wins.
    EXPECT_EQ(f.canvas->detectMeasureHandle(measure, f.screen(0.503, 0.5)), "endpoint");
    // 15 px left of the anchor is 25 px from the other end, so just the anchor is within reach. At
    // 19 px neither is.
    EXPECT_EQ(
        f.canvas->detectMeasureHandle(measure, f.screen(0.5, 0.5) + QPointF(-15, 0)), "anchor");
    EXPECT_FALSE(f.canvas->detectMeasureHandle(measure, f.screen(0.5, 0.5) + QPointF(-19, 0)));

    // Corner radius: 10 px at zoom 0.5 and 1, 20 px at zoom 2 (edges 16 px).
    const auto manager = f.container.read(transformManagerProvider);
    // Each zoom is probed half a pixel inside and half a pixel outside the radius, which pins the
    // limit from both sides.
    for (const auto& [zoom, inside, outside] : { std::tuple { 0.5, 9.5, 10.5 },
             std::tuple { 1.0, 9.5, 10.5 }, std::tuple { 2.0, 19.5, 20.5 } }) {
        manager->setZoomLevel(zoom, QPointF());
        // Asked of the projection because the fixture's screen() holds at scale 1 only.
        const QPointF corner = f.canvas->fieldProjection().toCanvas({ 0.2, 0.2 });
        Gesture g { f };
        // The probe lies to the left of the corner, outside the area, so a hit comes from the
        // corner handle and not from the area's body.
        f.canvas->handleScaleStart({ corner + QPointF(-inside, 0), 1, f.scheduler.now() });
        EXPECT_TRUE(f.canvas->fields().isResizingArea) << zoom;
        EXPECT_EQ(f.canvas->fields().resizeHandle, "corner-tl") << zoom;
        // Each press is ended before the next, so the resizing flag read below belongs to its own
        // probe.
        g.end();
        f.canvas->handleScaleStart({ corner + QPointF(-outside, 0), 1, f.scheduler.now() });
        EXPECT_FALSE(f.canvas->fields().isResizingArea) << zoom;
        g.end();
    }
    // A measure handle over an area corner: the measure wins.
    manager->setZoomLevel(1.0, QPointF());
    // The anchor sits exactly on the area's top-left corner and the other end is 100 px away, so
    // the press could mean the corner or the anchor.
    const QString over = f.place(
        ObjectFactoryComponent::createMeasure(0xFFFFFFFF, QStringLiteral("segment"), 0.05, 0.0),
        { 0.2, 0.2 });
    // The area is listed first, so the measure does not win merely by its place in the selection.
    f.select({ area, over });
    f.canvas->handleScaleStart(
        { f.canvas->fieldProjection().toCanvas({ 0.2, 0.2 }), 1, f.scheduler.now() });
    EXPECT_TRUE(f.canvas->fields().isDraggingMeasureEndpoint);
    EXPECT_EQ(f.canvas->fields().measureEndpoint, "anchor");
    EXPECT_FALSE(f.canvas->fields().isResizingArea);
}

// A damaged measure whose end offsets are not numbers reads them as 0: a drag on it starts
// as usual, with no error banner.
TEST(GestureStart, AMeasureWithUnreadableEndOffsetsStillStartsItsDrag)
{
    CanvasFixture f;
    const QString measure = f.place(
        ObjectFactoryComponent::createMeasure(0xFFFFFFFF, QStringLiteral("segment"), 0.05, 0.0),
        { 0.5, 0.5 });
    Json play = *f.doc->map();
    // A string and an array, so two different wrong kinds of value are covered in one drag.
    play["objects"][measure.toStdString()]["properties"]["endDx"] = "far";
    play["objects"][measure.toStdString()]["properties"]["endDy"] = Json::array();
    f.doc->setMap(play);
    f.select({ measure });
    Gesture g { f };
    g.start(0.5, 0.5);
    EXPECT_TRUE(f.canvas->fields().isDraggingMeasureEndpoint);
    // Its end now lies on the anchor, and the end wins.
    EXPECT_EQ(f.canvas->fields().measureEndpoint, "endpoint");
    // Both unreadable offsets became 0, and the drag works from that value.
    EXPECT_EQ(f.canvas->fields().measureStartEndOffset, QPointF(0, 0));
    EXPECT_FALSE(f.canvas->fields().errorMessage);
    g.end();
    EXPECT_FALSE(f.canvas->fields().errorMessage);
}

TEST(DragUpdate, LiningsLockTheirAxisAndEveryMoveClampsToTheBounds)
{
    CanvasFixture f;
    const QString horizontal
        = f.place(ObjectFactoryComponent::createLining(0xFFFFFFFF, QString()), { 0.5, 0.5 });
    f.select({ horizontal });
    // A diagonal drag: x follows to 0.6 while y stays at 0.5, because a lone lining moves along
    // one axis.
    f.drag(0.5, 0.5, 0.6, 0.6);
    EXPECT_NEAR(f.at(horizontal).x(), 0.6, 1e-9);
    EXPECT_NEAR(f.at(horizontal).y(), 0.5, 1e-9);
    // Moved with another object, the lining moves freely.
    const QString cone = f.placePlayer(0.6, 0.4);
    f.select({ horizontal, cone });
    // The same lining is grabbed at its new place, now with a second object selected, and its y
    // follows from 0.5 to 0.55.
    f.drag(0.6, 0.5, 0.65, 0.55);
    EXPECT_NEAR(f.at(horizontal).y(), 0.55, 1e-9);

    // Past the edge the object stops at the bounds; coming back it follows at once.
    const QRectF bounds = ActivityRegistry::instance().positionBoundsFor(
        QStringLiteral("rugby"), test::field2000x1400());
    f.select({ cone });
    const Position start = f.at(cone);
    Gesture g { f };
    g.start(start.x(), start.y());
    // Five field lengths too far, so the clamp certainly applies.
    g.to(start.x() + 5.0, start.y());
    EXPECT_NEAR(f.at(cone).x(), bounds.right(), 1e-9);
    // The position is reckoned from the start of the drag and not from the clamped one. Were the
    // step of -4.95 added to the position at the edge, the object would fly to the opposite bound
    // instead of standing 0.05 from its start.
    g.to(start.x() + 0.05, start.y());
    EXPECT_NEAR(f.at(cone).x(), start.x() + 0.05, 1e-9);
    g.end();
}

TEST(DragUpdate, PathSamplesKeepTheLatest2000AtLeastAThousandthApart)
{
    CanvasFixture f;
    const QString player = f.placePlayer(0.1, 0.5);
    f.container.notifier(trajectoryCaptureEnabledProvider)->toggle();
    // The path is captured at the second keyframe. The player was placed while the first was
    // current, so its state is written again here.
    f.store->navigateTo(std::nullopt, 1);
    f.container.notifier(objectStateManagerProvider)
        ->updateObjectState(player, ObjectState::atPosition({ 0.1, 0.5 }), true);
    f.select({ player });
    Gesture g { f };
    g.start(0.1, 0.5);
    // Stops the test early if capture did not begin, as the counts below would then mean nothing.
    ASSERT_EQ(f.canvas->fields().trajectoryObjectId, player);
    // 0.0005 from the last sample: not stored.
    g.to(0.1005, 0.5);
    // The one sample is the start of the drag.
    EXPECT_EQ(f.canvas->fields().trajectorySamples.size(), 1u);
    // 2000 more samples, each 0.002 from the one before.
    for (int i = 1; i <= 2000; ++i)
        g.to(0.1 + (i % 2) * 0.002, 0.5 + i * 0.000001);
    // With the start there were 2001 samples, and the list is capped at 2000. Odd steps lie at x
    // 0.102 and even ones at 0.1, so each is 0.002 from its neighbour, twice the least distance,
    // and is stored.
    const auto& samples = f.canvas->fields().trajectorySamples;
    ASSERT_EQ(samples.size(), 2000u);
    // The 2001st sample pushed out the first.
    EXPECT_NEAR(samples.front().x(), 0.102, 1e-9);
    g.end();
}

TEST(DragUpdate, TurnsSnapTo15DegreesUnlessShiftIsHeld)
{
    for (const bool shift : { false, true }) {
        CanvasFixture f;
        const QString player = f.placePlayer(0.5, 0.5);
        f.select({ player });
        const QPointF centre = f.screen(0.5, 0.5);
        // The handle lies along the facing (0 rad): to the right of the body.
        QPointF handle;
        // Scans rings outwards, each from angle 0 in steps of 5 degrees, until a point hits. A
        // null point means "not found yet", which works because the centre is at (1000, 700) and
        // no scanned point is (0, 0).
        for (double r = 10; r < 150 && handle.isNull(); r += 1) {
            for (double a = 0; a < 360 && handle.isNull(); a += 5) {
                const QPointF at = centre + r * QPointF(std::cos(a * degree), std::sin(a * degree));
                if (f.canvas->detectRotationHandle(player, at))
                    handle = at;
            }
        }
        ASSERT_FALSE(handle.isNull());
        f.canvas->handlePointerDown({ handle, Qt::LeftButton, f.scheduler.now() });
        f.canvas->handleScaleStart({ handle, 1, f.scheduler.now() });
        ASSERT_TRUE(f.canvas->fields().turnSession);
        // Drops what selecting and grabbing may have recorded, so that just the turn is counted.
        f.haptics.clear();
        const double r = 80;
        // Freely, the facing ends at 44 degrees. Snapped to steps of 15, the finger at 20 gives 15
        // and at 44 gives 45, and the two updates together give one haptic.
        for (const double a : { 20.0, 44.0 }) {
            f.canvas->handleScaleUpdate(
                { centre + QPointF(r * std::cos(a * degree), r * std::sin(a * degree)), 1, 1.0,
                    f.scheduler.now(), shift });
        }
        const double facing = f.states->getObjectState(player)->rotation();
        if (shift) {
            EXPECT_NEAR(facing, 44 * degree, 1e-6);
            EXPECT_TRUE(f.haptics.empty());
        } else {
            EXPECT_NEAR(facing, 45 * degree, 1e-6);
            EXPECT_EQ(f.haptics.size(), 1u);
        }
        f.canvas->handleScaleEnd();
    }
}

// The limit grows with the object scale: 5 m at scale 1 and 0.5 m at scale 0.1. A ball exactly at
// the limit keeps its link, and the rows just past it lose it.
TEST(DragMagnetism, ReleaseNeedsStrictlyMoreThanFiveTimesTheObjectScale)
{
    struct Case {
        double scale;
        double metres; // ball's distance from its player after the drag
        bool linked;
    };
    // Field width 70 m: a normalised step of 1/70 is one metre.
    const Case cases[] = {
        { 1.0, 5.0, true },
        { 1.0, 5.2, false },
        { 0.1, 0.5, true },
        { 0.1, 0.6, false },
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        // Set before the link and the drag, so the whole gesture runs at this scale.
        f.container.notifier(globalObjectScaleProvider)->set(c.scale);
        const QString player = f.placePlayer(0.5, 0.5);
        // Placed on the player itself, so the link's offset is zero and the length of the drag is
        // the distance between the two.
        const QString ball = f.placeBall(0.5, 0.5);
        f.link(ball, player);
        f.select({ ball });
        Gesture g { f };
        g.start(0.5, 0.5);
        g.to(0.5, 0.5 + c.metres / 70.0);
        // Read while the finger is still down: the link goes during the update and does not wait
        // for the end of the drag.
        const auto link = f.container.read(magnetismControllerProvider)->getLink(ball);
        EXPECT_EQ(link.has_value(), c.linked) << c.scale << " " << c.metres;
        // A ball whose link was dropped is noted for the rest of the drag, and one that kept its
        // link is not.
        EXPECT_EQ(f.canvas->fields().dragChangedLinks.contains(ball), !c.linked);
        g.end();
    }
}

TEST(DragMagnetism, APassGoesToTheNearestPlayerFirstInDocumentOrderWithRoomForTheBall)
{
    CanvasFixture f;
    const QString holder = f.placePlayer(0.5, 0.5, "1");
    // The two candidates mirror each other about y = 0.5, and this one is placed first. At (0.54,
    // 0.5) the ball is equally far from both, so the tie falls to document order.
    const QString first = f.placePlayer(0.54, 0.48, "2");
    const QString second = f.placePlayer(0.54, 0.52, "3");
    const QString ball = f.placeBall(0.5, 0.5);
    f.link(ball, holder);
    f.select({ ball });
    Gesture g { f };
    g.start(0.5, 0.5);
    // Equally near both (2 m from each, 2.8 m from its own player).
    g.to(0.54, 0.5);
    const auto link = f.container.read(magnetismControllerProvider)->getLink(ball);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->playerId(), first);
    // The pass happens during the drag, and the canvas remembers the ball until the gesture ends.
    EXPECT_TRUE(f.canvas->fields().dragPassedBallIds.contains(ball));
    g.end();
    // Checked after the end of the gesture, when the pass is the newest action in the history and
    // names both players.
    EXPECT_EQ(f.doc->undoDescriptions().back(),
        QStringLiteral("magnetismPass: Ball pass from ") + holder + QStringLiteral(" to ") + first);
}

TEST(DragMagnetism, APlayerHoldingThreeLinksIsNoPassTarget)
{
    CanvasFixture f;
    const QString holder = f.placePlayer(0.5, 0.5, "1");
    const QString full = f.placePlayer(0.54, 0.5, "2");
    const QString ball = f.placeBall(0.5, 0.5);
    // Three balls a thousandth apart fill every place this player has.
    for (int i = 0; i < 3; ++i)
        f.link(f.placeBall(0.55, 0.5 + i * 0.001), full);
    f.link(ball, holder);
    // Guards the premise: with fewer than three links the player would be a valid target, and the
    // test would prove nothing.
    ASSERT_EQ(f.container.read(magnetismControllerProvider)->getPlayerLinks(full).size(), 3u);
    f.select({ ball });
    Gesture g { f };
    g.start(0.5, 0.5);
    // Now 0.005 from the full player and 0.035 from its own, so distance alone would favour the
    // pass.
    g.to(0.535, 0.5);
    // The ball stays with its own player instead of losing its link unrecorded.
    const auto link = f.container.read(magnetismControllerProvider)->getLink(ball);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->playerId(), holder);
    EXPECT_FALSE(f.canvas->fields().dragPassedBallIds.contains(ball));
    g.end();
}

TEST(DragMagnetism, LinkedBallsFollowTheirDraggedPlayers)
{
    CanvasFixture f;
    const QString player = f.placePlayer(0.5, 0.5);
    const QString ball = f.placeBall(0.51, 0.5);
    f.link(ball, player);
    f.select({ player, ball });
    // Ball and player are both selected, yet the ball moves once: from 0.51 to 0.61. Moved for
    // itself and again as a follower it would stand at 0.71.
    f.drag(0.5, 0.5, 0.6, 0.5);
    EXPECT_NEAR(f.at(ball).x(), 0.61, 1e-9);
    EXPECT_EQ(f.container.read(magnetismControllerProvider)->getLink(ball)->playerId(), player);
    // A free ball shows no candidates when nobody is within reach.
    const QString loose = f.placeBall(0.1, 0.1);
    f.select({ loose });
    Gesture g { f };
    g.start(0.1, 0.1);
    g.to(0.15, 0.1);
    // The nearest player is at (0.6, 0.5), far from (0.15, 0.1), so both the ids and the distances
    // stay empty.
    EXPECT_TRUE(f.canvas->fields().proximityPlayerIds.isEmpty());
    EXPECT_TRUE(f.canvas->fields().proximityDistances.isEmpty());
    g.end();
}

// A drag that ends where it began leaves the play as it was: no edit, no autosave, no undo
// step; one that ends elsewhere is an edit. Both end on the light haptic.
TEST(DragCommit, ADragBackOntoItsStartChangesNothing)
{
    struct Case {
        const char* name;
        double endX;
        bool edited;
    };
    for (const Case c :
        { Case { "back onto its start", 0.5, false }, Case { "ended elsewhere", 0.6, true } }) {
        SCOPED_TRACE(c.name);
        CanvasFixture f;
        const QString player = f.placePlayer(0.5, 0.5);
        f.select({ player });
        // The totals are taken after placing and selecting, so what is added later comes from the
        // drag alone.
        const int edits = f.live->editCount();
        const int saves = f.live->scheduledSaves;
        const bool couldUndo = f.doc->component()->canUndo();
        f.haptics.clear();
        Gesture g { f };
        g.start(0.5, 0.5);
        // The finger really leaves the start, also sideways, and returns by another point. The
        // unchanged case therefore covers a drag that moved the object on its way.
        g.to(0.6, 0.55);
        g.to(0.55, 0.5);
        g.to(c.endX, 0.5);
        g.end();
        EXPECT_NEAR(f.at(player).x(), c.endX, 1e-9);
        // Compared with the expected flag, so the same line proves an edit in one row and its
        // absence in the other.
        EXPECT_EQ(f.live->editCount() > edits, c.edited);
        EXPECT_EQ(f.live->scheduledSaves > saves, c.edited);
        EXPECT_EQ(f.doc->component()->canUndo() && !couldUndo, c.edited);
        // Stops here if nothing was recorded, since back() on an empty vector is undefined.
        ASSERT_FALSE(f.haptics.empty());
        EXPECT_EQ(f.haptics.back(), HapticKind::lightImpact);
    }
}

// ---- keys

CanvasKeyEvent key(int k, bool shift = false, bool control = false)
{
    // Shift comes before control. The remaining flags, auto-repeat and the physical bracket among
    // them, start as false, and a test sets them by hand.
    return { k, shift, control, false, false, false };
}

TEST(CanvasKeys, TheKeyMapWithReadOnlyRows)
{
    struct Case {
        CanvasKeyEvent event;
        bool readOnly;
        bool handled;
        const char* toolAfter; // nullptr: unchanged ("select")
    };
    // A key that is not handled travels on to whoever is outside the canvas, as S does with Shift
    // or Ctrl. Under read-only the player key is taken without any change of tool, while draw and
    // arrow still work.
    const Case cases[] = {
        { key(Qt::Key_P), false, true, "player" },
        { key(Qt::Key_F3), false, true, "player" },
        { key(Qt::Key_G), false, true, "polygon" },
        { key(Qt::Key_E), false, true, "measure" },
        { key(Qt::Key_S, true), false, false, nullptr },
        { key(Qt::Key_S, false, true), false, false, nullptr },
        { key(Qt::Key_F10), false, true, nullptr },
        { key(Qt::Key_P), true, true, nullptr },
        { key(Qt::Key_D), true, true, "draw" },
        { key(Qt::Key_R), true, true, "arrow" },
        { key(Qt::Key_X), false, false, nullptr },
        { key(Qt::Key_BracketLeft), false, false, nullptr },
        { key(Qt::Key_Escape), true, true, nullptr },
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        f.inputs.isReadOnly = c.readOnly;
        // Built anew because the first canvas was made before the read-only flag was set.
        f.canvas = std::make_unique<FieldEditorWidgetState>(f.container, f.inputs);
        EXPECT_EQ(f.canvas->handleKeyboardEvent(c.event), c.handled) << c.event.key;
        // The fixture starts on "select", so a row without a tool expects that one to be still
        // current.
        EXPECT_EQ(f.container.read(currentToolProvider), c.toolAfter ? c.toolAfter : "select")
            << c.event.key;
    }
}

TEST(CanvasKeys, ReadOnlyCanvasSwallowsEditsButSelectsAndClears)
{
    CanvasFixture f;
    const QString a = f.placePlayer(0.5, 0.5);
    const QString b = f.placePlayer(0.6, 0.5, "2");
    f.inputs.isReadOnly = true;
    f.canvas = std::make_unique<FieldEditorWidgetState>(f.container, f.inputs);
    // Selecting all changes no object, so it works on a read-only canvas too.
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_A, false, true)));
    EXPECT_EQ(f.container.read(selectionManagerProvider)->selectedObjectIds().size(), 2u);
    // The next three keys report that they were handled although nothing happens. If they reported
    // false, an outer handler could still act on them.
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_Delete)));
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_Right)));
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_Z, false, true)));
    EXPECT_TRUE(f.states->getObjectState(a) && f.states->getObjectState(b));
    // Compared exactly, as the arrow key must not have written a state at all.
    EXPECT_EQ(f.at(a), Position(0.5, 0.5));
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_Escape)));
    EXPECT_TRUE(f.container.read(selectionManagerProvider)->selectedObjectIds().empty());
}

TEST(CanvasKeys, NudgesMoveInScreenDirectionsOnceAPressAndClampAtTheEdge)
{
    CanvasFixture f;
    const QString edge = f.placePlayer(1.0, 0.5);
    const QString inner = f.placePlayer(0.5, 0.5, "2");
    f.select({ edge, inner });
    // A held key sends repeats, and these are refused, so one press gives one nudge and one undo
    // step.
    CanvasKeyEvent repeat = key(Qt::Key_Right);
    repeat.isAutoRepeat = true;
    EXPECT_FALSE(f.canvas->handleKeyboardEvent(repeat));
    EXPECT_EQ(f.at(inner), Position(0.5, 0.5));
    // With Shift the step is 0.02: the inner player goes from 0.5 to 0.52, while the one at x =
    // 1.0 is already at the edge and stays.
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_Right, true)));
    EXPECT_EQ(f.at(edge).x(), 1.0);
    EXPECT_NEAR(f.at(inner).x(), 0.52, 1e-12);
    // Two objects moved by one press form a single undo step.
    EXPECT_TRUE(f.doc->undoDescriptions().back().contains("Batch: Nudged 2 objects"));
    // With the view turned a quarter, "up" on screen is along the field's x.
    f.container.read(transformManagerProvider)->setRotation(90, false);
    f.select({ inner });
    // The plain step is 0.005, here towards smaller x: 0.52 becomes 0.515. The looser tolerance
    // leaves room for the angle being about 0.0000037 rad past a quarter turn.
    f.canvas->handleKeyboardEvent(key(Qt::Key_Up));
    // The allowed quarter turn is 1.5708 rad, a little more than pi / 2.
    EXPECT_NEAR(f.at(inner).x(), 0.515, 1e-6);
    EXPECT_NEAR(f.at(inner).y(), 0.5, 1e-6);
    // A nudge of one object is recorded as a plain move and not as a batch.
    EXPECT_EQ(f.doc->undoDescriptions().back().left(11), "objectMove:");
}

TEST(CanvasKeys, ANudgeMarksThePlayEditedAndArmsTheAutosave)
{
    CanvasFixture f;
    const QString a = f.placePlayer(0.3, 0.5);
    const QString b = f.placePlayer(0.6, 0.5, "2");
    // One object and a batch of two take different recording paths; both are edits.
    for (const std::vector<QString>& selection : { std::vector<QString> { a }, { a, b } }) {
        f.select(selection);
        // Counting starts again for each selection, so the second round does not include the first
        // one's edit.
        f.doc->startCounting();
        EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_Down)));
        // Exactly one, also for two objects: the batch marks the play once and not once for each
        // object.
        EXPECT_EQ(f.doc->edits(), 1) << selection.size();
        EXPECT_EQ(f.doc->scheduledSaves(), 1) << selection.size();
    }
    // Nothing moves without a selection, so nothing is owed.
    f.select({});
    f.doc->startCounting();
    f.canvas->handleKeyboardEvent(key(Qt::Key_Down));
    EXPECT_EQ(f.doc->scheduledSaves(), 0);
}

TEST(CanvasKeys, BracketsTurnTheSelectionAndTravelOnWithoutOne)
{
    CanvasFixture f;
    // Nothing is selected yet, so there is nothing to turn and the key is left to others.
    EXPECT_FALSE(f.canvas->handleKeyboardEvent(key(Qt::Key_BracketRight)));
    const QString player = f.placePlayer(0.5, 0.5);
    f.select({ player });
    CanvasKeyEvent physical = key(Qt::Key_ssharp); // what another layout types there
    // The physical position of the key decides here, as the key code itself is no bracket. That
    // keeps the shortcut usable on layouts that print another character there.
    physical.atRightBracket = true;
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(physical));
    EXPECT_NEAR(f.states->getObjectState(player)->rotation(), std::numbers::pi / 12, 1e-9);
    // With Shift the turn is a quarter: 15 - 90 = -75 degrees, which is stored as 285, so a facing
    // does not go negative.
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_BracketLeft, true)));
    EXPECT_NEAR(f.states->getObjectState(player)->rotation(),
        2 * std::numbers::pi + std::numbers::pi / 12 - std::numbers::pi / 2, 1e-9);
}

TEST(CanvasKeys, ATurnWakesWhatWatchesTheStates)
{
    CanvasFixture f;
    const QString player = f.placePlayer(0.5, 0.5);
    f.select({ player });
    int wakes = 0;
    // The subscription is kept in a variable because the listener lives as long as it does.
    const auto watching
        = f.container.listen(objectStateManagerProvider, [&](auto&&, auto&&) { ++wakes; });
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_BracketRight)));
    // At least one wake is asked for, so the test does not tie the turn to an exact number of
    // notifications.
    EXPECT_GE(wakes, 1) << "a panel showing the facing must hear of the turn";
}

TEST(CanvasKeys, DeleteTakesObjectsOutOfEveryKeyframeAndRecordsEachOnesStates)
{
    CanvasFixture f;
    const QString a = f.placePlayer(0.3, 0.5);
    const QString b = f.placePlayer(0.6, 0.5, "2");
    // Gives the second keyframe its own position, 0.35 against 0.3 in the first, so the record can
    // be checked for both.
    f.store->updateSingleObjectState(
        QStringLiteral("main"), 1, a, ObjectState::atPosition({ 0.35, 0.5 }));
    f.select({ a });
    EXPECT_TRUE(f.canvas->handleKeyboardEvent(key(Qt::Key_Delete, true)));
    for (const FrameData& frame : f.store->getResolvedFrames(QStringLiteral("main")))
        EXPECT_FALSE(frame.objectStates().contains(a));
    EXPECT_FALSE((*f.doc->map())["objects"].contains(a.toStdString()));
    // Copied out of the returned optional, so it stays valid while later keys change the history.
    const HistoryAction single = *f.doc->component()->peekUndoAction();
    EXPECT_EQ(single.type(), HistoryActionType::objectDelete);
    const Json frames = single.previousState().json()["frameStates"];
    // An assertion and not a mere expectation, because the next lines index the second entry.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1]["frameNumber"], 1);
    // 0.35 is the second keyframe's own value. A record that repeated the first keyframe's state
    // would read 0.3, and undo would put the player in the wrong place.
    EXPECT_EQ(frames[1]["state"]["position"]["x"], 0.35);
    EXPECT_TRUE(f.container.read(selectionManagerProvider)->selectedObjectIds().empty());

    const QString c = f.placePlayer(0.7, 0.5, "3");
    f.select({ b, c });
    // Backspace deletes just as Delete does. Two objects go into one batch, so one undo brings
    // both back.
    f.canvas->handleKeyboardEvent(key(Qt::Key_Backspace));
    EXPECT_TRUE(f.doc->undoDescriptions().back().contains("Batch: Deleted 2 selected objects"));
    EXPECT_FALSE(f.states->getObjectState(b));
    EXPECT_FALSE(f.states->getObjectState(c));
}

TEST(CanvasKeys, ToolSwitchDropsTheUnfinishedWorkOfTheToolLeft)
{
    CanvasFixture f;
    f.tool("draw");
    Gesture g { f };
    g.start(0.5, 0.5);
    g.to(0.55, 0.5);
    ASSERT_TRUE(f.canvas->fields().isDrawing);
    // D picks the draw tool that is already in use, and the stroke is still dropped. The gesture
    // has not been ended, so it is the key and not the release that clears it.
    f.canvas->handleKeyboardEvent(key(Qt::Key_D));
    EXPECT_FALSE(f.canvas->fields().isDrawing);
    // Escape while a polygon is half drawn keeps the selection and the polygon tool.
    const QString player = f.placePlayer(0.2, 0.2);
    f.tool("polygon");
    f.select({ player });
    // The half-drawn polygon is set directly into the canvas's fields, which spares the test the
    // taps that would build it.
    f.canvas->mutableFields().isCreatingPolygon = true;
    f.canvas->mutableFields().polygonVertices = { { 0.4, 0.4 } };
    // Escape cancels the innermost thing first: the polygon goes, and the tool and the selection
    // remain.
    f.canvas->handleKeyboardEvent(key(Qt::Key_Escape));
    EXPECT_FALSE(f.canvas->fields().isCreatingPolygon);
    EXPECT_EQ(f.container.read(currentToolProvider), "polygon");
    EXPECT_EQ(f.container.read(selectionManagerProvider)->selectedObjectIds().size(), 1u);
}

// ---- view

TEST(CanvasView, PinchingPastTheZoomLimitHoldsTheZoomWhileThePanFollows)
{
    CanvasFixture f;
    const auto manager = f.container.read(transformManagerProvider);
    // At zoom 4 the pinch by 2 asks for 8, which is past the limit of 5.
    manager->setZoomLevel(4.0, QPointF());
    Gesture g { f };
    g.start(0.75, 0.5, 2); // 500 px right of the centre
    g.to(0.75, 0.5, false, 2, 2.0);
    EXPECT_EQ(manager->state().scale, 5.0);
    // pan = f0 + (p0 - f0) x s with f0 = (500, 0), p0 = 0.
    EXPECT_NEAR(manager->state().panOffset.x(), 500 - 500 * 2.0, 1e-9);
    // A scale within 0.001 of 1 only pans, and only by more than half a pixel.
    g.to(0.75, 0.5, false, 2, 1.0005);
    const QPointF before = manager->state().panOffset;
    // 0.4 px is under the half pixel that a pan needs, so the view must stay exactly where it was.
    g.to(0.75 + 0.4 / 2000, 0.5, false, 2, 1.0005);
    EXPECT_EQ(manager->state().panOffset, before);
    g.to(0.75 + 1.4 / 2000, 0.5, false, 2, 1.0005);
    // Measured from the previous update, which did not pan.
    EXPECT_NEAR(manager->state().panOffset.x() - before.x(), 1.0, 1e-9);
    g.end();
}

TEST(CanvasView, InitialZoomFitsANewPlayAndKeepsARestoredOrTouchedView)
{
    struct Case {
        const char* name;
        double zoom;
        bool restored;
        bool laidOutBefore; // a first layout saw another canvas size
        double expected;
    };
    // View 1000 x 700 and a 2000 x 1400 canvas: the fit is 0.5, the initial zoom 0.45.
    const Case cases[] = {
        { "new play", 1.0, false, false, 0.45 },
        { "restored view", 1.0, true, false, 1.0 },
        { "zoom 1.005 is untouched", 1.005, false, true, 0.45 },
        { "zoom 1.02 stays", 1.02, false, true, 1.02 },
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        f.inputs.activityId = QStringLiteral("rugby");
        f.canvas = std::make_unique<FieldEditorWidgetState>(f.container, f.inputs);
        const auto manager = f.container.read(transformManagerProvider);
        // A view restored from earlier is kept even at zoom 1, which would otherwise look like an
        // untouched one.
        if (c.restored)
            manager->markViewportRestored();
        manager->setZoomLevel(c.zoom, QPointF());
        if (c.laidOutBefore) {
            // A first layout with a square canvas, so the call below meets a changed canvas size
            // and has to decide again.
            f.canvas->setInitialZoomForFixedScale({ 1000, 700 }, { 1000, 1000 });
            f.scheduler.runFrame();
        }
        f.canvas->setInitialZoomForFixedScale({ 1000, 700 }, { 2000, 1400 });
        // The zoom is read after a frame has run on the virtual clock, not straight after the
        // call.
        f.scheduler.runFrame();
        EXPECT_NEAR(manager->state().scale, c.expected, 1e-9) << c.name;
    }
}

TEST(CanvasView, WheelZoomStepsAndLimits)
{
    CanvasFixture f;
    const auto manager = f.container.read(transformManagerProvider);
    // A positive scroll zooms out by a tenth, from 1 to 0.9.
    f.canvas->handlePointerSignal(f.screen(0.5, 0.5), 20.0);
    EXPECT_NEAR(manager->state().scale, 0.9, 1e-12);
    f.canvas->handlePointerSignal(f.screen(0.5, 0.5), 0.0); // horizontal scroll
    EXPECT_NEAR(manager->state().scale, 0.9, 1e-12);
    // Two signals but one report: the horizontal scroll changed no zoom and so told the tutorial
    // nothing.
    EXPECT_EQ(f.tutorial, std::vector<QString> { "viewportZoomed" });
    manager->setZoomLevel(5.0, QPointF());
    // Zooming in at the upper limit leaves the zoom at 5, and with no change there is no second
    // report.
    f.canvas->handlePointerSignal(f.screen(0.5, 0.5), -20.0);
    EXPECT_EQ(manager->state().scale, 5.0);
    EXPECT_EQ(f.tutorial.size(), 1u);
    f.container.notifier(isViewLockedProvider)->toggle();
    // Zooming out from 5 would be possible, so a zoom that stays at 5 shows the lock at work and
    // not the limit.
    f.canvas->handlePointerSignal(f.screen(0.5, 0.5), 20.0);
    EXPECT_EQ(manager->state().scale, 5.0);
}

TEST(CanvasView, SecondaryPanTakesTheSecondaryButtonAlone)
{
    CanvasFixture f;
    const auto manager = f.container.read(transformManagerProvider);
    const auto move = [&](Qt::MouseButtons buttons, QPointF to) {
        f.canvas->handlePointerMove({ to, buttons, f.scheduler.now() });
    };
    // With both buttons down the movement belongs to neither pan, so the view must not move.
    f.canvas->handlePointerDown(
        { { 100, 100 }, Qt::LeftButton | Qt::RightButton, f.scheduler.now() });
    move(Qt::LeftButton | Qt::RightButton, { 150, 100 });
    EXPECT_EQ(manager->state().panOffset, QPointF());
    f.canvas->handlePointerUp({ { 150, 100 }, Qt::NoButton, f.scheduler.now() });
    f.canvas->handlePointerDown({ { 100, 100 }, Qt::RightButton, f.scheduler.now() });
    move(Qt::RightButton, { 160, 90 });
    // From (100, 100) to (160, 90) the pan follows the pointer pixel for pixel.
    EXPECT_EQ(manager->state().panOffset, QPointF(60, -10));
    // The left button joins during the pan. The 40 px moved after that are not added.
    move(Qt::LeftButton | Qt::RightButton, { 200, 90 });
    EXPECT_EQ(manager->state().panOffset, QPointF(60, -10));
    f.canvas->handlePointerUp({ { 160, 90 }, Qt::NoButton, f.scheduler.now() });
    EXPECT_FALSE(f.canvas->fields().isSecondaryButtonDown);
}

// ---- reactions

TEST(CanvasReactions, PlaybackRunsATickerThatHoldsTheAutosave)
{
    CanvasFixture f;
    // Attached first, and the queue drained, so that work queued by attaching is done before
    // repaints are counted.
    f.canvas->attach();
    drainMicrotasks();
    int repaints = 0;
    f.canvas->setRepaintCallback([&] { ++repaints; });
    // The change is passed to the canvas directly, so the ticker is tested without a running
    // timeline.
    f.canvas->playbackStateChanged(TimelinePlaybackState::playing);
    EXPECT_TRUE(f.canvas->isPlaybackTickerRunning());
    EXPECT_EQ(f.doc->activeCalls(), 1);
    f.scheduler.advance(100ms);
    // A lower bound for 100 ms, so the test does not depend on the ticker's exact rate.
    EXPECT_GE(repaints, 5);
    f.canvas->playbackStateChanged(TimelinePlaybackState::stopped);
    EXPECT_FALSE(f.canvas->isPlaybackTickerRunning());
    // The animated positions must go when playback stops, or the canvas would keep showing them
    // over the keyframe's own.
    EXPECT_FALSE(f.canvas->animatedStates());
    // One idle call answers the one active call, so the autosave does not stay held after
    // playback.
    EXPECT_EQ(f.doc->idleCalls(), 1);
}

TEST(CanvasReactions, PlaybackHighlightsTheSelectionItTookAway)
{
    CanvasFixture f;
    f.canvas->attach();
    const QString a = f.placePlayer(0.3, 0.5);
    const QString b = f.placePlayer(0.6, 0.5, "2");
    f.placePlayer(0.8, 0.5, "3");
    // Selected in the reverse of the order they were placed, which lets the check below tell
    // selection order from document order.
    f.select({ b, a });
    // Without playback there is no list at all, which differs from an empty one.
    EXPECT_FALSE(f.canvas->painterInputs().playbackHighlightIds);
    const auto timeline = f.container.notifier(timelineControllerProvider);
    timeline->play();
    drainMicrotasks();
    // Stops the test if playback did not start, since the checks after it would then describe an
    // idle canvas.
    ASSERT_EQ(f.container.read(timelineControllerProvider).playbackState(),
        TimelinePlaybackState::playing);
    // Playback clears the real selection, so the highlight has to come from a copy taken before
    // that.
    EXPECT_TRUE(f.container.read(selectionManagerProvider)->selectedObjectIds().empty());
    const auto highlighted = f.canvas->painterInputs().playbackHighlightIds;
    ASSERT_TRUE(highlighted);
    EXPECT_EQ(std::vector<QString>(highlighted->begin(), highlighted->end()),
        (std::vector<QString> { b, a }));
    timeline->stop();
    drainMicrotasks();
    EXPECT_FALSE(f.canvas->painterInputs().playbackHighlightIds);
}

TEST(CanvasReactions, ToolChangesAndFrameTimes)
{
    CanvasFixture f;
    f.canvas->attach();
    const QString player = f.placePlayer(0.5, 0.5);
    f.select({ player });
    // Multi-select works on the selection and so keeps it, whereas a tool that places objects
    // clears it.
    f.tool("multi_select");
    EXPECT_EQ(f.container.read(selectionManagerProvider)->selectedObjectIds().size(), 1u);
    f.tool("player");
    EXPECT_TRUE(f.container.read(selectionManagerProvider)->selectedObjectIds().empty());

    EXPECT_EQ(f.canvas->getPerformanceMode(), RenderingQuality::high);
    // Frame times are given in milliseconds: one of 18 already lowers the quality a step, and a
    // following 30 lowers it again.
    f.canvas->recordFrameTime(18);
    EXPECT_EQ(f.canvas->getPerformanceMode(), RenderingQuality::medium);
    f.canvas->recordFrameTime(30);
    EXPECT_EQ(f.canvas->getPerformanceMode(), RenderingQuality::low);
    f.scheduler.advance(1000ms);
    // The analysis empties the list each second.
    EXPECT_EQ(f.canvas->getPerformanceMode(), RenderingQuality::high);
}

TEST(CanvasReactions, AnotherPlayRestoresTheCountersOnce)
{
    CanvasFixture f;
    int ready = 0;
    // Set before the canvas is rebuilt and attached, so the very first report is counted.
    f.inputs.onReady = [&] { ++ready; };
    f.canvas = std::make_unique<FieldEditorWidgetState>(f.container, f.inputs);
    f.canvas->attach();
    drainMicrotasks();
    EXPECT_EQ(ready, 1);
    Json play = *f.doc->map();
    play["id"] = "strategy_other";
    // The key is the colour as a decimal string, as JSON keys are text: 4280391411 is 0xFF2196F3,
    // the colour placePlayer gives its players.
    play["metadata"] = parseJson(R"({"nextJerseyNumberByColor":{"4280391411":8}})");
    f.doc->setMap(play);
    drainMicrotasks();
    // The new id marks another play, so the canvas restores its counters and reports ready a
    // second time.
    EXPECT_EQ(ready, 2);
    EXPECT_EQ(f.canvas->getNextJerseyNumber(4280391411), "8");
    // The same play again (an edit): nothing is restored.
    play["name"] = "Renamed";
    // The id is unchanged, so this counts as an edit. Restoring here would throw away counters
    // advanced since the play was opened.
    f.doc->setMap(play);
    drainMicrotasks();
    EXPECT_EQ(ready, 2);
}

} // namespace
} // namespace velmora
