// The canvas widget offscreen with hand-built Qt events on a virtual clock.

#include "presentation/field_editor/canvas_fixture.h"
#include "presentation/widgets/wheel_delta.h"
#include "support/image_difference.h"

#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "domain/editor/field_projection.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/viewport_controller.h"
#include "support/touch_screens.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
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
        static const QPointingDevice* const device
            = test::newTouchScreen(QStringLiteral("canvas test touch"), 42);
        return device;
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
    EXPECT_EQ(wheelDelta(QWheelEvent(QPointF(), QPointF(), QPoint(0, -7), QPoint(0, -120),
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

// A second finger turns a one-finger creation into a zoom: what was being drawn is discarded,
// never committed (an area never asks for its label), for each drawing tool.
TEST(FieldEditorWidget, ASecondFingerDiscardsWhatOneFingerWasDrawing)
{
    for (const char* tool : { "draw", "arrow", "area", "measure" }) {
        WidgetFixture f;
        f.promptAnswer = QStringLiteral("Zone");
        f.tool(tool);
        f.scheduler.advance(100ms);
        const QPointF a = f.screen(0.3, 0.5);
        const QPointF b = f.screen(0.7, 0.5);
        f.touch(QEvent::TouchBegin, { f.finger(1, QEventPoint::Pressed, a) });
        f.touch(QEvent::TouchUpdate, { f.finger(1, QEventPoint::Updated, a + QPointF(100, 40)) });
        f.touch(QEvent::TouchUpdate, { f.finger(1, QEventPoint::Updated, a + QPointF(200, 80)) });
        f.touch(QEvent::TouchUpdate,
            { f.finger(1, QEventPoint::Stationary, a + QPointF(200, 80)),
                f.finger(2, QEventPoint::Pressed, b) });
        f.touch(QEvent::TouchUpdate,
            { f.finger(1, QEventPoint::Updated, a + QPointF(0, 80)),
                f.finger(2, QEventPoint::Updated, b + QPointF(200, 0)) });
        f.touch(QEvent::TouchEnd,
            { f.finger(1, QEventPoint::Released, a + QPointF(0, 80)),
                f.finger(2, QEventPoint::Released, b + QPointF(200, 0)) });
        f.scheduler.advance(500ms);
        f.settle();
        EXPECT_TRUE((*f.doc->map())["objects"].empty()) << tool;
        EXPECT_TRUE(f.prompts.empty()) << tool;
        EXPECT_GT(f.zoom(), 1.2) << tool << ": the fingers zoomed";
        const FieldEditorFields& m = f.widget->canvasState().fields();
        EXPECT_FALSE(m.isDrawing || m.isDrawingArrow || m.isCreatingArea || m.isCreatingMeasure)
            << tool;
    }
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

// Pixels of two paints that differ by more than a rounding step in some channel.
int differingPixels(const QImage& a, const QImage& b)
{
    return test_support::pixelsApart(a, b);
}

// The canvas at `size`, shown at `zoom`.
void showAt(WidgetFixture& f, QSize size, double zoom)
{
    f.widget->resize(size);
    f.settle();
    f.container.read(transformManagerProvider)->setZoomLevel(zoom, QPointF());
}

// How a paint of the canvas is made: as the widget paints, the same with the still layer told
// nothing of the host's revisions (it compares states instead), or whole without the layer.
enum class CanvasPaintMode { asPainted, layerWithoutRevisions, whole };

QImage paintOf(WidgetFixture& f, CanvasPaintMode mode)
{
    QImage image(f.widget->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    if (mode == CanvasPaintMode::asPainted) {
        f.widget->paintCanvas(painter);
        return image;
    }
    FieldCanvasPainterInputs in = f.widget->canvasState().painterInputs();
    EXPECT_TRUE(in.stillLayer);
    if (mode == CanvasPaintMode::whole)
        in.stillLayer = nullptr;
    in.objectRevisions = nullptr;
    painter.fillRect(image.rect(), QColor(0xFF1A1A2E));
    const QSizeF area = f.widget->canvasState().renderCanvasSize();
    painter.translate((image.width() - area.width()) / 2, (image.height() - area.height()) / 2);
    FieldCanvasPainter(std::move(in)).paint(painter, area);
    return image;
}

// While a drag runs, the canvas paints what it would paint without its still layer, also when
// an object the drag does not move changes under it; the layer is painted once per drag.
TEST(FieldEditorWidget, DragRepaintsMatchAFullPaintAndReuseTheStillLayer)
{
    WidgetFixture f;
    showAt(f, { 1000, 700 }, 0.5);
    const QString dragged = f.placePlayer(0.3, 0.5, "1");
    const QString other = f.placePlayer(0.7, 0.3, "2");
    f.placeBall(0.5, 0.8);
    f.select({ dragged });
    const auto paint = [&](bool withLayer) {
        return paintOf(f, withLayer ? CanvasPaintMode::asPainted : CanvasPaintMode::whole);
    };
    const auto toWidget = [&](double x, double y) {
        return f.widget->canvasState().fieldProjection().toCanvas({ x, y });
    };
    f.scheduler.advance(100ms);
    const QPointF from = toWidget(0.3, 0.5);
    f.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    int builds = -1;
    for (int i = 1; i <= 4; ++i) {
        f.mouse(QEvent::MouseMove, from + QPointF(15 * i, 10 * i), Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(f.widget->isGestureActive());
        const QImage reused = paint(true);
        EXPECT_LT(differingPixels(reused, paint(false)), 20) << "move " << i;
        const int now = f.widget->canvasState().painterInputs().stillLayer->builds;
        if (i > 1) {
            EXPECT_EQ(now, builds) << "move " << i;
        }
        builds = now;
    }
    // Something else moves the other player while the drag runs: it shows at its new place.
    f.container.notifier(objectStateManagerProvider)
        ->updateObjectState(other, ObjectState::atPosition({ 0.75, 0.6 }), true);
    f.mouse(QEvent::MouseMove, from + QPointF(70, 45), Qt::NoButton, Qt::LeftButton);
    const QImage afterChange = paint(true);
    EXPECT_LT(differingPixels(afterChange, paint(false)), 20);
    f.mouse(QEvent::MouseButtonRelease, from + QPointF(70, 45), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(f.widget->canvasState().painterInputs().stillLayer);
}

// An object out of view when the still layer was made (so culled from it) shows once it moves
// into view during the drag, whether the layer learns of the change from the host's revisions
// or from the states.
TEST(FieldEditorWidget, AnObjectMovingIntoViewDuringADragShows)
{
    for (const CanvasPaintMode mode :
        { CanvasPaintMode::asPainted, CanvasPaintMode::layerWithoutRevisions }) {
        SCOPED_TRACE(mode == CanvasPaintMode::asPainted ? "as painted" : "without revisions");
        WidgetFixture f;
        showAt(f, { 1000, 700 }, 2.0);
        const QString dragged = f.placePlayer(0.5, 0.5, "1");
        const QString away = f.placePlayer(0.05, 0.05, "2");
        f.select({ dragged });
        const auto toWidget = [&](double x, double y) {
            return f.widget->canvasState().fieldProjection().toCanvas({ x, y });
        };
        ASSERT_FALSE(QRectF(0, 0, 1000, 700).contains(toWidget(0.05, 0.05)));
        f.scheduler.advance(100ms);
        const QPointF from = toWidget(0.5, 0.5);
        f.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        f.mouse(QEvent::MouseMove, from + QPointF(20, 10), Qt::NoButton, Qt::LeftButton);
        const QImage before = paintOf(f, mode);
        f.container.notifier(objectStateManagerProvider)
            ->updateObjectState(away, ObjectState::atPosition({ 0.45, 0.45 }), true);
        f.mouse(QEvent::MouseMove, from + QPointF(30, 15), Qt::NoButton, Qt::LeftButton);
        const QImage after = paintOf(f, mode);
        const QPoint arrived = toWidget(0.45, 0.45).toPoint();
        EXPECT_NE(after.pixel(arrived), before.pixel(arrived)); // the player is in sight
        EXPECT_LT(differingPixels(after, paintOf(f, CanvasPaintMode::whole)), 20);
        f.mouse(QEvent::MouseButtonRelease, from + QPointF(30, 15), Qt::LeftButton, Qt::NoButton);
    }
}

void settleWindow(test::CanvasFixture& f)
{
    drainMicrotasks();
    f.scheduler.runFrame();
    drainMicrotasks();
}

// A canvas at `geometry` in a shown 1280 x 800 window, settled.
FieldEditorWidget* showInWindow(test::CanvasFixture& f, QWidget& window, QRect geometry)
{
    window.resize(1280, 800);
    auto* canvas = new FieldEditorWidget(f.container, f.inputs, &window);
    canvas->setGeometry(geometry);
    window.show();
    settleWindow(f);
    return canvas;
}

// The canvas inside a window, laid out once and then moved and resized there (as a banner or a
// panel takes room): what the window shows of it is what the canvas paints on its own, with the
// field where the canvas's projection puts it.
TEST(FieldEditorWidget, PaintsInPlaceWhereverItSitsInItsWindow)
{
    struct Case {
        const char* name;
        QRect first;
        QRect then;
    };
    const Case cases[] = {
        { "shrunk under a banner", { 0, 0, 1280, 800 }, { 0, 100, 1280, 700 } },
        { "moved right of a panel", { 0, 0, 1280, 800 }, { 200, 0, 1080, 800 } },
        { "offset from the start", { 0, 100, 1280, 700 }, { 0, 100, 1280, 700 } },
        { "back to the corner", { 150, 80, 1000, 600 }, { 0, 0, 1280, 800 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CanvasFixture f;
        QWidget window;
        FieldEditorWidget* canvas = showInWindow(f, window, c.first);
        const auto settle = [&] { settleWindow(f); };
        f.container.read(transformManagerProvider)->setZoomLevel(0.3, QPointF(40, -30));
        f.placePlayer(0.5, 0.5);
        // Zones are drawn through the cache of painted layers as well.
        f.place(ObjectFactoryComponent::createAreaHighlight(QRectF(0.6, 0.6, 0.3, 0.3), 0xFFFF0000,
                    QString(), 0xFFFF0000, QRectF(0, 0, 1, 1)),
            { 0.75, 0.75 });
        settle();
        (void)window.grab();
        canvas->setGeometry(c.then);
        settle();
        const QImage whole
            = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage own
            = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage shown = whole.copy(c.then);
        EXPECT_LT(differingPixels(shown, own), 20);

        // Near the field's top and left touchlines is field; beyond its run-off, backdrop.
        const FieldProjection projection = canvas->canvasState().fieldProjection();
        const QRgb backdrop = 0xFF1A1A2E;
        for (const QImage* image : { &shown, &own }) {
            const auto at = [&](double x, double y) {
                return image->pixel(projection.toCanvas({ x, y }).toPoint());
            };
            EXPECT_NE(at(0.5, 0.05), backdrop);
            EXPECT_NE(at(0.05, 0.5), backdrop);
            EXPECT_EQ(at(0.5, -0.2), backdrop);
            EXPECT_EQ(at(-0.2, 0.5), backdrop);
            EXPECT_EQ(qRed(at(0.75, 0.75)), 255);
            EXPECT_NE(qRed(at(0.55, 0.55)), 255);
        }
    }
}

// Selection rings, a group outline and the ends of a link, drawn inside a window where the
// canvas sits away from the window's corner: they show where the canvas's own paint has them.
TEST(FieldEditorWidget, SelectionAndLinksPaintInPlaceInsideTheirWindow)
{
    test::CanvasFixture f;
    QWidget window;
    FieldEditorWidget* canvas = showInWindow(f, window, QRect(150, 80, 1000, 600));
    const auto settle = [&] { settleWindow(f); };
    f.container.read(transformManagerProvider)->setZoomLevel(0.5, QPointF());
    const QString first = f.placePlayer(0.45, 0.5, "7");
    const QString second = f.placePlayer(0.55, 0.45, "8");
    const QString ball = f.placeBall(0.47, 0.5);
    f.link(ball, first);
    f.select({ first, second });
    settle();
    const QImage whole
        = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage own
        = canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_LT(differingPixels(whole.copy(canvas->geometry()), own), 20);
}

// The canvas beside a text field in one window: the canvas takes the keys when shown, publishes
// itself as the editor's focus node, and takes the keys back when the field that had them goes.
TEST(FieldEditorWidget, KeysComeBackToTheCanvasWhenTheFieldThatHadThemGoes)
{
    test::CanvasFixture f;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* canvas = new FieldEditorWidget(f.container, f.inputs);
    auto* field = new QLineEdit;
    layout->addWidget(canvas);
    layout->addWidget(field);
    window.resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    f.scheduler.advance(0ms);
    drainMicrotasks();
    EXPECT_TRUE(canvas->hasFocus());
    const auto node = f.container.notifier(fieldEditorFocusNodeProvider);
    EXPECT_EQ(node->state(), canvas);

    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(node->requestFocus());
    EXPECT_TRUE(canvas->hasFocus());

    // A closed panel or sheet takes its focused field with it.
    field->setFocus();
    delete field;
    EXPECT_FALSE(QApplication::focusWidget());
    f.scheduler.advance(0ms);
    EXPECT_TRUE(canvas->hasFocus());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &key);
    EXPECT_EQ(f.container.read(currentToolProvider), QStringLiteral("draw"));

    delete canvas;
    EXPECT_EQ(node->state(), nullptr);
}

// Playback on a 105 x 68 m pitch works in metres: a ball carried through its player's quarter
// turn keeps its 4.2 m and sits at 45 degrees halfway, and a ball held beside a player past the
// line stays on the run-off the field has there.
TEST(TimelinePlayback, ACarriedBallKeepsItsDistanceOnARealPitch)
{
    test::CanvasFixture f;
    const auto soccer = ActivityRegistry::instance().tryGet(QStringLiteral("soccer"));
    ASSERT_TRUE(soccer);
    const FieldConfiguration pitch = soccer->createDefaultFieldConfiguration();
    ASSERT_EQ(pitch.length(), 105.0);
    ASSERT_EQ(pitch.width(), 68.0);
    Json play = *f.doc->map();
    play["activityId"] = "soccer";
    play["fieldConfiguration"] = pitch.toJson();
    f.doc->setMap(play);
    f.inputs.activityId = QStringLiteral("soccer");
    const QRectF bounds = ActivityRegistry::instance().positionBoundsFor(u"soccer", pitch);
    ASSERT_NEAR(bounds.right(), 1.0476, 1e-4);

    const QString turning = f.placePlayer(0.5, 0.5, "1");
    const QString carried = f.placeBall(0.54, 0.5);
    const QString outside = f.placePlayer(1.02, 0.3, "2");
    const QString beside = f.placeBall(1.04, 0.3);
    const QString main = QStringLiteral("main");
    const int frames = f.store->getResolvedFrames(main).size();
    ASSERT_GE(frames, 2);
    for (int i = 0; i < frames; ++i) {
        ObjectStateMap states;
        states.set(turning,
            ObjectState(ObjectState::Fields {
                .position = Position(0.5, 0.5), .rotation = i == 0 ? 0.0 : M_PI / 2 }));
        states.set(carried, ObjectState::atPosition(Position(0.54, 0.5)));
        states.set(outside, ObjectState::atPosition(Position(1.02, 0.3)));
        states.set(beside, ObjectState::atPosition(Position(1.04, 0.3)));
        f.store->updateObjectStates(main, i, states);
        MagnetismLinkMap links;
        links.set(carried, MagnetismLink::possession(carried, turning, { 0.04, 0.0 }));
        links.set(beside, MagnetismLink::possession(beside, outside, { 0.04, 0.0 }));
        f.store->setMagnetismLinks(main, i, links);
    }

    // The canvas as the editor lays it out hands playback the field.
    FieldEditorWidget widget(f.container, f.inputs);
    widget.resize(1200, 800);
    widget.show();
    drainMicrotasks();
    f.scheduler.runFrame();
    drainMicrotasks();

    // Written states are checked against the same field.
    EXPECT_EQ(f.states->validBounds().toRect(), bounds);
    EXPECT_ANY_THROW(
        f.states->setObjectStateForFrame(turning, ObjectState::atPosition({ 1.06, 0.5 }), 0));

    const auto timeline = f.container.notifier(timelineControllerProvider);
    f.container.read(timelineControllerProvider);
    timeline->goToFirstFrame();
    drainMicrotasks();
    timeline->play();
    f.scheduler.advance(500ms);
    const std::optional<ObjectStateMap> sampled = timeline->getCurrentAnimatedObjectStates();
    ASSERT_TRUE(sampled);
    const ObjectState* player = sampled->find(turning);
    const ObjectState* ball = sampled->find(carried);
    ASSERT_TRUE(player && ball);
    ASSERT_NEAR(player->rotation(), M_PI / 4, 0.02);
    const double east = (ball->position().x() - player->position().x()) * 105.0;
    const double south = (ball->position().y() - player->position().y()) * 68.0;
    EXPECT_NEAR(std::hypot(east, south), 4.2, 0.05);
    EXPECT_NEAR(std::atan2(south, east) * 180.0 / M_PI, 45.0, 1.5);
    const ObjectState* held = sampled->find(beside);
    ASSERT_TRUE(held);
    EXPECT_NEAR(held->position().x(), bounds.right(), 1e-9);
    timeline->stop();
    drainMicrotasks();
}

} // namespace
} // namespace velmora
