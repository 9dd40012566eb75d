/*
 * Turns a series of frames into a video file, through an FFmpeg process when an H.264 encoder name
 * is given and as an animated GIF otherwise. Both encoders expect setup, then the frames in
 * playing order, then finish. The FFmpeg one writes numbered image files into a folder of its own
 * and runs one process over them, removing the folder afterwards. The GIF one holds raw frames in
 * memory and encodes them on a worker thread. Probing FFmpeg's encoder listing can supply the name
 * that decides between them.
 */
#include "data/services/export/share_video_encoder.h"

#include "data/services/export/export_temp_folder.h"
#include "data/services/export/internal/neu_quant.h"

#include "core/async/async_mutex.h"
#include "core/async/run_off_thread.h"
#include "core/errors/system_exceptions.h"
#include "core/network/error_text.h"
#include "core/platform_errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gif_lib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace velmora {

namespace {

QStringList listingArguments()
{
    return { QStringLiteral("-hide_banner"), QStringLiteral("-encoders") };
}

QString ffmpegProgram()
{
    // A variable that is set but empty counts as unset, and the program is then looked up as
    // "ffmpeg".
    const QString configured = qEnvironmentVariable("VELMORA_FFMPEG");
    return configured.isEmpty() ? QStringLiteral("ffmpeg") : configured;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The flush is part of the test because buffered data may fail to reach the disk only then,
    // for example when it is full.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
        || !file.flush())
        throw StateError(QStringLiteral("Could not write ") + path);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther);
}

// What a runner that could not run FFmpeg said, kept as if FFmpeg had said it.
QString runnerFailureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

QString exportFailureText(std::exception_ptr error)
{
    return userErrorText(error);
}

std::exception_ptr ffmpegFailure(const QString& ffmpegH264, const QString& output)
{
    const QString tail = ffmpegOutputTail(output);
    return std::make_exception_ptr(EncodingException(
        QStringLiteral("FFmpeg (") + ffmpegH264 + QStringLiteral(") failed: ") + tail,
        { .cause = ErrorCause::of(tail) }));
}

// Starts the process and returns at once; the task completes from the process's signals, so the
// calling thread needs a running event loop. A bad exit or a failed start is reported as ok =
// false with a text, not as an exception.
Task<FfmpegRun> runFfmpeg(QStringList arguments)
{
    Completer<FfmpegRun> done;
    Task<FfmpegRun> result = done.task();
    auto* process = new QProcess;
    // FFmpeg prints its diagnostics to standard error; merging the channels puts them into the
    // collected output.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // With no input to read, FFmpeg cannot stop and wait for a key.
    process->setStandardInputFile(QProcess::nullDevice());
    const auto finishWith = [process, done](bool ok, QString output) {
        // This runs inside a signal of the process itself, so deletion is left to the event loop.
        process->deleteLater();
        if (!done.isCompleted())
            done.complete(FfmpegRun { ok, std::move(output) });
    };
    QObject::connect(process, &QProcess::finished, process,
        [process, finishWith](int code, QProcess::ExitStatus status) {
            finishWith(
                status == QProcess::NormalExit && code == 0, QString::fromUtf8(process->readAll()));
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, finishWith](QProcess::ProcessError e) {
            // Other errors, such as a crash, are still followed by finished, which completes the
            // task with the output. A process that failed to start sends no finished signal.
            if (e == QProcess::FailedToStart)
                finishWith(false, process->errorString());
        });
    // Started after both connections exist, so that an early failure signal is not missed.
    process->start(ffmpegProgram(), arguments);
    return result;
}

// Keeps the last four lines, where FFmpeg usually states the cause: five lines a to e give "b | c
// | d | e".
QString ffmpegOutputTail(const QString& output)
{
    QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    if (lines.size() > 4)
        lines = lines.mid(lines.size() - 4);
    return lines.join(QStringLiteral(" | "));
}

// ---- ShareVideoEncoder

std::unique_ptr<ShareVideoEncoder> ShareVideoEncoder::create(
    const std::optional<QString>& ffmpegH264)
{
    if (!ffmpegH264)
        return std::make_unique<GifVideoEncoder>();
    return std::make_unique<FfmpegVideoEncoder>(*ffmpegH264);
}

int64_t ShareVideoEncoder::bitrateFor(int width, int height, int fps)
{
    // A tenth of a bit per pixel and frame: 720 x 1280 at 24 fps gives 2211840 bits per second.
    // The product is formed in doubles, so large sizes do not overflow an int.
    return static_cast<int64_t>(std::round(double(width) * double(height) * double(fps) * 0.1));
}

// Lets one encode run at a time across the process. The guard lives in the returned pointer, so
// the caller must hold that pointer for as long as it encodes; dropping the last copy gives the
// slot up.
Task<std::shared_ptr<void>> ShareVideoEncoder::acquireEncodeSlot()
{
    // Allocated and not destroyed, so the mutex outlives even a guard released while the program
    // exits.
    static AsyncMutex* slot = new AsyncMutex;
    AsyncMutex::Guard guard = co_await slot->lock();
    co_return std::make_shared<AsyncMutex::Guard>(std::move(guard));
}

// ---- FfmpegVideoEncoder

FfmpegVideoEncoder::FfmpegVideoEncoder(
    QString ffmpegH264, FfmpegRunner runner, FolderSource tempFolder)
    : m_ffmpegH264(std::move(ffmpegH264))
    , m_runner(runner ? std::move(runner) : FfmpegRunner(runFfmpeg))
    , m_tempFolder(tempFolder ? std::move(tempFolder) : FolderSource(exportTempFolder))
{
}

// Covers an encoder dropped between setup and finish. A destructor cannot await, so the blocking
// variant is used.
FfmpegVideoEncoder::~FfmpegVideoEncoder()
{
    discardFrames();
}

std::set<QString> FfmpegVideoEncoder::encodersIn(const QString& listing)
{
    // Matches six flag characters followed by a name: " V....D libx264 ..." yields "libx264".
    // Legend lines such as " V..... = Video" do not match, because '=' cannot start a name.
    static const QRegularExpression line(
        QStringLiteral("^\\s*[VAS][F.][S.][X.][B.][D.]\\s+([A-Za-z0-9_]+)\\b"),
        QRegularExpression::MultilineOption);
    std::set<QString> names;
    for (auto it = line.globalMatch(listing); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

std::optional<QString> FfmpegVideoEncoder::preferredH264(const std::set<QString>& names)
{
    // The order of this list sets the preference, not the order of the set: with libx264 and
    // libopenh264 both present, libopenh264 is chosen.
    for (const char* name : { "h264_mf", "libopenh264", "libx264" })
        if (names.contains(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return std::nullopt;
}

Task<std::optional<QString>> FfmpegVideoEncoder::probe(FfmpegRunner runner)
{
    Completer<std::optional<QString>> done;
    Task<std::optional<QString>> result = done.task();
    const FfmpegRunner run = runner ? std::move(runner) : FfmpegRunner(runFfmpeg);
    // A listing that fails or reports not ok completes the probe with no name instead of an error.
    run(listingArguments()).then([done](const Task<FfmpegRun>& listing) {
        std::optional<QString> name;
        if (listing.hasValue() && listing.result().ok)
            name = preferredH264(encodersIn(listing.result().output));
        else
            (void)listing.error();
        done.complete(std::move(name));
    });
    return result;
}

Task<void> FfmpegVideoEncoder::setup(int fps, int height, QString outputPath, int width)
{
    // The yuv420p output stores colour at half the width and height, so both must be even. Tested
    // before any state changes.
    if (width % 2 != 0 || height % 2 != 0)
        throw ArgumentError(
            QStringLiteral("H.264 needs even dimensions, got %1x%2").arg(width).arg(height));
    m_width = width;
    m_height = height;
    m_fps = fps;
    m_outputPath = std::move(outputPath);
    m_frameCount = 0;
    // The time in microseconds goes into the folder name to keep the frames of separate exports
    // apart.
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const QString folder
        = m_tempFolder() + QStringLiteral("/export_frames_") + QString::number(micros);
    if (!QDir().mkpath(folder))
        throw StateError(QStringLiteral("Could not create ") + folder);
    // Set once the folder exists; a filled value is also how addFrame and finish recognise that
    // setup has succeeded.
    m_framesDir = folder;
    co_return;
}

Task<void> FfmpegVideoEncoder::addFrame(QByteArray bytes)
{
    if (!m_framesDir)
        throw StateError(QStringLiteral("setup() first"));
    // Counted first, so the names start at frame_00001.png. The five-digit padding must match the
    // %05d pattern in arguments().
    m_frameCount += 1;
    writeFile(
        *m_framesDir + QStringLiteral("/frame_%1.png").arg(m_frameCount, 5, 10, QLatin1Char('0')),
        bytes);
    co_return;
}

// The input options precede each -i. The second input is endless silence, which gives the video an
// audio track, and -shortest ends the output with the frames. -y overwrites without asking, and
// +faststart puts the index at the front so that playback can begin before the whole file is
// loaded.
QStringList FfmpegVideoEncoder::arguments() const
{
    return { QStringLiteral("-hide_banner"), QStringLiteral("-y"), QStringLiteral("-framerate"),
        QString::number(m_fps), QStringLiteral("-i"),
        m_framesDir.value_or(QString()) + QStringLiteral("/frame_%05d.png"), QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("anullsrc=channel_layout=mono:sample_rate=44100"), QStringLiteral("-c:v"),
        m_ffmpegH264, QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-b:v"),
        QString::number(bitrateFor(m_width, m_height, m_fps)), QStringLiteral("-c:a"),
        QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k"),
        QStringLiteral("-shortest"), QStringLiteral("-movflags"), QStringLiteral("+faststart"),
        m_outputPath };
}

void FfmpegVideoEncoder::discardFrames()
{
    // Taking the path out first makes a second call do nothing, so finish followed by the
    // destructor removes the folder once.
    const std::optional<QString> folder = std::exchange(m_framesDir, std::nullopt);
    if (!folder)
        return;
    // Also runs from the destructor, where an escaping exception would end the program.
    try {
        QDir(*folder).removeRecursively();
    } catch (...) {
    }
}

Task<void> FfmpegVideoEncoder::discardFramesOffThread()
{
    // The member is cleared on the calling thread, and the worker is given only the path, not the
    // encoder.
    const std::optional<QString> folder = std::exchange(m_framesDir, std::nullopt);
    if (!folder)
        return Task<void>::ready();
    return runOffThread([](const QString& path) { QDir(path).removeRecursively(); }, *folder);
}

Task<QString> FfmpegVideoEncoder::finish()
{
    if (!m_framesDir)
        throw StateError(QStringLiteral("setup() first"));
    if (m_frameCount == 0) {
        discardFrames();
        throw StateError(QStringLiteral("No frames added to the encoder"));
    }
    FfmpegRun run;
    std::exception_ptr failure;
    try {
        run = co_await m_runner(arguments());
    } catch (...) {
        // A runner that throws is turned into a failed run, so the cleanup below still happens and
        // the caller gets the same kind of error as for a failed encode. The cleanup cannot move
        // in here, since co_await is not allowed in a handler.
        failure = std::current_exception();
        run = { false, runnerFailureText(failure) };
    }
    // Deleting hundreds of frame files holds a thread for a few hundred milliseconds: a worker's.
    Task<void> discarding = discardFramesOffThread();
    co_await discarding;
    if (!run.ok) {
        // Whatever the failed run left at the output path is removed before the error is raised.
        QFile::remove(m_outputPath);
        std::rethrow_exception(ffmpegFailure(m_ffmpegH264, run.output));
    }
    co_return m_outputPath;
}

// ---- GifVideoEncoder

Task<void> GifVideoEncoder::setup(int fps, int height, QString outputPath, int width)
{
    m_fps = fps;
    m_height = height;
    m_outputPath = std::move(outputPath);
    m_width = width;
    m_frames.clear();
    co_return;
}

Task<void> GifVideoEncoder::addFrame(QByteArray bytes)
{
    // Held as raw RGBA, four bytes per pixel, which is how encodeGif reads it.
    m_frames.push_back(std::move(bytes));
    co_return;
}

Task<QString> GifVideoEncoder::finish()
{
    if (m_frames.empty())
        throw StateError(QStringLiteral("No frames added to GIF encoder"));
    const QByteArray bytes
        = co_await runOffThread(&GifVideoEncoder::encodeGif, m_width, m_height, m_fps, m_frames);
    writeFile(m_outputPath, bytes);
    // Cleared after the file is written; if encoding or writing throws, the frames are still held.
    m_frames.clear();
    co_return m_outputPath;
}

namespace {

// The library's write callback: UserData is the byte array passed to EGifOpen, and returning the
// full length reports success.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

void check(int status, const char* step)
{
    if (status == GIF_ERROR)
        throw StateError(QStringLiteral("GIF encoding failed at ") + QLatin1String(step));
}

} // namespace

QByteArray GifVideoEncoder::encodeGif(
    int width, int height, int fps, const std::vector<QByteArray>& frames)
{
    if (frames.empty())
        throw StateError(QStringLiteral("No frames to encode"));
    // Without a positive rate 10 fps is assumed. 24 fps gives 42 ms.
    const int delayMs = static_cast<int>(std::round(1000.0 / double(fps > 0 ? fps : 10)));
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif)
        throw StateError(QStringLiteral("GIF encoding failed to start"));
    try {
        // Selects GIF89a, the version that defines the loop and delay extensions written below.
        EGifSetGifVersion(gif, true);
        // No global colour map is given, because each frame brings its own.
        check(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr), "screen");
        static const char netscape[] = "NETSCAPE2.0";
        // The sub-block id 1 followed by a 16-bit repeat count, where 0 means loop forever. The
        // block belongs before the first frame.
        const GifByteType loop[3] = { 1, 0, 0 };
        check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop");
        check(EGifPutExtensionBlock(gif, 11, netscape), "loop");
        check(EGifPutExtensionBlock(gif, 3, loop), "loop");
        check(EGifPutExtensionTrailer(gif), "loop");
        std::vector<uint8_t> rgb(pixels * 3);
        std::vector<GifPixelType> row(static_cast<std::size_t>(width));
        for (const QByteArray& frame : frames) {
            const auto* rgba = reinterpret_cast<const uint8_t*>(frame.constData());
            const std::size_t have = std::size_t(frame.size()) / 4;
            for (std::size_t i = 0; i < pixels; ++i) {
                // Alpha is dropped, and pixels missing from a short frame become black. They must
                // be written, since the buffer is reused and would still show the previous frame.
                for (int c = 0; c < 3; ++c)
                    rgb[i * 3 + c] = i < have ? rgba[i * 4 + c] : 0;
            }
            // Reads directly from rgb, which must stay unchanged until learn() has finished. Each
            // frame gets its own quantiser because its indices refer only to its own palette.
            internal::NeuQuant quant(rgb.data(), static_cast<int>(rgb.size()), 10);
            quant.learn();
            const std::vector<uint8_t> palette = quant.palette();
            GifColorType colors[256];
            for (int i = 0; i < 256; ++i)
                colors[i] = { palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2] };
            ColorMapObject* map = GifMakeMapObject(256, colors);
            GraphicsControlBlock control {};
            control.DisposalMode = DISPOSAL_UNSPECIFIED;
            control.UserInputFlag = false;
            // GIF delays are counted in hundredths of a second: 100 ms becomes 10, and 42 ms
            // becomes 4.
            control.DelayTime = delayMs / 10;
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            // The control block applies to the image that follows it, so it is written just before
            // the image description.
            const int put = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
            const int desc = put == GIF_ERROR
                ? GIF_ERROR
                : EGifPutImageDesc(gif, 0, 0, width, height, false, map);
            // Released before the status check, which may throw and would then leak the map.
            GifFreeMapObject(map);
            check(desc, "frame");
            // A colour seen before in this frame keeps its entry without a search.
            std::unordered_map<uint32_t, uint8_t> seen;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
                    // Packs the three channels into one number: 1, 2, 3 becomes 0x010203.
                    const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                    auto found = seen.find(key);
                    if (found == seen.end())
                        found = seen.emplace(key, uint8_t(quant.indexOf(p[0], p[1], p[2]))).first;
                    row[std::size_t(x)] = found->second;
                }
                check(EGifPutLine(gif, row.data(), width), "line");
            }
        }
    } catch (...) {
        // Releases the library's state on failure. The status of this close is ignored so that the
        // original error is the one passed on.
        EGifCloseFile(gif, &error);
        throw;
    }
    // Closing writes the end marker, so a failure here means the bytes are incomplete.
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        throw StateError(QStringLiteral("GIF encoding failed at the end"));
    return out;
}

} // namespace velmora
