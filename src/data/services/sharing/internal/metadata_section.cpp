/*
 * Packs a strategy's view metadata and video reference into positional binary blocks, unpacks them
 * again, and keeps a JSON trailer for values those blocks leave out or round to 16-bit floats. The
 * blocks store no field names, so an encoder and its decoder must walk the same keys in the same
 * order for the same version. The trailer is written after the body and, on reading, merged into
 * the already decoded strategy. A number or list of the wrong type makes the encoders throw, while
 * a trailer that cannot be read is ignored.
 */
#include "data/services/sharing/internal/strategy_binary.h"

#include "core/platform_errors.h"
#include "core/utf8.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace velmora::sharing {

namespace {

// Finding one of these is enough to write the block. Only the key counts, not its value, and the
// order here has no effect on the bytes. The plain pan keys are not listed, so metadata holding
// nothing but viewport_pan_x encodes as a single 0 byte.
constexpr std::array<const char*, 10> kPresenceKeys
    = { "global_object_scale", "viewport_zoom", "viewport_pan_normalized_x",
          "viewport_pan_normalized_y", "viewport_rotation", "userRole", "community_view_center_x",
          "community_view_center_y", "community_view_width", "community_view_rotation" };
// Fields 2 to 8 of the block; the two pan values are never written.
constexpr std::array<const char*, 7> kViewKeys
    = { "global_object_scale", "viewport_zoom", "viewport_pan_x", "viewport_pan_y",
          "viewport_pan_normalized_x", "viewport_pan_normalized_y", "viewport_rotation" };
constexpr std::array<const char*, 4> kCommunityKeys = { "community_view_center_x",
    "community_view_center_y", "community_view_width", "community_view_rotation" };
// Unlike the optional values above, these five share one flag byte and are written together or not
// at all.
constexpr std::array<const char*, 5> kViewerFrameKeys = { "viewer_frame_center_x",
    "viewer_frame_center_y", "viewer_frame_width", "viewer_frame_height", "viewer_frame_rotation" };
// The metadata values an archive carries in its trailer, at full precision.
constexpr std::array<const char*, 9> kTrailerMetadataKeys
    = { "viewport_view_width", "viewport_view_height", "viewport_view_offset_x",
          "viewport_view_offset_y", "viewer_frame_center_x", "viewer_frame_center_y",
          "viewer_frame_width", "viewer_frame_height", "viewer_frame_rotation" };

// Writes a flag byte, then the value if there is one: 1 byte for a missing key, 3 for a present
// one. readOptionalFloat16 relies on the flag to know whether to consume the two value bytes.
void writeOptionalFloat16(ByteWriter& out, const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value) {
        out.writeByte(0);
        return;
    }
    if (!value->is_number())
        throw FormatError(
            QStringLiteral("Expected a number for \"") + QLatin1String(key) + QStringLiteral("\""));
    out.writeByte(1);
    out.writeFloat16(value->get<double>());
}

void writeOptionalVarint(ByteWriter& out, const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value) {
        out.writeByte(0);
        return;
    }
    // Stricter than the float variant: 1500 passes, but 1500.0 is not a JSON integer and throws.
    if (!value->is_number_integer())
        throw FormatError(QStringLiteral("Expected an integer for \"") + QLatin1String(key)
            + QStringLiteral("\""));
    out.writeByte(1);
    out.writeVarint(value->get<int64_t>());
}

// An empty text and a missing one both become flag 0, so a label of "" is absent after decoding
// rather than empty.
void writeOptionalString(ByteWriter& out, const Json& map, const char* key)
{
    const QString text = textOr(map, key, {});
    out.writeByte(text.isEmpty() ? 0 : 1);
    if (!text.isEmpty())
        out.writeString(text);
}

// Gives 0 for a missing key and for a negative value, so -5 is written as 0, but throws for text
// or a fraction. The two numbers of a timestamp have no flag byte, so there must be a value to
// write in either case.
int64_t nonNegativeInteger(const Json& map, const char* key)
{
    const Json* value = member(map, key);
    if (!value)
        return 0;
    if (!value->is_number_integer())
        throw FormatError(QStringLiteral("Expected an integer for \"") + QLatin1String(key)
            + QStringLiteral("\""));
    return std::max<int64_t>(value->get<int64_t>(), 0);
}

void readOptionalFloat16(ByteReader& in, Json& map, const char* key)
{
    if (in.readByte() == 1)
        map[key] = in.readFloat16();
}

} // namespace

void encodeMetadata(ByteWriter& out, const Json& metadata, int version)
{
    // A viewer frame alone makes the block present, since kPresenceKeys does not list its keys.
    // Below version 16 the block has no place for the frame, so it must not trigger one.
    const bool authored = version >= 16 && metadata.is_object() && hasAuthoredViewerFrame(metadata);
    bool present = false;
    if (metadata.is_object())
        for (const char* key : kPresenceKeys)
            present = present || metadata.contains(key);
    if (!present && !authored) {
        out.writeByte(0);
        return;
    }
    out.writeByte(1);
    for (const char* key : kViewKeys) {
        // The two pan slots still need their 0 flag. The decoder reads a flag for all seven keys,
        // so leaving these out would shift everything after them.
        if (std::strcmp(key, "viewport_pan_x") == 0 || std::strcmp(key, "viewport_pan_y") == 0)
            out.writeByte(0);
        else
            writeOptionalFloat16(out, metadata, key);
    }
    const Json* role = member(metadata, "userRole");
    // This writer uses only bit 8. A role other than "player", or none at all, is written as 0 and
    // decodes as "coach".
    out.writeByte(role && *role == "player" ? 8 : 0);
    for (const char* key : kCommunityKeys)
        writeOptionalFloat16(out, metadata, key);
    if (version >= 16) {
        out.writeByte(authored ? 1 : 0);
        // Indexing a const object requires the key to exist, so hasAuthoredViewerFrame must accept
        // only metadata in which all five keys hold numbers.
        if (authored)
            for (const char* key : kViewerFrameKeys)
                out.writeFloat16(metadata[key].get<double>());
    }
}

// An absent block gives an empty object without even a userRole. A present one has a userRole from
// version 6 on, whatever its flag byte says.
Json decodeMetadata(ByteReader& in, int version)
{
    Json metadata = Json::object();
    if (in.readByte() == 0)
        return metadata;
    for (const char* key : kViewKeys)
        readOptionalFloat16(in, metadata, key);
    if (version >= 6) {
        // The bits are independent: 9 is 8 + 1 and gives the player role plus isImported. The
        // three booleans are set only when true.
        const int flags = in.readByte();
        if (flags & 1)
            metadata["isImported"] = true;
        if (flags & 2)
            metadata["isReceivedShare"] = true;
        if (flags & 4)
            metadata["isStaticCopy"] = true;
        metadata["userRole"] = (flags & 8) ? "player" : "coach";
    }
    if (version >= 8)
        for (const char* key : kCommunityKeys)
            readOptionalFloat16(in, metadata, key);
    // The version test must come first: older payloads have no such byte, and reading one would
    // consume the start of whatever follows.
    if (version >= 16 && in.readByte() == 1)
        for (const char* key : kViewerFrameKeys)
            metadata[key] = in.readFloat16();
    return metadata;
}

void encodeVideoReference(ByteWriter& out, const Json& video, int version)
{
    if (video.is_null()) {
        out.writeByte(0);
        return;
    }
    if (!video.is_object())
        throw FormatError(QStringLiteral("Expected a map for \"videoReference\""));
    out.writeByte(1);
    out.writeString(textOr(video, "url", {}));
    out.writeString(textOr(video, "videoId", {}));
    writeOptionalVarint(out, video, "trimStartMs");
    writeOptionalVarint(out, video, "trimEndMs");
    static const Json none = Json::array();
    const Json* timestamps = member(video, "timestamps");
    if (timestamps && !timestamps->is_array())
        throw FormatError(QStringLiteral("Expected a list for \"timestamps\""));
    const Json& list = timestamps ? *timestamps : none;
    out.writeVarint(static_cast<int64_t>(list.size()));
    for (const Json& stamp : list) {
        if (!stamp.is_object())
            throw FormatError(QStringLiteral("Expected a map for a video timestamp"));
        out.writeVarint(nonNegativeInteger(stamp, "videoPositionMs"));
        out.writeVarint(nonNegativeInteger(stamp, "frameIndex"));
        writeOptionalString(out, stamp, "label");
        writeOptionalString(out, stamp, "branchId");
    }
    // From version 17 the byte is written for true and false alike. A value that is not a boolean
    // counts as false.
    if (version >= 17) {
        const Json* pace = member(video, "syncPace");
        out.writeByte(pace && pace->is_boolean() && pace->get<bool>() ? 1 : 0);
    }
}

// An input that is already used up counts as no video, the same as a 0 byte, so a payload that
// ends before this block still decodes.
std::optional<Json> decodeVideoReference(ByteReader& in, int version)
{
    if (in.atEnd() || in.readByte() == 0)
        return std::nullopt;
    Json video = Json::object();
    video["url"] = toJson(in.readString());
    video["videoId"] = toJson(in.readString());
    if (in.readByte() == 1)
        video["trimStartMs"] = in.readVarint();
    if (in.readByte() == 1)
        video["trimEndMs"] = in.readVarint();
    // Four bytes is the smallest timestamp: one for each of the two varints and one for each of
    // the two string flags.
    const int64_t count = in.readCount(4);
    Json timestamps = Json::array();
    for (int64_t i = 0; i < count; ++i) {
        Json stamp = Json::object();
        stamp["videoPositionMs"] = in.readVarint();
        stamp["frameIndex"] = in.readVarint();
        if (in.readByte() == 1)
            stamp["label"] = toJson(in.readString());
        if (in.readByte() == 1)
            stamp["branchId"] = toJson(in.readString());
        timestamps.push_back(std::move(stamp));
    }
    video["timestamps"] = std::move(timestamps);
    // The end check accepts a payload that stops right after the timestamps. syncPace is then left
    // unset, as it is for a 0 byte.
    if (version >= 17 && !in.atEnd() && in.readByte() == 1)
        video["syncPace"] = true;
    return video;
}

// Collects the values into one JSON object and writes it as a four-byte marker followed by the
// text with its length. If objects is given, it decides which ids are hidden; otherwise the
// strategy's own JSON map does. With nothing collected, not even the marker is written.
void writeArchiveTrailer(ByteWriter& out, const Json& strategy, const StrategyObjectMap* objects,
    const std::optional<Json>& fieldSize)
{
    Json trailer = Json::object();
    for (const char* key : { "description", "tags", "visibilityPresets", "activePresetId" }) {
        const auto it = strategy.find(key);
        if (it != strategy.end() && !isDecoderDefault(*it))
            trailer[key] = *it;
    }
    Json hidden = Json::array();
    if (objects) {
        for (const auto& [id, object] : *objects)
            if (!object.isGloballyVisible())
                hidden.push_back(utf8String(id));
    } else if (const Json* map = member(strategy, "objects"); map && map->is_object()) {
        for (const auto& [id, object] : map->items()) {
            const Json* visible
                = object.is_object() ? member(object, "isGloballyVisible") : nullptr;
            // Only an explicit false hides an object. A missing key or an entry that is not a map
            // counts as visible, which matches the true that decodeObjects sets.
            if (visible && *visible == false)
                hidden.push_back(id);
        }
    }
    if (!hidden.empty())
        trailer["hiddenObjects"] = std::move(hidden);
    Json values = Json::object();
    if (const Json* metadata = member(strategy, "metadata"); metadata && metadata->is_object())
        for (const char* key : kTrailerMetadataKeys) {
            const Json* value = member(*metadata, key);
            if (value && value->is_number())
                values[key] = *value;
        }
    if (!values.empty())
        trailer["metadata"] = std::move(values);
    if (const Json* video = member(strategy, "videoReference"); video && video->is_object()) {
        const Json* pace = member(*video, "syncPace");
        if (pace && pace->is_boolean() && pace->get<bool>())
            trailer["videoSyncPace"] = true;
    }
    // A key of its own that readers merging only the keys they know leave alone.
    if (fieldSize)
        trailer["fieldSize"] = *fieldSize;
    if (trailer.empty())
        return;
    out.writeRaw(std::string_view(kArchiveTrailerMagic, 4));
    out.writeUtf8(dumpJson(trailer));
}

// Returns the trailer's JSON object, or nothing when the marker is not at offset or the content
// does not parse. Bytes after the announced length are not looked at.
std::optional<Json> readArchiveTrailer(QByteArrayView bytes, int64_t offset)
{
    // The size test must precede the comparison, which would otherwise read past the end. An
    // offset beyond the end gives a negative difference and stops here too.
    if (bytes.size() - offset < 4
        || std::memcmp(bytes.data() + offset, kArchiveTrailerMagic, 4) != 0)
        return std::nullopt;
    // A damaged trailer is no trailer: the body stands on its own.
    try {
        ByteReader in(bytes, offset + 4);
        const uint64_t length = in.readVarint();
        // Compared as unsigned, so a negative length would turn into a huge number and be refused
        // before the slice: -1 becomes 18446744073709551615.
        if (length > static_cast<uint64_t>(in.remaining()))
            return std::nullopt;
        const QByteArrayView text = bytes.sliced(in.offset(), static_cast<qsizetype>(length));
        decodeUtf8Strict(text, in.offset());
        Json trailer
            = parseJson(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
        if (!trailer.is_object())
            return std::nullopt;
        return trailer;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Must run after the body is decoded: the field size and the pace flag go only into maps that
// already exist, and hidden ids match only objects already there. Where both have a value, the
// trailer's replaces the body's.
void applyArchiveTrailer(Json& strategy, QByteArrayView bytes, int64_t offset)
{
    const std::optional<Json> trailer = readArchiveTrailer(bytes, offset);
    if (!trailer)
        return;
    for (const char* key : { "description", "tags", "visibilityPresets", "activePresetId" })
        if (trailer->contains(key))
            strategy[key] = (*trailer)[key];
    if (const auto size = trailer->find("fieldSize"); size != trailer->end() && size->is_object()) {
        const auto config = strategy.find("fieldConfiguration");
        // Length and width are checked separately: a size of 100 by 0 replaces the length and
        // leaves the width as it was.
        for (const char* key : { "length", "width" }) {
            const auto value = size->find(key);
            if (config != strategy.end() && config->is_object() && value != size->end()
                && value->is_number() && std::isfinite(value->get<double>())
                && value->get<double>() > 0)
                (*config)[key] = value->get<double>();
        }
    }
    if (const auto pace = trailer->find("videoSyncPace"); pace != trailer->end() && *pace == true) {
        const auto video = strategy.find("videoReference");
        if (video != strategy.end() && video->is_object())
            (*video)["syncPace"] = true;
    }
    if (const auto values = trailer->find("metadata");
        values != trailer->end() && values->is_object()) {
        // Creates the map when the body had none. Viewer frame numbers from the trailer then
        // overwrite the rounded ones decoded from the body.
        Json& metadata = strategy["metadata"];
        if (!metadata.is_object())
            metadata = Json::object();
        for (const char* key : kTrailerMetadataKeys) {
            const auto value = values->find(key);
            if (value != values->end() && value->is_number())
                metadata[key] = *value;
        }
    }
    if (const auto hidden = trailer->find("hiddenObjects");
        hidden != trailer->end() && hidden->is_array()) {
        Json& objects = strategy["objects"];
        // The pointers refer into objects. They stay valid because the loop below only sets a key
        // inside an object and never adds or removes one. Ids without a match are skipped.
        std::unordered_map<std::string, Json*> byId;
        if (objects.is_object())
            for (auto& [id, object] : objects.items())
                byId.emplace(id, &object);
        for (const Json& id : *hidden) {
            if (!id.is_string())
                continue;
            const auto found = byId.find(id.get_ref<const std::string&>());
            if (found != byId.end() && found->second->is_object())
                (*found->second)["isGloballyVisible"] = false;
        }
    }
}

} // namespace velmora::sharing
