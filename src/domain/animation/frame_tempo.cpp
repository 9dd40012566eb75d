#include "domain/animation/frame_tempo.h"

#include "core/numbers.h"

#include <algorithm>

namespace velmora {

int64_t FrameTempo::clampFrameDuration(int64_t ms)
{
    return std::clamp(ms, minFrameDuration, maxDuration);
}

int64_t FrameTempo::clampTempo(int64_t ms)
{
    return std::clamp(ms, minTempo, maxDuration);
}

std::optional<int64_t> FrameTempo::arrivalOf(const std::vector<FrameData>& frames, int index)
{
    if (index < 1 || index >= static_cast<int>(frames.size()))
        return std::nullopt;
    return frames[static_cast<size_t>(index - 1)].duration();
}

int64_t FrameTempo::playLengthMs(const std::vector<FrameData>& frames)
{
    int64_t total = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        total += std::max<int64_t>(0, frames[i].duration());
    return total;
}

QString FrameTempo::formatTempoSeconds(int64_t ms)
{
    return toStringAsFixed(static_cast<double>(ms) / 1000.0, 1);
}

} // namespace velmora
