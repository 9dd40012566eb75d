/*
 * Turns a play held as JSON into a byte sequence and back. Encoding picks a format version from
 * the play's contents, writes it as the first byte, then the identity, field, objects, frames,
 * branches, metadata and video in a fixed order. Decoding reads in that same order and lets the
 * version byte decide which parts are present and how long the field block is, so the two sides
 * have to change together. Field sizes shrink to one byte each; the activity's defaults, and for
 * archives a trailer after the body, bring back what the byte drops.
 */
#include "data/services/sharing/internal/strategy_binary.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"

#include "data/models/strategy.h"

#include "core/date_time.h"
#include "core/errors/system_exceptions.h"
#include "core/numbers.h"
#include "core/platform_errors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora::sharing {

namespace {

// The position in this array is the byte stored in the field block, so reordering or removing an
// entry changes the meaning of plays already encoded. decodeFieldConfig accepts codes up to 15, so
// a longer list needs its bound raised as well.
constexpr std::array<const char*, 16> kFieldTypes = { "rugby", "soccer", "americanFootball",
    "custom", "handball", "basketball", "volleyball", "baseball", "dancing", "theater",
    "synchronizedSwimming", "tennis", "tchoukball", "rocketLeague", "tableTennis", "badminton" };

// Also raised for absent members: requireMember and dimensionByte treat a missing or null value
// like one of the wrong kind.
[[noreturn]] void wrongKind(const char* key, const char* expected)
{
    throw FormatError(QStringLiteral("Expected ") + QLatin1String(expected)
        + QStringLiteral(" for \"") + QLatin1String(key) + QStringLiteral("\""));
}

// A missing, non-text or unknown type is not an error: it becomes 0 and so reads back as "rugby".
int fieldTypeCode(const Json& fieldConfiguration)
{
    const Json* type = member(fieldConfiguration, "fieldType");
    if (!type || !type->is_string())
        return 0;
    const auto& name = type->get_ref<const std::string&>();
    for (std::size_t i = 0; i < kFieldTypes.size(); ++i)
        if (name == kFieldTypes[i])
            return static_cast<int>(i);
    return 0;
}

// Whole metres in one byte; a field of 255 m or more is stored as 255, which the reader turns
// back into the activity's default when that is as long.
int dimensionByte(const Json& fieldConfiguration, const char* key)
{
    const Json* value = member(fieldConfiguration, key);
    if (!value || !value->is_number())
        wrongKind(key, "a number");
    const double metres = value->get<double>();
    // Checked before the cast below, because NaN passes through clamp unchanged and converting it
    // to int is undefined. Infinity would otherwise be stored as 255.
    if (!std::isfinite(metres))
        throw ArgumentError(QStringLiteral("Field ") + QLatin1String(key)
            + QStringLiteral(" is not finite: ") + formatDouble(metres));
    // Drops the fraction and clamps negatives: 68.9 is stored as 68, -3 as 0.
    return static_cast<int>(std::clamp(std::trunc(metres), 0.0, 255.0));
}

// Empty both when no lookup has been set up and when the activity is unknown; callers then judge
// sizes without a default.
std::optional<FieldConfiguration> activityDefaults(const QString& activityId)
{
    if (ActivityLookup::hasInstance())
        if (const auto activity = ActivityLookup::instance().tryGet(activityId))
            return activity->createDefaultFieldConfiguration();
    return std::nullopt;
}

// What a reader of the body alone gives back for a dimension: its whole metres, or the
// activity's exact default when those read as it (see mergeActivityDefaults).
double dimensionReadBack(double metres, std::optional<double> exactDefault)
{
    // The same truncation and comparison as in dimensionByte and mergeActivityDefaults, so a
    // change to the rule has to be made in all three. With a default of 105.5, both 105.5 and 105
    // are stored as 105 and read back as 105.5; only the first survives unchanged.
    const double stored = std::clamp(std::trunc(metres), 0.0, 255.0);
    if (exactDefault
        && (stored == std::trunc(*exactDefault) || (stored == 255.0 && *exactDefault >= 255.0)))
        return *exactDefault;
    return stored;
}

// The exact length and width for an archive's trailer, when the body would give back others
// (300 m as 255 or the default, 255.5 m as 255).
std::optional<Json> fieldSizeBeyondBody(const Json& fieldConfiguration, const QString& activityId)
{
    const std::optional<FieldConfiguration> defaults = activityDefaults(activityId);
    const Json* length = member(fieldConfiguration, "length");
    const Json* width = member(fieldConfiguration, "width");
    if (!length || !width || !length->is_number() || !width->is_number())
        return std::nullopt;
    const double l = length->get<double>();
    const double w = width->get<double>();
    // Exact comparison of doubles is intended, since any difference means the body alone would
    // change the play. With a default of 100, a length of 100.5 reads back as 100, so both sizes
    // are returned even if the width is unharmed.
    if (dimensionReadBack(l, defaults ? std::optional(defaults->length()) : std::nullopt) == l
        && dimensionReadBack(w, defaults ? std::optional(defaults->width()) : std::nullopt) == w)
        return std::nullopt;
    return Json { { "length", l }, { "width", w } };
}

// A link has no trailer for a size its byte cannot hold: such a play is refused rather than
// changed (300 m would come back as 255, or as the activity's default when that is 255 or more).
void requireLinkDimensionsFit(const Json& fieldConfiguration, const QString& activityId)
{
    const std::optional<FieldConfiguration> defaults = activityDefaults(activityId);
    const auto check = [&](const char* key, std::optional<double> exactDefault) {
        const Json* value = member(fieldConfiguration, key);
        // Passed over here because encodeFieldConfig, which encodeToBinary calls next, raises the
        // error for a missing or non-numeric size.
        if (!value || !value->is_number())
            return;
        const double metres = value->get<double>();
        const double whole = std::trunc(metres);
        const bool readsAsDefault = exactDefault && *exactDefault >= 255.0;
        // Losing a fraction is accepted, losing whole metres is not: 255.5 without a default
        // passes and becomes 255. With a default of 300, a size of 255 is refused because it would
        // read back as 300, while 300 itself passes. NaN fails each comparison and is refused too.
        if (whole < 255.0 || (whole == 255.0 && !readsAsDefault)
            || (exactDefault && metres == *exactDefault))
            return;
        throw EncodingException(QStringLiteral("Field ") + QLatin1String(key)
                + QStringLiteral(" of ") + formatDouble(metres)
                + QStringLiteral(" m does not fit in a link (at most 255 m)"),
            { .code = QStringLiteral("FIELD_TOO_LARGE_FOR_LINK") });
    };
    check("length", defaults ? std::optional(defaults->length()) : std::nullopt);
    check("width", defaults ? std::optional(defaults->width()) : std::nullopt);
}

// Only a real boolean true counts; a number or text under the key reads as false, without an
// error.
bool halfFieldModeOf(const Json& fieldConfiguration)
{
    const Json* properties = member(fieldConfiguration, "sportSpecificProperties");
    if (!properties || !properties->is_object())
        return false;
    const Json* half = member(*properties, "halfFieldMode");
    return half && half->is_boolean() && half->get<bool>();
}

bool isNonEmptyText(const Json* value)
{
    return value && value->is_string() && !value->get_ref<const std::string&>().empty();
}

// Has to agree with the StrategyObjectMap overload below, or the same play would get a different
// version depending on whether records are passed to encodeToBinary.
bool usesPositionCodes(const Json& objects)
{
    if (!objects.is_object())
        return false;
    for (const auto& [id, object] : objects.items()) {
        if (!object.is_object())
            continue;
        const Json* type = member(object, "type");
        // Comparing a Json value of another kind with a text yields unequal, so the type needs no
        // is_string check first.
        if (!type || *type != "player")
            continue;
        const Json* properties = member(object, "properties");
        if (properties && properties->is_object()
            && isNonEmptyText(member(*properties, "positionCode")))
            return true;
    }
    return false;
}

bool usesMeasures(const Json& objects)
{
    if (!objects.is_object())
        return false;
    for (const auto& [id, object] : objects.items()) {
        const Json* type = object.is_object() ? member(object, "type") : nullptr;
        if (type && *type == "measure")
            return true;
    }
    return false;
}

bool usesPositionCodes(const StrategyObjectMap& objects)
{
    for (const auto& [id, object] : objects)
        if (object.type() == StrategyObjectType::player
            && isNonEmptyText(member(object.properties().json(), "positionCode")))
            return true;
    return false;
}

bool usesMeasures(const StrategyObjectMap& objects)
{
    for (const auto& [id, object] : objects)
        if (object.type() == StrategyObjectType::measure)
            return true;
    return false;
}

bool pacesVideo(const Json& strategy)
{
    const Json* video = member(strategy, "videoReference");
    if (!video || !video->is_object())
        return false;
    const Json* pace = member(*video, "syncPace");
    return pace && pace->is_boolean() && pace->get<bool>();
}

// What a link's video pacing or viewer frame asks for; 0 when the objects decide.
int linkVersion(const Json& strategy, PayloadKind kind)
{
    // An archive takes its version from its objects alone, whatever its video pacing or viewer
    // frame.
    if (kind != PayloadKind::link)
        return 0;
    // Tested before the viewer frame, so a link that has both gets 17.
    if (pacesVideo(strategy))
        return 17;
    const Json* metadata = member(strategy, "metadata");
    return metadata && hasAuthoredViewerFrame(*metadata) ? 16 : 0;
}

// Position codes outrank measures: a play with both gets 15. Results must stay inside the range
// decodeFromBinary accepts.
int objectsVersion(bool positionCodes, bool measures)
{
    return positionCodes ? 15 : measures ? 14 : 12;
}

// The kind test comes in as a pointer to a Json member function, so one helper serves texts, maps
// and lists. The returned reference points into `object` and lives no longer than it.
const Json& requireMember(
    const Json& object, const char* key, bool (Json::*check)() const noexcept, const char* expected)
{
    const Json* value = member(object, key);
    if (!value || !(value->*check)())
        wrongKind(key, expected);
    return *value;
}

} // namespace

// m_index maps each key to its position in m_object, so a repeated key replaces its value in
// place: setting a, b and then a again leaves a first. The positions hold only while entries are
// neither removed nor inserted in the middle.
void ObjectBuilder::set(const std::string& key, Json value)
{
    const auto [it, added] = m_index.emplace(key, m_object.size());
    if (added)
        m_object.emplace_back(key, std::move(value));
    else
        (m_object.begin() + static_cast<std::ptrdiff_t>(it->second))->second = std::move(value);
}

// Use the pointer before the next set that adds a key, since growing the container can move its
// entries; a position from indexOf outlasts that.
Json* ObjectBuilder::find(const std::string& key)
{
    const auto it = m_index.find(key);
    return it == m_index.end()
        ? nullptr
        : &(m_object.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
}

std::optional<std::size_t> ObjectBuilder::indexOf(const std::string& key) const
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? std::nullopt : std::optional(it->second);
}

// Treats null as absent and a non-object as empty, so callers may chain lookups without testing
// each level. They still have to check the kind of what comes back.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The fallback stands in for an absent or null value only; a value of the wrong kind throws
// instead of being hidden by it. integerOr, textOr and mapOrEmpty follow the same rule.
double numberOr(const Json& object, const char* key, double fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        wrongKind(key, "a number");
    return value->get<double>();
}

int64_t integerOr(const Json& object, const char* key, int64_t fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        wrongKind(key, "a number");
    return readInt(*value, key);
}

QString textOr(const Json& object, const char* key, const QString& fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        wrongKind(key, "a text");
    return toQString(value->get_ref<const std::string&>());
}

const Json& mapOrEmpty(const Json& object, const char* key)
{
    // Shared and static so that a reference can be returned even when the key is absent.
    static const Json empty = Json::object();
    const Json* value = member(object, key);
    if (!value)
        return empty;
    if (!value->is_object())
        wrongKind(key, "a map");
    return *value;
}

Json nowText()
{
    return toJson(DateTime::now().toIso8601());
}

// Only null and empty texts, lists and maps count; 0 and false do not, so they are told apart from
// absent values.
bool isDecoderDefault(const Json& value)
{
    if (value.is_null())
        return true;
    if (value.is_string())
        return value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object())
        return value.empty();
    return false;
}

// All five values must be present and in range; a single missing or invalid one makes the whole
// frame count as not authored.
bool hasAuthoredViewerFrame(const Json& metadata)
{
    if (!metadata.is_object())
        return false;
    double values[5];
    const char* keys[5] = { "viewer_frame_center_x", "viewer_frame_center_y", "viewer_frame_width",
        "viewer_frame_height", "viewer_frame_rotation" };
    for (int i = 0; i < 5; ++i) {
        const Json* value = member(metadata, keys[i]);
        if (!value || !value->is_number())
            return false;
        values[i] = value->get<double>();
    }
    const auto within = [](double v, double low, double high) { return v >= low && v <= high; };
    // Centres may lie on the limits, so 32 passes; sizes must be above 0 and at most 32. NaN fails
    // these comparisons by itself, so only the rotation needs isfinite.
    return within(values[0], -32, 32) && within(values[1], -32, 32) && values[2] > 0
        && values[2] <= 32 && values[3] > 0 && values[3] <= 32 && std::isfinite(values[4]);
}

int chooseFormatVersion(const Json& strategy, PayloadKind kind)
{
    // 0 serves as "no demand" here, which works because no format version is 0.
    if (const int version = linkVersion(strategy, kind))
        return version;
    const Json* objects = member(strategy, "objects");
    return objectsVersion(
        objects && usesPositionCodes(*objects), objects && usesMeasures(*objects));
}

// Objects come from the typed map, while pacing and viewer frame are still read from `strategy`.
int chooseFormatVersion(const Json& strategy, PayloadKind kind, const StrategyObjectMap& objects)
{
    if (const int version = linkVersion(strategy, kind))
        return version;
    return objectsVersion(usesPositionCodes(objects), usesMeasures(objects));
}

// Writes exactly the four bytes that decodeFieldConfig expects from version 10 on. A soccer field
// of 105 by 68 m without half-field mode becomes 1, 105, 68, 0.
void encodeFieldConfig(ByteWriter& out, const Json& fieldConfiguration)
{
    out.writeByte(fieldTypeCode(fieldConfiguration));
    out.writeByte(dimensionByte(fieldConfiguration, "length"));
    out.writeByte(dimensionByte(fieldConfiguration, "width"));
    out.writeByte(halfFieldModeOf(fieldConfiguration) ? 1 : 0);
}

Json decodeFieldConfig(ByteReader& in, int version)
{
    const int64_t start = in.offset();
    const int blockSize = version >= 10 ? 4 : version >= 5 ? 18 : 16;
    // Checking the whole block at once means the reads below cannot run past the end halfway
    // through it.
    if (in.remaining() < blockSize)
        in.failEnded();
    const int code = in.readByte();
    const int length = in.readByte();
    const int width = in.readByte();
    bool halfField = false;
    if (version >= 10) {
        // Only the lowest bit is the flag; the other bits are ignored.
        halfField = (in.readByte() & 1) != 0;
    } else if (version >= 5) {
        // In these versions the flag sits 16 bytes into the 18-byte block. A second reader fetches
        // it, leaving the position of `in` untouched for the skip below.
        ByteReader old(in.bytes(), start + 16);
        halfField = old.readByte() == 1;
    }
    // Moves to the end of the block so the next section starts at the right byte: 15 bytes for
    // version 5, 13 for version 4, none from version 10 on.
    in.skip(start + blockSize - in.offset());
    Json config = Json::object();
    // Codes outside the table fall back to "rugby" instead of indexing past its end.
    config["fieldType"] = kFieldTypes[code >= 1 && code <= 15 ? code : 0];
    config["length"] = static_cast<double>(length);
    config["width"] = static_cast<double>(width);
    config["showGridLines"] = true;
    config["gridSpacing"] = 5.0;
    config["sportSpecificProperties"] = Json { { "halfFieldMode", halfField } };
    return config;
}

// Expects the map decodeFieldConfig returns, with length, width and sportSpecificProperties
// already set. Without a lookup, a known activity or its constants, the map stays as decoded.
void mergeActivityDefaults(Json& fieldConfiguration, const QString& activityId)
{
    if (!ActivityLookup::hasInstance())
        return;
    const auto activity = ActivityLookup::instance().tryGet(activityId);
    if (!activity)
        return;
    const auto constants = activity->fieldConstantsInfo();
    if (!constants)
        return;
    // The field block carries no colours, so they come from the activity. The mask keeps the low
    // 32 bits as a non-negative number.
    if (!fieldConfiguration.contains("fieldColor"))
        fieldConfiguration["fieldColor"] = constants->defaultFieldColor() & 0xFFFFFFFFLL;
    if (!fieldConfiguration.contains("markingColor"))
        fieldConfiguration["markingColor"] = constants->defaultMarkingColor() & 0xFFFFFFFFLL;
    const FieldConfiguration defaults = activity->createDefaultFieldConfiguration();
    const auto restore = [&](const char* key, double exact) {
        const double stored = fieldConfiguration[key].get<double>();
        // The stored byte cannot tell a default from a size that truncates to it, so the default
        // wins: 105 becomes 105.5 if that is the default, and 255 becomes 300 for a default of
        // 300.
        if (stored == std::trunc(exact) || (stored == 255.0 && exact >= 255.0))
            fieldConfiguration[key] = exact;
    };
    restore("length", defaults.length());
    restore("width", defaults.width());
    // Starts from the activity's values and lays the decoded ones over them, so the decoded
    // halfFieldMode wins.
    Json properties = constants->sportSpecificDimensions().json();
    for (const auto& [key, value] : fieldConfiguration["sportSpecificProperties"].items())
        properties[key] = value;
    fieldConfiguration["sportSpecificProperties"] = std::move(properties);
}

// When `records` is given, objects and frames are taken from it and need not be in `strategy`;
// everything else still comes from the map.
QByteArray encodeToBinary(const Json& strategy, PayloadKind kind, const Strategy* records)
{
    if (!strategy.is_object())
        throw ArgumentError(QStringLiteral("A play map is needed"));
    // The version must be judged on the same objects that are encoded below, hence the two
    // overloads.
    const int version = records ? chooseFormatVersion(strategy, kind, records->objects())
                                : chooseFormatVersion(strategy, kind);
    const Json& id = requireMember(strategy, "id", &Json::is_string, "a text");
    const Json& name = requireMember(strategy, "name", &Json::is_string, "a text");
    ByteWriter out;
    out.writeByte(version);
    out.writeUtf8(id.get_ref<const std::string&>());
    out.writeUtf8(name.get_ref<const std::string&>());
    const Json* canEdit = member(strategy, "canEdit");
    out.writeFlag(canEdit && canEdit->is_boolean() && canEdit->get<bool>());
    // The same fallback the decoder uses for versions before 4, which carry no activity.
    const QString activityId = textOr(strategy, "activityId", QStringLiteral("rugby"));
    out.writeString(activityId);
    const Json& fieldConfiguration
        = requireMember(strategy, "fieldConfiguration", &Json::is_object, "a map");
    // Has to precede encodeFieldConfig, which would clamp a 300 m side to 255 without complaint.
    if (kind == PayloadKind::link)
        requireLinkDimensionsFit(fieldConfiguration, activityId);
    encodeFieldConfig(out, fieldConfiguration);
    if (records) {
        encodeObjects(out, records->objects(), version);
        encodeFrames(out, records->frames());
    } else {
        encodeObjects(out, requireMember(strategy, "objects", &Json::is_object, "a map"), version);
        encodeFrames(out, requireMember(strategy, "frames", &Json::is_array, "a list"));
    }
    const Json* branches = member(strategy, "branches");
    // An absent list is passed on as null instead of being skipped, because the reader decodes
    // branches in every version.
    encodeBranches(out, branches ? *branches : Json());
    const Json* metadata = member(strategy, "metadata");
    encodeMetadata(out, metadata ? *metadata : Json(), version);
    const Json* video = member(strategy, "videoReference");
    encodeVideoReference(out, video ? *video : Json(), version);
    // Goes after the complete body, since the decoder looks for it at the offset where body
    // reading stops.
    if (kind == PayloadKind::archive)
        writeArchiveTrailer(out, strategy, records ? &records->objects() : nullptr,
            fieldSizeBeyondBody(fieldConfiguration, activityId));
    return out.toByteArray();
}

Json decodeFromBinary(QByteArrayView bytes)
{
    ByteReader in(bytes);
    const int version = in.readByte();
    // Checked before anything else is read, as the layout of the rest depends on the version.
    if (version < kMinFormatVersion || version > kMaxFormatVersion)
        throw DecodingException(QStringLiteral("Unsupported format version: ")
                + QString::number(version) + QStringLiteral(" (expected 1-17)"),
            { .code = QStringLiteral("UNSUPPORTED_VERSION") });
    const QString id = in.readString();
    const QString name = in.readString();
    const bool canEdit = in.readFlag();
    const QString activityId = version >= 4 ? in.readString() : QStringLiteral("rugby");
    Json fieldConfiguration = decodeFieldConfig(in, version);
    Json objects = decodeObjects(in, version);
    Json frames = decodeFrames(in, version);
    Json branches = decodeBranches(in);
    Json metadata = version >= 3 ? decodeMetadata(in, version) : Json::object();
    std::optional<Json> video;
    // The video part may be missing even in versions that allow it, so the end of the bytes is
    // tested first.
    if (version >= 11 && !in.atEnd())
        video = decodeVideoReference(in, version);
    // Taken once so that createdAt and modifiedAt are identical. They tell when the play was
    // decoded, as the body holds no times.
    const Json now = nowText();
    mergeActivityDefaults(fieldConfiguration, activityId);
    // Mirrors the flag into the metadata, and only when it is true; otherwise the decoded metadata
    // is left alone.
    if (halfFieldModeOf(fieldConfiguration))
        metadata["halfFieldMode"] = true;

    Json result = Json::object();
    result["id"] = toJson(id);
    result["name"] = toJson(name);
    result["canEdit"] = canEdit;
    result["activityId"] = toJson(activityId);
    result["fieldConfiguration"] = std::move(fieldConfiguration);
    result["objects"] = std::move(objects);
    result["frames"] = std::move(frames);
    result["branches"] = std::move(branches);
    // From here to the visibility presets, whatever the body does not carry gets a fixed starting
    // value.
    result["version"] = 1;
    result["createdAt"] = now;
    result["modifiedAt"] = now;
    result["description"] = "";
    result["tags"] = Json::array();
    result["metadata"] = std::move(metadata);
    result["visibilityPresets"] = Json::object();
    result["activePresetId"] = nullptr;
    if (video)
        result["videoReference"] = std::move(*video);
    // Runs last, on a result whose defaults are already filled in, and is called for links as well
    // as archives because the body does not say which it is.
    applyArchiveTrailer(result, bytes, in.offset());
    return result;
}

} // namespace velmora::sharing
