// The canvas widget offscreen with hand-built Qt events on a virtual clock.

#include "presentation/field_editor/canvas_fixture.h"

#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "presentation/field_editor/viewport_controller.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// The fixture's play in a 2000 x 1400 canvas widget: a field position (x, y) sits at widget
// point (2000 x, 1400 y) at zoom 1.
struct WidgetFixture : test::CanvasFixture {
    WidgetFixture()
    {
        widget = std::make_unique<FieldEditorWidget>(container, inputs);
        widget->resize(2000, 1400);
        widget->show();
        // A new viewport controller resets the view after its first frame.
        container.read(viewportControllerProvider);
        settle();
        // The layout's initial zoom only runs for canvases given an activity; keep zoom 1.
        container.read(transformManagerProvider)->resetTransform();
    }
    void settle()
    {
        drainMicrotasks();
        scheduler.runFrame();
        drainMicrotasks();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(widget.get(), &event);
        settle();
    }
    void mouseDrag(QPointF from, QPointF to, int steps = 4)
    {
        scheduler.advance(100ms);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::NoButton,
                Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    bool key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, k, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(widget.get(), &event);
        settle();
        return event.isAccepted();
    }
    void wheel(QPointF at, QPoint angleDelta)
    {
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget.get(), &event);
        settle();
    }
    void touch(QEvent::Type type, const QList<QEventPoint>& points)
    {
        QTouchEvent event(type, touchScreen(), Qt::NoModifier, points);
        QApplication::sendEvent(widget.get(), &event);
        settle();
    }
    static const QPointingDevice* touchScreen()
    {
        static const QPointingDevice device(QStringLiteral("canvas test touch"), 42,
            QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
            QInputDevice::Capability::Position, 10, 0);
        return &device;
    }
    // A touch point at widget point `at`.
    QEventPoint finger(int id, QEventPoint::State state, QPointF at) const
    {
        return QEventPoint(id, state, at, widget->mapToGlobal(at));
    }
    double zoom() { return container.read(transformManagerProvider)->state().scale; }

    std::unique_ptr<FieldEditorWidget> widget;
};

TEST(FieldEditorWidget, DraggingThreePlayersAndALinkedBallIsOneBatchThatCtrlZUndoes)
{
    WidgetFixture f;
    const QString a = f.placePlayer(0.3, 0.5, "1");
    const QString b = f.placePlayer(0.4, 0.5, "2");
    const QString c = f.placePlayer(0.5, 0.5, "3");
    const QString ball = f.placeBall(0.31, 0.5);
    f.link(ball, a);
    f.select({ a, b, c });
    const std::size_t before = f.doc->component()->globalStack().undoQueue().size();
    f.mouseDrag(f.screen(0.4, 0.5), f.screen(0.4, 0.6));
    EXPECT_NEAR(f.at(a).y(), 0.6, 1e-9);
    EXPECT_NEAR(f.at(b).y(), 0.6, 1e-9);
    EXPECT_NEAR(f.at(c).y(), 0.6, 1e-9);
    EXPECT_NEAR(f.at(ball).y(), 0.6, 1e-9);
    EXPECT_EQ(f.container.read(magnetismControllerProvider)->getLink(ball)->playerId(), a);
    EXPECT_EQ(f.doc->component()->globalStack().undoQueue().size(), before + 1);
    EXPECT_TRUE(
        f.doc->undoDescriptions().back().contains(QStringLiteral("Moved 3 selected objects")));
    EXPECT_EQ(f.doc->activeCalls(), f.doc->idleCalls());

    EXPECT_TRUE(f.key(Qt::Key_Z, Qt::ControlModifier));
    for (int i = 0; i < 20; ++i) {
        f.scheduler.advance(100ms);
        f.settle();
    }
    EXPECT_NEAR(f.at(a).y(), 0.5, 1e-9);
    EXPECT_NEAR(f.at(b).y(), 0.5, 1e-9);
    EXPECT_NEAR(f.at(c).y(), 0.5, 1e-9);
}

TEST(FieldEditorWidget, WheelDownZoomsOutAndUpZoomsIn)
{
    WidgetFixture f;
    f.wheel(f.screen(0.5, 0.5), QPoint(0, -120)); // towards the user: scrolling down
    EXPECT_NEAR(f.zoom(), 0.9, 1e-12);
    f.wheel(f.screen(0.5, 0.5), QPoint(0, 120));
    EXPECT_NEAR(f.zoom(), 0.99, 1e-12);
    f.wheel(f.screen(0.5, 0.5), QPoint(120, 0)); // sideways: nothing
    EXPECT_NEAR(f.zoom(), 0.99, 1e-12);
    EXPECT_EQ(wheelScrollDelta(QWheelEvent(QPointF(), QPointF(), QPoint(0, -7), QPoint(0, -120),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false)),
        QPointF(0, 7));
}

TEST(FieldEditorWidget, AGestureCutShortStillReleasesTheAutosave)
{
    const std::pair<const char*, std::function<void(WidgetFixture&)>> interruptions[] = {
        { "focus lost",
            [](WidgetFixture& f) {
                QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
                QApplication::sendEvent(f.widget.get(), &out);
            } },
        { "window deactivated",
            [](WidgetFixture& f) {
                QEvent change(QEvent::ActivationChange);
                QApplication::sendEvent(f.widget.get(), &change);
            } },
        { "hidden", [](WidgetFixture& f) { f.widget->hide(); } },
        { "destroyed", [](WidgetFixture& f) { f.widget.reset(); } },
        { "touch cancelled", [](WidgetFixture& f) { f.touch(QEvent::TouchCancel, {}); } },
    };
    for (const auto& [name, interrupt] : interruptions) {
        WidgetFixture f;
        f.tool("area");
        f.mouse(QEvent::MouseButtonPress, f.screen(0.3, 0.3), Qt::LeftButton, Qt::LeftButton);
        f.mouse(QEvent::MouseMove, f.screen(0.4, 0.4), Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(f.widget->isGestureActive()) << name;
        EXPECT_EQ(f.doc->activeCalls(), f.doc->idleCalls() + 1) << name;
        interrupt(f);
        f.settle();
        EXPECT_EQ(f.doc->activeCalls(), f.doc->idleCalls()) << name;
        if (f.widget) {
            EXPECT_FALSE(f.widget->isGestureActive()) << name;
        }
    }
}

TEST(FieldEditorWidget, TwoFingersPinchAndOneFingerDrags)
{
    WidgetFixture f;
    const QPointF left = f.screen(0.4, 0.5);
    const QPointF right = f.screen(0.6, 0.5);
    f.touch(QEvent::TouchBegin,
        { f.finger(1, QEventPoint::Pressed, left), f.finger(2, QEventPoint::Pressed, right) });
    f.touch(QEvent::TouchUpdate,
        { f.finger(1, QEventPoint::Updated, left - QPointF(200, 0)),
            f.finger(2, QEventPoint::Updated, right + QPointF(200, 0)) });
    EXPECT_NEAR(f.zoom(), 2.0, 1e-9);
    f.touch(QEvent::TouchEnd,
        { f.finger(1, QEventPoint::Released, left - QPointF(200, 0)),
            f.finger(2, QEventPoint::Released, right + QPointF(200, 0)) });
    EXPECT_FALSE(f.widget->isGestureActive());
    EXPECT_EQ(f.doc->activeCalls(), f.doc->idleCalls());

    // One finger moves a selected player once past the touch slop.
    const QString player = f.placePlayer(0.5, 0.5);
    f.container.read(transformManagerProvider)->resetTransform();
    f.select({ player });
    f.scheduler.advance(100ms);
    const QPointF at = f.screen(0.5, 0.5);
    f.touch(QEvent::TouchBegin, { f.finger(3, QEventPoint::Pressed, at) });
    f.touch(QEvent::TouchUpdate, { f.finger(3, QEventPoint::Updated, at + QPointF(10, 0)) });
    EXPECT_EQ(f.at(player), Position(0.5, 0.5));
    f.touch(QEvent::TouchUpdate, { f.finger(3, QEventPoint::Updated, at + QPointF(200, 0)) });
    f.touch(QEvent::TouchEnd, { f.finger(3, QEventPoint::Released, at + QPointF(200, 0)) });
    EXPECT_NEAR(f.at(player).x(), 0.6, 1e-9);
}

TEST(FieldEditorWidget, KeysThatAreNotTakenTravelOn)
{
    WidgetFixture f;
    const QString player = f.placePlayer(0.5, 0.5);
    EXPECT_FALSE(f.key(Qt::Key_BracketLeft)); // nothing selected
    EXPECT_FALSE(f.key(Qt::Key_X));
    f.select({ player });
    EXPECT_FALSE(f.key(Qt::Key_Right, Qt::NoModifier, true)); // auto-repeat
    EXPECT_EQ(f.at(player), Position(0.5, 0.5));
    EXPECT_TRUE(f.key(Qt::Key_Right));
    EXPECT_NEAR(f.at(player).x(), 0.505, 1e-12);
    EXPECT_TRUE(f.key(Qt::Key_P));
    EXPECT_EQ(f.container.read(currentToolProvider), "player");
}

TEST(FieldEditorWidget, SecondaryButtonPansAndTheChordDoesNot)
{
    WidgetFixture f;
    const auto pan = [&] { return f.container.read(transformManagerProvider)->state().panOffset; };
    f.mouse(QEvent::MouseButtonPress, { 100, 100 }, Qt::RightButton, Qt::RightButton);
    f.mouse(QEvent::MouseMove, { 180, 140 }, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(pan(), QPointF(80, 40));
    f.mouse(QEvent::MouseButtonRelease, { 180, 140 }, Qt::RightButton, Qt::NoButton);
    f.mouse(
        QEvent::MouseButtonPress, { 100, 100 }, Qt::RightButton, Qt::RightButton | Qt::LeftButton);
    f.mouse(QEvent::MouseMove, { 300, 100 }, Qt::NoButton, Qt::RightButton | Qt::LeftButton);
    EXPECT_EQ(pan(), QPointF(80, 40));
}

TEST(FieldEditorWidget, PaintsTheFieldAndTheObjectsIntoAnImage)
{
    WidgetFixture f;
    f.container.read(transformManagerProvider)->setZoomLevel(0.5, QPointF());
    QImage empty(f.widget->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&empty);
        f.widget->paintCanvas(painter);
    }
    // The field covers the centre; the corners show the backdrop.
    EXPECT_NE(empty.pixel(1000, 700), empty.pixel(2, 2));
    f.placePlayer(0.5, 0.5);
    QImage withPlayer(f.widget->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&withPlayer);
        f.widget->paintCanvas(painter);
    }
    EXPECT_NE(withPlayer.pixel(1000, 700), empty.pixel(1000, 700));
}

} // namespace
} // namespace velmora
