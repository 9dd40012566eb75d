#pragma once

#include "domain/timeline/frame_data.h"

#include "data/models/object_state.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// The shape of an exported video: portrait keeps the plan's size, landscape swaps its sides.
enum class ExportVideoFormat { story, landscape };

// The play length in ms of keyframes with these durations: all but the last summed; 0 for
// fewer than two.
int64_t playDurationMs(const std::vector<int64_t>& durations);
// The sample indices to encode: none without samples, `single` zeros for one sample, every
// sample when there are at most `wanted`, else `wanted` evenly spread from first to last.
std::vector<int> exportFrameIndices(int wanted, int available, int single);
QSizeF exportSizeFor(QSizeF size, ExportVideoFormat format);

// What a video export will produce: container, rate, longest output and portrait size.
// Immutable value.
struct ExportPlan {
    int64_t sourceMs = 0;
    int64_t capMs = 0;
    QString extension;
    int fps = 24;
    QSizeF size;

    // The plan of a branch whose keyframes last `sourceMs`, for the GIF encoder or an MP4 one.
    static ExportPlan forEncoder(bool gif, int64_t sourceMs);

    // Source over cap when the play is longer than the cap; never below 1.
    double speed() const;
    bool isSpedUp() const { return speed() > 1.0; }
    int64_t durationMs() const;
    QSizeF sizeFor(ExportVideoFormat format) const { return exportSizeFor(size, format); }

    friend bool operator==(const ExportPlan&, const ExportPlan&) = default;
};

// The object states of each output frame, in playing order, at the plan's rate. Immutable; the
// frames are shared between copies.
class ExportSequence {
public:
    ExportSequence() = default;
    ExportSequence(std::vector<ObjectStateMap> frames, int fps);

    // Samples the keyframes at the plan's rate and speed and picks the frames to encode.
    static ExportSequence of(const std::vector<FrameData>& keyframes, const ExportPlan& plan);

    const std::vector<ObjectStateMap>& frames() const { return *m_frames; }
    int frameCount() const { return static_cast<int>(m_frames->size()); }
    int fps() const { return m_fps; }
    // The frame to show `elapsedMicroseconds` after the start, looping; 0 without frames.
    int frameAt(int64_t elapsedMicroseconds) const;

private:
    std::shared_ptr<const std::vector<ObjectStateMap>> m_frames
        = std::make_shared<const std::vector<ObjectStateMap>>();
    int m_fps = 24;
};

} // namespace velmora
