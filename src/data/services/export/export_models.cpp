/*
 * Works out the length, speed and size of an exported animation and which sampled states become
 * its frames. A plan combines the source length with the limits of the chosen encoder. A sequence
 * runs the keyframes through the animation pipeline at the plan's rate and speed, thins the
 * samples to the wanted count, and later maps elapsed time to one of the kept frames.
 */
#include "data/services/export/export_models.h"

#include "domain/animation/animation_pipeline.h"

#include <algorithm>
#include <cmath>

namespace velmora {

int64_t playDurationMs(const std::vector<int64_t>& durations)
{
    int64_t total = 0;
    // Comparing i + 1 with the size avoids size() - 1, which would wrap around for an empty list.
    // Durations 500, 300, 200 give 800.
    for (std::size_t i = 0; i + 1 < durations.size(); ++i)
        total += durations[i];
    return total;
}

std::vector<int> exportFrameIndices(int wanted, int available, int single)
{
    std::vector<int> indices;
    if (available < 1)
        return indices;
    if (available == 1)
        return std::vector<int>(static_cast<std::size_t>(std::max(single, 0)), 0);
    if (available <= wanted) {
        for (int i = 0; i < available; ++i)
            indices.push_back(i);
        return indices;
    }
    indices.reserve(static_cast<std::size_t>(wanted));
    for (int i = 0; i < wanted; ++i) {
        // Three wanted of ten gives 0, 4.5 and 9, rounded to 0, 5 and 9. Since more samples exist
        // than are wanted, the spacing exceeds 1 and no index repeats. A single wanted frame takes
        // index 0, which avoids dividing by zero.
        const double at = wanted > 1 ? double(available - 1) * double(i) / double(wanted - 1) : 0.0;
        indices.push_back(static_cast<int>(std::round(at)));
    }
    return indices;
}

QSizeF exportSizeFor(QSizeF size, ExportVideoFormat format)
{
    return format == ExportVideoFormat::landscape ? size.transposed() : size;
}

// Lengths are in milliseconds. A 24000 ms source runs at speed 2 for 12000 ms as a GIF, but at
// speed 1 and full length as an MP4.
ExportPlan ExportPlan::forEncoder(bool gif, int64_t sourceMs)
{
    if (gif)
        return { sourceMs, 12000, QStringLiteral("gif"), 10, QSizeF(320, 568) };
    return { sourceMs, 30000, QStringLiteral("mp4"), 24, QSizeF(720, 1280) };
}

namespace {

double speedOf(int64_t sourceMs, int64_t capMs)
{
    if (sourceMs > 0 && capMs > 0 && sourceMs > capMs)
        return double(sourceMs) / double(capMs);
    return 1.0;
}

} // namespace

double ExportPlan::speed() const
{
    return speedOf(sourceMs, capMs);
}

int64_t ExportPlan::durationMs() const
{
    // Rounding removes the floating-point error left by dividing by a ratio, so a capped source
    // lands on the cap.
    return static_cast<int64_t>(std::round(double(sourceMs) / speed()));
}

ExportSequence::ExportSequence(std::vector<ObjectStateMap> frames, int fps)
    : m_frames(std::make_shared<const std::vector<ObjectStateMap>>(std::move(frames)))
    , m_fps(fps)
{
}

ExportSequence ExportSequence::of(const std::vector<FrameData>& keyframes, const ExportPlan& plan)
{
    AnimationConfig config;
    config.frameRate = plan.fps;
    config.speed = speedOf(plan.sourceMs, plan.capMs);
    config.positionBounds = PositionBounds(0, 0, 1, 1);
    config.fieldScaleX = 1.0;
    config.fieldScaleY = 1.0;
    config.curve = InterpolationCurve::linear;
    const AnimationResult samples = AnimationPipeline::generate(config, keyframes);
    // Multiplied in 64 bits before dividing: 24 fps over 30000 ms is 720 frames. If the pipeline
    // yields a single sample, it is repeated for 2 * fps frames, two seconds of output.
    const int wanted = static_cast<int>(int64_t(plan.fps) * plan.capMs / 1000);
    const std::vector<int> indices = exportFrameIndices(wanted, samples.frameCount(), 2 * plan.fps);
    std::vector<ObjectStateMap> frames;
    frames.reserve(indices.size());
    for (const int index : indices)
        frames.push_back(samples.frames[static_cast<std::size_t>(index)].objectStates);
    return ExportSequence(std::move(frames), plan.fps);
}

int ExportSequence::frameAt(int64_t elapsedMicroseconds) const
{
    const int64_t count = static_cast<int64_t>(m_frames->size());
    if (count == 0)
        return 0;
    const int64_t ms = elapsedMicroseconds / 1000;
    const int64_t frame = ms * m_fps / 1000;
    // Adding the count before the second remainder keeps a negative time in range: with 20 frames,
    // frame -1 becomes 19 and frame 24 becomes 4.
    return static_cast<int>(((frame % count) + count) % count);
}

} // namespace velmora
