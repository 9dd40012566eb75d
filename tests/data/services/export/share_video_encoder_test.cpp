/*
 * Tests the export path from choosing an H.264 encoder to the finished MP4 or GIF on disk. A video
 * encoder gets a function that runs FFmpeg and a source for its working folder, then takes setup,
 * addFrame and finish in that order. Most cases pass in a scripted run to see the arguments and
 * the cleanup. Others start the real FFmpeg and inspect its output with ffprobe. The last cases
 * cover the one-at-a-time encode slot, file name parts and the private temporary folder.
 */
#include "data/services/export/export_temp_folder.h"
#include "data/services/export/share_video_encoder.h"

#include "support/wait_for_task.h"

#include "core/async/microtask_queue.h"
#include "core/errors/base_exception.h"
#include "core/errors/error_handler.h"
#include "core/network/error_text.h"
#include "core/platform_errors.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace velmora {
namespace {

using testing::waitFor;

// Turns a finished task into its error message, or an empty string when it succeeded, so a test
// can compare text directly. Exceptions of other types leave the function and fail the test.
template<typename T> QString failureOf(const Task<T>& task)
{
    try {
        (void)task.result();
    } catch (const PlatformError& e) {
        return e.message();
    } catch (const AppException& e) {
        return e.message();
    }
    return {};
}

// What the log keeps of a failed FFmpeg run besides its message: the kind and the cause's text.
QString typeAndCauseOf(const Task<QString>& task)
{
    try {
        (void)task.result();
    } catch (const AppException& e) {
        // For a failed run this reads like "EncodingException / 4 | 5 | 6 | 7". An exception
        // without a cause gives "no cause", so a lost cause shows up in the comparison.
        return e.typeName() + QStringLiteral(" / ") + (e.cause() ? e.cause()->text() : "no cause");
    } catch (...) {
        return errorTypeName(std::current_exception());
    }
    return {};
}

// The text a user sees for a system failure with no exception behind it. Comparing
// exportFailureText with it proves that no FFmpeg output reaches the user.
QString generalMessage()
{
    return UserMessageGenerator::generateUserMessage(nullptr, ErrorCategory::system);
}

QByteArray pngOf(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes into `bytes` through a pointer, so `bytes` has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs ffprobe on `path`; its streams and format as JSON.
QJsonObject probeFile(const QString& path)
{
    QProcess probe;
    // -count_frames makes ffprobe decode the streams. Without it the nb_read_frames field that the
    // MP4 test reads would be missing.
    probe.start(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
            QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
            QStringLiteral("-print_format"), QStringLiteral("json"), path });
    // If ffprobe is missing, fails or prints no JSON, the returned object is empty, and the
    // caller's check on the number of streams fails.
    probe.waitForFinished(60000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

class EncoderTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString folder() const { return temp.path(); }
    FfmpegVideoEncoder::FolderSource source()
    {
        // The lambda holds its own copy of the path, so it does not depend on the fixture or on
        // this call's locals.
        const QString path = temp.path();
        return [path] { return path; };
    }
    // Counts files and folders directly inside the temporary folder. A result of 0 therefore means
    // that neither an output file nor a frame folder is left.
    int entries() const
    {
        return int(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    }
};

TEST(FfmpegListing, EncoderNamesAndPreference)
{
    // The legend above the dashes has the same column shape as the real entries, so a parser that
    // just takes the second column would report "=" as an encoder.
    const QString listing = QStringLiteral("Encoders:\n"
                                           " V..... = Video\n"
                                           " A..... = Audio\n"
                                           " ------\n"
                                           " V....D libx264              libx264 H.264\n"
                                           " V....D h264_mf              MediaFoundation\n"
                                           " A....D aac                  AAC\n");
    const std::set<QString> names = FfmpegVideoEncoder::encodersIn(listing);
    EXPECT_EQ(names, (std::set<QString> { "libx264", "h264_mf", "aac" }));
    EXPECT_FALSE(names.contains(QStringLiteral("=")));
    // The order of preference decides, not the order in the listing: libx264 comes first in the
    // text, yet h264_mf is picked.
    EXPECT_EQ(FfmpegVideoEncoder::preferredH264(names), QStringLiteral("h264_mf"));
    EXPECT_EQ(FfmpegVideoEncoder::preferredH264({ "libx264", "libopenh264" }),
        QStringLiteral("libopenh264"));
    // h264_nvenc also produces H.264 but is not a candidate, so the result is empty instead of
    // some other encoder.
    EXPECT_EQ(FfmpegVideoEncoder::preferredH264({ "aac", "h264_nvenc" }), std::nullopt);
}

TEST(FfmpegListing, ProbeOfAFailingRunFindsNothing)
{
    const auto failing = [](QStringList) {
        return Task<FfmpegRun>::ready(FfmpegRun { false, "x" });
    };
    const Task<std::optional<QString>> probed = FfmpegVideoEncoder::probe(failing);
    // The run is already complete, but the probe continues through the microtask queue, so the
    // queue has to be drained before the result is read.
    drainMicrotasks();
    ASSERT_TRUE(probed.hasValue());
    // A failed run counts as "no encoder found". The task itself succeeds, so callers have no
    // exception to handle here.
    EXPECT_EQ(probed.result(), std::nullopt);
}

TEST(FfmpegListing, TheInstalledBuildOffersAnH264Encoder)
{
    // Without an argument the probe asks the FFmpeg installed on this machine. The expectation
    // holds where libx264 is offered and the encoders preferred to it above are not.
    const Task<std::optional<QString>> probed = FfmpegVideoEncoder::probe();
    waitFor(probed);
    ASSERT_TRUE(probed.hasValue());
    EXPECT_EQ(probed.result(), QStringLiteral("libx264"));
}

TEST(FfmpegListing, BitrateAndTail)
{
    // The rate is a tenth of a bit per pixel and frame: 720 * 1280 = 921600 pixels, times 24
    // frames is 22118400, divided by 10 is 2211840. Swapping width and height changes nothing.
    EXPECT_EQ(ShareVideoEncoder::bitrateFor(720, 1280, 24), 2211840);
    EXPECT_EQ(ShareVideoEncoder::bitrateFor(1280, 720, 24), 2211840);
    // Only the last four lines are kept, joined with " | ". The newline at the end does not count
    // as a fifth, empty line.
    EXPECT_EQ(
        ffmpegOutputTail(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n")), QStringLiteral("4 | 5 | 6 | 7"));
    // Output of fewer than four lines is kept whole, with the blanks at both ends trimmed.
    EXPECT_EQ(ffmpegOutputTail(QStringLiteral("  a\nb\nc  ")), QStringLiteral("a | b | c"));
}

TEST_F(EncoderTest, FfmpegArgumentsFramesAndOrderOfCalls)
{
    // The fake run writes here by reference, so this has to be declared before the encoder and
    // outlive it.
    QStringList seen;
    FfmpegVideoEncoder encoder(
        QStringLiteral("libx264"),
        [&seen](QStringList arguments) {
            seen = arguments;
            return Task<FfmpegRun>::ready(FfmpegRun { true, {} });
        },
        source());
    // A call out of order comes back as a failed task, not as an exception thrown from the call
    // itself. The failure is there at once, without draining the queue.
    const Task<void> early = encoder.addFrame("x");
    EXPECT_EQ(failureOf(early), QStringLiteral("setup() first"));
    // setup takes the frame rate, the height, the output path and then the width, so 721 is the
    // width and the message reads 721x1280. The size is checked before anything is written to
    // disk.
    const Task<void> odd = encoder.setup(24, 1280, folder() + "/out.mp4", 721);
    EXPECT_EQ(failureOf(odd), QStringLiteral("H.264 needs even dimensions, got 721x1280"));
    EXPECT_EQ(entries(), 0) << "nothing created";

    const Task<void> ready = encoder.setup(24, 1280, folder() + "/out.mp4", 720);
    ASSERT_TRUE(ready.hasValue());
    ASSERT_TRUE(encoder.framesDir());
    // Copied now because framesDir() is empty after finish, and the test still has to check that
    // the folder is gone.
    const QString frames = *encoder.framesDir();
    EXPECT_TRUE(QFileInfo(frames).fileName().startsWith(QStringLiteral("export_frames_")));
    // Twelve frames take the number past one digit, which shows that the names are padded to five
    // digits.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(encoder.addFrame(QByteArray::number(i)).hasValue());
    QFile twelfth(frames + QStringLiteral("/frame_00012.png"));
    ASSERT_TRUE(twelfth.open(QIODevice::ReadOnly));
    // File numbers start at 1 while the loop starts at 0, so the twelfth file holds the text "11".
    EXPECT_EQ(twelfth.readAll(), QByteArray("11"));
    // The second input is endless silence, so -shortest is what ends the file with the last frame.
    // Both -i inputs must come before the codec options, which apply to the output. +faststart
    // moves the index to the front of the MP4.
    EXPECT_EQ(encoder.arguments(),
        (QStringList { "-hide_banner", "-y", "-framerate", "24", "-i", frames + "/frame_%05d.png",
            "-f", "lavfi", "-i", "anullsrc=channel_layout=mono:sample_rate=44100", "-c:v",
            "libx264", "-pix_fmt", "yuv420p", "-b:v", "2211840", "-c:a", "aac", "-b:a", "64k",
            "-shortest", "-movflags", "+faststart", folder() + "/out.mp4" }));
    // The scripted run is ready at once, so whatever finish still waits for after the drain is its
    // own cleanup.
    const Task<QString> done = encoder.finish();
    drainMicrotasks();
    EXPECT_FALSE(done.isReady()) << "the frame files are deleted on a worker, not on this thread";
    waitFor(done);
    ASSERT_TRUE(done.hasValue());
    EXPECT_EQ(done.result(), folder() + "/out.mp4");
    // The run received as many arguments as arguments() listed above, so finish adds nothing of
    // its own.
    EXPECT_EQ(seen.size(), 24);
    EXPECT_FALSE(QFileInfo::exists(frames)) << "the frame folder goes after finish";
    EXPECT_FALSE(encoder.framesDir());
}

TEST_F(EncoderTest, FinishWithoutFramesOrWithAFailedRunLeavesNothing)
{
    {
        // The inner scope ends this encoder before the second half starts, so the two cases share
        // nothing but the folder.
        FfmpegVideoEncoder encoder(QStringLiteral("libx264"), {}, source());
        ASSERT_TRUE(encoder.setup(24, 64, folder() + "/a.mp4", 64).hasValue());
        const Task<QString> done = encoder.finish();
        // Draining is enough in this case, while the runs with frames need waitFor because their
        // files are deleted on a worker.
        drainMicrotasks();
        EXPECT_EQ(failureOf(done), QStringLiteral("No frames added to the encoder"));
        EXPECT_EQ(entries(), 0);
    }
    FfmpegVideoEncoder encoder(
        QStringLiteral("libx264"),
        [this](QStringList) {
            // The fake run leaves half an output file behind, as a real one may when it breaks
            // off. Only then does the final count of 0 prove that finish deletes the output as
            // well as the frames.
            QFile partial(folder() + "/b.mp4");
            partial.open(QIODevice::WriteOnly);
            partial.write("partial");
            return Task<FfmpegRun>::ready(FfmpegRun { false, "1\n2\n3\n4\n5\n6\n7" });
        },
        source());
    ASSERT_TRUE(encoder.setup(24, 64, folder() + "/b.mp4", 64).hasValue());
    ASSERT_TRUE(encoder.addFrame("x").hasValue());
    const Task<QString> done = encoder.finish();
    waitFor(done);
    EXPECT_EQ(failureOf(done), QStringLiteral("FFmpeg (libx264) failed: 4 | 5 | 6 | 7"));
    // The cause holds the bare output tail. The encoder name is added only in the message.
    EXPECT_EQ(typeAndCauseOf(done), QStringLiteral("EncodingException / 4 | 5 | 6 | 7"));
    EXPECT_EQ(exportFailureText(done.error()), generalMessage())
        << "FFmpeg's words are for the log";
    EXPECT_EQ(entries(), 0) << "no output and no frame folder";
}

TEST_F(EncoderTest, TheRealFfmpegWritesAPlayableMp4)
{
    FfmpegVideoEncoder encoder(QStringLiteral("libx264"), runFfmpeg, source());
    const QString out = folder() + "/clip.mp4";
    ASSERT_TRUE(encoder.setup(24, 128, out, 72).hasValue());
    // The hue runs from 0 to 290, inside the 0 to 359 that fromHsv accepts, so each frame has a
    // colour of its own.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(encoder.addFrame(pngOf(72, 128, QColor::fromHsv(i * 10, 200, 200))).hasValue());
    const Task<QString> done = encoder.finish();
    waitFor(done);
    ASSERT_TRUE(done.hasValue()) << failureOf(done).toStdString();
    const QJsonObject probed = probeFile(out);
    const QJsonArray streams = probed.value("streams").toArray();
    // One video stream and the silent audio track, in that order. The checks below rely on the
    // index.
    ASSERT_EQ(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value("pix_fmt").toString(), QStringLiteral("yuv420p"));
    EXPECT_EQ(video.value("width").toInt(), 72);
    EXPECT_EQ(video.value("height").toInt(), 128);
    // ffprobe gives the rate as a fraction and the frame and sample counts as text, so these are
    // compared as strings.
    EXPECT_EQ(video.value("r_frame_rate").toString(), QStringLiteral("24/1"));
    EXPECT_EQ(video.value("nb_read_frames").toString(), QStringLiteral("30"));
    const QJsonObject audio = streams[1].toObject();
    EXPECT_EQ(audio.value("codec_name").toString(), QStringLiteral("aac"));
    EXPECT_EQ(audio.value("channels").toInt(), 1);
    EXPECT_EQ(audio.value("sample_rate").toString(), QStringLiteral("44100"));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4096);
    EXPECT_LT(head.indexOf("moov"), head.indexOf("mdat") < 0 ? 4096 : head.indexOf("mdat"))
        << "the index comes first";
}

TEST_F(EncoderTest, AFailingRealRunSaysWhyAndLeavesNothing)
{
    // setup accepts the unknown name. The error appears only when FFmpeg runs, so it has to come
    // out of finish.
    FfmpegVideoEncoder encoder(QStringLiteral("no_such_encoder"), runFfmpeg, source());
    const QString out = folder() + "/clip.mp4";
    ASSERT_TRUE(encoder.setup(24, 64, out, 64).hasValue());
    ASSERT_TRUE(encoder.addFrame(pngOf(64, 64, Qt::red)).hasValue());
    const Task<QString> done = encoder.finish();
    waitFor(done);
    const QString message = failureOf(done);
    EXPECT_TRUE(message.startsWith(QStringLiteral("FFmpeg (no_such_encoder) failed: ")))
        << message.toStdString();
    // At most four lines are kept, so there can be at most three separators. The exact wording is
    // left open because it comes from the installed FFmpeg.
    EXPECT_LE(message.count(QStringLiteral(" | ")), 3);
    // The fixed prefix alone has 33 characters, so more than 40 means that real output follows it.
    EXPECT_GT(message.size(), 40) << "the console tail says why";
    // section() drops the type name and keeps everything after the first " / ", even if the cause
    // contains that separator again.
    EXPECT_TRUE(message.endsWith(typeAndCauseOf(done).section(QStringLiteral(" / "), 1)))
        << "the tail is the cause";
    EXPECT_EQ(exportFailureText(done.error()), generalMessage());
    EXPECT_EQ(entries(), 0);
}

struct GifReadBack {
    // delay and loop start at -1 because 0 is a real value for both. A loop of 0 means forever, so
    // a missing loop block must not look like it.
    int width = 0, height = 0, frames = 0, delay = -1, loop = -1, maxColors = 0;
};

// Decodes the file with giflib instead of the encoder's own code. A file that cannot be read
// returns the defaults, so the size checks in the test fail.
GifReadBack readGif(const QString& path)
{
    GifReadBack out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK)
        return out;
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    out.frames = gif->ImageCount;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // A frame's own colour table takes precedence over the one shared by the whole file. The
        // largest table of all frames is reported.
        const ColorMapObject* map
            = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        out.maxColors = std::max(out.maxColors, map ? map->ColorCount : 0);
        GraphicsControlBlock control;
        // The delay is in hundredths of a second. The last frame that has a control block decides
        // the reported value.
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
            out.delay = control.DelayTime;
        // The loop stops one block early because the loop count sits in the block after the
        // NETSCAPE2.0 header.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                // Byte 0 is the sub-block's id and the next two are the count, low byte first: 5
                // and 0 mean 5, 0 and 1 mean 256.
                out.loop = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

TEST_F(EncoderTest, GifLoopsForeverWithItsDelayAndAPaletteOfAtMost256)
{
    GifVideoEncoder encoder;
    // finish before setup reports the missing frames, and the same encoder can still be set up and
    // used afterwards.
    const Task<QString> empty = encoder.finish();
    EXPECT_EQ(failureOf(empty), QStringLiteral("No frames added to GIF encoder"));
    const QString out = folder() + "/clip.gif";
    ASSERT_TRUE(encoder.setup(10, 568, out, 320).hasValue());
    for (int i = 0; i < 20; ++i) {
        QImage image(320, 568, QImage::Format_RGBA8888);
        // The pattern has far more than 256 colours, so the encoder has to reduce them to fit a
        // palette.
        for (int y = 0; y < 568; ++y)
            for (int x = 0; x < 320; ++x)
                image.setPixelColor(x, y, QColor((x + i) % 256, y % 256, (x * y) % 256));
        // This encoder takes raw RGBA pixels, not PNG. At four bytes a pixel the rows have no
        // padding, so the image is exactly 320 * 568 * 4 bytes. QByteArray copies them, as the
        // image dies with this round.
        ASSERT_TRUE(encoder
                        .addFrame(QByteArray(
                            reinterpret_cast<const char*>(image.constBits()), 320 * 568 * 4))
                        .hasValue());
    }
    const Task<QString> done = encoder.finish();
    waitFor(done);
    ASSERT_TRUE(done.hasValue()) << failureOf(done).toStdString();
    const GifReadBack gif = readGif(out);
    EXPECT_EQ(gif.width, 320);
    EXPECT_EQ(gif.height, 568);
    EXPECT_EQ(gif.frames, 20) << "2 s at 10 fps";
    // 10 hundredths of a second a frame is 10 frames a second.
    EXPECT_EQ(gif.delay, 10);
    EXPECT_EQ(gif.loop, 0);
    EXPECT_GT(gif.maxColors, 0);
    EXPECT_LE(gif.maxColors, 256);
    // A flat red frame comes back red through the learned palette.
    const QByteArray red = [] {
        // Filling with zero sets green and blue. The loop then only has to write red and an opaque
        // alpha.
        QByteArray bytes(16 * 16 * 4, '\0');
        for (int i = 0; i < 16 * 16; ++i) {
            bytes[i * 4] = char(230);
            bytes[i * 4 + 3] = char(255);
        }
        return bytes;
    }();
    const QByteArray file = GifVideoEncoder::encodeGif(16, 16, 10, { red });
    const QImage decoded = QImage::fromData(file, "GIF");
    ASSERT_FALSE(decoded.isNull());
    // Reducing colours to a palette may shift a value slightly, so the red is compared within 6
    // steps instead of exactly.
    EXPECT_NEAR(decoded.pixelColor(8, 8).red(), 230, 6);
    EXPECT_LE(decoded.pixelColor(8, 8).green(), 6);
}

TEST(EncodeSlot, ASecondEncodeWaitsForTheFirst)
{
    std::vector<QString> order;
    // Keeps the first action suspended until the test completes it, so the overlap does not depend
    // on timing.
    Completer<void> firstCanEnd;
    const Task<int> first = ShareVideoEncoder::serialized<int>([&]() -> Task<int> {
        order.push_back("first starts");
        co_await firstCanEnd.task();
        order.push_back("first ends");
        co_return 1;
    });
    const Task<int> second = ShareVideoEncoder::serialized<int>([&]() -> Task<int> {
        order.push_back("second starts");
        co_return 2;
    });
    drainMicrotasks();
    // Both actions are already submitted, but the second may not even start while the first is
    // suspended.
    EXPECT_EQ(order, (std::vector<QString> { "first starts" }));
    firstCanEnd.complete();
    drainMicrotasks();
    EXPECT_EQ(order, (std::vector<QString> { "first starts", "first ends", "second starts" }));
    EXPECT_EQ(second.result(), 2);
    // A failing action frees the slot too.
    const Task<int> failing = ShareVideoEncoder::serialized<int>(
        []() -> Task<int> { throw StateError(QStringLiteral("boom")); });
    // Queued behind the failing action. If an exception kept the slot occupied, this task would
    // never finish.
    const Task<int> after = ShareVideoEncoder::serialized<int>([]() -> Task<int> { co_return 3; });
    drainMicrotasks();
    // That lambda has no co_await or co_return, so it is not a coroutine and throws straight out
    // of the call. serialized still has to turn this into a failed task.
    EXPECT_EQ(failureOf(failing), QStringLiteral("boom"));
    EXPECT_EQ(after.result(), 3);
}

TEST(ExportFiles, IdsBecomeOneFileNamePart)
{
    // Letters, digits, "_" and "-" stay, and other characters become the percent codes of their
    // UTF-8 bytes, so "é" gives two. Dots are encoded as well, which keeps "../x" from leaving the
    // folder. "%" becomes "%25", so an id that already looks encoded cannot collide with another.
    const struct {
        const char* id;
        const char* name;
    } cases[] = { { "strategy_7", "strategy_7" }, { "a-b_C9", "a-b_C9" }, { "../x", "%2E%2E%2Fx" },
        { "a b.c~", "a%20b%2Ec%7E" }, { "é", "%C3%A9" }, { "50%", "50%25" } };
    for (const auto& c : cases)
        EXPECT_EQ(exportFileId(QString::fromUtf8(c.id)), QString::fromLatin1(c.name)) << c.id;
}

TEST(ExportFiles, TheTemporaryFolderIsPrivateAndRefusesALink)
{
    QTemporaryDir root;
    // The variable belongs to the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", root.path().toUtf8());
    const QString expected = root.path() + "/velmora-export-" + QString::number(::getuid());
    // The call also creates the folder, whose permissions are checked next.
    EXPECT_EQ(exportTempFolder(), expected);
    // Qt keeps each group of permissions in its own hex digit, so 0x0077 covers the group and all
    // other users.
    EXPECT_EQ(QFileInfo(expected).permissions() & 0x0077, 0) << "0700";
    // The real folder has to go first, or the link could not take its name.
    QDir(expected).removeRecursively();
    QTemporaryDir elsewhere;
    // The link leads to a folder that exists, so the refusal is due to the link and not to a
    // missing target.
    ASSERT_TRUE(QFile::link(elsewhere.path(), expected));
    EXPECT_THROW(exportTempFolder(), StateError);
    qputenv("TMPDIR", previous);
    // qgetenv gives an empty value for an unset variable too, so an empty one is removed instead
    // of being left set to nothing.
    if (previous.isEmpty())
        qunsetenv("TMPDIR");
}

} // namespace
} // namespace velmora
