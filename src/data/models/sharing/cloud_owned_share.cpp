#include "data/models/sharing/cloud_owned_share.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

Json CloudOwnedShare::toJson() const
{
    return ObjectWriter(14)
        .add("id", jsonText(id))
        .add("user_id", jsonText(userId))
        .add("share_id", jsonText(shareId))
        .add("encrypted_ssk", jsonText(encryptedSsk))
        .add("ssk_nonce", jsonText(sskNonce))
        .add("strategy_id", jsonText(strategyId))
        .add("encrypted_share_name", jsonOptionalText(encryptedShareName))
        .add("share_name_nonce", jsonOptionalText(shareNameNonce))
        .add("encrypted_share_key", jsonOptionalText(encryptedShareKey))
        .add("share_key_nonce", jsonOptionalText(shareKeyNonce))
        .add("last_known_checksum", jsonOptionalText(lastKnownChecksum))
        .add("last_synced_at", jsonOptionalDateTime(lastSyncedAt))
        .add("created_at", jsonDateTime(createdAt))
        .add("encryption_version", Json(encryptionVersion))
        .take();
}

CloudOwnedShare CloudOwnedShare::fromJson(const Json& json)
{
    expectRecordObject(json, "CloudOwnedShare");
    return CloudOwnedShare {
        .id = requiredString(json, "id"),
        .userId = requiredString(json, "user_id"),
        .shareId = requiredString(json, "share_id"),
        .encryptedSsk = requiredString(json, "encrypted_ssk"),
        .sskNonce = requiredString(json, "ssk_nonce"),
        .strategyId = requiredString(json, "strategy_id"),
        .encryptedShareName = readOptionalString(json, "encrypted_share_name"),
        .shareNameNonce = readOptionalString(json, "share_name_nonce"),
        .encryptedShareKey = readOptionalString(json, "encrypted_share_key"),
        .shareKeyNonce = readOptionalString(json, "share_key_nonce"),
        .lastKnownChecksum = readOptionalString(json, "last_known_checksum"),
        .lastSyncedAt = optionalDateTime(json, "last_synced_at"),
        .createdAt = requiredDateTime(json, "created_at"),
        .encryptionVersion = intOr(json, "encryption_version", 1),
    };
}

std::size_t CloudOwnedShare::hash() const
{
    return hashRecord("CloudOwnedShare", id, userId, shareId, encryptedSsk, sskNonce, strategyId,
        encryptedShareName, shareNameNonce, encryptedShareKey, shareKeyNonce, lastKnownChecksum,
        lastSyncedAt, createdAt, encryptionVersion);
}

QString CloudOwnedShare::toString() const
{
    return TextForm("CloudOwnedShare")
        .field("id", id)
        .field("userId", userId)
        .field("shareId", shareId)
        .field("encryptedSsk", encryptedSsk)
        .field("sskNonce", sskNonce)
        .field("strategyId", strategyId)
        .field("encryptedShareName", encryptedShareName)
        .field("shareNameNonce", shareNameNonce)
        .field("encryptedShareKey", encryptedShareKey)
        .field("shareKeyNonce", shareKeyNonce)
        .field("lastKnownChecksum", lastKnownChecksum)
        .field("lastSyncedAt", lastSyncedAt)
        .field("createdAt", createdAt)
        .field("encryptionVersion", encryptionVersion)
        .text();
}

} // namespace velmora
