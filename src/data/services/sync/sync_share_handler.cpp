/*
 * Brings the user's owned and received share records into line between this device and the cloud.
 * Each pass loads the local records, reads the cloud rows, settles the local records one by one,
 * and then brings down rows whose share has no record here. What a missing row means depends on
 * two marks: the record's mirrored flag and the time of the last completed pass, which is set only
 * when no upload was left unsent. Failed storage and cloud calls within a pass are swallowed,
 * whereas a queued removal can throw to its caller.
 */
#include "data/services/sync/sync_share_handler.h"

#include "data/models/id_utils.h"
#include "data/repositories/sharing/remote_owned_share_repository.h"
#include "data/repositories/sharing/remote_received_share_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/dek_field_sealer.h"
#include "data/services/sharing/cloud_share_service.h"
#include "data/services/sharing/owned_share_cloud_codec.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_context.h"

#include "core/errors/network_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <QSet>

#include <utility>

namespace velmora {

namespace {

// Takes the id through a callable because cloud rows hold it in a field and local records behind a
// method.
template<typename Record, typename ShareIdOf>
QSet<QString> shareIdsOf(const std::vector<Record>& records, ShareIdOf shareIdOf)
{
    QSet<QString> ids;
    for (const Record& r : records)
        ids.insert(shareIdOf(r));
    return ids;
}

template<typename Record> QSet<QString> localShareIdsOf(const std::vector<Record>& records)
{
    return shareIdsOf(records, [](const Record& r) { return r.shareId(); });
}

// Each cloud row whose share has no record here, fetched whole and brought down; a failure
// skips that row only.
template<typename Summary, typename Fetch, typename Download>
Task<void> bringDownMissing(
    const std::vector<Summary>& rows, QSet<QString> localShares, Fetch fetch, Download download)
{
    for (const Summary& row : rows) {
        if (localShares.contains(row.shareId))
            continue;
        try {
            auto fetching = fetch(row.id);
            auto full = co_await fetching;
            // An empty answer stores nothing and the loop goes on to the next row.
            if (full) {
                Task<void> downloading = download(std::move(*full));
                co_await downloading;
            }
        } catch (...) {
        }
    }
}

// An exception_ptr can't be inspected directly, so it is rethrown and caught by type. Anything but
// a SyncException answers false. `failure` must not be null, as rethrowing a null pointer is
// undefined.
bool hasCode(std::exception_ptr failure, const char* code)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SyncException& e) {
        return e.code() == QLatin1String(code);
    } catch (...) {
        return false;
    }
}

// An exception of a type not listed here gives an empty text, which matches none of the phrases
// the caller looks for.
QString textOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

// The passes check for a user at their start, but awaits lie between that check and an upload, so
// the user is asked for again. Throwing sends a sign-out in between down the same path as a failed
// upload.
QString requireUser(const SyncEngineContext& context)
{
    const std::optional<QString> userId = context.currentUserId();
    if (!userId)
        throw SyncException(QStringLiteral("Cannot upload: not authenticated"),
            { .direction = QStringLiteral("upload") });
    return *userId;
}

// A link key's text forms, overwritten however the retrieval that needs them ends.
struct KeyCopies {
    const CryptoService& crypto;
    // Refers to the caller's buffer, which must be declared before this object so that it still
    // exists when the destructor wipes it.
    QByteArray& bytes;
    QString text;
    ~KeyCopies()
    {
        crypto.secureWipe(bytes);
        text.fill(QChar(0));
    }
};

// The retrieved play as this device's copy: a fresh id, marked as the share's copy, no folder.
Strategy receivedCopyOf(const Strategy& retrieved, const QString& shareId)
{
    // Keys can't be set on JSON of another kind, so anything but an object is replaced by an empty
    // one; an object keeps its other keys.
    Json metadata
        = retrieved.metadata().json().is_object() ? retrieved.metadata().json() : Json::object();
    // SyncLibraryVerifier::isOwnLive looks for this flag to keep such copies out of the library
    // comparison.
    metadata["isReceivedShare"] = true;
    metadata["shareId"] = shareId.toStdString();
    Strategy::Changes changes;
    changes.id = IdUtils::generateStrategyId();
    changes.metadata = JsonMap(std::move(metadata));
    // A change left unset keeps the old value, so emptying a field takes an explicit clear.
    changes.groupId = CopyArg<QString>::clear();
    // This device's account owns the copy; the sender's stamp would hide it from that account.
    changes.ownerUserId = CopyArg<QString>::clear();
    return retrieved.copyWith(changes);
}

} // namespace

SyncShareHandler::SyncShareHandler(
    SyncEngineContext& context, std::shared_ptr<SyncEncodingHelper> encoding)
    : m_context(context)
    , m_encoding(std::move(encoding))
{
}

SyncShareHandler::~SyncShareHandler() = default;

// Built at the first conversion and reused afterwards; the key manager is read from the services
// at that moment only.
const OwnedShareCloudCodec& SyncShareHandler::ownedShareCodec()
{
    if (!m_ownedShareCodec)
        m_ownedShareCodec = std::make_shared<const OwnedShareCloudCodec>(
            std::make_shared<const DekFieldSealer>(m_context.services().keyManager));
    return *m_ownedShareCodec;
}

// ---- owned shares ----

Task<void> SyncShareHandler::syncOwnedShares()
{
    const std::optional<QString> userId = m_context.currentUserId();
    if (!userId)
        co_return;
    const SyncEngineContext::Storage& storage = m_context.storage();
    // This shared pointer keeps the repository alive across the awaits, and the fetch callback
    // below captures a copy of it.
    const std::shared_ptr<RemoteOwnedShareRepository> remote = m_context.services().ownedShares;
    try {
        // Thrown inside the try so that a missing repository ends the pass without setting its
        // completion time.
        if (!remote)
            throw StateError(QStringLiteral("No owned share repository"));
        Task<std::vector<OwnedShare>> loading = storage.getLocalOwnedShares();
        const std::vector<OwnedShare> local = co_await loading;
        Task<std::vector<RemoteOwnedShareMetadata>> reading
            = remote->fetchOwnedShareMetadata(*userId);
        const std::vector<RemoteOwnedShareMetadata> rows = co_await reading;
        // Until a pass has completed, a missing row proves nothing. A record without a row is
        // deleted if a pass completed and the record is mirrored; in the other three combinations
        // it is uploaded.
        const bool completedBefore = m_context.getSyncMetadata().lastOwnedShareSync.has_value();

        // Points into `rows`, which must stay unchanged while the map is used. If two rows name
        // the same share, emplace keeps the first.
        std::map<QString, const RemoteOwnedShareMetadata*> rowByShare;
        for (const RemoteOwnedShareMetadata& row : rows)
            rowByShare.emplace(row.shareId, &row);
        // A record still to be sent keeps the pass from completing: were the mark set, the
        // next pass would take the record for one removed elsewhere and delete it.
        bool unsent = false;
        for (const OwnedShare& share : local) {
            if (const auto it = rowByShare.find(share.shareId()); it != rowByShare.end()) {
                // The metadata tells only that the row has a key, so adopting fetches the full
                // row. Adopting also sets the mirrored flag, which is why marking is the other
                // branch.
                if ((!share.encryptedShareKey() || !share.shareKeyNonce())
                    && it->second->hasShareKey) {
                    Task<void> adopting = adoptShareKey(share, it->second->id);
                    co_await adopting;
                } else if (!share.mirrored()) {
                    Task<void> marking = markMirrored(share);
                    co_await marking;
                }
                continue;
            }
            // Missing in the cloud: removed elsewhere only when its row was ever there.
            if (completedBefore && share.mirrored()) {
                // If the delete fails, the record stays mirrored and the next pass tries again.
                try {
                    Task<void> deleting = storage.deleteLocalOwnedShare(share.id());
                    co_await deleting;
                } catch (...) {
                }
                continue;
            }
            Task<bool> uploading = uploadOwnedShare(share);
            if (!co_await uploading)
                unsent = true;
        }
        // A record deleted above can't come back here, because it was deleted for having no entry
        // in these same rows. The callback captures this handler, which must outlive the await.
        Task<void> bringing = bringDownMissing(
            rows, localShareIdsOf(local),
            [remote](const QString& id) { return remote->fetchOwnedShare(id); },
            [this](CloudOwnedShare row) { return downloadOwnedShare(std::move(row)); });
        co_await bringing;
        // A row that failed to come down does not hold the mark back: it still lacks a record
        // here, so the next pass fetches it again.
        if (!unsent)
            m_context.setLastOwnedShareSync(DateTime::now());
    } catch (...) {
    }
}

// True when the record needs no more sending: its row was inserted, was already there, or the
// record was given up with its link. False makes the calling pass leave its completion time unset.
Task<bool> SyncShareHandler::uploadOwnedShare(OwnedShare share)
{
    // C++ allows no co_await inside a catch handler, so the exception is carried out of it and the
    // awaiting follow-up steps run afterwards.
    std::exception_ptr failure;
    try {
        const QString userId = requireUser(m_context);
        Task<CloudOwnedShare> converting = ownedShareCodec().toCloud(share, userId);
        CloudOwnedShare row = co_await converting;
        Task<void> inserting = m_context.services().ownedShares->uploadOwnedShare(std::move(row));
        co_await inserting;
    } catch (...) {
        failure = std::current_exception();
    }
    // The null test has to come first, since hasCode rethrows what it is given. A duplicate means
    // the cloud already has the row, which is all the upload was for.
    if (!failure || hasCode(failure, "DUPLICATE_SHARE")) {
        Task<void> marking = markMirrored(share);
        co_await marking;
        co_return true;
    }
    if (hasCode(failure, "23503")) {
        // The link itself is gone: so is its record.
        try {
            Task<void> deleting = m_context.storage().deleteLocalOwnedShare(share.id());
            co_await deleting;
        } catch (...) {
        }
        // Counts as settled even if the delete failed; the record is then still here and a later
        // pass deals with it again.
        co_return true;
    }
    co_return false;
}

Task<void> SyncShareHandler::markMirrored(OwnedShare share)
{
    if (share.mirrored())
        co_return;
    try {
        Task<void> saving
            = m_context.storage().saveLocalOwnedShare(share.copyWith({ .mirrored = true }));
        co_await saving;
    } catch (...) {
        // Unmarked, the next pass sends it again and meets its row.
    }
}

// If the save fails, the record stays unmarked, and a later pass that finds its share among the
// cloud rows marks it then.
Task<void> SyncShareHandler::markMirrored(ReceivedShare share)
{
    if (share.mirrored())
        co_return;
    try {
        Task<void> saving
            = m_context.storage().saveLocalReceivedShare(share.copyWith({ .mirrored = true }));
        co_await saving;
    } catch (...) {
    }
}

Task<void> SyncShareHandler::downloadOwnedShare(CloudOwnedShare row)
{
    Task<std::optional<Strategy>> looking = m_context.storage().getLocalStrategy(row.strategyId);
    const std::optional<Strategy> play = co_await looking;
    // Without the play on this device its id serves as the name. The id must be read before the
    // row is moved away on the next line.
    const QString name = play ? play->name() : row.strategyId;
    Task<OwnedShare> converting = ownedShareCodec().toLocal(std::move(row), name);
    OwnedShare share = co_await converting;
    Task<void> saving = m_context.storage().saveLocalOwnedShare(std::move(share));
    co_await saving;
}

// A failure here is dropped: the record still lacks its key, so the next pass comes back to it.
Task<void> SyncShareHandler::adoptShareKey(OwnedShare share, QString rowId)
{
    try {
        Task<std::optional<CloudOwnedShare>> fetching
            = m_context.services().ownedShares->fetchOwnedShare(rowId);
        const std::optional<CloudOwnedShare> row = co_await fetching;
        // The key and its nonce are taken together or not at all; a row lacking either leaves the
        // record untouched.
        if (!row || !row->encryptedShareKey || !row->shareKeyNonce)
            co_return;
        // The key stays sealed as the row holds it.
        OwnedShare::Changes changes;
        changes.encryptedShareKey = *row->encryptedShareKey;
        changes.shareKeyNonce = *row->shareKeyNonce;
        changes.mirrored = true;
        Task<void> saving = m_context.storage().saveLocalOwnedShare(share.copyWith(changes));
        co_await saving;
    } catch (...) {
    }
}

// ---- received shares ----

Task<void> SyncShareHandler::syncReceivedShares()
{
    const std::optional<QString> userId = m_context.currentUserId();
    if (!userId)
        co_return;
    const SyncEngineContext::Storage& storage = m_context.storage();
    const std::shared_ptr<RemoteReceivedShareRepository> remote
        = m_context.services().receivedShares;
    try {
        if (!remote)
            throw StateError(QStringLiteral("No received share repository"));
        Task<std::vector<ReceivedShare>> loading = storage.getLocalReceivedShares();
        const std::vector<ReceivedShare> local = co_await loading;
        Task<std::vector<RemoteReceivedShareMetadata>> reading
            = remote->fetchReceivedShareMetadata(*userId);
        const std::vector<RemoteReceivedShareMetadata> rows = co_await reading;
        const bool completedBefore = m_context.getSyncMetadata().lastReceivedShareSync.has_value();

        // Presence is all that counts here, so a set is enough, while the owned pass needs the row
        // itself to adopt a key.
        const QSet<QString> cloudShares
            = shareIdsOf(rows, [](const RemoteReceivedShareMetadata& r) { return r.shareId; });
        bool unsent = false;
        for (const ReceivedShare& share : local) {
            // Static copies and records without a key have no row and are left alone.
            if (!share.isLiveUpdating() || !share.encryptedShareKey())
                continue;
            if (cloudShares.contains(share.shareId())) {
                Task<void> marking = markMirrored(share);
                co_await marking;
                continue;
            }
            // Missing in the cloud: removed elsewhere only when its row was ever there.
            const bool removed = completedBefore && share.mirrored();
            bool sent = false;
            try {
                // Delete and upload share one task variable, so a single catch handles the failure
                // of both.
                Task<void> step = removed ? storage.deleteLocalReceivedShare(share.id())
                                          : uploadReceivedShare(share);
                co_await step;
                // True only if a row should now exist. After a delete it stays false, because
                // marking the record would save it back into local storage.
                sent = !removed;
            } catch (...) {
                // As for owned shares: a copy not yet sent keeps the pass from completing.
                if (removed || hasCode(std::current_exception(), "DUPLICATE_SHARE"))
                    sent = !removed;
                else
                    unsent = true;
            }
            // Done after the handler because marking awaits, which a catch block does not permit.
            if (sent) {
                Task<void> marking = markMirrored(share);
                co_await marking;
            }
        }
        Task<void> bringing = bringDownMissing(
            rows, localShareIdsOf(local),
            [remote](const QString& id) { return remote->fetchReceivedShare(id); },
            [this](CloudReceivedShare row) { return downloadReceivedShare(std::move(row)); });
        co_await bringing;
        if (!unsent)
            m_context.setLastReceivedShareSync(DateTime::now());
    } catch (...) {
    }
}

Task<void> SyncShareHandler::uploadReceivedShare(ReceivedShare share)
{
    if (!share.encryptedShareKey() || !share.shareKeyNonce())
        co_return;
    // The row's id is the local id without its prefix, and downloadReceivedShare adds the prefix
    // back; both conversions must change together. A missing user throws while the row is being
    // built, before anything is sent.
    CloudReceivedShare row {
        .id = IdUtils::stripReceivedSharePrefix(share.id()),
        .userId = requireUser(m_context),
        .shareId = share.shareId(),
        .encryptedShareKey = *share.encryptedShareKey(),
        .shareKeyNonce = *share.shareKeyNonce(),
        .cachedStrategyId = share.cachedStrategyId(),
        .lastKnownChecksum = share.lastKnownChecksum(),
        .lastSyncedAt = share.lastUpdateCheck(),
        .importType = QStringLiteral("authenticated"),
        .importedAt = share.receivedAt(),
        .createdAt = DateTime::now(),
        .encryptionVersion = 1,
    };
    Task<void> inserting = m_context.services().receivedShares->uploadReceivedShare(std::move(row));
    co_await inserting;
}

// The play has to be in place first, because the saved record names it. A play already stored
// under the row's cached id is used; otherwise one is rebuilt under a fresh id. The record
// therefore takes its id and name from `copy`, not from the row. A throw leaves no record, so the
// next pass tries the row again.
Task<void> SyncShareHandler::downloadReceivedShare(CloudReceivedShare row)
{
    Task<std::optional<Strategy>> looking
        = m_context.storage().getLocalStrategy(row.cachedStrategyId);
    std::optional<Strategy> copy = co_await looking;
    if (!copy) {
        Task<Strategy> rebuilding = rebuildReceivedCopy(row);
        copy = co_await rebuilding;
    }
    Task<void> saving = m_context.storage().saveLocalReceivedShare(ReceivedShare({
        .id = IdUtils::addReceivedSharePrefix(row.id),
        .shareId = row.shareId,
        .encryptedShareKey = row.encryptedShareKey,
        .shareKeyNonce = row.shareKeyNonce,
        .cachedStrategyId = copy->id(),
        .lastKnownChecksum = row.lastKnownChecksum,
        .originalName = copy->name(),
        .receivedAt = row.importedAt,
        .lastUpdateCheck = row.lastSyncedAt,
        .isLiveUpdating = true,
        .ownerDisplayName = std::nullopt,
        .hasUpdateAvailable = false,
    }));
    co_await saving;
}

Task<Strategy> SyncShareHandler::rebuildReceivedCopy(CloudReceivedShare row)
{
    // The service comes from a lookup function that may itself be unset; an unset lookup and a
    // null answer end in the same error.
    const auto& lookup = m_context.services().cloudShares;
    const std::shared_ptr<CloudShareService> shares = lookup ? lookup() : nullptr;
    const std::shared_ptr<CryptoService> crypto = m_context.cryptoService();
    if (!shares)
        throw StateError(QStringLiteral("No share service to retrieve shared plays"));
    // Checked before the key is opened, since `crypto` is needed to wipe it.
    if (!m_encoding || !crypto)
        throw StateError(QStringLiteral("No encoding helper to open share keys"));
    Task<QByteArray> opening
        = m_encoding->decryptShareKey(row.encryptedShareKey, row.shareKeyNonce);
    QByteArray key = co_await std::move(opening);
    // The retrieval takes the key as Base64 text, so the raw bytes are wiped as soon as that form
    // exists.
    QByteArray linkKey = key.toBase64();
    crypto->secureWipe(key);
    RetrievedShareData retrieved;
    {
        // The braces end the life of the key copies before the play is built and saved.
        // `retrieved` is declared outside them so that it survives the wiping.
        const KeyCopies wiping { *crypto, linkKey, QString::fromLatin1(linkKey) };
        Task<RetrievedShareData> retrieving
            = shares->retrieveShare(row.shareId, wiping.text, false);
        retrieved = co_await retrieving;
    }
    // Every call makes a new id, so the caller must record the id of the returned copy to find
    // this play again.
    Strategy copy = receivedCopyOf(retrieved.strategy, row.shareId);
    Task<void> saving = m_context.storage().saveLocalStrategy(copy);
    co_await saving;
    co_return copy;
}

// ---- queued operations ----

Task<void> SyncShareHandler::processReceivedShareSyncOperation(SyncOperation operation)
{
    // Removals alone go through here; an operation of another type finishes without effect, as
    // uploads are made by the sync pass.
    if (operation.type != SyncOperationType::remove)
        co_return;
    const std::shared_ptr<RemoteReceivedShareRepository> remote
        = m_context.services().receivedShares;
    if (!remote)
        throw StateError(QStringLiteral("No received share repository"));
    std::exception_ptr failure;
    try {
        Task<void> deleting
            = remote->deleteReceivedShare(IdUtils::stripReceivedSharePrefix(operation.entityId));
        co_await deleting;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString text = textOf(failure);
    // A row that is already gone is what a removal wants, so these texts count as success. The
    // match is on wording and case: an error saying "Not Found" would be thrown on.
    if (text.contains(QLatin1String("not found")) || text.contains(QLatin1String("0 rows")))
        co_return;
    // Passes on the original exception with its type, so the caller can still tell failures apart.
    std::rethrow_exception(failure);
}

} // namespace velmora
