#include "domain/document/strategy_save_pipeline.h"

#include "data/models/strategy_metadata.h"

#include "core/crypto/sha256.h"
#include "core/date_time.h"
#include "core/platform_errors.h"

#include <limits>

namespace velmora {

namespace {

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

void eraseKeys(Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        object.erase(key);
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

// The checksum of a play's JSON form, stripping it in place.
QString checksumOfPlayJson(Json map)
{
    eraseKeys(map,
        { "modifiedAt", "createdAt", "version", "checksum", "lastModifiedByDevice", "deletedAt",
            "groupId" });
    if (const auto field = map.find("fieldConfiguration");
        field != map.end() && field->is_object()) {
        eraseKeys(*field,
            { "viewportPanX", "viewportPanY", "viewportZoom", "viewportRotation", "fieldScale" });
    }
    if (const auto metadata = map.find("metadata");
        metadata != map.end() && metadata->is_object()) {
        for (const char* key : StrategyFingerprint::viewKeys)
            metadata->erase(key);
    }
    if (const auto frames = map.find("frames"); frames != map.end() && frames->is_array()) {
        for (Json& frame : *frames) {
            if (frame.is_object())
                eraseKeys(frame, { "createdAt", "modifiedAt" });
        }
    }
    return sha256Hex(dumpJson(map));
}

} // namespace

QString StrategyFingerprint::contentChecksum(const Strategy& strategy)
{
    return checksumOfPlayJson(strategy.toJson());
}

QString StrategyFingerprint::snapshotChecksum(const Json& map)
{
    return contentChecksum(Strategy::fromJson(canonicalSnapshot(map)));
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

StrategySaveResult computeStrategySave(StrategySaveRequest&& request)
{
    // The worker owns its copy of the request, so the snapshot is made in place.
    Json snapshot = std::move(request.liveJson);
    if (snapshot.is_object()) {
        applyLegacyDefaults(snapshot);
        restoreDefaultVisibility(snapshot);
    }
    const Strategy play = Strategy::fromJson(snapshot);
    snapshot = Json();
    // One JSON form serves both the checksum and the stored map: the stored map is the same form
    // with the stamp, version and sync fields of the saved play.
    Json form = play.toJson();
    StrategySaveResult result;
    result.persistedJson = form;
    result.newChecksum = checksumOfPlayJson(std::move(form));
    result.changed = !request.baselineChecksum || *request.baselineChecksum != result.newChecksum;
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

} // namespace velmora
