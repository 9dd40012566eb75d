#include "domain/animation/keyframe_timeline.h"

#include "data/models/internal/hashing.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>

namespace velmora {

std::size_t KeyframePosition::hash() const
{
    return models_internal::hashRecord("KeyframePosition", static_cast<int64_t>(index), fraction);
}

QString KeyframePosition::toString() const
{
    return QStringLiteral("KeyframePosition(") + QString::number(index) + QStringLiteral(", ")
        + formatDouble(fraction) + u')';
}

KeyframeTimeline::KeyframeTimeline(const std::vector<int64_t>& durationsMs)
{
    if (durationsMs.empty())
        return;
    m_starts.resize(durationsMs.size());
    m_starts[0] = 0.0;
    for (std::size_t i = 1; i < durationsMs.size(); ++i)
        m_starts[i]
            = m_starts[i - 1] + static_cast<double>(std::max<int64_t>(0, durationsMs[i - 1]));
    m_total = m_starts.back();
}

KeyframeTimeline KeyframeTimeline::of(const std::vector<FrameData>& frames)
{
    std::vector<int64_t> durations;
    durations.reserve(frames.size());
    for (const FrameData& f : frames)
        durations.push_back(f.duration());
    return KeyframeTimeline(durations);
}

double KeyframeTimeline::startOf(int index) const
{
    if (m_starts.empty())
        return 0.0;
    return m_starts[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(m_starts.size()) - 1))];
}

KeyframePosition KeyframeTimeline::locate(double t) const
{
    if (m_starts.empty() || std::isnan(t) || t <= 0.0)
        return { 0, 0.0 };
    const int n = static_cast<int>(m_starts.size());
    if (t >= m_total)
        return { n - 1, 0.0 };
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (m_starts[static_cast<std::size_t>(mid)] > t)
            hi = mid - 1;
        else
            lo = mid;
    }
    const double span
        = m_starts[static_cast<std::size_t>(lo + 1)] - m_starts[static_cast<std::size_t>(lo)];
    return { lo, span > 0.0 ? (t - m_starts[static_cast<std::size_t>(lo)]) / span : 0.0 };
}

} // namespace velmora
