#pragma once

#include "core/async/task.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

namespace velmora {

// The byte form a rasterised frame takes: raw RGBA pixels (row by row, no padding) or a PNG file.
enum class FrameBytes { rgba, png };

// One run of FFmpeg: whether it ended with success and its console output ("" when none).
struct FfmpegRun {
    bool ok = false;
    QString output;
};
using FfmpegRunner = std::function<Task<FfmpegRun>(QStringList arguments)>;
// Runs the installed `ffmpeg` (or $VELMORA_FFMPEG) with `arguments` unchanged, out of process;
// never fails: a run that cannot start is a failed run whose output says why. UI thread.
Task<FfmpegRun> runFfmpeg(QStringList arguments);
// The text of a failure as the export screens show it: its user text (userErrorText), so that
// no console output or text form of an error reaches people.
QString exportFailureText(std::exception_ptr error);
// The last four lines of a trimmed FFmpeg output, joined by " | ".
QString ffmpegOutputTail(const QString& output);
// The failure of an FFmpeg run with `ffmpegH264` that ended without success: an
// EncodingException "FFmpeg (<encoder>) failed: <tail>" whose cause is the tail of `output`,
// for the log; people read the general message.
std::exception_ptr ffmpegFailure(const QString& ffmpegH264, const QString& output);

// Turns rendered frames into one video file: `setup`, any number of `addFrame`, one `finish`.
// One encoder serves one encode. UI thread.
class ShareVideoEncoder {
public:
    virtual ~ShareVideoEncoder() = default;

    // An FFmpeg H.264 encoder for `ffmpegH264`, else the GIF encoder.
    static std::unique_ptr<ShareVideoEncoder> create(const std::optional<QString>& ffmpegH264);
    // Runs `action` so that no two such actions overlap anywhere in the process; passes its
    // result or failure on.
    template<typename T> static Task<T> serialized(std::function<Task<T>()> action);
    static int64_t bitrateFor(int width, int height, int fps);

    virtual bool isGif() const = 0;
    virtual QString fileExtension() const = 0;
    virtual FrameBytes frameBytes() const { return FrameBytes::rgba; }
    virtual int recommendedWidth() const = 0;
    virtual int recommendedHeight() const = 0;
    virtual int recommendedFps() const = 0;
    virtual int maxDurationSec() const = 0;
    QSize portraitSize() const { return QSize(recommendedWidth(), recommendedHeight()); }

    virtual Task<void> setup(int fps, int height, QString outputPath, int width) = 0;
    virtual Task<void> addFrame(QByteArray bytes) = 0;
    // Writes the file and returns its path.
    virtual Task<QString> finish() = 0;

protected:
    // The process-wide slot of `serialized`: completes when the caller holds it.
    static Task<std::shared_ptr<void>> acquireEncodeSlot();
};

// Frames as numbered PNG files in a temporary folder, then FFmpeg to an H.264 MP4 with a silent
// mono AAC track and the index at the front.
class FfmpegVideoEncoder final : public ShareVideoEncoder {
public:
    using FolderSource = std::function<QString()>;
    explicit FfmpegVideoEncoder(
        QString ffmpegH264, FfmpegRunner runner = runFfmpeg, FolderSource tempFolder = {});
    ~FfmpegVideoEncoder() override;

    // The first of "h264_mf", "libopenh264", "libx264" the build lists, or none.
    static Task<std::optional<QString>> probe(FfmpegRunner runner = runFfmpeg);
    static std::set<QString> encodersIn(const QString& listing);
    static std::optional<QString> preferredH264(const std::set<QString>& names);

    bool isGif() const override { return false; }
    QString fileExtension() const override { return QStringLiteral("mp4"); }
    FrameBytes frameBytes() const override { return FrameBytes::png; }
    int recommendedWidth() const override { return 480; }
    int recommendedHeight() const override { return 848; }
    int recommendedFps() const override { return 24; }
    int maxDurationSec() const override { return 10; }

    Task<void> setup(int fps, int height, QString outputPath, int width) override;
    Task<void> addFrame(QByteArray bytes) override;
    Task<QString> finish() override;

    QStringList arguments() const;
    const std::optional<QString>& framesDir() const { return m_framesDir; }
    int frameCount() const { return m_frameCount; }

private:
    void discardFrames();
    Task<void> discardFramesOffThread();

    QString m_ffmpegH264;
    FfmpegRunner m_runner;
    FolderSource m_tempFolder;
    QString m_outputPath;
    std::optional<QString> m_framesDir;
    int m_width = 0;
    int m_height = 0;
    int m_fps = 24;
    int m_frameCount = 0;
};

// Frames kept as raw RGBA in memory, encoded as an endlessly looping GIF on a worker thread.
class GifVideoEncoder final : public ShareVideoEncoder {
public:
    bool isGif() const override { return true; }
    QString fileExtension() const override { return QStringLiteral("gif"); }
    int recommendedWidth() const override { return 320; }
    int recommendedHeight() const override { return 568; }
    int recommendedFps() const override { return 10; }
    int maxDurationSec() const override { return 5; }

    Task<void> setup(int fps, int height, QString outputPath, int width) override;
    Task<void> addFrame(QByteArray bytes) override;
    Task<QString> finish() override;

    // The GIF file of the frames: loop 0, each frame's delay 1000 / fps ms in hundredths, at most
    // 256 colours by a neural-net quantiser (sampling 10), no dithering. Any thread.
    static QByteArray encodeGif(
        int width, int height, int fps, const std::vector<QByteArray>& frames);

private:
    QString m_outputPath;
    int m_width = 0;
    int m_height = 0;
    int m_fps = 10;
    std::vector<QByteArray> m_frames;
};

template<typename T> Task<T> ShareVideoEncoder::serialized(std::function<Task<T>()> action)
{
    const std::shared_ptr<void> slot = co_await acquireEncodeSlot();
    if constexpr (std::is_void_v<T>)
        co_await action();
    else
        co_return co_await action();
}

} // namespace velmora
