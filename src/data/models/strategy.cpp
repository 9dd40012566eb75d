/*
 * Checks, rearranges, reads and writes a whole play with its objects, frames, branches and
 * visibility presets. A Strategy is changed by making a new one: applyPreset rebuilds the object
 * and branch maps and hands them to copyWith, which replaces fields in a copy. JSON comes in
 * through fromJson, which throws on bad input, or through tryFromJson, which tests the outline
 * first and turns a failure into an empty result. Collections are written and read by their own
 * converters, so this code settles only which keys are required and what the others default to.
 */
#include "data/models/strategy.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/text.h"

#include <algorithm>

namespace velmora {

using namespace models_internal;

namespace {

// The id of the branch that is preferred when visible and used as the last resort.
const QString kMainBranch = QStringLiteral("main");

} // namespace

// Both limits are inclusive, so exactly maxFrames frames still pass. At least one frame is needed,
// while a play without objects is valid. The name only has to be non-empty; one made of spaces
// passes.
bool Strategy::isValid() const
{
    return !m.name.isEmpty() && !m.frames->empty() && m.frames->size() <= maxFrames
        && m.objects->size() <= maxObjects && m.fieldConfiguration.hasPositiveDimensions();
}

// Picks the branch to show: main unless it is hidden, else the visible branch with the lowest id,
// else main again. The result is therefore never empty, but it may name a branch that is hidden or
// not in the map.
QString Strategy::visibleBranchId() const
{
    const TimelineBranch* main = m.branches->find(kMainBranch);
    // A map without a main entry counts as having main visible, so other branches are looked at
    // only when main exists and is hidden.
    if (!main || main->isVisible())
        return kMainBranch;
    std::optional<QString> first;
    // Compares ids instead of taking the first hit, so the choice does not hang on the map's
    // iteration order. With main hidden and "b" and "a" both visible, "a" wins even if "b" comes
    // first.
    for (const auto& [id, branch] : *m.branches)
        if (branch.isVisible() && (!first || compareUtf16(id, *first) < 0))
            first = id;
    return first.value_or(kMainBranch);
}

// Returns a copy with the preset's visibility applied and the preset marked active. An unknown id
// gives an unchanged copy, which keeps the preset that was active before. The modification time is
// not touched.
Strategy Strategy::applyPreset(const QString& presetId) const
{
    const VisibilityPreset* preset = m.visibilityPresets->find(presetId);
    if (!preset)
        return *this;
    StrategyObjectMap objects;
    for (const auto& [id, object] : *m.objects) {
        // A null pointer means the preset says nothing about this object, which then keeps its
        // visibility; a pointer to false means hide it. Test the pointer, not the value. The
        // lookup uses the object's own id, while the new map keeps the original key.
        const bool* visible = preset->visibilityMap().find(object.id());
        objects.set(id, visible ? object.copyWith({ .isGloballyVisible = *visible }) : object);
    }
    TimelineBranchMap branches;
    for (const auto& [id, branch] : *m.branches) {
        // Same rule as for objects, except that branches are looked up by their map key.
        const bool* visible = preset->branchVisibilityMap().find(id);
        branches.set(id, visible ? branch.copyWith({ .isVisible = *visible }) : branch);
    }
    return copyWith({ .objects = std::move(objects),
        .branches = std::move(branches),
        .activePresetId = presetId });
}

// Takes the changes by value, so applyPreset can move its rebuilt maps in. Validity is not checked
// here; call isValid on the result where it matters.
Strategy Strategy::copyWith(Changes c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.fieldConfiguration, c.fieldConfiguration);
    change(f.objects, c.objects);
    change(f.frames, c.frames);
    change(f.createdAt, c.createdAt);
    change(f.modifiedAt, c.modifiedAt);
    change(f.description, c.description);
    change(f.tags, c.tags);
    change(f.metadata, c.metadata);
    change(f.version, c.version);
    change(f.branches, c.branches);
    change(f.visibilityPresets, c.visibilityPresets);
    change(f.activePresetId, c.activePresetId);
    change(f.activityId, c.activityId);
    change(f.checksum, c.checksum);
    change(f.lastModifiedByDevice, c.lastModifiedByDevice);
    change(f.deletedAt, c.deletedAt);
    change(f.groupId, c.groupId);
    change(f.videoReference, c.videoReference);
    change(f.ownerUserId, c.ownerUserId);
    return Strategy(std::move(f));
}

// Writes all 21 fields, the same set that fromJson reads. An absent video reference is written as
// null, which fromJson takes as absent again.
Json Strategy::toJson() const
{
    return ObjectWriter(21)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("fieldConfiguration", m.fieldConfiguration.toJson())
        .add("objects", StrategyObjectMapConverter::toJson(*m.objects))
        .add("frames", TimelineFrameListConverter::toJson(*m.frames))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("modifiedAt", jsonOptionalDateTime(m.modifiedAt))
        .add("description", jsonText(m.description))
        .add("tags", jsonStringList(m.tags))
        .add("metadata", m.metadata.json())
        .add("version", m.version)
        .add("branches", TimelineBranchMapConverter::toJson(*m.branches))
        .add("visibilityPresets", VisibilityPresetMapConverter::toJson(*m.visibilityPresets))
        .add("activePresetId", jsonOptionalText(m.activePresetId))
        .add("activityId", jsonText(m.activityId))
        .add("checksum", jsonOptionalText(m.checksum))
        .add("lastModifiedByDevice", jsonOptionalText(m.lastModifiedByDevice))
        .add("deletedAt", jsonOptionalDateTime(m.deletedAt))
        .add("groupId", jsonOptionalText(m.groupId))
        .add("videoReference", m.videoReference ? m.videoReference->toJson() : Json())
        .add("ownerUserId", jsonOptionalText(m.ownerUserId))
        .take();
}

// Six keys are required: id, name, fieldConfiguration, objects, frames and createdAt. The rest may
// be missing, so maps written without them still load. A key made required here also belongs in
// the outline test of tryFromJson.
Strategy Strategy::fromJson(const Json& json)
{
    expectRecordObject(json, "Strategy");
    Fields f;
    f.id = requiredString(json, "id");
    f.name = requiredString(json, "name");
    f.fieldConfiguration = FieldConfiguration::fromJson(
        expectObject(required(json, "fieldConfiguration"), "fieldConfiguration"));
    f.objects = StrategyObjectMapConverter::fromJson(required(json, "objects"));
    f.frames = TimelineFrameListConverter::fromJson(required(json, "frames"));
    f.createdAt = requiredDateTime(json, "createdAt");
    f.modifiedAt = optionalDateTime(json, "modifiedAt");
    f.description = stringOr(json, "description", QString());
    f.tags = stringListOr(json, "tags");
    f.metadata = mapOr(json, "metadata");
    f.version = intOr(json, "version", 1);
    // Absent or null leaves the default that Fields starts with; a value that is present goes to
    // the converter.
    if (const Json* branches = presentMember(json, "branches"))
        f.branches = TimelineBranchMapConverter::fromJson(*branches);
    if (const Json* presets = presentMember(json, "visibilityPresets"))
        f.visibilityPresets = VisibilityPresetMapConverter::fromJson(*presets);
    f.activePresetId = readOptionalString(json, "activePresetId");
    // A map that names no activity is read as a rugby play.
    f.activityId = stringOr(json, "activityId", QStringLiteral("rugby"));
    f.checksum = readOptionalString(json, "checksum");
    f.lastModifiedByDevice = readOptionalString(json, "lastModifiedByDevice");
    f.deletedAt = optionalDateTime(json, "deletedAt");
    f.groupId = readOptionalString(json, "groupId");
    if (const Json* video = presentMember(json, "videoReference"))
        f.videoReference = VideoReference::fromJson(*video);
    f.ownerUserId = readOptionalString(json, "ownerUserId");
    return Strategy(std::move(f));
}

// For input that may not be a play at all: gives an empty result where fromJson would throw, at
// the price of losing the reason.
std::optional<Strategy> Strategy::tryFromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    // A missing key and one of the wrong kind give the same answer, false.
    const auto is = [&](const char* key, auto test) {
        const Json* value = member(json, key);
        return value && test(*value);
    };
    const auto isText = [](const Json& v) { return v.is_string(); };
    const auto isMap = [](const Json& v) { return v.is_object(); };
    const auto isList = [](const Json& v) { return v.is_array(); };
    // Covers the keys fromJson requires, so input of the wrong shape is turned away without the
    // cost of an exception.
    if (!is("id", isText) || !is("name", isText) || !is("fieldConfiguration", isMap)
        || !is("objects", isMap) || !is("frames", isList) || !is("createdAt", isText))
        return std::nullopt;
    // The tests above see only the top level. A list of frames with a malformed entry passes them
    // and fails only here, so the catch is still needed.
    try {
        return fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::size_t Strategy::hash() const
{
    // Takes in the contents of the collections as well as the plain fields, in a fixed order, so
    // its cost may grow with the play.
    return hashRecord("Strategy", m.id, m.name, m.fieldConfiguration, m.objects, m.frames,
        m.createdAt, m.modifiedAt, m.description, m.tags, m.metadata, m.version, m.branches,
        m.visibilityPresets, m.activePresetId, m.activityId, m.checksum, m.lastModifiedByDevice,
        m.deletedAt, m.groupId, m.videoReference, m.ownerUserId);
}

QString Strategy::toString() const
{
    return TextForm("Strategy")
        .field("id", m.id)
        .field("name", m.name)
        .field("fieldConfiguration", m.fieldConfiguration)
        .field("objects", m.objects)
        .field("frames", m.frames)
        .field("createdAt", m.createdAt)
        .field("modifiedAt", m.modifiedAt)
        .field("description", m.description)
        .field("tags", m.tags)
        .field("metadata", m.metadata)
        .field("version", m.version)
        .field("branches", m.branches)
        .field("visibilityPresets", m.visibilityPresets)
        .field("activePresetId", m.activePresetId)
        .field("activityId", m.activityId)
        .field("checksum", m.checksum)
        .field("lastModifiedByDevice", m.lastModifiedByDevice)
        .field("deletedAt", m.deletedAt)
        .field("groupId", m.groupId)
        .field("videoReference", m.videoReference)
        .field("ownerUserId", m.ownerUserId)
        .text();
}

} // namespace velmora
