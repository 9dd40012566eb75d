// One frame of a drag on the editor canvas: a maximal play (100 objects of every kind, balls
// linked to players, 200-point drawings, 100 keyframes) in a 1920 x 1080 canvas
// at its fit zoom, three players with linked balls selected and grabbed. Work: one drag update
// through the widget's mouse handler plus one full paint of the widget into a 1920 x 1080 image.
// Floor, same run: the same widget's field alone at the same transform, its painted layer reused.
// Prints:
//   ratio canvas_drag_vs_field_paint <x>
//   ms canvas_drag_frame <ms>

#include "../support/median_time.h"
#include "presentation/field_editor/field_renderer_value.h"
#include "presentation/field_editor/maximal_play.h"
#include "presentation/field_editor/viewport_controller.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_component.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/object_factory.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int warmUpRuns = 5;
constexpr int measuredRuns = 41;

// Warm-up runs first, then the median of the measured ones (the one bench timing helper).
double medianMs(const std::function<void()>& run)
{
    for (int i = 0; i < warmUpRuns; ++i)
        run();
    return bench::medianMilliseconds(measuredRuns, run);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllActivities();
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;

    const auto activity = ActivityRegistry::instance().tryGet(u"rugby");
    Json record = Json::object();
    record["id"] = "strategy_bench";
    record["activityId"] = "rugby";
    record["fieldConfiguration"] = activity->createDefaultFieldConfiguration().toJson();
    record["objects"] = Json::object();
    container.notifier(currentStrategyProvider)->updateStrategy(record, true);
    const auto session = container.notifier(editorSessionControllerProvider);
    session->startLoading(QStringLiteral("strategy_bench"));
    session->finishLoading();
    const auto store = container.read(frameStoreProvider);
    for (int i = 0; i < 100; ++i)
        store->addFrame(QStringLiteral("main"));

    const test::MaximalPlay play = test::MaximalPlay::place(container);

    FieldEditorWidget widget(container, { .activityId = QStringLiteral("rugby") });
    widget.resize(width, height);
    widget.show();
    container.read(viewportControllerProvider);
    for (int i = 0; i < 4; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
    }
    // Every ball rides with its player.
    FieldEditorWidgetState& state = widget.canvasState();
    state.playLoaded();
    play.linkBalls(container);
    container.notifier(selectionManagerProvider)
        ->selectMultiple({ play.players[11], play.players[12], play.players[13] });

    const FieldProjection projection = state.fieldProjection();
    const QPointF grab = projection.toCanvas(test::MaximalPlay::playerAt(12));
    QMouseEvent press(
        QEvent::MouseButtonPress, grab, grab, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    int step = 0;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const double frame = medianMs([&] {
        const QPointF to = grab + QPointF(20 + 10 * (step++ % 5), 6);
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        QPainter painter(&image);
        widget.paintCanvas(painter);
    });
    const auto renderer = container.read(editorFieldRendererProvider);
    const TransformState t = container.read(transformManagerProvider)->state();
    const QSizeF field = state.fieldSizePixels();
    const double floor = medianMs([&] {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0xFF1A1A2E));
        painter.translate(width / 2.0 + t.panOffset.x(), height / 2.0 + t.panOffset.y());
        painter.scale(t.scale, t.scale);
        painter.rotate(t.rotationAngle * 180.0 / 3.141592653589793);
        painter.translate(-field.width() / 2, -field.height() / 2);
        renderer->paint(painter, field);
    });
    QMouseEvent release(
        QEvent::MouseButtonRelease, grab, grab, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
    std::printf("ms canvas_field_paint %.3f\n", floor);
    std::printf("ratio canvas_drag_vs_field_paint %.2f\n", frame / floor);
    std::printf("ms canvas_drag_frame %.3f\n", frame);
    return 0;
}
