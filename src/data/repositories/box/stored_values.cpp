/*
 * Converts between box values and JSON for the library repositories, and rebuilds library entries
 * from stored play maps. The box side is reached through small helpers, so that callers need not
 * know how a value or key is represented. metadataFromPlayMap works on the JSON side: its private
 * readers throw when a value has a kind they do not accept, and it turns such an error into an
 * empty result.
 */
#include "data/repositories/box/stored_values.h"

#include "data/repositories/storage/box_set.h"

#include "data/models/box/box_json.h"
#include "data/models/json_map.h"
#include "data/models/strategy_metadata.h"

#include "box_store/binary/box_value.h"
#include "box_store/box/box.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

namespace velmora {

// A name that is not in the set and a name with a null box are treated alike, so callers get a
// usable pointer or a StateError.
std::shared_ptr<box_store::Box> boxFrom(const BoxSet& boxes, const QString& name)
{
    const auto* box = boxes.find(name);
    if (!box || !*box)
        throw StateError(QStringLiteral("Box ") + name + QStringLiteral(" is not open"));
    return *box;
}

namespace stored {

using box_store::BoxValue;

bool isMap(const BoxValue& value)
{
    return value.kind() == BoxValue::Kind::Map;
}

Json toStringKeyedMap(const BoxValue& value)
{
    return boxValueToJson(value);
}

// A stored record is named by its own type, which tells more in an error message than the bare
// kind would.
QString typeName(const BoxValue& value)
{
    if (value.kind() == BoxValue::Kind::Object)
        return value.toObject().typeName();
    return BoxValue::kindName(value.kind());
}

QString keyText(const box_store::BoxKey& key)
{
    return key.isString() ? key.toString() : key.displayText();
}

BoxValue fromJson(const Json& json)
{
    return jsonToBoxValue(json);
}

BoxValue playFromJson(const Json& head, const std::vector<std::shared_ptr<const Json>>& frames)
{
    if (!head.is_object())
        throw FormatError(QStringLiteral("A play is stored from a map"));
    std::vector<BoxValue> list;
    list.reserve(frames.size());
    // A null frame still takes its place in the list, so the later frames keep their indexes: a
    // frame, a null and a frame give three elements.
    for (const auto& frame : frames)
        list.push_back(frame ? jsonToBoxValue(*frame) : BoxValue());
    BoxValue framesValue = BoxValue::list(std::move(list));
    box_store::BoxMap map;
    bool placed = false;
    for (const auto& [key, element] : head.items()) {
        // The map's own frames value is ignored and the given list takes its position: keys id,
        // frames, name stay in that order. Keys of a JSON object are unique, so this branch runs
        // at most once.
        if (key == "frames") {
            map.set(BoxValue(toQString(key)), framesValue);
            placed = true;
        } else {
            map.set(BoxValue(toQString(key)), jsonToBoxValue(element));
        }
    }
    // Moving the list is possible here because the loop did not use it.
    if (!placed)
        map.set(BoxValue(QStringLiteral("frames")), std::move(framesValue));
    return BoxValue::map(std::move(map));
}

// A key that is present with a null value gives a pointer to that null value, not a null pointer,
// so a caller looking for a real value has to test both.
const BoxValue* entry(const BoxValue& map, const char* key)
{
    if (!isMap(map))
        return nullptr;
    return map.toMap().find(BoxValue(QString::fromLatin1(key)));
}

namespace {

// The value under `key` as text: a text as it is, any other value in its written form when
// `anyKind`, else an error; none when absent or null.
std::optional<QString> optionalText(const Json& play, const char* key, bool anyKind)
{
    const auto it = play.find(key);
    if (it == play.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return toQString(it->get<std::string>());
    if (!anyKind)
        throw FormatError(QStringLiteral("Expected a text under ") + QLatin1String(key));
    // The written form is the JSON text: the number 42 becomes "42", and a map becomes its whole
    // serialized text.
    return toQString(it->dump());
}

std::optional<DateTime> optionalDate(const Json& play, const char* key, bool anyKind)
{
    const auto it = play.find(key);
    if (it == play.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string() && !anyKind)
        throw FormatError(QStringLiteral("Invalid date format"));
    // The kind was checked above, so any value is accepted as text here, and the result cannot be
    // empty because absent and null have already returned.
    return DateTime::parse(*optionalText(play, key, true));
}

// The length of a map or list, 0 when absent; a value of another kind is an error unless any
// kind is allowed.
int64_t countOf(const Json& play, const char* key, bool mapAllowed, bool listAllowed, bool strict)
{
    const auto it = play.find(key);
    if (it == play.end() || it->is_null())
        return 0;
    if ((mapAllowed && it->is_object()) || (listAllowed && it->is_array()))
        return static_cast<int64_t>(it->size());
    // With strict, one wrong value costs the whole entry; without it, the value counts as 0. The
    // number 7 under "objects" therefore gives 0 objects, while under "frames" it makes
    // metadataFromPlayMap return nothing.
    if (strict)
        throw FormatError(QStringLiteral("Unexpected kind under ") + QLatin1String(key));
    return 0;
}

} // namespace

// The play must be a JSON object: find matches nothing in other kinds, and the entry would then
// consist of defaults alone. A missing id falls back to the box key and a missing name to unnamed.
// A missing creation date becomes the current time, so two rebuilds of the same play can differ in
// it.
std::optional<StrategyMetadata> metadataFromPlayMap(
    const Json& play, const QString& key, const QString& unnamed, TextValues texts)
{
    const bool anyKind = texts == TextValues::inTheirTextForm;
    try {
        const auto metadata = play.find("metadata");
        const auto video = play.find("videoReference");
        return StrategyMetadata({
            .id = optionalText(play, "id", anyKind).value_or(key),
            .name = optionalText(play, "name", anyKind).value_or(unnamed),
            .createdAt = optionalDate(play, "createdAt", anyKind).value_or(DateTime::now()),
            .modifiedAt = optionalDate(play, "modifiedAt", anyKind),
            .metadata
            = metadata != play.end() && metadata->is_object() ? JsonMap(*metadata) : JsonMap(),
            .objectCount = countOf(play, "objects", true, true, false),
            .frameCount = countOf(play, "frames", false, true, true),
            .visibilityPresetsCount = countOf(play, "visibilityPresets", true, false, true),
            .hasVideoReference = video != play.end() && !video->is_null(),
            .activityId
            = optionalText(play, "activityId", anyKind).value_or(QStringLiteral("rugby")),
            .groupId = optionalText(play, "groupId", anyKind),
            .deletedAt = optionalDate(play, "deletedAt", anyKind),
            .ownerUserId = std::nullopt,
        });
    } catch (const std::exception&) {
        // A value that cannot be read gives no entry at all, never a partly filled one.
        return std::nullopt;
    }
}

} // namespace stored
} // namespace velmora
