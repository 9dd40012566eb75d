#pragma once

#include <QPointF>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace velmora {

// Estimates the pointer's velocity from its latest positions: a least-squares line through the
// samples of the last 100 ms (at most the 20 newest), broken off at a pause of more than 40 ms,
// since a pointer that rested before lifting has no fling. UI thread only.
class VelocityTracker {
public:
    static constexpr std::size_t sampleCount = 20;
    static constexpr std::chrono::milliseconds horizon { 100 };
    static constexpr std::chrono::milliseconds maxPause { 40 };

    void addPosition(std::chrono::microseconds time, QPointF position);
    // Pixels per second; nothing from fewer than two usable samples or samples that share one
    // time.
    std::optional<QPointF> velocity() const;
    void reset();
    std::size_t size() const { return m_count; }

private:
    struct Sample {
        std::chrono::microseconds time {};
        QPointF position;
    };
    std::array<Sample, sampleCount> m_samples {};
    std::size_t m_next = 0;
    std::size_t m_count = 0;
};

} // namespace velmora
