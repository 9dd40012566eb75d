#pragma once

#include "core/state/provider.h"

#include <cstdint>
#include <optional>

namespace velmora {

// The four counts of the team hub.
struct TeamHubSummary {
    int64_t memberCount = 0;
    int64_t playerCount = 0; // members in the player role
    int64_t planCount = 0; // the plans this member may see
    int64_t strategyCount = 0; // team plays not archived
    int64_t unreadQuestions = 0; // threads with unread messages

    friend bool operator==(const TeamHubSummary&, const TeamHubSummary&) = default;
};

// None without a current team, or while its members, plans or plays are still loading.
// Disposed when nothing watches it.
extern const state::Provider<std::optional<TeamHubSummary>> teamHubSummaryProvider;

} // namespace velmora
