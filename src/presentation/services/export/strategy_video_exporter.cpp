/*
 * Exports one branch of a play as a video file and can tell beforehand what that export will look
 * like. exportVideo queues a copy of the exporter in the process-wide encode slot, where render
 * decodes the branch, plans it, samples the poses off the thread, paints batches of frames on pool
 * workers and feeds them to the encoder in order. plan and sequence go through the same planFor as
 * render, so they agree with it without encoding anything. The provider at the end rebuilds the
 * exporter when the encoder probe changes.
 */
#include "presentation/services/export/strategy_video_exporter.h"

#include "presentation/painting/export_framing.h"

#include "data/providers/export/desktop_h264_encoder_provider.h"
#include "data/services/export/export_temp_folder.h"
#include "data/services/sharing/strategy_codec.h"

#include "core/async/release_off_thread.h"
#include "core/async/run_off_thread.h"
#include "core/async/scheduler.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

#include <QDateTime>
#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <deque>

namespace velmora {

// The folder source and the clock get their defaults here, so the methods call them unchecked. The
// encoder factory has no default and must be callable.
StrategyVideoExporter::StrategyVideoExporter(
    EncoderFactory encoders, FolderSource tempFolder, Clock clock)
    : m_encoders(std::move(encoders))
    , m_tempFolder(tempFolder ? std::move(tempFolder) : FolderSource(exportTempFolder))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
}

// Only the GIF flag and the play's total duration decide the plan, so equal inputs give the same
// plan before and during an export.
ExportPlan StrategyVideoExporter::planFor(
    const ShareVideoEncoder& encoder, const std::vector<FrameData>& keyframes)
{
    std::vector<int64_t> durations;
    durations.reserve(keyframes.size());
    for (const FrameData& frame : keyframes)
        durations.push_back(frame.duration());
    return ExportPlan::forEncoder(encoder.isGif(), playDurationMs(durations));
}

// The encoder is created just to learn its kind and is dropped without being set up, so no output
// is started.
ExportPlan StrategyVideoExporter::plan(const Strategy& strategy, const QString& branchId) const
{
    const std::unique_ptr<ShareVideoEncoder> encoder = m_encoders();
    return planFor(*encoder, StrategyCodec::decodeFramesForBranch(strategy, branchId));
}

// Samples on the calling thread, whereas render hands the same work to a worker.
ExportSequence StrategyVideoExporter::sequence(
    const Strategy& strategy, const QString& branchId) const
{
    const std::vector<FrameData> keyframes
        = StrategyCodec::decodeFramesForBranch(strategy, branchId);
    const std::unique_ptr<ShareVideoEncoder> encoder = m_encoders();
    return ExportSequence::of(keyframes, planFor(*encoder, keyframes));
}

std::shared_ptr<const ExportFramePainter> StrategyVideoExporter::painter(
    const ExportVideoOptions& options, QSizeF size, const ExportStamp& stamp,
    const Strategy& strategy)
{
    const ViewerFrame frame
        = options.viewerFrame ? *options.viewerFrame : ExportFraming::defaultFrame(strategy);
    // The overlay holds its own copy of the link and so does not depend on the caller's stamp
    // staying alive.
    const std::optional<QString> link = stamp.link;
    std::vector<ExportFramePainter::Overlay> overlays { [link](QPainter& canvas, QSizeF output) {
        paintExportStamp(canvas, output, link);
    } };
    return ExportFramePainter::framed(frame, size, std::move(overlays), strategy);
}

// The clock's milliseconds set one export of a play apart from the next: id s1 at 1000 with mp4
// gives /export_s1_1000.mp4 under the folder, if the id is file-safe as it stands.
QString StrategyVideoExporter::outputPathFor(
    const QString& strategyId, const QString& extension) const
{
    return m_tempFolder() + QStringLiteral("/export_") + exportFileId(strategyId) + QLatin1Char('_')
        + QString::number(m_clock()) + QLatin1Char('.') + extension;
}

Task<QString> StrategyVideoExporter::exportVideo(QString branchId,
    std::function<void(double)> onProgress, ExportVideoOptions options, ExportStamp stamp,
    Strategy strategy) const
{
    // A copy: the exporter may be rebuilt (a new probe) while an export waits for its turn.
    const auto self = std::make_shared<const StrategyVideoExporter>(*this);
    return ShareVideoEncoder::serialized<QString>(
        [self, branchId = std::move(branchId), onProgress = std::move(onProgress),
            options = std::move(options), stamp = std::move(stamp),
            strategy = std::move(strategy)]() {
            // render takes its arguments by value, so its coroutine frame owns copies that last
            // across its awaits.
            return self->render(branchId, onProgress, options, stamp, strategy);
        });
}

Task<QString> StrategyVideoExporter::render(QString branchId,
    std::function<void(double)> onProgress, ExportVideoOptions options, ExportStamp stamp,
    Strategy strategy) const
{
    const std::unique_ptr<ShareVideoEncoder> encoder = m_encoders();
    std::vector<FrameData> keyframes = StrategyCodec::decodeFramesForBranch(strategy, branchId);
    // Checked before the encoder is set up, so an empty branch fails without starting an output.
    if (keyframes.empty())
        throw StateError(QStringLiteral("Nothing to export: the branch has no frames"));
    const ExportPlan plan = planFor(*encoder, keyframes);
    const QSizeF size = plan.sizeFor(options.format);
    const int width = static_cast<int>(size.width());
    const int height = static_cast<int>(size.height());
    const QString output = outputPathFor(strategy.id(), plan.extension);
    const StrategyFrameRasteriser rasteriser(
        painter(options, size, stamp, strategy), width, height, encoder->frameBytes());
    // Sampling a long play at the video's rate takes longer than a frame: on a worker. Its poses
    // are never copied here; the painting workers share them, and the last holder frees them on
    // a worker too.
    Task<ExportSequence> sampling = runOffThread(&ExportSequence::of, std::move(keyframes), plan);
    // The keyframes were moved into the sampling task and must not be read from here on.
    ExportSequence sequence = co_await sampling;
    const int n = sequence.frameCount();
    co_await encoder->setup(plan.fps, height, output, width);
    // The frames are painted on workers, batches ahead of the encoder, so that the window keeps
    // its thread while a long play renders. As many batches paint at once as leave the window a
    // core of the pool's; the painter is immutable and the caches it uses are each worker's own.
    constexpr int batch = 6;
    // A pool of 8 threads gives 7 batches at once; a pool of 1 still gives 1, without which the
    // queue would stay empty and the loop below would have nothing to take.
    const int ahead = std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 1);
    // Paints the frames from the given index up to six further, cut at n: 14 frames make the
    // batches 0 to 5, 6 to 11 and 12 to 13.
    const auto paintBatch = [&rasteriser, &sequence, n](int from) {
        return runOffThread(
            [](const StrategyFrameRasteriser& painter, const ExportSequence& poses, int first,
                int last) {
                std::vector<QByteArray> frames;
                frames.reserve(std::size_t(last - first));
                for (int k = first; k < last; ++k)
                    frames.push_back(painter.rasterise(poses.frames()[std::size_t(k)]));
                return frames;
            },
            rasteriser, sequence, from, std::min(n, from + batch));
    };
    // Batches may finish in any order, but they are queued and taken in frame order, which keeps
    // the video's frames in sequence.
    std::deque<Task<std::vector<QByteArray>>> painting;
    // The first frame not yet given to a batch. It moves in steps of six and may end past n, at 18
    // for 14 frames.
    int unpainted = 0;
    const auto paintAhead = [&] {
        for (; unpainted < n && int(painting.size()) < ahead; unpainted += batch)
            painting.push_back(paintBatch(unpainted));
    };
    // C++ forbids co_await inside a catch handler, and the clean-up has to await finish, so the
    // error is carried out of the handler first.
    std::exception_ptr failure;
    try {
        paintAhead();
        for (int from = 0; from < n; from += batch) {
            // The front batch is the one that starts at this index, since the loop and the queue
            // advance by the same step.
            Task<std::vector<QByteArray>> next = std::move(painting.front());
            painting.pop_front();
            const std::vector<QByteArray> frames = co_await next;
            // Refilled only once the taken batch is done, so no more than the allowed number paint
            // at a time. This also bounds the painted frames held in memory when the encoder is
            // slower than the painters.
            paintAhead();
            for (std::size_t k = 0; k < frames.size(); ++k) {
                co_await encoder->addFrame(frames[k]);
                // Counts from 1: the first frame of the second batch, out of 14, reports 7/14 =
                // 0.5. The value 1.0 comes after the last frame is added but before the encoder
                // has finished the file.
                if (onProgress)
                    onProgress(double(from + int(k) + 1) / double(n));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached on success and on failure; the sequence is given away here and must not be used
    // below.
    releaseOffThread(std::move(sequence));
    if (failure) {
        try {
            // The encoder is ended before its file is removed. An error from this call is dropped
            // so that the caller gets the one that stopped the export.
            co_await encoder->finish();
        } catch (...) {
        }
        QFile::remove(output);
        std::rethrow_exception(failure);
    }
    co_return co_await encoder->finish();
}

const state::Provider<std::shared_ptr<const StrategyVideoExporter>> strategyVideoExporterProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        // Watching, not just reading, rebuilds the exporter when the probe's state changes.
        const state::AsyncValue<std::optional<QString>> probed
            = ref.watch(desktopH264EncoderProvider);
        std::optional<QString> name;
        // A value present while the probe is loading again is ignored. The name then stays unset,
        // as it does when the probe has found no encoder.
        if (probed.value() && !probed.isLoading())
            name = *probed.value();
        // The name is captured by value, so an exporter keeps the choice it was built with, and
        // each call of the factory creates a new encoder.
        return std::make_shared<const StrategyVideoExporter>(
            [name] { return ShareVideoEncoder::create(name); });
    }
};

} // namespace velmora
