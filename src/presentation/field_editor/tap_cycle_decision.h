#pragma once

#include <QPointF>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace velmora {

// Which of the objects stacked under a tap to select. Immutable value.
struct TapCycleDecision {
    std::optional<QString> selectedId; // none only when nothing was hit
    int index = 0;
    friend bool operator==(const TapCycleDecision&, const TapCycleDecision&) = default;
};

// A tap within `window` (exclusive) and 30 pixels (exclusive) of the previous one, on the same
// set of at least two ids, moves on to the next candidate; any other tap starts at the best one.
// `candidates` are ranked best first; positions are canvas-local logical pixels.
TapCycleDecision decideTapCycle(std::chrono::microseconds window,
    const std::vector<QString>& candidates,
    const std::optional<std::vector<QString>>& previousCandidates, int previousIndex,
    std::optional<QPointF> previousPosition, std::optional<std::chrono::microseconds> previousTime,
    std::chrono::microseconds now, QPointF position);

} // namespace velmora
