/*
 * Turns cloud row records into JSON, a text form and a hash. Each of the three shared field sets
 * does the work in protected functions, and the concrete play, template and folder types call them
 * with their own type name or with the one key that differs between kinds. Within a field set the
 * JSON, the text and the hash list the same fields in the same order, so a new field has to be
 * added to all three lists.
 */
#include "data/models/sync_remote_models.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"

namespace velmora {

using namespace models_internal;

// ---- play and template rows ----

Json RemoteRowMetadata::toJsonFields() const
{
    // The 10 equals the number of add calls in the chain; keep the two in step when a key is
    // added. Text and dates go through a conversion helper, while the int64_t members are passed
    // as they are.
    return ObjectWriter(10)
        .add("id", jsonText(id))
        .add("userId", jsonText(userId))
        .add("version", version)
        .add("lastModifiedAt", jsonDateTime(lastModifiedAt))
        .add("updatedAt", jsonOptionalDateTime(updatedAt))
        .add("lastModifiedByDevice", jsonText(lastModifiedByDevice))
        .add("checksum", jsonText(checksum))
        .add("dataSizeBytes", dataSizeBytes)
        .add("deletedAt", jsonOptionalDateTime(deletedAt))
        .add("status", jsonText(status))
        .take();
}

QString RemoteRowMetadata::textForm(const char* typeName) const
{
    return TextForm(typeName)
        .field("id", id)
        .field("userId", userId)
        .field("version", version)
        .field("lastModifiedAt", lastModifiedAt)
        .field("updatedAt", updatedAt)
        .field("lastModifiedByDevice", lastModifiedByDevice)
        .field("checksum", checksum)
        .field("dataSizeBytes", dataSizeBytes)
        .field("deletedAt", deletedAt)
        .field("status", status)
        .text();
}

// Covers the same ten members that the defaulted operator== compares. Adding a value that
// operator== ignores would let equal records hash differently. The type name goes in too, so a
// play row and a template row with equal fields are hashed from different input.
std::size_t RemoteRowMetadata::hashOf(const char* typeName) const
{
    return hashRecord(typeName, id, userId, version, lastModifiedAt, updatedAt,
        lastModifiedByDevice, checksum, dataSizeBytes, deletedAt, status);
}

// The output carries no type name: a play row and a template row with equal fields give the same
// JSON, so the reader must already know the kind.
Json RemoteStrategyMetadata::toJson() const
{
    return toJsonFields();
}

Json RemoteTemplateMetadata::toJson() const
{
    return toJsonFields();
}

// ---- folder rows ----

Json RemoteFolderRowFields::toJsonFields(const char* memberKey) const
{
    // Thirteen keys for either folder kind, because memberKey only names the sixth one: memberIds
    // goes out as "strategyIds" or "templateIds".
    return ObjectWriter(13)
        .add("id", jsonText(id))
        .add("userId", jsonText(userId))
        .add("name", jsonText(name))
        .add("parentGroupId", jsonOptionalText(parentGroupId))
        .add("childGroupIds", jsonStringList(childGroupIds))
        .add(memberKey, jsonStringList(memberIds))
        .add("version", version)
        .add("lastModifiedAt", jsonDateTime(lastModifiedAt))
        .add("updatedAt", jsonOptionalDateTime(updatedAt))
        .add("lastModifiedByDevice", jsonText(lastModifiedByDevice))
        .add("checksum", jsonText(checksum))
        .add("createdAt", jsonDateTime(createdAt))
        .add("deletedAt", jsonOptionalDateTime(deletedAt))
        .take();
}

// toString() passes memberKey as a literal of its own, apart from the one in toJson(), so renaming
// the key means changing both.
QString RemoteFolderRowFields::textForm(const char* typeName, const char* memberKey) const
{
    return TextForm(typeName)
        .field("id", id)
        .field("userId", userId)
        .field("name", name)
        .field("parentGroupId", parentGroupId)
        .field("childGroupIds", childGroupIds)
        .field(memberKey, memberIds)
        .field("version", version)
        .field("lastModifiedAt", lastModifiedAt)
        .field("updatedAt", updatedAt)
        .field("lastModifiedByDevice", lastModifiedByDevice)
        .field("checksum", checksum)
        .field("createdAt", createdAt)
        .field("deletedAt", deletedAt)
        .text();
}

// Needs no memberKey, since the type name already tells the two folder kinds apart.
std::size_t RemoteFolderRowFields::hashOf(const char* typeName) const
{
    return hashRecord(typeName, id, userId, name, parentGroupId, childGroupIds, memberIds, version,
        lastModifiedAt, updatedAt, lastModifiedByDevice, checksum, createdAt, deletedAt);
}

Json RemoteStrategyGroupMetadata::toJson() const
{
    return toJsonFields("strategyIds");
}

Json RemoteTemplateGroupMetadata::toJson() const
{
    return toJsonFields("templateIds");
}

// ---- full rows ----

Json EncryptedRowFields::toJsonFields(const char* groupKey) const
{
    // groupKey names the ninth key only. With groupId "g1" a play writes "g1" under "groupId" and
    // a folder writes it under "parentGroupId".
    return ObjectWriter(12)
        .add("id", jsonText(id))
        .add("encryptedData", jsonText(encryptedData))
        .add("nonce", jsonText(nonce))
        .add("version", version)
        .add("checksum", jsonText(checksum))
        .add("dataSizeBytes", dataSizeBytes)
        .add("lastModifiedByDevice", jsonText(lastModifiedByDevice))
        .add("lastModifiedAt", jsonDateTime(lastModifiedAt))
        .add(groupKey, jsonOptionalText(groupId))
        .add("createdAt", jsonOptionalDateTime(createdAt))
        .add("encryptionAlgorithm", jsonText(encryptionAlgorithm))
        .add("encryptionVersion", encryptionVersion)
        .take();
}

QString EncryptedRowFields::textForm(const char* typeName, const char* groupKey) const
{
    return TextForm(typeName)
        .field("id", id)
        .field("encryptedData", encryptedData)
        .field("nonce", nonce)
        .field("version", version)
        .field("checksum", checksum)
        .field("dataSizeBytes", dataSizeBytes)
        .field("lastModifiedByDevice", lastModifiedByDevice)
        .field("lastModifiedAt", lastModifiedAt)
        .field(groupKey, groupId)
        .field("createdAt", createdAt)
        .field("encryptionAlgorithm", encryptionAlgorithm)
        .field("encryptionVersion", encryptionVersion)
        .text();
}

std::size_t EncryptedRowFields::hashOf(const char* typeName) const
{
    return hashRecord(typeName, id, encryptedData, nonce, version, checksum, dataSizeBytes,
        lastModifiedByDevice, lastModifiedAt, groupId, createdAt, encryptionAlgorithm,
        encryptionVersion);
}

Json EncryptedStrategyData::toJson() const
{
    return toJsonFields("groupId");
}

Json EncryptedTemplateData::toJson() const
{
    return toJsonFields("groupId");
}

// A folder keeps its parent in the shared groupId member, so the key is swapped here; "groupId"
// would present the parent as the folder that holds a play.
Json EncryptedStrategyGroupData::toJson() const
{
    return toJsonFields("parentGroupId");
}

Json EncryptedTemplateGroupData::toJson() const
{
    return toJsonFields("parentGroupId");
}

} // namespace velmora
