#include "domain/document/strategy_save_pipeline.h"

#include "data/models/strategy_metadata.h"

#include "core/crypto/sha256.h"
#include "core/date_time.h"
#include "core/json_copies.h"
#include "core/json_text.h"
#include "core/platform_errors.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

namespace velmora {

namespace {

// What a missing shared keyframe reads as. An object of its own, so that `frame ? *frame :
// kNoFrame` names the kept map instead of copying it.
const Json kNoFrame;

bool isMissing(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null();
}

void defaultTo(Json& object, const char* key, Json value)
{
    if (isMissing(object, key))
        object[key] = std::move(value);
}

void applyLegacyDefaults(Json& map)
{
    defaultTo(map, "version", 1);
    const auto frames = map.find("frames");
    if (frames == map.end() || !frames->is_array())
        return;
    for (Json& frame : *frames) {
        if (!frame.is_object())
            continue;
        defaultTo(frame, "duration", 1000);
        defaultTo(frame, "frameNumber", 0);
        const auto states = frame.find("objectStates");
        if (states == frame.end() || !states->is_object())
            continue;
        for (auto& [id, state] : states->items()) {
            (void)id;
            if (!state.is_object())
                continue;
            if (const auto position = state.find("position");
                position != state.end() && position->is_object()) {
                defaultTo(*position, "x", 0.0);
                defaultTo(*position, "y", 0.0);
            }
            defaultTo(state, "rotation", 0.0);
            defaultTo(state, "scale", 1.0);
        }
    }
}

// A play is stored with its objects' own visibility and no active preset, whatever preset the
// editor shows.
void restoreDefaultVisibility(Json& map)
{
    if (isMissing(map, "activePresetId"))
        return;
    const auto defaults = map.find("defaultVisibilityMap");
    if (defaults == map.end() || !defaults->is_object())
        return;
    if (const auto objects = map.find("objects"); objects != map.end() && objects->is_object()) {
        for (auto& [id, object] : objects->items()) {
            const auto stored = defaults->find(id);
            if (stored != defaults->end() && object.is_object())
                object["isGloballyVisible"] = *stored;
        }
    }
    map.erase("activePresetId");
    map.erase("defaultVisibilityMap");
}

} // namespace

const std::array<const char*, 17> StrategyFingerprint::viewKeys { "viewport_zoom", "viewport_pan_x",
    "viewport_pan_y", "viewport_pan_normalized_x", "viewport_pan_normalized_y",
    "viewport_pan_x_normalized", "viewport_pan_y_normalized", "viewport_rotation",
    "viewport_view_width", "viewport_view_height", "viewport_view_offset_x",
    "viewport_view_offset_y", "global_object_scale", "community_view_center_x",
    "community_view_center_y", "community_view_width", "community_view_rotation" };

bool StrategySaveResult::isTemplate() const
{
    return savedStrategy.id().startsWith(QLatin1String("template_"));
}

Json StrategySaveResult::storedMap() const
{
    Json map = persistedJson;
    if (persistedFrames && map.is_object()) {
        Json& list = map["frames"];
        for (const auto& frame : *persistedFrames)
            list.push_back(frame ? *frame : Json());
    }
    return map;
}

Json canonicalSnapshot(const Json& map)
{
    Json snapshot = map;
    if (snapshot.is_object()) {
        applyLegacyDefaults(snapshot);
        restoreDefaultVisibility(snapshot);
    }
    return snapshot;
}

namespace {

bool listed(const std::string& key, std::span<const char* const> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}

constexpr const char* strippedPlayKeys[] = { "modifiedAt", "createdAt", "version", "checksum",
    "lastModifiedByDevice", "deletedAt", "groupId" };
constexpr const char* strippedFieldKeys[]
    = { "viewportPanX", "viewportPanY", "viewportZoom", "viewportRotation", "fieldScale" };
constexpr const char* strippedFrameKeys[] = { "createdAt", "modifiedAt" };

// Appends the dumpJson text of JSON values with some of their members left out.
class StrippedWriter {
public:
    explicit StrippedWriter(std::string& out)
        : m_out(out)
    {
    }
    void value(const Json& v) { appendJson(m_out, v); }
    // An object without the members `skipped` names; `member` writes each kept value.
    template<typename Member>
    void object(const Json& map, std::span<const char* const> skipped, Member&& member)
    {
        m_out += '{';
        bool first = true;
        for (const auto& [key, v] : map.items()) {
            if (listed(key, skipped))
                continue;
            if (!first)
                m_out += ',';
            first = false;
            appendJsonString(m_out, key);
            m_out += ':';
            member(key, v);
        }
        m_out += '}';
    }
    void objectWithout(const Json& map, std::span<const char* const> skipped)
    {
        object(map, skipped, [this](const std::string&, const Json& v) { value(v); });
    }
    void frame(const Json& frame)
    {
        if (frame.is_object())
            objectWithout(frame, strippedFrameKeys);
        else
            value(frame);
    }

private:
    std::string& m_out;
};

// The checksum of a play's JSON form: SHA-256 of the text dumpJson gives for the form without
// its stamps, version, folder, trash mark, device, view keys and keyframe stamps. The text is
// written straight from the form and hashed a piece at a time, so the form is neither copied
// nor held whole as text.
QString playChecksum(
    const Json& map, const std::vector<std::shared_ptr<const Json>>* sharedFrames = nullptr)
{
    std::string text;
    Sha256Stream digest;
    // The writer keeps appending to `text`; once large, what it holds goes to the digest.
    const auto handOverLarge = [&] {
        if (text.size() >= 64 * 1024) {
            digest.add(text);
            text.clear();
        }
    };
    StrippedWriter out(text);
    if (!map.is_object()) {
        out.value(map);
    } else {
        out.object(map, strippedPlayKeys, [&](const std::string& key, const Json& v) {
            if (key == "frames" && sharedFrames) {
                text += '[';
                for (std::size_t i = 0; i < sharedFrames->size(); ++i) {
                    if (i > 0)
                        text += ',';
                    const auto& frame = (*sharedFrames)[i];
                    out.frame(frame ? *frame : kNoFrame);
                    handOverLarge();
                }
                text += ']';
            } else if (key == "frames" && v.is_array()) {
                text += '[';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0)
                        text += ',';
                    out.frame(v[i]);
                    handOverLarge();
                }
                text += ']';
            } else if (key == "fieldConfiguration" && v.is_object()) {
                out.objectWithout(v, strippedFieldKeys);
            } else if (key == "metadata" && v.is_object()) {
                out.objectWithout(v, StrategyFingerprint::viewKeys);
            } else {
                out.value(v);
                handOverLarge();
            }
        });
    }
    digest.add(text);
    return digest.hexDigest();
}

} // namespace

QString StrategyFingerprint::contentChecksum(const Strategy& strategy)
{
    return playChecksum(strategy.toJson());
}

QString StrategyFingerprint::snapshotChecksum(const Json& map)
{
    return contentChecksum(Strategy::fromJson(canonicalSnapshot(map)));
}

QString StrategyFingerprint::baselineChecksum(const SaveBaseline& baseline)
{
    // As computeStrategySave reads a request with shared keyframes: the map without them goes
    // through the play's own form, the keyframes are summed as they are kept.
    Json snapshot = canonicalSnapshot(baseline.head);
    if (snapshot.is_object())
        snapshot["frames"] = Json::array();
    return playChecksum(Strategy::fromJson(snapshot).toJson(), &baseline.frames);
}

QString StrategyFingerprint::viewSignature(const Json& metadata)
{
    Json view = Json::object();
    if (metadata.is_object()) {
        for (const char* key : viewKeys) {
            if (const auto it = metadata.find(key); it != metadata.end())
                view[key] = *it;
        }
    }
    return QString::fromStdString(dumpJson(view));
}

StrategySaveResult computeStrategySave(const StrategySaveRequest& request)
{
    return computeStrategySave(StrategySaveRequest(request));
}

StrategySaveRequest saveRequestOf(const Json& liveMap,
    std::vector<std::shared_ptr<const Json>> frames, std::optional<QString> baselineChecksum)
{
    StrategySaveRequest request { Json(), std::move(baselineChecksum), std::move(frames) };
    if (!liveMap.is_object()) {
        request.liveJson = liveMap;
        return request;
    }
    // The keyframes are most of a play: only the rest is copied, an empty list keeping their
    // place among the keys.
    request.liveJson = Json::object();
    auto& entries = request.liveJson.get_ref<Json::object_t&>();
    // Reserved up front: a growing object would copy each value already in it.
    entries.reserve(liveMap.size());
    for (const auto& [key, value] : liveMap.items())
        entries.emplace_back(key, key == "frames" ? Json::array() : value);
    return request;
}

namespace {

// Versions, stamps and the library entry of the play read from a save's snapshot; `persisted`
// is play.toJson(), its keyframes in `frames` when they are shared.
StrategySaveResult stampedSave(const Strategy& play, Json persisted,
    const std::optional<QString>& baselineChecksum,
    std::optional<std::vector<std::shared_ptr<const Json>>> frames = std::nullopt)
{
    StrategySaveResult result;
    result.persistedJson = std::move(persisted);
    result.persistedFrames = std::move(frames);
    result.newChecksum = playChecksum(
        result.persistedJson, result.persistedFrames ? &*result.persistedFrames : nullptr);
    result.changed = !baselineChecksum || *baselineChecksum != result.newChecksum;
    const DateTime now = DateTime::now();
    if (result.changed) {
        if (play.version() == std::numeric_limits<int64_t>::max())
            throw RangeError(QStringLiteral("The version of the play cannot be raised"));
        result.savedStrategy = play.copyWith({ .modifiedAt = now,
            .version = play.version() + 1,
            .checksum = std::nullopt,
            .lastModifiedByDevice = std::nullopt });
        result.persistedJson["version"] = result.savedStrategy.version();
        result.persistedJson["checksum"] = nullptr;
        result.persistedJson["lastModifiedByDevice"] = nullptr;
    } else {
        result.savedStrategy = play.copyWith({ .modifiedAt = now });
    }
    result.persistedJson["modifiedAt"] = toJson(now.toIso8601());
    result.metadataEntry = StrategyMetadata::fromStrategy(result.savedStrategy).toJson();
    return result;
}

} // namespace

StrategySaveResult computeStrategySave(StrategySaveRequest&& request)
{
    if (!request.baselineChecksum && request.baseline) {
        try {
            request.baselineChecksum = StrategyFingerprint::baselineChecksum(*request.baseline);
        } catch (...) {
            // A baseline that is not a play is none: the save counts as a change.
        }
    }
    // The worker owns its copy of the request, so the snapshot is made in place.
    Json snapshot = std::move(request.liveJson);
    if (snapshot.is_object()) {
        applyLegacyDefaults(snapshot);
        restoreDefaultVisibility(snapshot);
    }
    if (!request.frames) {
        const Strategy play = Strategy::fromJson(snapshot);
        releaseJson(snapshot);
        // One JSON form serves both the checksum and the stored map: the stored map is the same
        // form with the stamp, version and sync fields of the saved play.
        Json persisted = play.toJson();
        return stampedSave(play, std::move(persisted), request.baselineChecksum);
    }
    // Shared keyframes are stored maps already (their legacy defaults are always written): they
    // are read for the play, summed and stored where they are, never copied.
    if (snapshot.is_object())
        snapshot["frames"] = Json::array();
    const Strategy head = Strategy::fromJson(snapshot);
    std::vector<TimelineFrame> frames;
    frames.reserve(request.frames->size());
    for (const auto& frame : *request.frames)
        frames.push_back(TimelineFrame::fromJson(frame ? *frame : kNoFrame));
    Json persisted = head.toJson();
    const Strategy play = head.copyWith({ .frames = std::move(frames) });
    return stampedSave(
        play, std::move(persisted), request.baselineChecksum, std::move(request.frames));
}

} // namespace velmora
