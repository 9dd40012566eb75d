/*
 * Brings shares from others into the user's own plays and keeps the live ones current. An import
 * stores a copy of the play under a new id, then a record that points to it; a live import also
 * seals the link key into the record, and applyUpdate later needs that key to fetch new content.
 * checkForUpdates only reads and reports, leaving it to the caller to run applyUpdate or
 * handleTerminalShareStatus. The live import, the update and the upgrade need an active data key
 * and refuse with DEK_UNAVAILABLE before anything stored is touched.
 */
#include "data/services/sharing/received_share_service.h"

#include "data/models/id_utils.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/sharing/remote_received_share_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/internal/share_failures.h"

#include "core/errors/business_exceptions.h"
#include "core/network/error_text.h"

namespace velmora {

namespace {

// Wipes a key buffer when the scope that owns it ends, whatever the path.
struct Wipe {
    // Both are references, so the guard must be declared after the buffer and must not outlive the
    // service. A buffer filled later, as in applyUpdate, is wiped with what it holds at the end.
    const CryptoService& crypto;
    QByteArray& key;
    bool armed = true;
    ~Wipe()
    {
        if (armed)
            crypto.secureWipe(key);
    }
};

} // namespace

ReceivedShareService::ReceivedShareService(Parts parts)
    : m(std::move(parts))
{
    // importShareAuthenticated dereferences this for its wipe guard before it looks at the keys,
    // so a service without keys gets one of its own.
    if (!m.crypto)
        m.crypto = m.keys ? m.keys->crypto() : std::make_shared<CryptoService>();
    if (m.keys)
        m_sealer = std::make_shared<DekFieldSealer>(m.keys);
}

ReceivedShareService::~ReceivedShareService() = default;

// Builds the recipient's copy without storing it. A new id is made on each call, so importing one
// share twice gives two plays, and the sender's id is kept only as originalId.
Strategy ReceivedShareService::copyOf(const Strategy& retrieved, const QString& shareId,
    const std::optional<QString>& shareName, bool isStatic) const
{
    Json metadata
        = retrieved.metadata().json().is_object() ? retrieved.metadata().json() : Json::object();
    metadata["isReceivedShare"] = true;
    if (isStatic)
        metadata["isStaticCopy"] = true;
    metadata["shareId"] = shareId.toStdString();
    metadata["originalId"] = retrieved.id().toStdString();
    metadata["originalName"] = retrieved.name().toStdString();
    if (shareName)
        metadata["shareName"] = shareName->toStdString();
    Strategy::Changes changes;
    changes.id = IdUtils::generateStrategyId();
    changes.metadata = JsonMap(std::move(metadata));
    changes.groupId = CopyArg<QString>::clear();
    // The copy is the recipient's: the sender's stamp would hide it from its own owner.
    changes.ownerUserId = CopyArg<QString>::clear();
    return retrieved.copyWith(changes);
}

// Shared path of both imports: a link key makes the import live, null makes it a static copy. The
// pointed-to key must stay valid until the task ends, which holds because importShareAuthenticated
// awaits it within its own frame.
Task<ReceivedShare> ReceivedShareService::importCopy(
    QString shareId, std::optional<QString> shareName, Strategy strategy, QByteArray* linkKey)
{
    const bool live = linkKey != nullptr;
    std::optional<DekSealedField> sealed;
    // Sealing comes first, so a key that cannot be sealed fails the import before the play or the
    // record is stored.
    if (live) {
        Task<DekSealedField> sealing = m_sealer->seal(*linkKey);
        sealed = co_await sealing;
    }
    const Strategy copy = copyOf(strategy, shareId, shareName, !live);
    Task<QString> storing = m.strategies->createStrategy(copy);
    co_await storing;
    std::optional<QString> checksum;
    // The baseline for later checks; a static copy has none because checkForUpdates never compares
    // it.
    if (live) {
        Task<std::optional<QString>> reading = m.cloud->currentChecksum(shareId);
        checksum = co_await reading;
    }
    const DateTime now = DateTime::now();
    // A live record starts with mirrored false and is marked only after its upload. A static one
    // starts marked, since no row is uploaded for it below.
    ReceivedShare record({ .id = IdUtils::generateReceivedShareId(),
        .shareId = shareId,
        .encryptedShareKey = sealed ? std::optional<QString>(sealed->ciphertext) : std::nullopt,
        .shareKeyNonce = sealed ? std::optional<QString>(sealed->nonce) : std::nullopt,
        .cachedStrategyId = copy.id(),
        .lastKnownChecksum = checksum,
        .originalName = strategy.name(),
        .receivedAt = now,
        .lastUpdateCheck = live ? std::optional<DateTime>(now) : std::nullopt,
        .isLiveUpdating = live,
        .mirrored = !live });
    Task<QString> recording = m.local->createReceivedShare(record);
    co_await recording;
    bool mirrored = false;
    const std::optional<QString> user = m.userId ? m.userId() : std::nullopt;
    // The data key is checked again because it may have been locked during the awaits above. The
    // live test also guarantees that sealed holds a value for the row.
    if (live && m.remote && user && m.keys && m.keys->hasActiveDek()) {
        try {
            Task<void> uploading = m.remote->uploadReceivedShare(
                { .id = IdUtils::stripReceivedSharePrefix(record.id()),
                    .userId = *user,
                    .shareId = shareId,
                    .encryptedShareKey = sealed->ciphertext,
                    .shareKeyNonce = sealed->nonce,
                    .cachedStrategyId = copy.id(),
                    .lastKnownChecksum = checksum,
                    .lastSyncedAt = now,
                    .importType = QStringLiteral("authenticated"),
                    .importedAt = now,
                    .createdAt = now,
                    .encryptionVersion = 1 });
            co_await uploading;
            mirrored = true;
        } catch (...) {
            // The local record stands, marked so; the sync mirrors it later.
        }
    }
    if (mirrored) {
        // Kept apart from the upload's try: if storing the mark fails, the returned record stays
        // unmarked like the stored one, and the import still succeeds.
        const ReceivedShare marked = record.copyWith({ .mirrored = true });
        try {
            Task<void> marking = m.local->updateReceivedShare(marked);
            co_await marking;
            record = marked;
        } catch (...) {
        }
    }
    co_return record;
}

Task<ReceivedShare> ReceivedShareService::importShareAnonymous(
    QString shareId, std::optional<QString> shareName, Strategy strategy)
{
    std::exception_ptr caught;
    try {
        Task<ReceivedShare> importing = importCopy(shareId, shareName, strategy, nullptr);
        co_return co_await importing;
    } catch (...) {
        caught = std::current_exception();
    }
    share_failures::passOrWrap(caught,
        share_failures::make(
            QStringLiteral("Failed to import share"), "import", shareId, {}, caught));
}

Task<ReceivedShare> ReceivedShareService::importShareAuthenticated(
    QString shareId, QByteArray linkKey, std::optional<QString> shareName, Strategy strategy)
{
    // In place before the data key check, so the link key is wiped even when the import is
    // refused.
    const Wipe wipe { *m.crypto, linkKey };
    if (!m.keys || !m.keys->hasActiveDek())
        throw share_failures::make(
            QStringLiteral("Cannot import with live updates: DEK not available"), "import", {},
            QStringLiteral("DEK_UNAVAILABLE"));
    std::exception_ptr caught;
    try {
        Task<ReceivedShare> importing = importCopy(shareId, shareName, strategy, &linkKey);
        co_return co_await importing;
    } catch (...) {
        caught = std::current_exception();
    }
    // Unlike the anonymous import, the wrapping message carries the text of the cause.
    share_failures::passOrWrap(caught,
        share_failures::make(QStringLiteral("Failed to import share: ") + errorText(caught),
            "import", shareId, {}, caught));
}

// Reports the state of a live share and changes no record. The first matching answer wins, in the
// order missing, valid, revoked, expired, paused, view limit, so a share both revoked and expired
// is reported as revoked.
Task<ShareUpdateResult> ReceivedShareService::checkForUpdates(ReceivedShare share)
{
    if (!share.isLiveUpdating() || !share.encryptedShareKey())
        co_return ShareUpdateResult::of(ShareUpdateStatus::staticCopy);
    std::exception_ptr caught;
    try {
        Task<std::optional<ShareChecksumResult>> reading
            = m.cloud->getShareChecksum(share.shareId());
        const std::optional<ShareChecksumResult> result = co_await reading;
        if (!result)
            co_return ShareUpdateResult::of(ShareUpdateStatus::shareDeleted);
        if (result->isValid) {
            // Both sides may be none, which counts as equal. With "a1" recorded, "a1" in the cloud
            // gives upToDate and "b2" gives updateAvailable("b2"); with none recorded, "b2" is an
            // update too.
            if (result->checksum == share.lastKnownChecksum())
                co_return ShareUpdateResult::of(ShareUpdateStatus::upToDate);
            co_return ShareUpdateResult::updateAvailable(result->checksum.value_or(QString()));
        }
        if (result->isRevoked)
            co_return ShareUpdateResult::of(ShareUpdateStatus::shareRevoked);
        if (result->isExpired)
            co_return ShareUpdateResult::of(ShareUpdateStatus::shareExpired);
        if (result->isPaused)
            co_return ShareUpdateResult::of(ShareUpdateStatus::sharePaused);
        // A link at its view limit has not ended for those who already hold it: reported as
        // a failed check, so the copy stays.
        Task<bool> asking = m.cloud->isAtViewLimit(share.shareId());
        if (co_await asking)
            co_return ShareUpdateResult::error(QStringLiteral("Share view limit reached"));
        // Invalid without a flag and not at the limit: treated as ended, the same as a revoked
        // share.
        co_return ShareUpdateResult::of(ShareUpdateStatus::shareRevoked);
    } catch (...) {
        caught = std::current_exception();
    }
    // The failure is rethrown to read its type. Just an AppException with code OFFLINE becomes
    // offline; other codes and types fall through to the error text.
    try {
        std::rethrow_exception(caught);
    } catch (const AppException& e) {
        if (e.code() == QStringLiteral("OFFLINE"))
            co_return ShareUpdateResult::of(ShareUpdateStatus::offline);
    } catch (...) {
    }
    co_return ShareUpdateResult::error(errorText(caught));
}

Task<Strategy> ReceivedShareService::applyUpdate(ReceivedShare share)
{
    // These three refusals sit outside the try, so their messages are not wrapped as a failed
    // update, and no key is open yet.
    if (!share.isLiveUpdating())
        throw share_failures::make(
            QStringLiteral("Cannot apply update: share is static copy"), "update");
    if (!share.encryptedShareKey() || !share.shareKeyNonce())
        throw share_failures::make(
            QStringLiteral("Cannot apply update: no encrypted share key"), "update");
    if (!m.keys || !m.keys->hasActiveDek())
        throw share_failures::make(QStringLiteral("Cannot apply update: DEK not available"),
            "update", {}, QStringLiteral("DEK_UNAVAILABLE"));
    QByteArray key;
    const Wipe wipe { *m.crypto, key };
    std::exception_ptr caught;
    try {
        // Opened without a bound text, matching the seal in importCopy and upgradeToLiveUpdating.
        Task<QByteArray> opening
            = m_sealer->open({ *share.encryptedShareKey(), *share.shareKeyNonce() });
        key = co_await std::move(opening);
        QString keyText = KeyManager::encodeShareKeyForUrl(key);
        Task<RetrievedShareData> retrieving
            = m.cloud->retrieveShare(share.shareId(), keyText, false);
        keyText.fill(QChar(0));
        const RetrievedShareData retrieved = co_await retrieving;
        // Read before the overwrite to learn the group the recipient put the copy in. If the copy
        // is gone, the update carries no group.
        Task<std::optional<Strategy>> reading = m.strategies->getStrategy(share.cachedStrategyId());
        const std::optional<Strategy> existing = co_await reading;
        const Strategy& owners = retrieved.strategy;
        // Starts from the owner's current metadata, so the marks that make the play a received
        // copy must be set again.
        Json metadata
            = owners.metadata().json().is_object() ? owners.metadata().json() : Json::object();
        metadata["isReceivedShare"] = true;
        metadata["shareId"] = share.shareId().toStdString();
        metadata["originalId"] = owners.id().toStdString();
        metadata["originalName"] = owners.name().toStdString();
        metadata["lastUpdatedAt"] = DateTime::now().toIso8601().toStdString();
        Strategy::Changes changes;
        // Keeps the id of the existing copy, so the new content replaces it in place and the share
        // record still points to it; the owner's id would target another play.
        changes.id = share.cachedStrategyId();
        changes.metadata = JsonMap(std::move(metadata));
        changes.groupId = existing && existing->groupId() ? CopyArg<QString>(*existing->groupId())
                                                          : CopyArg<QString>::clear();
        changes.ownerUserId = CopyArg<QString>::clear();
        const Strategy updated = owners.copyWith(changes);
        Task<void> writing = m.strategies->updateStrategy(updated);
        co_await writing;
        // The checksum is recorded only after the play was written. If the write fails, the record
        // keeps the old one and the next check can offer the update again.
        Task<std::optional<QString>> summing = m.cloud->currentChecksum(share.shareId());
        const std::optional<QString> checksum = co_await summing;
        ReceivedShare::Changes record;
        record.lastKnownChecksum
            = checksum ? CopyArg<QString>(*checksum) : CopyArg<QString>::clear();
        record.lastUpdateCheck = DateTime::now();
        record.hasUpdateAvailable = false;
        Task<void> recording = m.local->updateReceivedShare(share.copyWith(record));
        co_await recording;
        Task<std::optional<Strategy>> rereading = m.strategies->getStrategy(updated.id());
        const std::optional<Strategy> stored = co_await rereading;
        co_return stored.value_or(updated);
    } catch (...) {
        caught = std::current_exception();
    }
    share_failures::passOrWrap(caught,
        share_failures::make(
            QStringLiteral("Failed to apply update"), "update", share.shareId(), {}, caught));
}

// Removes what an ended share left behind in three independent steps: cloud row, play copy, local
// record. Each swallows its own failure, so being offline does not keep the later steps from
// running. It does not look at the share's status; the caller must have decided that the share is
// over.
Task<void> ReceivedShareService::handleTerminalShareStatus(ReceivedShare share)
{
    const std::optional<QString> user = m.userId ? m.userId() : std::nullopt;
    if (user && m.remote) {
        try {
            Task<void> removing
                = m.remote->deleteReceivedShare(IdUtils::stripReceivedSharePrefix(share.id()));
            co_await removing;
        } catch (...) {
        }
    }
    try {
        Task<void> trashing = m.strategies->deleteStrategy(share.cachedStrategyId());
        co_await trashing;
    } catch (...) {
    }
    try {
        Task<void> deleting = m.local->deleteReceivedShare(share.id());
        co_await deleting;
    } catch (...) {
    }
}

Task<ReceivedShare> ReceivedShareService::upgradeToLiveUpdating(
    ReceivedShare share, QByteArray linkKey)
{
    // An already live share is returned as it is, with no new seal and no write.
    if (share.isLiveUpdating())
        co_return share;
    const Wipe wipe { *m.crypto, linkKey };
    if (!m.keys || !m.keys->hasActiveDek())
        throw share_failures::make(
            QStringLiteral("Cannot upgrade: DEK not available (user not authenticated?)"),
            "upgrade", {}, QStringLiteral("DEK_UNAVAILABLE"));
    std::exception_ptr caught;
    try {
        Task<DekSealedField> sealing = m_sealer->seal(linkKey);
        const DekSealedField sealed = co_await sealing;
        Task<std::optional<QString>> reading = m.cloud->currentChecksum(share.shareId());
        const std::optional<QString> checksum = co_await reading;
        ReceivedShare::Changes changes;
        changes.encryptedShareKey = sealed.ciphertext;
        changes.shareKeyNonce = sealed.nonce;
        changes.lastKnownChecksum
            = checksum ? CopyArg<QString>(*checksum) : CopyArg<QString>::clear();
        changes.lastUpdateCheck = DateTime::now();
        changes.isLiveUpdating = true;
        // No row is written here: the sync sends the record up.
        changes.mirrored = false;
        const ReceivedShare updated = share.copyWith(changes);
        Task<void> recording = m.local->updateReceivedShare(updated);
        co_await recording;
        // The copy follows the owner now: a static mark left on it would still badge it as a
        // frozen copy.
        Task<std::optional<Strategy>> opening = m.strategies->getStrategy(share.cachedStrategyId());
        const std::optional<Strategy> copy = co_await opening;
        // The play is rewritten only if it still exists and carries the mark; a deleted copy or
        // one without the mark needs no write.
        if (copy && copy->metadata().json().is_object()
            && copy->metadata().json().contains("isStaticCopy")) {
            Json metadata = copy->metadata().json();
            metadata.erase("isStaticCopy");
            Task<void> writing
                = m.strategies->updateStrategy(copy->copyWith({ .metadata = JsonMap(metadata) }));
            co_await writing;
        }
        co_return updated;
    } catch (...) {
        caught = std::current_exception();
    }
    share_failures::passOrWrap(caught,
        share_failures::make(
            QStringLiteral("Failed to upgrade share"), "upgrade", share.shareId(), {}, caught));
}

} // namespace velmora
