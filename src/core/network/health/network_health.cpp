/*
 * Names, copies, prints and hashes a health value. The hash mixes the same five fields that the
 * defaulted equality compares, so a field added to the struct should be added here and to copyWith
 * as well.
 */
#include "core/network/health/network_health.h"

#include <QHash>

#include <functional>

namespace velmora {

QString networkHealthStateName(NetworkHealthState state)
{
    switch (state) {
    case NetworkHealthState::unknown:
        return QStringLiteral("unknown");
    case NetworkHealthState::online:
        return QStringLiteral("online");
    case NetworkHealthState::degraded:
        return QStringLiteral("degraded");
    case NetworkHealthState::offline:
        return QStringLiteral("offline");
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return QStringLiteral("unknown");
}

QString toString(NetworkHealthState state)
{
    return QStringLiteral("NetworkHealthState.") + networkHealthStateName(state);
}

NetworkHealth NetworkHealth::copyWith(std::optional<NetworkHealthState> newState,
    std::optional<DateTime> newChangedAt, std::optional<QString> newReason,
    std::optional<Microseconds> newLatency, std::optional<int64_t> newFailures) const
{
    NetworkHealth copy = *this;
    if (newState) {
        copy.state = *newState;
    }
    if (newChangedAt) {
        // Absence means "keep", so a copy cannot clear a time, reason or latency: an offline value
        // with a reason, copied as online without one, still carries that reason.
        copy.changedAt = newChangedAt;
    }
    if (newReason) {
        copy.reason = std::move(newReason);
    }
    if (newLatency) {
        copy.latency = newLatency;
    }
    if (newFailures) {
        copy.failures = *newFailures;
    }
    return copy;
}

QString NetworkHealth::toString() const
{
    QString text = QStringLiteral("NetworkHealth(") + networkHealthStateName(state);
    if (reason) {
        text += QStringLiteral(", reason=") + *reason;
    }
    // Two failures print as "NetworkHealth(degraded, reason=probe: Null, failures=2)".
    if (failures >= 1) {
        text += QStringLiteral(", failures=") + QString::number(failures);
    }
    return text + QLatin1Char(')');
}

size_t NetworkHealth::hash() const
{
    size_t seed = std::hash<int>()(static_cast<int>(state));
    const auto mix = [&seed](size_t value) {
        // The shifted seed makes the result depend on the order of the calls, so the order below
        // is part of the hash.
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    // An absent field mixes in 0 instead of being skipped, which keeps the later fields at the
    // same step.
    mix(changedAt ? changedAt->hash() : 0);
    mix(reason ? qHash(*reason) : 0);
    mix(latency ? std::hash<int64_t>()(latency->count()) : 0);
    mix(std::hash<int64_t>()(failures));
    return seed;
}

} // namespace velmora
