// For every sport: a maximal play of 100 objects seen by a player near one end looking down the
// field, painted by the first-person view into a 1920 x 1080 image, against the top-down frame
// of the same play and state at the same size (the field cold, then every object). Prints
//   ratio perspective_frame_<activityId>_vs_topdown <x>
//   ratio perspective_frame_vs_topdown_max <x>
//   ms perspective_frame_max <ms>
// Set VELMORA_BENCH_PNG_DIR to keep the frames, VELMORA_BENCH_ACTIVITY to measure one sport
// alone (for a profiler).

#include "../support/median_time.h"
#include "presentation/perspective/perspective_sample_play.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/argb_color.h"
#include "activities/core/field_renderer_base.h"
#include "presentation/painters/perspective/perspective_view_painter.h"
#include "presentation/painting/strategy_renderer.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

constexpr int imageWidth = 1920;
constexpr int imageHeight = 1080;
constexpr int rounds = 31;

template<typename Work> double timed(Work&& work)
{
    for (int i = 0; i < 3; ++i)
        work();
    return bench::medianMilliseconds(rounds, work);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const ActivityRegistry& registry = registerAllActivities();
    const QString pngDir = qEnvironmentVariable("VELMORA_BENCH_PNG_DIR");
    const QString only = qEnvironmentVariable("VELMORA_BENCH_ACTIVITY");
    if (!pngDir.isEmpty())
        QDir().mkpath(pngDir);
    const test::PerspectivePlay play = test::maximalPerspectivePlay();
    std::vector<const StrategyObject*> objects;
    for (const StrategyObject& object : play.objects)
        objects.push_back(&object);
    const ObjectStateMap& states = play.states;
    const auto lookup = test::frameLookup(states);

    double worstRatio = 0;
    double worstMs = 0;
    QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    for (const auto& activity : registry.getAllActivities()) {
        if (!only.isEmpty() && activity->id() != only)
            continue;
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        // First person: a new scene and painter per build, as the view makes them.
        const auto scene
            = std::make_shared<const Perspective3DScene>(activity->createPerspective3DScene(field));
        const PerspectiveViewPainter painter(
            test::cameraForViewpoint(play, field), play.objects, nullptr, lookup, scene, activity);
        const auto paintPerspective = [&] {
            QPainter canvas(&image);
            painter.paint(canvas, QSizeF(imageWidth, imageHeight));
        };
        const double perspectiveMs = timed(paintPerspective);
        if (!pngDir.isEmpty())
            image.save(pngDir + u'/' + activity->id() + QStringLiteral("_perspective.png"));

        // Top-down: the base canvas fitted into the image.
        const std::unique_ptr<FieldRendererBase> renderer = activity->createFieldRenderer(field);
        const QSizeF canvasSize(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter());
        const double zoom
            = std::min(imageWidth / canvasSize.width(), imageHeight / canvasSize.height());
        QTransform view;
        view.translate(imageWidth / 2.0, imageHeight / 2.0);
        view.scale(zoom, zoom);
        view.translate(-canvasSize.width() / 2, -canvasSize.height() / 2);
        const auto paintTopDown = [&] {
            image.fill(0xFF1A1A2E);
            QPainter canvas(&image);
            canvas.setRenderHint(QPainter::Antialiasing);
            canvas.setTransform(view);
            canvas.fillRect(QRectF(QPointF(0, 0), canvasSize), argbColor(field.fieldColor()));
            renderer->drawFieldMarkings(canvas, canvasSize);
            StrategyRenderer::paintObjects(
                activity->id(), canvas, canvasSize, field, states, objects, 1.0, 0.0, zoom);
        };
        const double topDownMs = timed(paintTopDown);
        if (!pngDir.isEmpty())
            image.save(pngDir + u'/' + activity->id() + QStringLiteral("_topdown.png"));

        const double ratio = perspectiveMs / topDownMs;
        std::printf("ms perspective_frame_%s %.3f\n", qPrintable(activity->id()), perspectiveMs);
        std::printf("ms topdown_frame_%s %.3f\n", qPrintable(activity->id()), topDownMs);
        std::printf(
            "ratio perspective_frame_%s_vs_topdown %.3f\n", qPrintable(activity->id()), ratio);
        worstRatio = std::max(worstRatio, ratio);
        worstMs = std::max(worstMs, perspectiveMs);
    }
    std::printf("ratio perspective_frame_vs_topdown_max %.3f\n", worstRatio);
    std::printf("ms perspective_frame_max %.3f\n", worstMs);
    return 0;
}
