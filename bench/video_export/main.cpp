// The video export against its floors, on a play of 100 objects (named players, balls, cones,
// drawings, zones) over 11 keyframes of 1000 ms: 241 story frames of 720 x 1280.
//   encode:  measured = the probed FfmpegVideoEncoder: setup, addFrame of the 241 PNGs (painted
//            before timing), finish; floor = `ffmpeg` through QProcess with the same arguments
//            over the same 241 PNG files already on disk.
//   export:  measured = StrategyVideoExporter::exportVideo without a link, call to path, real
//            scheduler, offscreen; floor, one thread: per pose the export painter into a
//            1440 x 2560 image, smooth scale to 720 x 1280, PNG, write; then the bare ffmpeg run.
// Measured and floor alternate three times; prints the medians and
//   "ratio export_mp4_encode_vs_bare_ffmpeg x" (target at most 1.1) and
//   "ratio export_mp4_vs_paint_and_ffmpeg x" (target at most 1.2).

#include "../support/median_time.h"
#include "bench_play.h"

#include "presentation/painters/sample_plays.h"
#include "presentation/services/export/export_frame_painter.h"
#include "presentation/services/export/strategy_video_exporter.h"

#include "data/services/export/share_video_encoder.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include "core/async/microtask_queue.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace velmora;

namespace {

template<typename T> T await(const Task<T>& task)
{
    while (!task.isReady()) {
        QEventLoop loop;
        task.then([&loop](const Task<T>&) { loop.quit(); });
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        drainMicrotasks();
    }
    if constexpr (std::is_void_v<T>) {
        task.result();
    } else {
        return task.result();
    }
}

Strategy benchPlay()
{
    return bench::videoBenchPlay(11);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The bare run: ffmpeg with `arguments`, the frame pattern and output replaced.
void bareFfmpeg(QStringList arguments, const QString& frames, const QString& output)
{
    arguments[5] = frames + QStringLiteral("/frame_%05d.png");
    arguments.back() = output;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    ffmpeg.waitForFinished(600000);
    ffmpeg.readAll();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    const std::optional<QString> h264 = await(FfmpegVideoEncoder::probe());
    if (!h264) {
        std::fprintf(stderr, "no H.264 encoder in this ffmpeg\n");
        return 1;
    }
    const Strategy play = benchPlay();
    QTemporaryDir temp;
    const QString folder = temp.path();
    const StrategyVideoExporter exporter(
        [h264] { return ShareVideoEncoder::create(h264); }, [folder] { return folder; });
    const ExportSequence sequence = exporter.sequence(play, QStringLiteral("main"));
    const ExportVideoOptions options;
    const QSizeF size(720, 1280);
    const auto painter = StrategyVideoExporter::painter(options, size, ExportStamp {}, play);
    const StrategyFrameRasteriser rasteriser(painter, 720, 1280, FrameBytes::png);

    // The 241 PNGs, painted before timing, and the same files on disk for the bare run.
    std::vector<QByteArray> pngs;
    for (const ObjectStateMap& states : sequence.frames())
        pngs.push_back(rasteriser.rasterise(states));
    const QString onDisk = folder + QStringLiteral("/bare_frames");
    QDir().mkpath(onDisk);
    for (size_t i = 0; i < pngs.size(); ++i)
        writeFile(onDisk + QStringLiteral("/frame_%1.png").arg(int(i) + 1, 5, 10, QLatin1Char('0')),
            pngs[i]);
    QStringList arguments;

    const auto encode = [&] {
        FfmpegVideoEncoder encoder(*h264, runFfmpeg, [folder] { return folder; });
        await(encoder.setup(24, 1280, folder + QStringLiteral("/measured.mp4"), 720));
        for (const QByteArray& png : pngs)
            await(encoder.addFrame(png));
        arguments = encoder.arguments();
        await(encoder.finish());
    };
    encode();
    const auto bareEncode
        = [&] { bareFfmpeg(arguments, onDisk, folder + QStringLiteral("/bare.mp4")); };
    const auto exportRun = [&] {
        const Task<QString> done = exporter.exportVideo(
            QStringLiteral("main"), [](double) {}, options, ExportStamp {}, play);
        QFile::remove(await(done));
    };
    const auto paintAndFfmpeg = [&] {
        const QString frames = folder + QStringLiteral("/floor_frames");
        QDir().mkpath(frames);
        int n = 0;
        for (const ObjectStateMap& states : sequence.frames()) {
            QImage large(1440, 2560, QImage::Format_RGBA8888_Premultiplied);
            large.fill(Qt::black);
            {
                QPainter canvas(&large);
                canvas.setRenderHint(QPainter::Antialiasing);
                canvas.setRenderHint(QPainter::SmoothPixmapTransform);
                canvas.scale(2, 2);
                painter->paint(canvas, size, states);
            }
            const QImage small
                = large.scaled(720, 1280, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_RGBA8888);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            small.save(&buffer, "PNG");
            writeFile(
                frames + QStringLiteral("/frame_%1.png").arg(++n, 5, 10, QLatin1Char('0')), png);
        }
        bareFfmpeg(arguments, frames, folder + QStringLiteral("/floor.mp4"));
        QDir(frames).removeRecursively();
    };

    std::vector<double> encodeMs, bareMs, exportMs, floorMs;
    for (int round = 0; round < 3; ++round) {
        encodeMs.push_back(bench::milliseconds(encode));
        bareMs.push_back(bench::milliseconds(bareEncode));
        exportMs.push_back(bench::milliseconds(exportRun));
        floorMs.push_back(bench::milliseconds(paintAndFfmpeg));
    }
    const double e = bench::median(encodeMs), b = bench::median(bareMs);
    const double x = bench::median(exportMs), f = bench::median(floorMs);
    std::printf("frames %d\nms export_mp4_encode %.1f\nms bare_ffmpeg %.1f\n"
                "ratio export_mp4_encode_vs_bare_ffmpeg %.3f\n",
        sequence.frameCount(), e, b, e / b);
    std::printf(
        "ms export_mp4 %.1f\nms paint_and_ffmpeg %.1f\nratio export_mp4_vs_paint_and_ffmpeg "
        "%.3f\n",
        x, f, x / f);
    return 0;
}
