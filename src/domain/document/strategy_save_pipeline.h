#pragma once

#include "data/models/strategy.h"

#include "core/json.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The thread-free half of a full save: the canonical snapshot of the live document, the content
// checksum, the stamped play and the two maps the library stores. Nothing here touches storage,
// timers or state holders, so `computeStrategySave` runs on a background worker.

// The document as it stood when the save baseline was set, kept as a save request keeps it: the
// map without its keyframes, and the keyframes' stored maps, shared and never changed. Its
// checksum is worked out only when a save first compares against it, on the worker.
struct SaveBaseline {
    Json head;
    std::vector<std::shared_ptr<const Json>> frames;
};

// The message sent to the worker: the live document as it was when sent.
struct StrategySaveRequest {
    StrategySaveRequest() = default;
    StrategySaveRequest(Json live, std::optional<QString> baseline,
        std::optional<std::vector<std::shared_ptr<const Json>>> sharedFrames = std::nullopt)
        : liveJson(std::move(live))
        , baselineChecksum(std::move(baseline))
        , frames(std::move(sharedFrames))
    {
    }

    Json liveJson;
    std::optional<QString> baselineChecksum;
    // The keyframes as the live document keeps them: each the stored map of one keyframe
    // (TimelineFrame::toJson), shared with the document and never changed, so the worker reads
    // them where they are. When given they stand for liveJson's "frames".
    std::optional<std::vector<std::shared_ptr<const Json>>> frames;
    // Without a baseline checksum: the baseline whose checksum stands for it (none when it is
    // not a play).
    std::shared_ptr<const SaveBaseline> baseline;
};

// The request for a live map whose keyframes are `frames`: the map is copied without them.
StrategySaveRequest saveRequestOf(const Json& liveMap,
    std::vector<std::shared_ptr<const Json>> frames, std::optional<QString> baselineChecksum);

// The message returned.
struct StrategySaveResult {
    Strategy savedStrategy;
    // savedStrategy.toJson(); after a request with shared keyframes its "frames" is an empty list
    // and `persistedFrames` stands for it: the keyframes are stored from where they are kept.
    Json persistedJson;
    std::optional<std::vector<std::shared_ptr<const Json>>> persistedFrames;
    Json metadataEntry; // the library list entry of savedStrategy
    QString newChecksum;
    bool changed = false; // newChecksum differs from the baseline (always with no baseline)

    bool isTemplate() const;
    // The whole stored map, savedStrategy.toJson(), with the shared keyframes copied in.
    Json storedMap() const;
};

// The play read from the canonical snapshot of the request's map, its version raised by one
// when its content checksum differs from the baseline, stamped now. Throws what Strategy::fromJson
// throws for a map that is not a play.
StrategySaveResult computeStrategySave(const StrategySaveRequest& request);
// The same, consuming the request (the worker's own copy) to spare a copy of the map.
StrategySaveResult computeStrategySave(StrategySaveRequest&& request);

// A deep copy of a play's map with the legacy defaults filled in (version 1, keyframe duration
// 1000 and number 0, object state x/y/rotation 0 and scale 1) and the objects' own visibility
// restored from "defaultVisibilityMap" when a preset is active ("activePresetId" and
// "defaultVisibilityMap" are then dropped). A value that is not an object is copied unchanged.
Json canonicalSnapshot(const Json& map);

struct StrategyFingerprint {
    // The metadata keys of the editor's and the community view; they never count as content.
    static const std::array<const char*, 17> viewKeys;

    // SHA-256 (64 lower-case hex digits) of the play's map without its stamps, version, folder,
    // trash mark, device, the view keys and the keyframes' time stamps.
    static QString contentChecksum(const Strategy& strategy);
    // contentChecksum of the play read from canonicalSnapshot(map); throws for a map that is not
    // a play.
    static QString snapshotChecksum(const Json& map);
    // The checksum a save of the baseline's document gives (its keyframes read as they are
    // kept); throws for a map that is not a play.
    static QString baselineChecksum(const SaveBaseline& baseline);
    // The JSON text of the view keys present in `metadata` (null values included), in the fixed
    // order of viewKeys. A value that is not an object gives "{}".
    static QString viewSignature(const Json& metadata);
};

} // namespace velmora
