#pragma once

#include "data/models/history_action.h"
#include "data/models/json_fwd.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Whether an arrival time is set on one keyframe or on all of the branch.
enum class TempoScope { frame, all };

QString tempoScopeName(TempoScope scope);

// One recorded duration change of a keyframe.
struct FrameDurationEntry {
    int64_t frameIndex = 0;
    int64_t from = 0; // ms before
    int64_t to = 0; // ms after

    Json toJson() const;
    // None unless a map whose three values are numbers (fractions dropped).
    static std::optional<FrameDurationEntry> fromJson(const Json& json);
    // The entries under "entries" of the action data; unreadable ones are skipped.
    static std::vector<FrameDurationEntry> fromAction(const HistoryAction& action);
    static std::optional<QString> branchOf(const HistoryAction& action);

    friend bool operator==(const FrameDurationEntry&, const FrameDurationEntry&) = default;
};

} // namespace velmora
