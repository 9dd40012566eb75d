#include "data/models/sharing/cloud_received_share.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

Json CloudReceivedShare::toJson() const
{
    return ObjectWriter(12)
        .add("id", jsonText(id))
        .add("user_id", jsonText(userId))
        .add("share_id", jsonText(shareId))
        .add("encrypted_share_key", jsonText(encryptedShareKey))
        .add("share_key_nonce", jsonText(shareKeyNonce))
        .add("cached_strategy_id", jsonText(cachedStrategyId))
        .add("last_known_checksum", jsonOptionalText(lastKnownChecksum))
        .add("last_synced_at", jsonOptionalDateTime(lastSyncedAt))
        .add("import_type", jsonText(importType))
        .add("imported_at", jsonDateTime(importedAt))
        .add("created_at", jsonDateTime(createdAt))
        .add("encryption_version", Json(encryptionVersion))
        .take();
}

CloudReceivedShare CloudReceivedShare::fromJson(const Json& json)
{
    expectRecordObject(json, "CloudReceivedShare");
    return CloudReceivedShare {
        .id = requiredString(json, "id"),
        .userId = requiredString(json, "user_id"),
        .shareId = requiredString(json, "share_id"),
        .encryptedShareKey = requiredString(json, "encrypted_share_key"),
        .shareKeyNonce = requiredString(json, "share_key_nonce"),
        .cachedStrategyId = requiredString(json, "cached_strategy_id"),
        .lastKnownChecksum = readOptionalString(json, "last_known_checksum"),
        .lastSyncedAt = optionalDateTime(json, "last_synced_at"),
        .importType = requiredString(json, "import_type"),
        .importedAt = requiredDateTime(json, "imported_at"),
        .createdAt = requiredDateTime(json, "created_at"),
        .encryptionVersion = intOr(json, "encryption_version", 1),
    };
}

std::size_t CloudReceivedShare::hash() const
{
    return hashRecord("CloudReceivedShare", id, userId, shareId, encryptedShareKey, shareKeyNonce,
        cachedStrategyId, lastKnownChecksum, lastSyncedAt, importType, importedAt, createdAt,
        encryptionVersion);
}

QString CloudReceivedShare::toString() const
{
    return TextForm("CloudReceivedShare")
        .field("id", id)
        .field("userId", userId)
        .field("shareId", shareId)
        .field("encryptedShareKey", encryptedShareKey)
        .field("shareKeyNonce", shareKeyNonce)
        .field("cachedStrategyId", cachedStrategyId)
        .field("lastKnownChecksum", lastKnownChecksum)
        .field("lastSyncedAt", lastSyncedAt)
        .field("importType", importType)
        .field("importedAt", importedAt)
        .field("createdAt", createdAt)
        .field("encryptionVersion", encryptionVersion)
        .text();
}

} // namespace velmora
