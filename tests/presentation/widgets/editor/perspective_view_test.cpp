/*
 * Checks the first-person view of the field in two layers. The first group calls the gesture
 * functions directly, with plain numbers for dragging, zooming, camera placement and tap hits. The
 * second sends Qt events to a real widget whose state lives in a provider container, and reads
 * back that state and the painter's camera. Scheduled work runs on a virtual scheduler: taps,
 * frames and playback ticks take effect only when a test advances it or runs a frame.
 */
#include "presentation/widgets/field_editor/perspective_view_widget.h"

#include "presentation/field_editor/live_document.h"

#include "domain/document/live_document.h"
#include "presentation/painters/perspective/perspective_view_painter.h"

#include "domain/editor/object_state_manager.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/provider_container.h"
#include "support/mouse_input.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

constexpr double pi = std::numbers::pi;

// At a 90 degree field of view, 100 pixels to the right change the yaw by -0.5 and 100 pixels down
// change the pitch by 0.3. Yaw grows with the field of view: 120 degrees is 4/3 of 90, and 0.5 *
// 4/3 = 0.6667. That value is rounded, hence the looser tolerance.
TEST(PerspectiveGestures, DragLooksAroundScaledByTheFieldOfView)
{
    struct Case {
        double fov;
        double dx;
        double dy;
        double yaw;
        double pitch;
    };
    const Case cases[] = { { pi / 2, 100, 0, -0.5, 0 }, { 2 * pi / 3, 100, 0, -0.6667, 0 },
        { pi / 2, 0, 100, 0, 0.3 } };
    for (const Case& c : cases) {
        const auto [yaw, pitch] = PerspectiveViewGestures::lookChangeForDrag(c.fov, c.dx, c.dy);
        EXPECT_NEAR(yaw, c.yaw, 1e-4);
        EXPECT_NEAR(pitch, c.pitch, 1e-12);
    }
}

TEST(PerspectiveGestures, FiveWheelStepsDownFromNinetyDegrees)
{
    double fov = pi / 2;
    // Each result is fed into the next step, so the steps compound. From 90 to 114.9 degrees in
    // five steps is about 5 percent per step.
    for (int i = 0; i < 5; ++i)
        fov = PerspectiveViewGestures::fovForScroll(fov, 1);
    EXPECT_NEAR(fov * 180 / pi, 114.9, 0.05);
    // A horizontal-only scroll narrows.
    EXPECT_LT(PerspectiveViewGestures::fovForScroll(pi / 2, 0), pi / 2);
    // Spreading the fingers zooms in.
    EXPECT_DOUBLE_EQ(PerspectiveViewGestures::fovForPinch(pi / 2, 2), pi / 4);
}

TEST(PerspectiveGestures, CameraStandsInTheViewpointsEyes)
{
    FieldConfiguration::Fields fields;
    fields.length = 100;
    fields.width = 70;
    fields.pixelsPerMeter = 20;
    const FieldConfiguration field(fields);
    struct Case {
        const char* custom;
        double eyeHeight;
    };
    // The default eye height is 1.7. Being in the air raises it to 3.2, and being halfway to the
    // ground lowers it to 1.105, which is 0.65 of the default.
    for (const Case c : { Case { R"({"inAir": true})", 3.2 },
             Case { R"({"onGroundProgress": 0.5})", 1.105 }, Case { R"({})", 1.7 } }) {
        const ObjectState state = ObjectState::atPosition({ 0.3, 0.4 })
                                      .copyWith({ .rotation = 0.7,
                                          .customProperties = JsonMap(Json::parse(c.custom)) });
        PerspectiveViewState view;
        view.lookOffsetYaw = 0.1;
        const PerspectiveCamera camera
            = PerspectiveViewGestures::cameraFor(view, "p", state, field);
        EXPECT_NEAR(camera.eyeHeight, c.eyeHeight, 1e-12) << c.custom;
        EXPECT_EQ(camera.eyePosition, Position(0.3, 0.4));
        // The player's rotation and the look offset stay separate fields of the camera. If the
        // offset were already added to yaw, this would read 0.8.
        EXPECT_EQ(camera.yaw, 0.7);
        EXPECT_EQ(camera.lookOffsetYaw, 0.1);
        // Positions are fractions of the field, so one unit along x is its full length of 100 m
        // and one along y its width of 70 m.
        EXPECT_EQ(camera.metersPerUnitX, 100);
        EXPECT_EQ(camera.metersPerUnitY, 70);
    }
}

StrategyObject player(const QString& id)
{
    return StrategyObject(
        StrategyObject::Fields { .id = id, .name = id, .type = StrategyObjectType::player });
}

// The hit radius grows with the player's size on screen but does not fall below 24 pixels, so that
// a player far away can still be tapped.
TEST(PerspectiveGestures, TapHitsWithinTwentyFourPixelsOfADistantPlayer)
{
    PerspectiveCamera camera;
    camera.eyePosition = Position(0.5, 0.5);
    camera.fov = pi / 2;
    camera.metersPerUnitX = 100;
    camera.metersPerUnitY = 70;
    camera.viewpointPlayerId = "me";
    const QSizeF size(800, 600);
    // 400 m ahead: 400 / depth is about 1 px per metre, so the hit radius is 24.
    const Position far { 4.5, 0.5 };
    const auto projected = camera.projectToScreen(far, size);
    ASSERT_TRUE(projected && projected->isVisible);
    // Confirms that the minimum is what is being tested. If 15 times the scale reached 24, the
    // size-based radius would decide and the 20 and 30 pixel offsets would mean something else.
    ASSERT_LT(15 * projected->scale, 24);
    const std::vector<StrategyObject> objects { player("me"), player("far") };
    const auto stateOf = [&](const QString& id) -> std::optional<ObjectState> {
        return ObjectState::atPosition(id == "me" ? camera.eyePosition : far);
    };
    const QPointF at = projected->screen;
    EXPECT_EQ(
        PerspectiveViewGestures::playerAtTap(at + QPointF(20, 0), size, camera, objects, stateOf),
        "far");
    EXPECT_FALSE(
        PerspectiveViewGestures::playerAtTap(at + QPointF(30, 0), size, camera, objects, stateOf));
    // Uses the exact projected point, so only the invalid size can be the reason for finding
    // nobody.
    EXPECT_FALSE(PerspectiveViewGestures::playerAtTap(at, QSizeF(), camera, objects, stateOf));

    // Two players at the same spot: the first in document order wins; the viewpoint never does.
    const std::vector<StrategyObject> twins { player("me"), player("a"), player("b") };
    const auto same = [&](const QString& id) -> std::optional<ObjectState> {
        return ObjectState::atPosition(id == "me" ? camera.eyePosition : far);
    };
    EXPECT_EQ(PerspectiveViewGestures::playerAtTap(at, size, camera, twins, same), "a");
}

// The view in a container with a rugby play of one player seen from another.
struct PerspectiveViewFixture {
    // Leaves the view enabled and looking out of "me", with "other" at the same y and 0.3 of the
    // field's length away. The strategy goes in before the object states, and the viewpoint is
    // chosen before the view is switched on, so it is not enabled without a player to look from.
    // toggleEnabled() flips the flag and so relies on the view starting off.
    PerspectiveViewFixture()
    {
        // Other suites of this executable may have registered the sports already.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        Json play = Json::object();
        play["activityId"] = "rugby";
        Json objects = Json::object();
        for (const char* id : { "me", "other" })
            objects[id] = player(id).toJson();
        play["objects"] = objects;
        container.notifier(currentStrategyProvider)->updateStrategy(play, true);
        states()->setObjectState("me", ObjectState::atPosition({ 0.3, 0.5 }));
        states()->setObjectState("other", ObjectState::atPosition({ 0.6, 0.5 }));
        view = std::make_unique<PerspectiveViewWidget>(container);
        view->resize(800, 600);
        auto n = container.notifier(perspectiveViewProvider);
        n->setViewpointPlayer(QString("me"));
        n->toggleEnabled();
        settle();
    }
    // The widget was built on the container, so it is destroyed while the container and the
    // scheduler still exist.
    ~PerspectiveViewFixture() { view.reset(); }
    std::shared_ptr<ObjectStateManagerComponent> states()
    {
        return container.read(objectStateManagerProvider);
    }
    PerspectiveViewState state() { return container.read(perspectiveViewProvider); }
    void settle() { scheduler.runFrame(); }

    // The order of these members matters. The scheduler is made current before the container and
    // the widget come into being, and destruction runs the other way round, with the scheduler
    // last.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    std::unique_ptr<PerspectiveViewWidget> view;
};

TEST(PerspectiveViewWidget, WheelDownWidensAndStopsAtHundredForty)
{
    PerspectiveViewFixture f;
    ASSERT_TRUE(f.view->painter());
    for (int i = 0; i < 5; ++i) {
        // An angle delta of -120 is one wheel notch towards the user. Each event must count as a
        // single step, so five of them land on the same 114.9 degrees as the direct calls do.
        QWheelEvent wheel(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.view.get(), &wheel);
    }
    EXPECT_NEAR(f.state().fov * 180 / pi, 114.9, 0.05);
    // At about 5 percent a step, fifteen steps would pass 180 degrees. The exact comparison
    // afterwards requires the state to hold the limit itself and not a value near it.
    for (int i = 0; i < 10; ++i) {
        QWheelEvent wheel(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.view.get(), &wheel);
    }
    EXPECT_EQ(f.state().fov, PerspectiveViewState::maxFov);
}

TEST(PerspectiveViewWidget, TapOnAnotherPlayerMovesIntoItsEyes)
{
    PerspectiveViewFixture f;
    f.settle();
    ASSERT_TRUE(f.view->painter());
    // Takes the click point from the painter's own camera, so the test follows the projection and
    // holds no fixed pixel position.
    const auto target = f.view->painter()->camera().projectToScreen({ 0.6, 0.5 }, QSizeF(800, 600));
    ASSERT_TRUE(target);
    test::click(f.view.get(), target->screen);
    // The tap waits out the double-click interval first.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Stops one millisecond short, when the tap may still turn into a double click and must not
    // have moved the viewpoint. The last millisecond then completes it.
    f.scheduler.advance(Scheduler::Milliseconds { interval - 1 });
    EXPECT_EQ(f.state().viewpointPlayerId, "me");
    f.scheduler.advance(Scheduler::Milliseconds { 1 });
    EXPECT_EQ(f.state().viewpointPlayerId, "other");
}

TEST(PerspectiveViewWidget, DoubleTapOnAPlayerResetsTheLookAndKeepsTheViewpoint)
{
    PerspectiveViewFixture f;
    ASSERT_TRUE(f.view->painter());
    const auto target = f.view->painter()->camera().projectToScreen({ 0.6, 0.5 }, QSizeF(800, 600));
    ASSERT_TRUE(target);
    // Gives both offsets a value other than zero, so that the zeros expected at the end can only
    // come from the reset.
    f.container.notifier(perspectiveViewProvider)->adjustLookOffset(0.4, 0.1);
    const QPointF at = target->screen;
    test::click(f.view.get(), at);
    f.scheduler.advance(Scheduler::Milliseconds { 100 });
    // Qt delivers the second press of a double click as MouseButtonDblClick in place of an
    // ordinary press, followed by a normal release. Both are built by hand to reproduce that
    // sequence.
    QMouseEvent second(
        QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.get(), &second);
    QApplication::sendEvent(f.view.get(), &release);
    // Runs far enough for the first click's delayed tap to fire if it were still pending. The
    // viewpoint staying on "me" shows that the double click cancelled it.
    f.scheduler.advance(Scheduler::Milliseconds { 2000 });
    EXPECT_EQ(f.state().viewpointPlayerId, "me");
    EXPECT_EQ(f.state().lookOffsetYaw, 0.0);
    EXPECT_EQ(f.state().lookOffsetPitch, 0.0);
}

TEST(PerspectiveViewWidget, LosingTheViewpointTurnsTheViewOffAfterOneFrame)
{
    PerspectiveViewFixture f;
    f.states()->removeObject("me", 0);
    // Nothing changes in the middle of the removal.
    EXPECT_TRUE(f.state().isEnabled);
    // Advancing by zero runs what is already due without letting time pass, and the frame after it
    // lets the view react to the change.
    f.scheduler.advance(Scheduler::Milliseconds { 0 });
    f.settle();
    // Compares with a default state, so the viewpoint, look offsets and field of view must be
    // reset too, not just the enabled flag.
    EXPECT_EQ(f.state(), PerspectiveViewState());
    EXPECT_FALSE(f.view->painter());
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// During playback the view rebuilds from a timer, so its camera keeps up with the moving
// viewpoint, and taps do not change whose eyes are used.
TEST(PerspectiveViewWidget, PlaybackRebuildsEvery16MsAndIgnoresTaps)
{
    PerspectiveViewFixture f;
    auto timeline = f.container.notifier(timelineControllerProvider);
    // A snapshot of the stopped timeline, used both to derive the playing state and to restore the
    // original at the end.
    const TimelineState stopped = f.container.read(timelineControllerProvider);
    timeline->setState(stopped.copyWith({ .playbackState = TimelinePlaybackState::playing }));
    // State changes reach the view through queued microtasks, so the timer check has to wait until
    // the queue is empty. The same holds after stopping.
    drainMicrotasks();
    EXPECT_TRUE(f.view->isPlaybackTimerRunning());
    // The camera follows the viewpoint's state at the next tick.
    f.states()->setObjectState("me", ObjectState::atPosition({ 0.35, 0.5 }));
    f.scheduler.advance(Scheduler::Milliseconds { 16 });
    ASSERT_TRUE(f.view->painter());
    EXPECT_EQ(f.view->painter()->camera().eyePosition, Position(0.35, 0.5));

    // Projected again with the updated camera, so the click really lands on "other". A miss would
    // leave the viewpoint alone for the wrong reason.
    const auto target = f.view->painter()->camera().projectToScreen({ 0.6, 0.5 }, QSizeF(800, 600));
    ASSERT_TRUE(target);
    test::click(f.view.get(), target->screen);
    // Waits the full double-click interval, after which the same tap on a stopped timeline would
    // have switched the viewpoint.
    f.scheduler.advance(
        Scheduler::Milliseconds { QGuiApplication::styleHints()->mouseDoubleClickInterval() });
    EXPECT_EQ(f.state().viewpointPlayerId, "me");

    timeline->setState(stopped);
    drainMicrotasks();
    EXPECT_FALSE(f.view->isPlaybackTimerRunning());
}

} // namespace
} // namespace velmora
