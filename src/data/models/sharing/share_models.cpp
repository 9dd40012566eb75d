#include "data/models/sharing/share_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

OwnedShare OwnedShare::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.shareId, c.shareId);
    change(f.strategyId, c.strategyId);
    change(f.encryptedSsk, c.encryptedSsk);
    change(f.sskNonce, c.sskNonce);
    change(f.createdAt, c.createdAt);
    change(f.lastSyncedAt, c.lastSyncedAt);
    change(f.lastKnownChecksum, c.lastKnownChecksum);
    change(f.strategyName, c.strategyName);
    change(f.shareName, c.shareName);
    change(f.encryptedShareKey, c.encryptedShareKey);
    change(f.shareKeyNonce, c.shareKeyNonce);
    return OwnedShare(std::move(f));
}

Json OwnedShare::toJson() const
{
    return ObjectWriter(12)
        .add("id", jsonText(m.id))
        .add("shareId", jsonText(m.shareId))
        .add("strategyId", jsonText(m.strategyId))
        .add("encryptedSsk", jsonText(m.encryptedSsk))
        .add("sskNonce", jsonText(m.sskNonce))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("lastSyncedAt", jsonOptionalDateTime(m.lastSyncedAt))
        .add("lastKnownChecksum", jsonOptionalText(m.lastKnownChecksum))
        .add("strategyName", jsonText(m.strategyName))
        .add("shareName", jsonOptionalText(m.shareName))
        .add("encryptedShareKey", jsonOptionalText(m.encryptedShareKey))
        .add("shareKeyNonce", jsonOptionalText(m.shareKeyNonce))
        .take();
}

OwnedShare OwnedShare::fromJson(const Json& json)
{
    expectRecordObject(json, "OwnedShare");
    return OwnedShare({
        .id = requiredString(json, "id"),
        .shareId = requiredString(json, "shareId"),
        .strategyId = requiredString(json, "strategyId"),
        .encryptedSsk = requiredString(json, "encryptedSsk"),
        .sskNonce = requiredString(json, "sskNonce"),
        .createdAt = requiredDateTime(json, "createdAt"),
        .lastSyncedAt = optionalDateTime(json, "lastSyncedAt"),
        .lastKnownChecksum = readOptionalString(json, "lastKnownChecksum"),
        .strategyName = requiredString(json, "strategyName"),
        .shareName = readOptionalString(json, "shareName"),
        .encryptedShareKey = readOptionalString(json, "encryptedShareKey"),
        .shareKeyNonce = readOptionalString(json, "shareKeyNonce"),
    });
}

std::size_t OwnedShare::hash() const
{
    return hashRecord("OwnedShare", m.id, m.shareId, m.strategyId, m.encryptedSsk, m.sskNonce,
        m.createdAt, m.lastSyncedAt, m.lastKnownChecksum, m.strategyName, m.shareName,
        m.encryptedShareKey, m.shareKeyNonce);
}

QString OwnedShare::toString() const
{
    return TextForm("OwnedShare")
        .field("id", m.id)
        .field("shareId", m.shareId)
        .field("strategyId", m.strategyId)
        .field("encryptedSsk", m.encryptedSsk)
        .field("sskNonce", m.sskNonce)
        .field("createdAt", m.createdAt)
        .field("lastSyncedAt", m.lastSyncedAt)
        .field("lastKnownChecksum", m.lastKnownChecksum)
        .field("strategyName", m.strategyName)
        .field("shareName", m.shareName)
        .field("encryptedShareKey", m.encryptedShareKey)
        .field("shareKeyNonce", m.shareKeyNonce)
        .text();
}

} // namespace velmora
