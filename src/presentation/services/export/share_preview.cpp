/*
 * Makes short share clips of community posts and tracks, per post, how far each clip has got.
 * SharePreviewCache::generateIfNeeded marks the post as generating, obtains a generator and awaits
 * generate, which queues render in the encode slot shared by the process. There render returns a
 * clip already on disk, or paints the main branch frame by frame into a new encoder and renames
 * the finished file to the clip's name. The path then travels back into the cache's state, where
 * errors end as a failed entry.
 */
#include "presentation/services/export/share_preview.h"

#include "presentation/services/export/export_frame_painter.h"
#include "presentation/services/export/export_stamp.h"

#include "data/providers/export/desktop_h264_encoder_provider.h"
#include "data/services/export/export_models.h"
#include "data/services/export/export_temp_folder.h"
#include "data/services/sharing/strategy_codec.h"

#include "core/async/scheduler.h"
#include "core/state/future_provider.h"
#include "core/state/ref.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

namespace velmora {

SharePreviewGenerator::SharePreviewGenerator(EncoderFactory encoders, FolderSource tempFolder)
    : m_encoders(std::move(encoders))
    , m_tempFolder(std::move(tempFolder))
{
}

// An empty source falls back to the default at each call, so the folder is not fixed when the
// generator is built.
QString SharePreviewGenerator::folder() const
{
    return m_tempFolder ? m_tempFolder() : exportTempFolder();
}

// The name depends on the post and extension alone, with no time in it, which is what lets a later
// call find the kept clip.
QString SharePreviewGenerator::clipPathFor(
    const QString& folder, const QString& postId, const QString& extension)
{
    return folder + QStringLiteral("/share_preview_") + exportFileId(postId) + QLatin1Char('.')
        + extension;
}

Task<QString> SharePreviewGenerator::generate(
    CommunityPostMetadata metadata, QString postId, Strategy play) const
{
    // A copy of the generator: the caller's may be gone before the encode slot comes.
    std::function<Task<QString>()> action
        = [self = *this, metadata, postId, play]() -> Task<QString> {
        co_return co_await self.render(metadata, postId, play);
    };
    co_return co_await ShareVideoEncoder::serialized(std::move(action));
}

// Runs inside the encode slot. The encoder is created first because the clip's extension, size,
// rate and longest duration all come from it.
Task<QString> SharePreviewGenerator::render(
    CommunityPostMetadata metadata, QString postId, Strategy play) const
{
    const std::unique_ptr<ShareVideoEncoder> encoder = m_encoders();
    const QString clip = clipPathFor(folder(), postId, encoder->fileExtension());
    // Checked after the wait for the slot, so a second request queued for the same post returns
    // the clip the first has just made instead of encoding again.
    if (QFileInfo(clip).isFile())
        co_return clip;
    const int width = encoder->recommendedWidth();
    const int height = encoder->recommendedHeight();
    const int fps = encoder->recommendedFps();
    // Widened to 64 bits before the seconds become milliseconds: 15 s would give 15000.
    const int64_t capMs = int64_t(encoder->maxDurationSec()) * 1000;

    const std::vector<FrameData> keyframes
        = StrategyCodec::decodeFramesForBranch(play, QStringLiteral("main"));
    std::vector<int64_t> durations;
    durations.reserve(keyframes.size());
    for (const FrameData& frame : keyframes)
        durations.push_back(frame.duration());
    // Filled by hand from the encoder's recommended values; sourceMs and capMs together carry the
    // play's own length and the longest the clip may be.
    ExportPlan plan;
    plan.sourceMs = playDurationMs(durations);
    plan.capMs = capMs;
    plan.extension = encoder->fileExtension();
    plan.fps = fps;
    plan.size = QSizeF(width, height);
    const ExportSequence sequence = ExportSequence::of(keyframes, plan);

    const QString subtitle = metadata.authorDisplayName() + QStringLiteral(" · Velmora");
    const QString title = metadata.title();
    const ExportFramePainter::Overlay pill = [subtitle, title](QPainter& canvas, QSizeF size) {
        paintTitlePill(canvas, size, subtitle, title);
    };
    // Width, height and the frame byte layout must match what the encoder is set up with below, as
    // addFrame receives bare bytes.
    const StrategyFrameRasteriser rasteriser(
        ExportFramePainter::community(QSizeF(width, height), { pill }, play), width, height,
        encoder->frameBytes());

    // A clip cut off mid-encode must never pass for a finished one: it is written under a
    // name of its own and takes the clip's name only once finished.
    const QString partial = clip.left(clip.size() - plan.extension.size() - 1)
        + QStringLiteral(".part.") + plan.extension;
    // With extension mp4, a clip named share_preview_p1.mp4 is written as
    // share_preview_p1.part.mp4. That name is the same on each attempt, so a leftover of an
    // interrupted run is cleared first.
    QFile::remove(partial);
    co_await encoder->setup(fps, height, partial, width);
    std::exception_ptr failure;
    QString written;
    try {
        for (int i = 0; i < sequence.frameCount(); ++i) {
            const QByteArray bytes = rasteriser.rasterise(sequence.frames()[std::size_t(i)]);
            co_await encoder->addFrame(bytes);
            // Frames are painted on this thread, so frames 0, 10, 20 and so on are followed by a
            // zero delay that lets other waiting work run.
            if (i % 10 == 0)
                co_await Scheduler::current().delay(std::chrono::milliseconds(0));
        }
        written = co_await encoder->finish();
    } catch (...) {
        // Only stored here; the clean-up and the rethrow follow outside the handler.
        failure = std::current_exception();
    }
    if (failure) {
        QFile::remove(partial);
        std::rethrow_exception(failure);
    }
    // QFile::rename does not overwrite an existing file, so the target name has to be free first.
    QFile::remove(clip);
    if (!QFile::rename(written.isEmpty() ? partial : written, clip)) {
        QFile::remove(partial);
        throw StateError(QStringLiteral("Could not keep the clip ") + clip);
    }
    co_return clip;
}

// Awaits nothing: the closing co_return is what makes this a coroutine. Hidden and system files
// are listed too, while subfolders stay.
Task<void> SharePreviewGenerator::deleteAllPreviews(FolderSource tempFolder)
{
    try {
        // The folder is this user's own (0700): every file in it is a clip, a video export's
        // leftover or the copy an export or a backup was delivered from.
        const QDir dir(tempFolder ? tempFolder() : exportTempFolder());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(dir.filePath(name));
    } catch (...) {
        // A reset goes on without the clean-up.
    }
    co_return;
}

void SharePreviewCache::set(const QString& postId, SharePreviewState value)
{
    // The change is made on a copy and handed over through setState, so the current state is never
    // edited in place.
    QHash<QString, SharePreviewState> next = state();
    next.insert(postId, std::move(value));
    setState(std::move(next));
}

Task<void> SharePreviewCache::generateIfNeeded(
    CommunityPostMetadata metadata, QString postId, Strategy play)
{
    const auto alive = keepAlive();
    const auto found = state().constFind(postId);
    // A failed post, like one without an entry, passes this check and is tried again. Nothing is
    // awaited between the check and the generating mark, so a second call for the post cannot slip
    // in between and start another encode.
    if (found != state().constEnd()
        && (found->status == SharePreviewStatus::generating
            || found->status == SharePreviewStatus::ready))
        co_return;
    set(postId, { SharePreviewStatus::generating, std::nullopt });
    try {
        std::shared_ptr<const SharePreviewGenerator> generator
            = ref().read(sharePreviewGeneratorProvider);
        if (!generator) {
            // The probe is awaited before the factory is built, so the encoder is chosen from its
            // outcome and not from a probe still running.
            const std::optional<QString> name
                = co_await ref().readFuture(desktopH264EncoderProvider);
            generator = std::make_shared<const SharePreviewGenerator>(
                [name] { return ShareVideoEncoder::create(name); });
        }
        const QString path = co_await generator->generate(metadata, postId, play);
        // The notifier may have been disposed during the awaits, and its state may then no longer
        // be set.
        if (mounted())
            set(postId, { SharePreviewStatus::ready, path });
    } catch (...) {
        // Errors of the probe, the rendering and the encoding all end here; the error itself is
        // not kept.
        if (mounted())
            set(postId, { SharePreviewStatus::failed, std::nullopt });
    }
}

const state::NotifierProvider<SharePreviewCache> sharePreviewCacheProvider {
    state::Lifetime::kept
};

const state::Provider<std::shared_ptr<const SharePreviewGenerator>> sharePreviewGeneratorProvider {
    state::Lifetime::autoDispose,
    [](state::Ref&) -> std::shared_ptr<const SharePreviewGenerator> { return nullptr; }
};

} // namespace velmora
