#include "data/models/strategy_group.h"

#include "data/models/id_utils.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

QString StrategyGroup::generateId()
{
    return IdUtils::generateStrategyGroupId();
}

QString TemplateGroup::generateId()
{
    return IdUtils::generateTemplateGroupId();
}

template<typename Self>
Self GroupRecord<Self>::createRoot(QString name, QString description, std::optional<int64_t> color)
{
    return Self({ .id = Self::generateId(),
        .name = std::move(name),
        .description = std::move(description),
        .color = color,
        .createdAt = DateTime::now() });
}

template<typename Self>
Self GroupRecord<Self>::createNested(
    QString name, QString parentGroupId, QString description, std::optional<int64_t> color)
{
    return createRoot(std::move(name), std::move(description), color)
        .copyWith({ .parentGroupId = std::move(parentGroupId) });
}

template<typename Self> Self GroupRecord<Self>::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.description, c.description);
    change(f.color, c.color);
    change(f.childGroupIds, c.childGroupIds);
    change(f.parentGroupId, c.parentGroupId);
    change(f.createdAt, c.createdAt);
    change(f.modifiedAt, c.modifiedAt);
    change(f.sortOrder, c.sortOrder);
    change(f.isExpanded, c.isExpanded);
    change(f.version, c.version);
    change(f.checksum, c.checksum);
    change(f.lastModifiedByDevice, c.lastModifiedByDevice);
    change(f.userRole, c.userRole);
    change(f.ownerUserId, c.ownerUserId);
    return Self(std::move(f));
}

template<typename Self> Json GroupRecord<Self>::toJson() const
{
    return ObjectWriter(15)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("description", jsonText(m.description))
        .add("color", jsonOptionalArgb(m.color))
        .add("childGroupIds", jsonStringList(m.childGroupIds))
        .add("parentGroupId", jsonOptionalText(m.parentGroupId))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("modifiedAt", jsonOptionalDateTime(m.modifiedAt))
        .add("sortOrder", m.sortOrder)
        .add("isExpanded", m.isExpanded)
        .add("version", m.version)
        .add("checksum", jsonOptionalText(m.checksum))
        .add("lastModifiedByDevice", jsonOptionalText(m.lastModifiedByDevice))
        .add("userRole", jsonText(m.userRole))
        .add("ownerUserId", jsonOptionalText(m.ownerUserId))
        .take();
}

template<typename Self> Self GroupRecord<Self>::fromJson(const Json& json)
{
    expectRecordObject(json, Self::typeName);
    Fields f;
    f.id = requiredString(json, "id");
    f.name = requiredString(json, "name");
    f.description = stringOr(json, "description", QString());
    f.color = optionalIntegerArgb(json, "color");
    f.childGroupIds = stringListOr(json, "childGroupIds");
    f.parentGroupId = readOptionalString(json, "parentGroupId");
    f.createdAt = requiredDateTime(json, "createdAt");
    f.modifiedAt = optionalDateTime(json, "modifiedAt");
    f.sortOrder = intOr(json, "sortOrder", 0);
    f.isExpanded = boolOr(json, "isExpanded", true);
    f.version = intOr(json, "version", 1);
    f.checksum = readOptionalString(json, "checksum");
    f.lastModifiedByDevice = readOptionalString(json, "lastModifiedByDevice");
    f.userRole = stringOr(json, "userRole", QStringLiteral("coach"));
    f.ownerUserId = readOptionalString(json, "ownerUserId");
    return Self(std::move(f));
}

template<typename Self> std::size_t GroupRecord<Self>::hash() const
{
    return hashRecord(Self::typeName, m.id, m.name, m.description, m.color, m.childGroupIds,
        m.parentGroupId, m.createdAt, m.modifiedAt, m.sortOrder, m.isExpanded, m.version,
        m.checksum, m.lastModifiedByDevice, m.userRole, m.ownerUserId);
}

template<typename Self> QString GroupRecord<Self>::toString() const
{
    return TextForm(Self::typeName)
        .field("id", m.id)
        .field("name", m.name)
        .field("description", m.description)
        .field("color", argbText(m.color))
        .field("childGroupIds", m.childGroupIds)
        .field("parentGroupId", m.parentGroupId)
        .field("createdAt", m.createdAt)
        .field("modifiedAt", m.modifiedAt)
        .field("sortOrder", m.sortOrder)
        .field("isExpanded", m.isExpanded)
        .field("version", m.version)
        .field("checksum", m.checksum)
        .field("lastModifiedByDevice", m.lastModifiedByDevice)
        .field("userRole", m.userRole)
        .field("ownerUserId", m.ownerUserId)
        .text();
}

template class GroupRecord<StrategyGroup>;
template class GroupRecord<TemplateGroup>;

} // namespace velmora
