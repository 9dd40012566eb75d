#pragma once

#include "domain/timeline/frame_data.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The tempo vocabulary of the timeline: a keyframe's duration is the time from it to the next
// one; its arrival time is the duration of the keyframe before it. Negative durations (received
// plays) count as 0 wherever time adds up.
struct FrameTempo {
    static constexpr int64_t minFrameDuration = 50;
    static constexpr int64_t minTempo = 100;
    static constexpr int64_t maxDuration = 5000;

    // Into 50..5000 ms: the bound of every duration the frame store sets.
    static int64_t clampFrameDuration(int64_t ms);
    // Into 100..5000 ms: the bound of a tempo the user sets.
    static int64_t clampTempo(int64_t ms);
    // The duration of keyframe i - 1; nothing for i < 1 or i >= frames.size().
    static std::optional<int64_t> arrivalOf(const std::vector<FrameData>& frames, int index);
    // The start time of the last keyframe: the durations of all but the last, summed; 0 for
    // fewer than two keyframes.
    static int64_t playLengthMs(const std::vector<FrameData>& frames);
    // Seconds with one decimal: 1500 gives "1.5".
    static QString formatTempoSeconds(int64_t ms);
};

} // namespace velmora
