#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// A player a team plan's sides may hold: the member's user id, display label and playing
// position rank (smaller comes earlier; none without a position).
struct PlanRosterPlayer {
    QString userId {};
    QString label {};
    std::optional<int64_t> rank {};

    friend bool operator==(const PlanRosterPlayer&, const PlanRosterPlayer&) = default;
};

} // namespace velmora
