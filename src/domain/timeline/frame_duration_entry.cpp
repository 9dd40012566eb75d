/*
 * Converts recorded duration changes to and from the JSON of a history action. Reading entries is
 * lenient: fromAction passes each array item through fromJson and drops those it refuses, so a bad
 * entry shortens the result instead of failing the whole read.
 */
#include "domain/timeline/frame_duration_entry.h"

#include "core/json.h"

namespace velmora {

QString tempoScopeName(TempoScope scope)
{
    return scope == TempoScope::all ? QStringLiteral("all") : QStringLiteral("frame");
}

Json FrameDurationEntry::toJson() const
{
    return Json { { "frameIndex", frameIndex }, { "from", from }, { "to", to } };
}

std::optional<FrameDurationEntry> FrameDurationEntry::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // Checked before the reads below, because operator[] on a const Json needs the key to exist.
    // An object with "frameIndex" and "from" but no "to" is refused here.
    for (const char* key : { "frameIndex", "from", "to" }) {
        const auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return std::nullopt;
    }
    try {
        return FrameDurationEntry { readInt(json["frameIndex"], "frameIndex"),
            readInt(json["from"], "from"), readInt(json["to"], "to") };
    } catch (...) {
        return std::nullopt;
    }
}

std::vector<FrameDurationEntry> FrameDurationEntry::fromAction(const HistoryAction& action)
{
    std::vector<FrameDurationEntry> out;
    const Json& data = action.actionData().json();
    const auto entries = data.find("entries");
    if (entries == data.end() || !entries->is_array())
        return out;
    for (const Json& item : *entries) {
        if (auto entry = fromJson(item))
            out.push_back(*entry);
    }
    return out;
}

std::optional<QString> FrameDurationEntry::branchOf(const HistoryAction& action)
{
    return readOptionalString(action.actionData().json(), "branchId");
}

} // namespace velmora
