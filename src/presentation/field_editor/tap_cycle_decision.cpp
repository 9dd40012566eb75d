#include "presentation/field_editor/tap_cycle_decision.h"

#include <QLineF>

#include <algorithm>

namespace velmora {

namespace {

constexpr double cycleReach = 30.0;

bool sameIds(const std::vector<QString>& current, const std::vector<QString>& previous)
{
    if (current.size() != previous.size())
        return false;
    return std::all_of(previous.begin(), previous.end(), [&](const QString& id) {
        return std::find(current.begin(), current.end(), id) != current.end();
    });
}

} // namespace

TapCycleDecision decideTapCycle(std::chrono::microseconds window,
    const std::vector<QString>& candidates,
    const std::optional<std::vector<QString>>& previousCandidates, int previousIndex,
    std::optional<QPointF> previousPosition, std::optional<std::chrono::microseconds> previousTime,
    std::chrono::microseconds now, QPointF position)
{
    if (candidates.empty())
        return {};
    const bool continues = candidates.size() >= 2 && previousCandidates && previousPosition
        && previousTime && now - *previousTime < window
        && QLineF(*previousPosition, position).length() < cycleReach
        && sameIds(candidates, *previousCandidates);
    int index = 0;
    if (continues) {
        const int count = static_cast<int>(candidates.size());
        index = (previousIndex + 1) % count;
        if (index < 0)
            index += count;
    }
    return { candidates[static_cast<std::size_t>(index)], index };
}

} // namespace velmora
