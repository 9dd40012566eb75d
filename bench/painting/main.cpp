// A 1920 x 1080 frame of a soccer play at keyframe 50 of 100: the field drawn from scratch (as
// after a zoom) plus 100 objects of every kind, paths and highlight rings on 4 players. The
// floor is the same field plus a replay of the objects' own paint commands recorded once in a
// QPicture (its pixels are checked against the frame's). Prints:
//   ratio painting_frame_vs_replay <x>        (the renderer's own cost over its drawing)
//   ms painting_full_frame <ms>
//   ratio painting_frame_vs_field_markings <x> (the frame against the cold field alone)
// and, for the record, the pixels in which the replay differs from the frame and the part of the
// replay spent reading the picture rather than drawing it.

#include "presentation/painters/sample_plays.h"
#include "presentation/painting/strategy_renderer.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/argb_color.h"
#include "activities/core/field_renderer_base.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int imageWidth = 1920;
constexpr int imageHeight = 1080;

double medianMs(const std::function<void()>& run, int runs = 41)
{
    for (int i = 0; i < 5; ++i)
        run();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<std::size_t>(runs / 2)];
}

struct Scene {
    Strategy play;
    std::unique_ptr<FieldRendererBase> renderer;
    QSizeF canvas;
    std::vector<const StrategyObject*> objects;
    const ObjectStateMap* states = nullptr;
    QSet<QString> highlighted;
    QTransform camera;
    double zoom = 1.0;
};

void drawField(QPainter& p, const Scene& s)
{
    p.setTransform(s.camera);
    p.fillRect(
        QRectF(QPointF(0, 0), s.canvas), argbColor(s.play.fieldConfiguration().fieldColor()));
    s.renderer->drawFieldMarkings(p, s.canvas);
}

void drawObjects(QPainter& p, const Scene& s)
{
    StrategyRenderer::Options options;
    options.showPaths = true;
    options.frames = &s.play.frames();
    options.currentFrameIndex = 50;
    options.isPlaying = false;
    options.pathObjectIds = &s.highlighted;
    options.highlightObjectIds = &s.highlighted;
    StrategyRenderer::paintObjects(s.play.activityId(), p, s.canvas, s.play.fieldConfiguration(),
        *s.states, s.objects, 1.0, 0.0, s.zoom, options);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const ActivityRegistry& registry = registerAllActivities();
    const std::shared_ptr<const Activity> soccer = registry.tryGet(u"soccer");
    if (!soccer) {
        std::fprintf(stderr, "no soccer activity\n");
        return 1;
    }
    Scene s;
    s.play = test::samplePlay(QStringLiteral("soccer"), soccer->createDefaultFieldConfiguration());
    s.renderer = soccer->createFieldRenderer(s.play.fieldConfiguration());
    const FieldConfiguration& field = s.play.fieldConfiguration();
    s.canvas = QSizeF(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter());
    for (const auto& entry : s.play.objects())
        s.objects.push_back(&entry.second);
    s.states = &s.play.frames()[50].objectStates();
    for (int i = 0; i < 4; ++i)
        s.highlighted.insert(QStringLiteral("player_%1").arg(i));
    s.zoom = std::min(imageWidth / s.canvas.width(), imageHeight / s.canvas.height());
    s.camera.translate(imageWidth / 2.0, imageHeight / 2.0);
    s.camera.scale(s.zoom, s.zoom);
    s.camera.translate(-s.canvas.width() / 2, -s.canvas.height() / 2);

    // Every run clears the image and paints the field cold, then its own layer.
    auto painted = [&](const std::function<void(QPainter&)>& layer) {
        return [&s, layer](QImage& image) {
            image.fill(0xFF1A1A2E);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            drawField(p, s);
            if (layer)
                layer(p);
        };
    };
    QPicture picture;
    {
        QPainter recorder(&picture);
        recorder.setRenderHint(QPainter::Antialiasing);
        recorder.setTransform(s.camera); // the blurred images are made for the frame's scale
        drawObjects(recorder, s);
    }
    const auto paintFrame = painted([&](QPainter& p) { drawObjects(p, s); });
    const auto paintReplay = painted([&](QPainter& p) {
        p.resetTransform();
        p.drawPicture(0, 0, picture);
    });
    const auto paintField = painted({});
    QImage frame(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    QImage replayed(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    QImage fieldOnly(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    paintFrame(frame);
    paintReplay(replayed);
    long differing = 0;
    for (int y = 0; y < imageHeight; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(replayed.constScanLine(y));
        for (int x = 0; x < imageWidth; ++x) {
            const int d = std::max({ std::abs(qRed(a[x]) - qRed(b[x])),
                std::abs(qGreen(a[x]) - qGreen(b[x])), std::abs(qBlue(a[x]) - qBlue(b[x])) });
            differing += d > 8;
        }
    }
    const double frameMs = medianMs([&] { paintFrame(frame); });
    const double replayMs = medianMs([&] { paintReplay(replayed); });
    const double fieldMs = medianMs([&] { paintField(fieldOnly); });
    // Playing the picture where nothing lands: what the floor spends reading its commands and
    // unpacking the images it stores (compressed), not drawing.
    QImage nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    const double unpackMs = medianMs([&] {
        QPainter p(&nowhere);
        p.setClipRect(QRect(0, 0, 1, 1));
        p.drawPicture(-100000, -100000, picture);
    });
    std::printf("ms painting_field_cold %.3f\n", fieldMs);
    std::printf("ms painting_replay %.3f\n", replayMs);
    std::printf("ms painting_replay_unpack %.3f\n", unpackMs);
    std::printf("pixels painting_replay_differing %ld\n", differing);
    std::printf("ratio painting_frame_vs_replay %.3f\n", frameMs / replayMs);
    std::printf("ms painting_full_frame %.3f\n", frameMs);
    std::printf("ratio painting_frame_vs_field_markings %.3f\n", frameMs / fieldMs);
    if (const char* out = std::getenv("VELMORA_BENCH_PNG"))
        frame.save(QString::fromLocal8Bit(out));
    return 0;
}
