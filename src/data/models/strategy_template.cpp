/*
 * Turns templates and their metadata into JSON, text and hashes, reads them back, and decides
 * whether a template is usable. Reading fills a Fields value key by key and moves it into the
 * constructor at the end, so a failure midway yields no half-built object. Template delegates its
 * nested blocks to their own converters, TemplateMetadata among them. Each function spells out the
 * field list by hand, so a new field has to be added to every one that should carry it.
 */
#include "data/models/strategy_template.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

// The category, counters and rating come from the member initializers in Fields. Designated
// initializers must follow declaration order, so tags stands before description although the
// parameters arrive the other way round.
TemplateMetadata TemplateMetadata::createDefault(QString description, QStringList tags)
{
    return TemplateMetadata({ .tags = std::move(tags), .description = std::move(description) });
}

Json TemplateMetadata::toJson() const
{
    // The 8 equals the number of keys added below; keep the two in step.
    return ObjectWriter(8)
        .add("category", jsonText(m.category))
        .add("tags", jsonStringList(m.tags))
        .add("description", jsonText(m.description))
        .add("usageCount", m.usageCount)
        .add("lastUsed", jsonOptionalDateTime(m.lastUsed))
        .add("averageRating", m.averageRating)
        .add("ratingCount", m.ratingCount)
        .add("additionalInfo", m.additionalInfo.json())
        .take();
}

// An empty object loads as category "General", no tags, zero uses and a 5.0 rating from 0 ratings.
// These fallbacks repeat the defaults in Fields, so change both together or a loaded block will
// differ from a freshly built one.
TemplateMetadata TemplateMetadata::fromJson(const Json& json)
{
    expectRecordObject(json, "TemplateMetadata");
    Fields f;
    f.category = stringOr(json, "category", QStringLiteral("General"));
    f.tags = stringListOr(json, "tags");
    f.description = stringOr(json, "description", QString());
    f.usageCount = intOr(json, "usageCount", 0);
    f.lastUsed = optionalDateTime(json, "lastUsed");
    f.averageRating = doubleOr(json, "averageRating", 5.0);
    f.ratingCount = intOr(json, "ratingCount", 0);
    f.additionalInfo = mapOr(json, "additionalInfo");
    return TemplateMetadata(std::move(f));
}

// Written out because averageRating is compared through sameDouble instead of ==. The defaulted
// comparison of Template reaches this operator through its metadata field. The compiler will not
// pick up a new field here.
bool operator==(const TemplateMetadata& a, const TemplateMetadata& b)
{
    return a.m.category == b.m.category && a.m.tags == b.m.tags
        && a.m.description == b.m.description && a.m.usageCount == b.m.usageCount
        && a.m.lastUsed == b.m.lastUsed && sameDouble(a.m.averageRating, b.m.averageRating)
        && a.m.ratingCount == b.m.ratingCount && a.m.additionalInfo == b.m.additionalInfo;
}

std::size_t TemplateMetadata::hash() const
{
    // Covers the same eight fields as operator==. Hashing a field that the comparison ignores
    // would give equal blocks different hashes.
    return hashRecord("TemplateMetadata", m.category, m.tags, m.description, m.usageCount,
        m.lastUsed, m.averageRating, m.ratingCount, m.additionalInfo);
}

QString TemplateMetadata::toString() const
{
    return TextForm("TemplateMetadata")
        .field("category", m.category)
        .field("tags", m.tags)
        .field("description", m.description)
        .field("usageCount", m.usageCount)
        .field("lastUsed", m.lastUsed)
        .field("averageRating", m.averageRating)
        .field("ratingCount", m.ratingCount)
        .field("additionalInfo", m.additionalInfo)
        .text();
}

// Neither fromJson nor copyWith calls this, so a caller that needs a usable template has to ask.
bool Template::isValid() const
{
    // The limit is inclusive: 100 objects pass, 101 fail.
    if (m.name.isEmpty() || m.objects->size() > maxObjects
        || !m.fieldConfiguration.hasPositiveDimensions())
        return false;
    // The check runs one way, by map key: objects "a" and "b" with a state for "a" alone fail,
    // while a state without an object is accepted. No objects at all passes.
    for (const auto& [id, object] : *m.objects)
        if (!m.initialStates->contains(id))
            return false;
    return true;
}

// Edits a copy of the fields, so this template stays as it was. Version and modifiedAt are not
// advanced on their own; the caller passes new values. Replacing objects without matching
// initialStates can make the result fail isValid.
Template Template::copyWith(Changes c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.fieldConfiguration, c.fieldConfiguration);
    // Objects, initialStates and frames arrive as plain containers, while Fields holds them in
    // Shared.
    change(f.objects, c.objects);
    change(f.initialStates, c.initialStates);
    change(f.metadata, c.metadata);
    change(f.createdAt, c.createdAt);
    change(f.modifiedAt, c.modifiedAt);
    change(f.version, c.version);
    change(f.frames, c.frames);
    change(f.thumbnailPath, c.thumbnailPath);
    change(f.groupId, c.groupId);
    change(f.description, c.description);
    change(f.activityId, c.activityId);
    change(f.checksum, c.checksum);
    change(f.lastModifiedByDevice, c.lastModifiedByDevice);
    change(f.deletedAt, c.deletedAt);
    change(f.ownerUserId, c.ownerUserId);
    return Template(std::move(f));
}

Json Template::toJson() const
{
    // The 18 equals the number of keys added below, as with the 8 for the metadata.
    return ObjectWriter(18)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("fieldConfiguration", m.fieldConfiguration.toJson())
        .add("objects", StrategyObjectMapConverter::toJson(*m.objects))
        .add("initialStates", ObjectStateMapConverter::toJson(*m.initialStates))
        .add("metadata", m.metadata.toJson())
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("modifiedAt", jsonOptionalDateTime(m.modifiedAt))
        .add("version", m.version)
        .add("frames", TimelineFrameListConverter::toJson(*m.frames))
        .add("thumbnailPath", jsonOptionalText(m.thumbnailPath))
        .add("groupId", jsonOptionalText(m.groupId))
        .add("description", jsonText(m.description))
        .add("activityId", jsonText(m.activityId))
        .add("checksum", jsonOptionalText(m.checksum))
        .add("lastModifiedByDevice", jsonOptionalText(m.lastModifiedByDevice))
        .add("deletedAt", jsonOptionalDateTime(m.deletedAt))
        .add("ownerUserId", jsonOptionalText(m.ownerUserId))
        .take();
}

// The identity, field, objects, initial states, metadata and creation time must be present;
// everything from modifiedAt on may be missing. Content is not judged: a template with more than
// 100 objects still loads and is only turned down by isValid.
Template Template::fromJson(const Json& json)
{
    expectRecordObject(json, "Template");
    Fields f;
    f.id = requiredString(json, "id");
    f.name = requiredString(json, "name");
    f.fieldConfiguration = FieldConfiguration::fromJson(
        expectObject(required(json, "fieldConfiguration"), "fieldConfiguration"));
    f.objects = StrategyObjectMapConverter::fromJson(required(json, "objects"));
    f.initialStates = ObjectStateMapConverter::fromJson(required(json, "initialStates"));
    // The block itself is required although every key inside it has a default: "metadata": {}
    // loads, a missing "metadata" does not.
    f.metadata = TemplateMetadata::fromJson(expectObject(required(json, "metadata"), "metadata"));
    f.createdAt = requiredDateTime(json, "createdAt");
    f.modifiedAt = optionalDateTime(json, "modifiedAt");
    f.version = intOr(json, "version", 1);
    // Without frames the default from Fields stays, so a template with no keyframes still loads.
    if (const Json* frames = presentMember(json, "frames"))
        f.frames = TimelineFrameListConverter::fromJson(*frames);
    f.thumbnailPath = readOptionalString(json, "thumbnailPath");
    f.groupId = readOptionalString(json, "groupId");
    f.description = stringOr(json, "description", QString());
    // Repeats the default in Fields, as version 1 does above; keep each pair equal.
    f.activityId = stringOr(json, "activityId", QStringLiteral("rugby"));
    f.checksum = readOptionalString(json, "checksum");
    f.lastModifiedByDevice = readOptionalString(json, "lastModifiedByDevice");
    f.deletedAt = optionalDateTime(json, "deletedAt");
    f.ownerUserId = readOptionalString(json, "ownerUserId");
    return Template(std::move(f));
}

std::size_t Template::hash() const
{
    // Lists all the fields the defaulted operator== compares. The three Shared fields are passed
    // as holders here, not dereferenced as in toJson.
    return hashRecord("Template", m.id, m.name, m.fieldConfiguration, m.objects, m.initialStates,
        m.metadata, m.createdAt, m.modifiedAt, m.version, m.frames, m.thumbnailPath, m.groupId,
        m.description, m.activityId, m.checksum, m.lastModifiedByDevice, m.deletedAt,
        m.ownerUserId);
}

QString Template::toString() const
{
    return TextForm("Template")
        .field("id", m.id)
        .field("name", m.name)
        .field("fieldConfiguration", m.fieldConfiguration)
        .field("objects", m.objects)
        .field("initialStates", m.initialStates)
        .field("metadata", m.metadata)
        .field("createdAt", m.createdAt)
        .field("modifiedAt", m.modifiedAt)
        .field("version", m.version)
        .field("frames", m.frames)
        .field("thumbnailPath", m.thumbnailPath)
        .field("groupId", m.groupId)
        .field("description", m.description)
        .field("activityId", m.activityId)
        .field("checksum", m.checksum)
        .field("lastModifiedByDevice", m.lastModifiedByDevice)
        .field("deletedAt", m.deletedAt)
        .field("ownerUserId", m.ownerUserId)
        .text();
}

} // namespace velmora
