#include "data/models/strategy_metadata.h"

#include "data/models/strategy.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

StrategyMetadata StrategyMetadata::fromStrategy(const Strategy& s)
{
    return StrategyMetadata({ .id = s.id(),
        .name = s.name(),
        .createdAt = s.createdAt(),
        .modifiedAt = s.modifiedAt(),
        .metadata = s.metadata(),
        .objectCount = static_cast<int64_t>(s.objects().size()),
        .frameCount = static_cast<int64_t>(s.frames().size()),
        .visibilityPresetsCount = static_cast<int64_t>(s.visibilityPresets().size()),
        .hasVideoReference = s.videoReference().has_value(),
        .activityId = s.activityId(),
        .groupId = s.groupId(),
        .deletedAt = s.deletedAt(),
        .ownerUserId = s.ownerUserId() });
}

StrategyMetadata StrategyMetadata::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.createdAt, c.createdAt);
    change(f.modifiedAt, c.modifiedAt);
    change(f.metadata, c.metadata);
    change(f.objectCount, c.objectCount);
    change(f.frameCount, c.frameCount);
    change(f.visibilityPresetsCount, c.visibilityPresetsCount);
    change(f.hasVideoReference, c.hasVideoReference);
    change(f.activityId, c.activityId);
    change(f.groupId, c.groupId);
    change(f.deletedAt, c.deletedAt);
    change(f.ownerUserId, c.ownerUserId);
    return StrategyMetadata(std::move(f));
}

Json StrategyMetadata::toJson() const
{
    return ObjectWriter(13)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("modifiedAt", jsonOptionalDateTime(m.modifiedAt))
        .add("metadata", m.metadata.json())
        .add("objectCount", m.objectCount)
        .add("frameCount", m.frameCount)
        .add("visibilityPresetsCount", m.visibilityPresetsCount)
        .add("hasVideoReference", m.hasVideoReference)
        .add("activityId", jsonText(m.activityId))
        .add("groupId", jsonOptionalText(m.groupId))
        .add("deletedAt", jsonOptionalDateTime(m.deletedAt))
        .add("ownerUserId", jsonOptionalText(m.ownerUserId))
        .take();
}

StrategyMetadata StrategyMetadata::fromJson(const Json& json)
{
    expectRecordObject(json, "StrategyMetadata");
    Fields f;
    f.id = requiredString(json, "id");
    f.name = requiredString(json, "name");
    f.createdAt = requiredDateTime(json, "createdAt");
    f.modifiedAt = optionalDateTime(json, "modifiedAt");
    f.metadata = mapOr(json, "metadata");
    f.objectCount = intOr(json, "objectCount", 0);
    f.frameCount = intOr(json, "frameCount", 0);
    f.visibilityPresetsCount = intOr(json, "visibilityPresetsCount", 0);
    f.hasVideoReference = boolOr(json, "hasVideoReference", false);
    f.activityId = stringOr(json, "activityId", QStringLiteral("rugby"));
    f.groupId = readOptionalString(json, "groupId");
    f.deletedAt = optionalDateTime(json, "deletedAt");
    f.ownerUserId = readOptionalString(json, "ownerUserId");
    return StrategyMetadata(std::move(f));
}

std::size_t StrategyMetadata::hash() const
{
    return hashRecord("StrategyMetadata", m.id, m.name, m.createdAt, m.modifiedAt, m.metadata,
        m.objectCount, m.frameCount, m.visibilityPresetsCount, m.hasVideoReference, m.activityId,
        m.groupId, m.deletedAt, m.ownerUserId);
}

QString StrategyMetadata::toString() const
{
    return TextForm("StrategyMetadata")
        .field("id", m.id)
        .field("name", m.name)
        .field("createdAt", m.createdAt)
        .field("modifiedAt", m.modifiedAt)
        .field("metadata", m.metadata)
        .field("objectCount", m.objectCount)
        .field("frameCount", m.frameCount)
        .field("visibilityPresetsCount", m.visibilityPresetsCount)
        .field("hasVideoReference", m.hasVideoReference)
        .field("activityId", m.activityId)
        .field("groupId", m.groupId)
        .field("deletedAt", m.deletedAt)
        .field("ownerUserId", m.ownerUserId)
        .text();
}

} // namespace velmora
