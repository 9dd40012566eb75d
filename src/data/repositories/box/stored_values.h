#pragma once

#include "data/models/json_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class BoxKey;
class BoxValue;
} // namespace velmora::box_store

namespace velmora {

class StrategyMetadata;

// Readers of the values the library boxes hold: maps written in this process or read back from
// the file (keys and elements of any kind), records of the model, texts.
namespace stored {

bool isMap(const box_store::BoxValue& value);
// A map value with every key in its text form, recursively; records and dates inside become
// their JSON forms.
Json toStringKeyedMap(const box_store::BoxValue& value);
// The name of the value's kind, for "expected Map or ..., got <name>" messages.
QString typeName(const box_store::BoxValue& value);
QString keyText(const box_store::BoxKey& key);
// The JSON value as a box value.
box_store::BoxValue fromJson(const Json& json);
// fromJson of the play map `head` with the list of `frames` as its "frames" entry (in its
// place, or last when `head` has none); a null frame is a null element.
box_store::BoxValue playFromJson(
    const Json& head, const std::vector<std::shared_ptr<const Json>>& frames);
// A map's entry by text key, or null when it is no map or lacks the key.
const box_store::BoxValue* entry(const box_store::BoxValue& map, const char* key);

// Whether the texts of a rebuilt entry (ids, names, dates) must be texts in the map, or any
// value counts in its written form.
enum class TextValues { mustBeText, inTheirTextForm };

// The library entry rebuilt from a play's map by the rules of the lists; nothing when a value
// has the wrong kind or a date does not parse.
std::optional<StrategyMetadata> metadataFromPlayMap(const Json& play, const QString& key,
    const QString& unnamed, TextValues texts = TextValues::mustBeText);

} // namespace stored
} // namespace velmora
