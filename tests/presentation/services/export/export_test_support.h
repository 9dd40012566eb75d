/*
 * Gives the export tests a rugby play of a chosen length and an encoder that records what it is
 * asked instead of encoding. A test makes the log and hands it to the encoder; both hold it by
 * shared pointer, so it can still be read once the encoder is gone. setup has to come before
 * finish, because finish answers with the path that setup stored.
 */
#pragma once

#include "presentation/painters/sample_plays.h"

#include "data/services/export/share_video_encoder.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include "core/platform_errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <memory>
#include <vector>

namespace velmora::testing {

inline void registerSports()
{
    // Registers only into an empty registry, so every test can call this in any order and later
    // calls change nothing.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
}

// A rugby play of `players` players over `keyframes` keyframes of `durationMs` each.
inline Strategy exportPlay(int keyframes, int64_t durationMs = 1000, int players = 3)
{
    registerSports();
    test::SamplePlayCounts counts;
    counts.players = players;
    counts.balls = 1;
    counts.airborneBalls = counts.equipment = counts.zones = counts.drawings = counts.annotations
        = counts.linesAndMeasures = 0;
    counts.keyframes = keyframes;
    Strategy play = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
    std::vector<TimelineFrame> frames = play.frames();
    for (TimelineFrame& frame : frames)
        frame = frame.copyWith({ .duration = durationMs });
    return play.copyWith(
        { .id = QStringLiteral("strategy_7"), .name = QStringLiteral("Sweep"), .frames = frames });
}

// What an encoder was asked, shared with the test after the exporter dropped the encoder.
struct EncoderLog {
    int width = 0, height = 0, fps = 0;
    QString outputPath;
    std::vector<QByteArray> frames;
    bool finished = false;
    // The default -1 matches no frame count, so nothing fails; 2 keeps frames 0 and 1 and fails
    // the third call.
    int failAtFrame = -1; // addFrame of that index fails
    bool calledOffItsThread = false; // a call came from a thread other than the application's
};

// An encoder that keeps the frames and writes a small file on finish.
class RecordingEncoder final : public ShareVideoEncoder {
public:
    RecordingEncoder(std::shared_ptr<EncoderLog> log, bool gif)
        : m_log(std::move(log))
        , m_gif(gif)
    {
    }
    bool isGif() const override { return m_gif; }
    QString fileExtension() const override { return m_gif ? "gif" : "mp4"; }
    FrameBytes frameBytes() const override { return m_gif ? FrameBytes::rgba : FrameBytes::png; }
    int recommendedWidth() const override { return m_gif ? 320 : 480; }
    int recommendedHeight() const override { return m_gif ? 568 : 848; }
    int recommendedFps() const override { return m_gif ? 10 : 24; }
    int maxDurationSec() const override { return m_gif ? 5 : 10; }
    Task<void> setup(int fps, int height, QString outputPath, int width) override
    {
        noteThread();
        m_log->fps = fps;
        m_log->height = height;
        m_log->width = width;
        m_log->outputPath = outputPath;
        QFile file(outputPath);
        file.open(QIODevice::WriteOnly);
        // The file exists from setup on, so a cancelled or failed export has something on disk to
        // clean up; finish writes nothing more.
        file.write("partial");
        return Task<void>::ready();
    }
    Task<void> addFrame(QByteArray bytes) override
    {
        noteThread();
        // The index is the number of frames kept so far. A refused frame is not kept, so the count
        // stays put and later calls fail too.
        if (int(m_log->frames.size()) == m_log->failAtFrame)
            return Task<void>::failed(StateError(QStringLiteral("disk full")));
        m_log->frames.push_back(std::move(bytes));
        return Task<void>::ready();
    }
    Task<QString> finish() override
    {
        noteThread();
        m_log->finished = true;
        return Task<QString>::ready(m_log->outputPath);
    }

private:
    void noteThread()
    {
        // Compares with the thread the application object lives in, so one must exist. The flag is
        // never cleared: a single stray call is enough.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            m_log->calledOffItsThread = true;
    }

    std::shared_ptr<EncoderLog> m_log;
    bool m_gif;
};

} // namespace velmora::testing
