/*
 * Records, shows and refreshes the links the user owns. A new link's keys are sealed and its
 * record is stored locally first, then uploaded; later saves open the content key from that
 * record, push the new content and write the new checksum back. The sealer and codec exist only
 * when a key manager was given, so the paths that use them first check for the sealer or an active
 * data key. A failed upload of a new record does not fail the call and shows only in its mirrored
 * mark.
 */
#include "data/services/sharing/owned_share_service.h"

#include "data/models/id_utils.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/sharing/remote_owned_share_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/internal/share_failures.h"
#include "data/services/sharing/owned_share_cloud_codec.h"

#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"

#include <QUuid>

namespace velmora {

namespace {

// This label and the share id form the text a link key is sealed with, for example
// "user_owned_shares.encrypted_share_key:abc" for share "abc". Changing it would keep stored keys
// from opening, since shareUrlOf tries just this label and the earlier one.
const QLatin1String kLinkKeyLabel("user_owned_shares.encrypted_share_key:");
// Link keys sealed by earlier builds were bound to this shorter label; they still open.
const QLatin1String kEarlierLinkKeyLabel("encrypted_share_key:");

} // namespace

OwnedShareService::OwnedShareService(Parts parts)
    : m(std::move(parts))
{
    if (!m.crypto && m.keys)
        m.crypto = m.keys->crypto();
    // Without a key manager both stay null; dekAvailable is then false and
    // updateCloudShareIfExists returns early, so neither is dereferenced.
    if (m.keys) {
        m_sealer = std::make_shared<DekFieldSealer>(m.keys);
        m_codec = std::make_shared<OwnedShareCloudCodec>(m_sealer);
    }
}

OwnedShareService::~OwnedShareService() = default;

QString OwnedShareService::linkKeyBinding(const QString& shareId)
{
    return kLinkKeyLabel + shareId;
}

OwnedShareRepository& OwnedShareService::local() const
{
    // Asked anew on each call, so a change of role or a closed storage is noticed; do not keep the
    // reference across calls.
    OwnedShareRepository* repository = m.local ? m.local() : nullptr;
    if (!repository)
        throw StateError(QStringLiteral("Storage repository not initialized"));
    return *repository;
}

bool OwnedShareService::dekAvailable() const
{
    return m.keys && m.keys->hasActiveDek();
}

// Gives true just for a lookup that succeeded and found nothing. A failed lookup counts as not
// gone, because updateOne deletes the local record on true and an offline moment must not cost the
// user the link.
Task<bool> OwnedShareService::isGone(QString shareId)
{
    try {
        Task<std::optional<ShareChecksumResult>> reading = m.cloud->getShareChecksum(shareId);
        const std::optional<ShareChecksumResult> result = co_await reading;
        co_return !result.has_value();
    } catch (...) {
        co_return false;
    }
}

Task<bool> OwnedShareService::uploadToCloud(OwnedShare record)
{
    try {
        const std::optional<QString> user = m.userId ? m.userId() : std::nullopt;
        const std::shared_ptr<RemoteOwnedShareRepository> remote = m.remote ? m.remote() : nullptr;
        if (!user || !remote)
            co_return false;
        // The conversion runs inside the try too: a data key locked by now makes the result false
        // instead of failing the caller.
        Task<CloudOwnedShare> converting = m_codec->toCloud(record, *user);
        const CloudOwnedShare row = co_await converting;
        Task<void> uploading = remote->uploadOwnedShare(row);
        co_await uploading;
        co_return true;
    } catch (...) {
        // The record stands without its row, marked so, until the sync sends it.
    }
    co_return false;
}

Task<OwnedShare> OwnedShareService::trackOwnedShare(QString shareId, QString linkKeyText,
    std::optional<QString> shareName, QByteArray contentKey, QString strategyId,
    QString strategyName)
{
    const std::shared_ptr<CryptoService> crypto
        = m.crypto ? m.crypto : std::make_shared<CryptoService>();
    // Set up before the data key check, so the content key is wiped on that early throw as well.
    // It refers to crypto and contentKey, which both outlive it.
    struct Wipe {
        const CryptoService& crypto;
        QByteArray& key;
        ~Wipe() { crypto.secureWipe(key); }
    } wipe { *crypto, contentKey };
    if (!dekAvailable())
        throw share_failures::make(QStringLiteral("Cannot track owned share: DEK not available"),
            "track", {}, QStringLiteral("DEK_UNAVAILABLE"));
    std::exception_ptr failure;
    try {
        // Sealed without a bound text; updateOne opens it the same way, so the two calls must
        // change together.
        Task<DekSealedField> sealingKey = m_sealer->seal(contentKey);
        const DekSealedField sealedKey = co_await sealingKey;
        std::optional<DekSealedField> sealedLink;
        // With an empty link text the record gets neither sealed key nor nonce, and shareUrlOf
        // later gives none for it.
        if (!linkKeyText.isEmpty()) {
            Task<DekSealedField> sealingLink
                = m_sealer->sealText(linkKeyText, linkKeyBinding(shareId));
            sealedLink = co_await sealingLink;
        }
        Task<std::optional<QString>> reading = m.cloud->currentChecksum(shareId);
        const std::optional<QString> checksum = co_await reading;
        const DateTime now = DateTime::now();
        OwnedShare record({ .id
            = QStringLiteral("ownedshare_") + QUuid::createUuid().toString(QUuid::WithoutBraces),
            .shareId = shareId,
            .strategyId = strategyId,
            .encryptedSsk = sealedKey.ciphertext,
            .sskNonce = sealedKey.nonce,
            .createdAt = now,
            .lastSyncedAt = now,
            .lastKnownChecksum = checksum,
            .strategyName = strategyName,
            .shareName = shareName,
            .encryptedShareKey
            = sealedLink ? std::optional<QString>(sealedLink->ciphertext) : std::nullopt,
            .shareKeyNonce = sealedLink ? std::optional<QString>(sealedLink->nonce) : std::nullopt,
            .mirrored = false });
        // The local write comes before the upload: if it fails the whole call fails and no row is
        // sent, while a failed upload leaves a stored record with mirrored false.
        Task<QString> storing = local().createOwnedShare(record);
        co_await storing;
        Task<bool> mirroring = uploadToCloud(record);
        if (co_await mirroring) {
            // The mark goes on a copy, and record takes it over only after the store accepted it,
            // so the returned record matches the stored one.
            const OwnedShare marked = record.copyWith({ .mirrored = true });
            try {
                // Unmarked, the next sync sends the record and meets its row.
                Task<void> marking = local().updateOwnedShare(marked);
                co_await marking;
                record = marked;
            } catch (...) {
            }
        }
        co_return record;
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to end in a throw, since the coroutine has no value to return past this point.
    share_failures::passOrWrap(failure,
        share_failures::make(
            QStringLiteral("Failed to track owned share"), "track", shareId, {}, failure));
}

Task<std::optional<QString>> OwnedShareService::shareUrlOf(OwnedShare record)
{
    try {
        if (!record.encryptedShareKey() || !record.shareKeyNonce() || !dekAvailable())
            co_return std::nullopt;
        const DekSealedField sealed { *record.encryptedShareKey(), *record.shareKeyNonce() };
        QString key;
        bool opened = false;
        try {
            Task<QString> opening = m_sealer->openText(sealed, linkKeyBinding(record.shareId()));
            key = co_await std::move(opening);
            opened = true;
        } catch (...) {
        }
        // The retry stands outside the handler because co_await is not allowed inside a catch
        // block. If this label fails too, the outer catch gives none.
        if (!opened) {
            Task<QString> opening
                = m_sealer->openText(sealed, kEarlierLinkKeyLabel + record.shareId());
            key = co_await std::move(opening);
        }
        QString url = CloudShareService::buildShareUrl(record.shareId(), key);
        key.fill(QChar(0));
        co_return url;
    } catch (...) {
        co_return std::nullopt;
    }
}

Task<std::optional<QString>> OwnedShareService::shareUrlFor(QString shareId)
{
    try {
        Task<std::optional<OwnedShare>> finding = local().getOwnedShareByShareId(shareId);
        const std::optional<OwnedShare> record = co_await finding;
        if (!record)
            co_return std::nullopt;
        Task<std::optional<QString>> building = shareUrlOf(*record);
        co_return co_await building;
    } catch (...) {
        co_return std::nullopt;
    }
}

// Works in three stages: push the content, look into a refusal, then update the bookkeeping. Needs
// the cloud service and the sealer, which updateCloudShareIfExists checks first.
Task<bool> OwnedShareService::updateOne(OwnedShare record, Strategy strategy)
{
    QByteArray key;
    struct Wipe {
        const CryptoService& crypto;
        QByteArray& key;
        ~Wipe() { crypto.secureWipe(key); }
    } wipe { *m.crypto, key };
    // Noted in the handler and dealt with after the try, as asking the backend needs a co_await.
    // Failures of other types return at once and leave the record alone.
    bool refused = false;
    try {
        Task<QByteArray> opening = m_sealer->open({ record.encryptedSsk(), record.sskNonce() });
        key = co_await std::move(opening);
        Task<void> updating
            = m.cloud->updateShareContent(record.shareId(), strategy, key, record.shareName());
        co_await updating;
    } catch (const ShareException&) {
        refused = true;
    } catch (...) {
        co_return false;
    }
    if (refused) {
        // Forgotten only when the backend says the share no longer exists.
        Task<bool> asking = isGone(record.shareId());
        if (co_await asking) {
            try {
                Task<void> deleting = local().deleteOwnedShare(record.id());
                co_await deleting;
            } catch (...) {
            }
        }
        co_return false;
    }
    try {
        Task<std::optional<QString>> reading = m.cloud->currentChecksum(record.shareId());
        const std::optional<QString> checksum = co_await reading;
        OwnedShare::Changes changes;
        changes.lastSyncedAt = DateTime::now();
        // clear() stores none; leaving the field unset would keep the old checksum, which belongs
        // to the content before this upload.
        changes.lastKnownChecksum
            = checksum ? CopyArg<QString>(*checksum) : CopyArg<QString>::clear();
        Task<void> storing = local().updateOwnedShare(record.copyWith(changes));
        co_await storing;
        const std::shared_ptr<RemoteOwnedShareRepository> remote = m.remote ? m.remote() : nullptr;
        // The row is updated only when there is a checksum to write, under the same stripped id
        // toCloud gave it.
        if (checksum && remote) {
            try {
                Task<void> mirroring = remote->updateSyncMetadata(
                    IdUtils::stripOwnedSharePrefix(record.id()), *checksum);
                co_await mirroring;
            } catch (...) {
            }
        }
    } catch (...) {
        // The content went up; only the record's bookkeeping failed.
    }
    co_return true;
}

Task<bool> OwnedShareService::updateCloudShareIfExists(QString strategyId, Strategy strategy)
{
    bool updated = false;
    try {
        if (!m.cloud || !m_sealer)
            co_return false;
        Task<std::vector<OwnedShare>> reading = local().getAllOwnedSharesByStrategyId(strategyId);
        const std::vector<OwnedShare> records = co_await reading;
        if (records.empty() || !dekAvailable())
            co_return false;
        // Shares are updated one after another and one success is enough: with three records of
        // which two fail, the result is still true.
        for (const OwnedShare& record : records) {
            Task<bool> one = updateOne(record, strategy);
            if (co_await one)
                updated = true;
        }
    } catch (...) {
    }
    co_return updated;
}

Task<void> OwnedShareService::removeOwnedShare(QString shareId)
{
    try {
        Task<std::optional<OwnedShare>> finding = local().getOwnedShareByShareId(shareId);
        const std::optional<OwnedShare> record = co_await finding;
        if (record) {
            Task<void> deleting = local().deleteByShareId(shareId);
            co_await deleting;
        }
    } catch (...) {
    }
}

Task<std::vector<OwnedShare>> OwnedShareService::getAllOwnedSharesByStrategyId(QString strategyId)
{
    // Not a coroutine, so without a repository the StateError leaves the call itself rather than
    // the awaited task.
    return local().getAllOwnedSharesByStrategyId(std::move(strategyId));
}

} // namespace velmora
