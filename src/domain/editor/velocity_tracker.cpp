/*
 * Stores pointer samples in a fixed ring and, on request, walks back from the newest to choose
 * those that still count and fits a line through position over time. Adding a sample costs the
 * same however many came before, and a reset just forgets the counters.
 */
#include "domain/editor/velocity_tracker.h"

#include <cmath>
#include <vector>

namespace velmora {

void VelocityTracker::addPosition(std::chrono::microseconds time, QPointF position)
{
    m_samples[m_next] = Sample { time, position };
    m_next = (m_next + 1) % sampleCount;
    if (m_count < sampleCount)
        ++m_count;
}

void VelocityTracker::reset()
{
    m_next = 0;
    m_count = 0;
}

std::optional<QPointF> VelocityTracker::velocity() const
{
    if (m_count < 2)
        return std::nullopt;
    // Newest first, back to the horizon or the first pause.
    std::vector<const Sample*> used;
    // Adding sampleCount first keeps the unsigned index from wrapping below zero: with m_next at 0
    // the newest slot is 19.
    const Sample& newest = m_samples[(m_next + sampleCount - 1) % sampleCount];
    const Sample* previous = &newest;
    for (std::size_t i = 0; i < m_count; ++i) {
        const Sample& s = m_samples[(m_next + sampleCount - 1 - i) % sampleCount];
        if (newest.time - s.time > horizon || previous->time - s.time > maxPause)
            break;
        used.push_back(&s);
        previous = &s;
    }
    if (used.size() < 2)
        return std::nullopt;
    // Times in seconds relative to the newest sample keep the sums well conditioned.
    double st = 0, sx = 0, sy = 0, stt = 0, stx = 0, sty = 0;
    for (const Sample* s : used) {
        const double t = std::chrono::duration<double>(s->time - newest.time).count();
        st += t;
        sx += s->position.x();
        sy += s->position.y();
        stt += t * t;
        stx += t * s->position.x();
        sty += t * s->position.y();
    }
    const double n = static_cast<double>(used.size());
    const double denominator = n * stt - st * st;
    if (!(std::abs(denominator) > 1e-18))
        return std::nullopt;
    // Slope of the fit: x = 5 at -0.01 s and x = 10 at 0 s give 0.05 / 0.0001 = 500 pixels per
    // second.
    return QPointF((n * stx - st * sx) / denominator, (n * sty - st * sy) / denominator);
}

} // namespace velmora
