// Group "canvas": the editor canvas widget on a fixture play in a 1280 x 800 window, each scene
// left in the middle of the interaction it shows (the gestures go through the canvas's own
// state, as its event handlers feed it).
#include "shot_groups.h"

#include "presentation/field_editor/maximal_play.h"

#include "presentation/field_editor/painting/field_canvas_painter.h"
#include "presentation/field_editor/painting/frame_window.h"
#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/field_editor/viewport_controller.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/field_editor/perspective_view_widget.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/object_factory.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/validation_exceptions.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace velmora {

namespace shots {
// Declared here so the viewer outline scene can use these colours; the signature has to stay the
// same as the definition's.
ViewerFrameOutlinePainter::Colors outlineColors();
}

namespace canvas_shots {

// Used for the window and for the painters that draw over its picture, so both work in the same
// pixel area.
const QSize shotSize(1280, 800);
// Radians in one degree, for the trigonometric functions: 90 * degree is about 1.5708.
constexpr double degree = 3.141592653589793 / 180.0;

// One play in one canvas window: the container, the window and helpers to place objects and
// to drive gestures at field positions.
struct CanvasScene {
    explicit CanvasScene(bool withObjects)
    {
        // Dereferenced unchecked a few lines down, so the activities must be registered before a
        // scene is constructed.
        const auto activity = ActivityRegistry::instance().tryGet(u"rugby");
        Json play = Json::object();
        play["id"] = "strategy_shots";
        play["name"] = "Shots";
        play["activityId"] = "rugby";
        play["fieldConfiguration"] = activity->createDefaultFieldConfiguration().toJson();
        play["objects"] = Json::object();
        // The document goes in first, then the session is taken through loading, then the frames
        // and objects are added, and the canvas widget is built last on the finished play.
        container.notifier(currentStrategyProvider)->updateStrategy(play, true);
        const auto session = container.notifier(editorSessionControllerProvider);
        session->startLoading(QStringLiteral("strategy_shots"));
        session->finishLoading();
        const auto store = container.read(frameStoreProvider);
        // Two keyframes on the main branch, at indexes 0 and 1. The playback scene needs the
        // second one to have somewhere to run to.
        store->addFrame(QStringLiteral("main"));
        store->addFrame(QStringLiteral("main"));
        if (withObjects)
            populate();
        window.resize(shotSize);
        // The canvas pointer is null until this line. populate() has already run by then, so the
        // helpers it calls must work through the container and not through the canvas.
        canvas = new FieldEditorWidget(container, { .activityId = QStringLiteral("rugby") });
        window.setCentralWidget(canvas);
        window.show();
        container.read(viewportControllerProvider);
        settle();
    }

    void settle()
    {
        // Microtasks, a scheduler frame and Qt events can each queue work for the others, so one
        // pass may leave some waiting. Six rounds let such chains run on; a longer chain would
        // need more.
        for (int i = 0; i < 6; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
    }
    QString place(const StrategyObject& object, Position at, double rotation = 0.0)
    {
        // Adds the object first and then gives it a state under the same id. The id is returned so
        // that scenes can select, link or move the object later.
        const auto holder = container.notifier(objectStateManagerProvider);
        holder->addObject(object, true);
        holder->updateObjectState(object.id(),
            ObjectState(ObjectState::Fields { .position = at, .rotation = rotation }), true);
        return object.id();
    }
    QString player(double x, double y, const char* jersey, int64_t color, double rotation = 0.0)
    {
        return place(ObjectFactoryComponent::createPlayer(
                         QString::fromLatin1(jersey), color, QStringLiteral("team")),
            { x, y }, rotation);
    }
    // Ties a ball to a player at their present distance. It uses the canvas, so it can be called
    // once the constructor is done, and both ids must already have a state because the results are
    // dereferenced.
    void link(const QString& ball, const QString& player)
    {
        canvas->canvasState().playLoaded();
        const auto states = container.read(objectStateManagerProvider);
        const Position b = states->getObjectState(ball)->position();
        const Position p = states->getObjectState(player)->position();
        // The offset is ball minus player in field coordinates. For the first ball at (0.38, 0.44)
        // and blue[2] at (0.36, 0.44) it is (0.02, 0), which keeps the ball just beside the
        // player.
        container.read(magnetismEditorProvider)
            ->createLink(ball, player, MagnetismLinkType::possession, true,
                LinkOffset { b.x() - p.x(), b.y() - p.y() });
    }
    // Two lines of six, two balls, cones, an area, a polygon, a measure, a lining and a note.
    void populate()
    {
        // Each line runs from y 0.2 to 0.8 in steps of 0.12, with jerseys 1 to 6, so index 2 is
        // jersey 3 at y 0.44. The red line is turned by about pi radians, half a turn from the
        // blue one. The scenes rely on these indexes and positions.
        for (int i = 0; i < 6; ++i) {
            blue.push_back(player(0.36, 0.2 + 0.12 * i, std::to_string(i + 1).c_str(), 0xFF1565C0));
            red.push_back(
                player(0.62, 0.2 + 0.12 * i, std::to_string(i + 1).c_str(), 0xFFC62828, 3.14159));
        }
        // Placed next to blue[2], the player it is linked to in the drag scene.
        ball = place(ObjectFactoryComponent::createBall(QStringLiteral("rugby"), 0xFFFFFFFF),
            { 0.38, 0.44 });
        place(ObjectFactoryComponent::createBall(QStringLiteral("rugby"), 0xFFFFFFFF),
            { 0.52, 0.56 });
        // The ids cone_0 to cone_3 have to differ, since states are stored by object id. The cones
        // stand in a row from x 0.15 to 0.30.
        for (int i = 0; i < 4; ++i)
            place(StrategyObject(StrategyObject::Fields { .id = QString("cone_%1").arg(i),
                      .name = QStringLiteral("Cone"),
                      .type = StrategyObjectType::cone,
                      .color = 0xFFFF9800 }),
                { 0.15 + 0.05 * i, 0.92 });
        // The position given is the centre of the rectangle: 0.7 + 0.18 / 2 = 0.79 and 0.1 + 0.22
        // / 2 = 0.21. Change one and the other has to follow.
        place(ObjectFactoryComponent::createAreaHighlight(QRectF(0.7, 0.1, 0.18, 0.22), 0x404CAF50,
                  QStringLiteral("Pressure"), 0xFF4CAF50, QRectF(0, 0, 1, 1)),
            { 0.79, 0.21 });
        // Here too the position is the middle of the shape's bounds: x runs from 0.08 to 0.22,
        // giving 0.15, and y from 0.12 to 0.38, giving 0.25.
        place(ObjectFactoryComponent::createPolygon(0x402196F3, QStringLiteral("Channel"),
                  0xFF2196F3, { { 0.08, 0.15 }, { 0.2, 0.12 }, { 0.22, 0.35 }, { 0.1, 0.38 } }),
            { 0.15, 0.25 });
        place(
            ObjectFactoryComponent::createMeasure(0xFFFFFFFF, QStringLiteral("segment"), 0.2, 0.0),
            { 0.4, 0.08 });
        place(ObjectFactoryComponent::createLining(0xFFFFEB3B, QStringLiteral("Gain line")),
            { 0.5, 0.5 });
    }
    // Field coordinates to canvas pixels through the canvas's current projection, so the result
    // holds for the present size and view. Gestures are written in field positions and pass
    // through here.
    QPointF screen(Position p) { return canvas->canvasState().fieldProjection().toCanvas(p); }
    void select(const std::vector<QString>& ids)
    {
        // Changes the selection without settling; the caller settles before it takes the picture.
        container.notifier(selectionManagerProvider)->selectMultiple(ids);
    }
    // A one-pointer gesture from `from` to `to`, left running.
    void dragTo(Position from, Position to, int steps = 6)
    {
        FieldEditorWidgetState& s = canvas->canvasState();
        // Moves the virtual clock on, so the press is stamped 200 ms later than whatever the scene
        // did before it.
        scheduler.advance(std::chrono::milliseconds(200));
        s.handlePointerDown({ screen(from), Qt::LeftButton, scheduler.now() });
        s.handleScaleStart({ screen(from), 1, scheduler.now() });
        // Starts at 1 and ends at steps, so t reaches exactly 1 and the last update lies on the
        // target. With 12 steps from x 0.36 to 0.46, each update moves about 0.0083. No end event
        // follows, which keeps the preview on screen.
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            s.handleScaleUpdate({ screen({ from.x() + (to.x() - from.x()) * t,
                                      from.y() + (to.y() - from.y()) * t }),
                1, 1.0, scheduler.now(), false });
        }
        canvas->update();
        settle();
    }
    QImage grab() { return window.grab().toImage(); }

    // The order of these members matters. They are built from top to bottom and destroyed from
    // bottom to top, so the window and its canvas go before the container, and the container
    // before the scheduler.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    QMainWindow window;
    // Owned by the window as its central widget; this is just a way to reach it, and must be
    // cleared when the widget is replaced.
    FieldEditorWidget* canvas = nullptr;
    std::vector<QString> blue;
    std::vector<QString> red;
    QString ball;
};

QImage withOverlay(CanvasScene& s, const std::function<void(QPainter&)>& overlay)
{
    // The overlay is painted on the grabbed picture and not on the widget, so its coordinates are
    // window pixels and the canvas itself is left unchanged.
    QImage image = s.grab();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    overlay(p);
    return image;
}

int runCanvasGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // The map holds functions, so a scene is built when the loop below calls it and is gone once
    // its image is returned. Being sorted by name, it starts with canvas-box-select whatever the
    // order of the entries here.
    std::map<QString, std::function<QImage()>> scenes;
    scenes["canvas-empty"] = [] {
        CanvasScene s(false);
        return s.grab();
    };
    scenes["canvas-maximal"] = [] {
        CanvasScene s(false);
        // Placed in a scene without the standard objects. As in link(), playLoaded() comes before
        // the balls are linked.
        const test::MaximalPlay play = test::MaximalPlay::place(s.container);
        s.canvas->canvasState().playLoaded();
        play.linkBalls(s.container);
        s.canvas->update();
        s.settle();
        return s.grab();
    };
    scenes["canvas-selection-single"] = [] {
        CanvasScene s(true);
        s.select({ s.blue[2] });
        s.settle();
        return s.grab();
    };
    scenes["canvas-selection-group"] = [] {
        CanvasScene s(true);
        s.select({ s.blue[1], s.blue[2], s.blue[3] });
        s.settle();
        return s.grab();
    };
    scenes["canvas-turn"] = [] {
        CanvasScene s(true);
        s.select({ s.red[1], s.red[2] });
        FieldEditorWidgetState& state = s.canvas->canvasState();
        // Asks the canvas which of the two selected players carries the turn, since the handle is
        // looked for around that one. The result is dereferenced, so the selection must give a
        // pivot.
        const QString pivot = *state.turnPivotOf({ s.red[1], s.red[2] }, state.currentObjects());
        const QPointF centre = s.screen(
            s.container.read(objectStateManagerProvider)->getObjectState(pivot)->position());
        QPointF handle;
        // Finds the handle by probing instead of repeating its layout: rings from 8 to 159 pixels,
        // 120 points each, 3 degrees apart. The null point means not found yet, and the first hit
        // ends both loops, so the handle is taken at the smallest ring that touches it.
        for (double r = 8; r < 160 && handle.isNull(); r += 1) {
            for (double a = 0; a < 360 && handle.isNull(); a += 3) {
                const QPointF at = centre + r * QPointF(std::cos(a * degree), std::sin(a * degree));
                if (state.detectRotationHandle(pivot, at))
                    handle = at;
            }
        }
        state.handlePointerDown({ handle, Qt::LeftButton, s.scheduler.now() });
        state.handleScaleStart({ handle, 1, s.scheduler.now() });
        const QPointF v = handle - centre;
        // Measured from where the handle was pressed, so the turn begins at that angle without a
        // jump. Five updates of 0.14 radians add up to 0.7, about 40 degrees, along a circle of 70
        // pixels around the pivot.
        const double start = std::atan2(v.y(), v.x());
        for (int i = 1; i <= 5; ++i) {
            const double a = start + 0.7 * i / 5;
            state.handleScaleUpdate({ centre + 70 * QPointF(std::cos(a), std::sin(a)), 1, 1.0,
                s.scheduler.now(), true });
        }
        s.canvas->update();
        s.settle();
        return s.grab();
    };
    scenes["canvas-box-select"] = [] {
        CanvasScene s(true);
        // The tool is set before the drag, so the gesture begins as a box selection. The box
        // covers x 0.55 to 0.7 and y 0.15 to 0.5, which takes in the centres of red[0], red[1] and
        // red[2] at y 0.2, 0.32 and 0.44; the next one, at 0.56, lies below it.
        s.container.notifier(currentToolProvider)->setTool(QStringLiteral("multi_select"));
        s.dragTo({ 0.55, 0.15 }, { 0.7, 0.5 });
        return s.grab();
    };
    scenes["canvas-create-previews"] = [] {
        CanvasScene s(true);
        // Tool, colour and width are in place before the first point, so the whole stroke is drawn
        // with them.
        s.container.notifier(currentToolProvider)->setTool(QStringLiteral("draw"));
        s.container.notifier(currentDrawingColorProvider)->setState(0xFFFFEB3B);
        s.container.notifier(currentStrokeWidthProvider)->setState(5.0);
        FieldEditorWidgetState& state = s.canvas->canvasState();
        state.handleScaleStart({ s.screen({ 0.2, 0.5 }), 1, s.scheduler.now() });
        for (int i = 1; i <= 30; ++i) {
            // The stroke goes from x 0.2 to 0.32 and swings 0.08 to either side of y 0.5. The sine
            // runs to 6 radians, a little short of a full wave. It is left unfinished, so the
            // picture shows the preview and not a stored drawing.
            const double t = i / 30.0;
            state.handleScaleUpdate({ s.screen({ 0.2 + 0.12 * t, 0.5 + 0.08 * std::sin(t * 6) }), 1,
                1.0, s.scheduler.now(), false });
        }
        s.canvas->update();
        s.settle();
        return s.grab();
    };
    scenes["canvas-drag-preview"] = [] {
        CanvasScene s(true);
        // Linked before the drag, so the ball is already tied to the player when it moves. The
        // drag starts at (0.36, 0.44), the exact position of blue[2], so that the press lands on
        // it.
        s.link(s.ball, s.blue[2]);
        s.select({ s.blue[2] });
        s.dragTo({ 0.36, 0.44 }, { 0.46, 0.36 }, 12);
        return s.grab();
    };
    scenes["canvas-playback-glow"] = [] {
        CanvasScene s(true);
        // The second keyframe moves the selected runners forward, so the play has a run to show.
        const auto timeline = s.container.notifier(timelineControllerProvider);
        // The new positions are written while index 1 is current and the timeline then goes back
        // to 0, so playback starts from the old positions. Blue runners go from x 0.36 to 0.48,
        // and the red one from 0.62 to 0.74.
        timeline->setCurrentFrame(1, false);
        const auto holder = s.container.notifier(objectStateManagerProvider);
        for (const QString& id : { s.blue[1], s.blue[3], s.red[2] }) {
            const Position at = holder->getObjectState(id)->position();
            holder->updateObjectState(id, ObjectState::atPosition({ at.x() + 0.12, at.y() }), true);
        }
        timeline->setCurrentFrame(0, false);
        s.settle();
        s.select({ s.blue[1], s.blue[3], s.red[2] });
        timeline->play();
        s.settle();
        // Thirty steps of 16 ms put 480 ms on the virtual clock, with a settle after each, so the
        // playback is pictured part of the way through its run.
        for (int i = 0; i < 30; ++i) {
            s.scheduler.advance(std::chrono::milliseconds(16));
            s.settle();
        }
        s.canvas->update();
        s.settle();
        return s.grab();
    };
    scenes["canvas-perspective"] = [] {
        CanvasScene s(true);
        // The editor shows the first-person view in place of the canvas.
        auto* view = new PerspectiveViewWidget(s.container);
        s.window.setCentralWidget(view);
        // Replacing the central widget disposes of the old canvas, so the pointer is cleared; the
        // helpers that use it cannot be called in this scene from here on.
        s.canvas = nullptr;
        const auto perspective = s.container.notifier(perspectiveViewProvider);
        perspective->setViewpointPlayer(s.blue[2]);
        perspective->toggleEnabled();
        s.settle();
        view->update();
        s.settle();
        return s.grab();
    };
    scenes["canvas-frame-scrim"] = [] {
        CanvasScene s(true);
        return withOverlay(s, [](QPainter& p) {
            WindowScrimPainter::forView(QSizeF(shotSize), {}, QStringLiteral("Viewer frame"),
                LinkViewerLayout::referenceAspect)
                .paint(p, QSizeF(shotSize));
        });
    };
    scenes["canvas-viewer-outline-clips"] = [] {
        CanvasScene s(true);
        const QSizeF base = s.canvas->canvasState().fieldSizePixels();
        const TransformState t = s.container.read(transformManagerProvider)->state();
        return withOverlay(s, [&](QPainter& p) {
            // Given as shares of the field's own size, so the frame follows the layout. On a field
            // of 1000 by 600 pixels the point is (450, 300) and the size 350 by 420.
            const ViewerFrame frame(QPointF(base.width() * 0.45, base.height() * 0.5),
                QSizeF(base.width() * 0.35, base.height() * 0.7), 0.15);
            ViewerFrameOutlinePainter::forFrame(frame, base, true, t, shots::outlineColors())
                .paint(p, QSizeF(shotSize));
        });
    };
    scenes["canvas-error-banner"] = [] {
        CanvasScene s(true);
        // Hands the error straight to the canvas as an exception pointer, with no throw and no
        // failing gesture needed to bring up the banner.
        s.canvas->canvasState().handleError(std::make_exception_ptr(ValidationException(
            QStringLiteral("outside"), { .code = QStringLiteral("INVALID_AREA_BOUNDS") })));
        s.settle();
        return s.grab();
    };
    scenes["canvas-paint-error"] = [] {
        CanvasScene s(true);
        // The canvas's own inputs with the object states gone: a layer fails.
        FieldCanvasPainterInputs in = s.canvas->canvasState().painterInputs();
        // Changes this local copy of the inputs; the live canvas keeps its own.
        in.objectStateManager = nullptr;
        QImage image(shotSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is filled before anything is painted on it.
        image.fill(0xFF1A1A2E);
        QPainter p(&image);
        const QSizeF area = s.canvas->canvasState().renderCanvasSize();
        // Centres the canvas area in the picture: an area 1200 pixels wide would start at x 40.
        p.translate((shotSize.width() - area.width()) / 2, (shotSize.height() - area.height()) / 2);
        FieldCanvasPainter(std::move(in)).paint(p, area);
        return image;
    };

    // A picture that cannot be written is counted and the loop goes on, so the others are still
    // made; a single failure is enough for the group to return 1.
    int failures = 0;
    for (const auto& [name, make] : scenes) {
        const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
        if (!make().save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return failures == 0 ? 0 : 1;
}

} // namespace canvas_shots

VELMORA_SHOT_GROUP("canvas", canvas_shots::runCanvasGroup);

} // namespace velmora
