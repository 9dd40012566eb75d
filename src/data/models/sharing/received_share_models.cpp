/*
 * Derives changed copies, JSON maps, hashes and texts from two value types: the record of a kept
 * shared copy and the outcome of one update check. Each method is const and lists the fields by
 * hand, so a new field has to be added to each list that should carry it. The lists differ on
 * purpose: the hash takes in the whole record, while the map and the text leave some local state
 * out.
 */
#include "data/models/sharing/received_share_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

// Applies the changes to a copy of the fields and wraps it in a new record, so this one stays as
// it was.
ReceivedShare ReceivedShare::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.shareId, c.shareId);
    change(f.encryptedShareKey, c.encryptedShareKey);
    change(f.shareKeyNonce, c.shareKeyNonce);
    change(f.cachedStrategyId, c.cachedStrategyId);
    change(f.lastKnownChecksum, c.lastKnownChecksum);
    change(f.originalName, c.originalName);
    change(f.receivedAt, c.receivedAt);
    change(f.lastUpdateCheck, c.lastUpdateCheck);
    change(f.isLiveUpdating, c.isLiveUpdating);
    change(f.ownerDisplayName, c.ownerDisplayName);
    change(f.hasUpdateAvailable, c.hasUpdateAvailable);
    change(f.mirrored, c.mirrored);
    return ReceivedShare(std::move(f));
}

Json ReceivedShare::toJson() const
{
    // The number handed to the writer equals the count of add calls below; keep the two in step.
    return ObjectWriter(11)
        .add("id", jsonText(m.id))
        .add("shareId", jsonText(m.shareId))
        .add("encryptedShareKey", jsonOptionalText(m.encryptedShareKey))
        .add("shareKeyNonce", jsonOptionalText(m.shareKeyNonce))
        .add("cachedStrategyId", jsonText(m.cachedStrategyId))
        .add("lastKnownChecksum", jsonOptionalText(m.lastKnownChecksum))
        .add("originalName", jsonText(m.originalName))
        .add("receivedAt", jsonDateTime(m.receivedAt))
        .add("lastUpdateCheck", jsonOptionalDateTime(m.lastUpdateCheck))
        .add("isLiveUpdating", m.isLiveUpdating)
        .add("ownerDisplayName", jsonOptionalText(m.ownerDisplayName))
        .take();
}

// Covers the same thirteen fields that the defaulted equality compares, so equal records hash
// alike.
std::size_t ReceivedShare::hash() const
{
    return hashRecord("ReceivedShare", m.id, m.shareId, m.encryptedShareKey, m.shareKeyNonce,
        m.cachedStrategyId, m.lastKnownChecksum, m.originalName, m.receivedAt, m.lastUpdateCheck,
        m.isLiveUpdating, m.ownerDisplayName, m.hasUpdateAvailable, m.mirrored);
}

// Leaves out mirrored, so two records that differ only there print the same text yet compare
// unequal.
QString ReceivedShare::toString() const
{
    return TextForm("ReceivedShare")
        .field("id", m.id)
        .field("shareId", m.shareId)
        .field("encryptedShareKey", m.encryptedShareKey)
        .field("shareKeyNonce", m.shareKeyNonce)
        .field("cachedStrategyId", m.cachedStrategyId)
        .field("lastKnownChecksum", m.lastKnownChecksum)
        .field("originalName", m.originalName)
        .field("receivedAt", m.receivedAt)
        .field("lastUpdateCheck", m.lastUpdateCheck)
        .field("isLiveUpdating", m.isLiveUpdating)
        .field("ownerDisplayName", m.ownerDisplayName)
        .field("hasUpdateAvailable", m.hasUpdateAvailable)
        .text();
}

} // namespace velmora

namespace velmora {

using namespace models_internal;

Json ShareUpdateResult::toJson() const
{
    // The status goes out as its name, such as "offline", so the map does not depend on the
    // enumerators' numeric order.
    return ObjectWriter(3)
        .add("status", jsonText(enumName(status)))
        .add("newChecksum", jsonOptionalText(newChecksum))
        .add("errorMessage", jsonOptionalText(errorMessage))
        .take();
}

QString ShareUpdateResult::toString() const
{
    return TextForm("ShareUpdateResult")
        .field("status", status)
        .field("newChecksum", newChecksum)
        .field("errorMessage", errorMessage)
        .text();
}

} // namespace velmora
