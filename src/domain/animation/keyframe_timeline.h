#pragma once

#include "domain/timeline/frame_data.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// A place on the keyframe time line: the keyframe starting the segment and how far into it.
struct KeyframePosition {
    int index = 0;
    double fraction = 0.0; // 0..1

    friend bool operator==(const KeyframePosition&, const KeyframePosition&) = default;
    std::size_t hash() const;
    // "KeyframePosition(2, 0.5)".
    QString toString() const;
};

// The keyframes of one branch laid out in milliseconds by their durations; the last keyframe's
// own duration is not on the line. Negative durations count as 0. Immutable value.
class KeyframeTimeline {
public:
    explicit KeyframeTimeline(const std::vector<int64_t>& durationsMs);
    static KeyframeTimeline of(const std::vector<FrameData>& frames);

    const std::vector<double>& startsMs() const { return m_starts; }
    double totalMs() const { return m_total; }
    // The start of keyframe `index`, clamped into the keyframes; 0 without keyframes.
    double startOf(int index) const;
    // The segment under `t` ms; before the start (or NaN) keyframe 0, from the end the last.
    KeyframePosition locate(double t) const;

private:
    std::vector<double> m_starts;
    double m_total = 0.0;
};

} // namespace velmora
