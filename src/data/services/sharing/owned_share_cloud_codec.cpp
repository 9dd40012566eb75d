/*
 * Maps an owned share record to its cloud row and back, field by field, converting the id prefix
 * and sealing or opening the share name on the way. The two directions mirror each other, so a
 * field changed in one must change in the other. toCloud puts no strategy name into the row, which
 * is why toLocal has the caller supply it.
 */
#include "data/services/sharing/owned_share_cloud_codec.h"

#include "data/models/id_utils.h"

namespace velmora {

OwnedShareCloudCodec::OwnedShareCloudCodec(std::shared_ptr<const DekFieldSealer> sealer)
    : m_sealer(std::move(sealer))
{
}

Task<CloudOwnedShare> OwnedShareCloudCodec::toCloud(OwnedShare record, QString userId) const
{
    // Held in the coroutine frame, so the sealer outlives a suspension even if the codec is
    // destroyed meanwhile.
    const std::shared_ptr<const DekFieldSealer> sealer = m_sealer;
    CloudOwnedShare row {
        .id = IdUtils::stripOwnedSharePrefix(record.id()),
        .userId = userId,
        .shareId = record.shareId(),
        .encryptedSsk = record.encryptedSsk(),
        .sskNonce = record.sskNonce(),
        .strategyId = record.strategyId(),
        .encryptedShareKey = record.encryptedShareKey(),
        .shareKeyNonce = record.shareKeyNonce(),
        .lastKnownChecksum = record.lastKnownChecksum(),
        .lastSyncedAt = record.lastSyncedAt(),
        .createdAt = record.createdAt(),
        .encryptionVersion = 1,
    };
    // Ciphertext and nonce are set as a pair or both left unset; toLocal reads half a pair as no
    // name.
    if (record.shareName()) {
        Task<DekSealedField> sealing = sealer->sealText(*record.shareName());
        const DekSealedField name = co_await sealing;
        row.encryptedShareName = name.ciphertext;
        row.shareNameNonce = name.nonce;
    }
    co_return row;
}

Task<OwnedShare> OwnedShareCloudCodec::toLocal(CloudOwnedShare row, QString strategyName) const
{
    const std::shared_ptr<const DekFieldSealer> sealer = m_sealer;
    std::optional<QString> shareName;
    if (row.encryptedShareName && row.shareNameNonce) {
        try {
            Task<QString> opening
                = sealer->openText(DekSealedField { *row.encryptedShareName, *row.shareNameNonce });
            shareName = co_await opening;
        } catch (...) {
            shareName.reset();
        }
    }
    co_return OwnedShare({
        .id = IdUtils::addOwnedSharePrefix(row.id),
        .shareId = row.shareId,
        .strategyId = row.strategyId,
        .encryptedSsk = row.encryptedSsk,
        .sskNonce = row.sskNonce,
        .createdAt = row.createdAt,
        .lastSyncedAt = row.lastSyncedAt,
        .lastKnownChecksum = row.lastKnownChecksum,
        .strategyName = strategyName,
        .shareName = shareName,
        .encryptedShareKey = row.encryptedShareKey,
        .shareKeyNonce = row.shareKeyNonce,
    });
}

} // namespace velmora
