/*
 * Copies, serialises, reads, hashes and prints a VisibilityPreset through its single Fields value.
 * No method alters an existing preset: copyWith and fromJson fill a fresh Fields and wrap it in a
 * new object. Both visibility maps go through the same two helpers and so share one JSON shape, an
 * object from id to boolean. A new field has to be added by hand to copying, writing, reading,
 * hashing and text.
 */
#include "data/models/visibility_preset.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

namespace {

Json visibilityJson(const VisibilityMap& map)
{
    ObjectWriter out(map.size());
    for (const auto& [id, visible] : map)
        out.add(utf8(id), visible);
    return out.take();
}

// Leaves the map empty when boolMapOr yields nothing, so a caller that insists on the key must
// check for it first.
VisibilityMap readVisibility(const Json& json, const char* key)
{
    VisibilityMap out;
    if (auto entries = boolMapOr(json, key))
        for (auto& [id, visible] : *entries)
            out.set(id, visible);
    return out;
}

} // namespace

VisibilityPreset VisibilityPreset::copyWith(const Changes& c) const
{
    // Starts from the current values, so a Changes with only name set gives a preset whose other
    // six fields are as before. Emptying a map takes an empty map in Changes, not an absent one.
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.description, c.description);
    change(f.visibilityMap, c.visibilityMap);
    change(f.tags, c.tags);
    change(f.createdAt, c.createdAt);
    change(f.branchVisibilityMap, c.branchVisibilityMap);
    return VisibilityPreset(std::move(f));
}

Json VisibilityPreset::toJson() const
{
    return ObjectWriter(7)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("description", jsonText(m.description))
        .add("visibilityMap", visibilityJson(m.visibilityMap))
        .add("tags", jsonStringList(m.tags))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("branchVisibilityMap", visibilityJson(m.branchVisibilityMap))
        .take();
}

VisibilityPreset VisibilityPreset::fromJson(const Json& json)
{
    expectRecordObject(json, "VisibilityPreset");
    Fields f;
    f.id = requiredString(json, "id");
    f.name = requiredString(json, "name");
    f.description = stringOr(json, "description", QString());
    // The result is dropped; the call is here for its check, since readVisibility would turn a
    // missing map into an empty one. branchVisibilityMap has no such check, so JSON without it
    // reads as a preset with no branch entries.
    required(json, "visibilityMap");
    f.visibilityMap = readVisibility(json, "visibilityMap");
    f.tags = stringListOr(json, "tags");
    f.createdAt = requiredDateTime(json, "createdAt");
    f.branchVisibilityMap = readVisibility(json, "branchVisibilityMap");
    return VisibilityPreset(std::move(f));
}

std::size_t VisibilityPreset::hash() const
{
    // Covers the same seven fields as operator==. Hashing something that equality ignores would
    // let equal presets hash differently.
    return hashRecord("VisibilityPreset", m.id, m.name, m.description, m.visibilityMap, m.tags,
        m.createdAt, m.branchVisibilityMap);
}

QString VisibilityPreset::toString() const
{
    return TextForm("VisibilityPreset")
        .field("id", m.id)
        .field("name", m.name)
        .field("description", m.description)
        .field("visibilityMap", m.visibilityMap)
        .field("tags", m.tags)
        .field("createdAt", m.createdAt)
        .field("branchVisibilityMap", m.branchVisibilityMap)
        .text();
}

Json VisibilityPresetMapConverter::toJson(const VisibilityPresetMap& presets)
{
    return writeRecordMap(presets);
}

VisibilityPresetMap VisibilityPresetMapConverter::fromJson(const Json& json)
{
    return readRecordMap<VisibilityPreset>(json, "visibilityPresets");
}

} // namespace velmora
