#pragma once

#include "core/date_time.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace velmora {

enum class NetworkHealthState { unknown, online, degraded, offline };

// "NetworkHealthState.<name>".
QString toString(NetworkHealthState state);
QString networkHealthStateName(NetworkHealthState state);

// The one judgement of how well the backend can be reached. An immutable value.
struct NetworkHealth {
    using Microseconds = std::chrono::microseconds;

    NetworkHealthState state = NetworkHealthState::unknown;
    // When `state` last took its present value.
    std::optional<DateTime> changedAt;
    // Why the last judgement that was not online was made; kept by reports that give none.
    std::optional<QString> reason;
    // Latency of the last successful request or probe that reported one.
    std::optional<Microseconds> latency;
    // Judgements in a row that were not online; 0 while online.
    int64_t failures = 0;

    static NetworkHealth initial() { return {}; }

    // A copy with the given fields; an absent time, reason or latency keeps the current one.
    NetworkHealth copyWith(std::optional<NetworkHealthState> state = {},
        std::optional<DateTime> changedAt = {}, std::optional<QString> reason = {},
        std::optional<Microseconds> latency = {}, std::optional<int64_t> failures = {}) const;

    // "NetworkHealth(<state>[, reason=<reason>][, failures=<n>])", failures only when 1 or more.
    QString toString() const;
    size_t hash() const;

    friend bool operator==(const NetworkHealth&, const NetworkHealth&) = default;
};

} // namespace velmora
