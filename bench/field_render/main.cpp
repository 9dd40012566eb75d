// Draws every registered sport's default field into a 1920x1080 image, scaled to cover it,
// through the field painter component as a canvas does, and compares it with filling the same
// image once (the least any field costs: it covers the whole image). A canvas repaint with an
// unchanged field reuses the component's painted layer (the steady state); a zoom or pan draws
// the field from scratch (cold). Prints the cold times, then one steady ratio line per sport and
// the slowest sport's steady time:
//   ms field_render_cold_<activityId> <ms>
//   ratio field_render_<activityId>_vs_fill <x>
//   ms field_render_max <ms>

#include "../support/median_time.h"
#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"
#include "activities/core/field_renderer_component.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int imageWidth = 1920;
constexpr int imageHeight = 1080;
constexpr int warmUpRuns = 5;
constexpr int measuredRuns = 41;

// The median of the measured runs, in milliseconds.
double medianMs(const std::function<void()>& run)
{
    for (int i = 0; i < warmUpRuns; ++i)
        run();
    std::vector<double> times;
    times.reserve(measuredRuns);
    for (int i = 0; i < measuredRuns; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + measuredRuns / 2, times.end());
    return times[measuredRuns / 2];
}

// One canvas repaint: the render canvas scaled to cover the image and centred, the origin moved
// to the playable field's corner.
void drawField(QImage& image, const velmora::FieldRendererComponent& component, bool cached)
{
    const velmora::FieldRendererBase& renderer = *component.renderer();
    const velmora::FieldConfiguration& field = component.fieldConfiguration();
    const QSizeF canvas = renderer.getRenderCanvasSize();
    const double scale = std::max(imageWidth / canvas.width(), imageHeight / canvas.height());
    QPainter painter(&image);
    painter.translate(
        (imageWidth - canvas.width() * scale) / 2, (imageHeight - canvas.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.translate(renderer.getPlayableAreaPixelOffset());
    const QSizeF size(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter());
    if (cached)
        component.paint(painter, size);
    else
        component.paintUncached(painter, size);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const velmora::ActivityRegistry& registry = velmora::registerAllActivities();

    QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    const auto fill = [&image] {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0xFF2E7D32));
    };

    struct Result {
        QString id;
        double coldMs;
        double steadyMs;
        double steadyVsFill;
    };
    std::vector<Result> results;
    for (const auto& activity : registry.getAllActivities()) {
        const velmora::FieldConfiguration field = activity->createDefaultFieldConfiguration();
        const velmora::FieldRendererComponent component(
            std::shared_ptr<const velmora::FieldRendererBase>(activity->createFieldRenderer(field)),
            nullptr, field);
        const double cold = medianMs([&] { drawField(image, component, false); });
        const auto steady = [&] { drawField(image, component, true); };
        // The ratio from pairs in which the repaint and the fill take turns, so that both meet
        // the same clock and caches; the fill once at the start would favour one side.
        const double ratio = velmora::bench::pairedRatio(measuredRuns, steady, fill);
        results.push_back({ activity->id(), cold, medianMs(steady), ratio });
    }

    for (const Result& result : results)
        std::printf("ms field_render_cold_%s %.3f\n", qPrintable(result.id), result.coldMs);
    double slowest = 0;
    for (const Result& result : results) {
        std::printf(
            "ratio field_render_%s_vs_fill %.3f\n", qPrintable(result.id), result.steadyVsFill);
        slowest = std::max(slowest, result.steadyMs);
    }
    std::printf("ms field_render_max %.3f\n", slowest);
    return 0;
}
