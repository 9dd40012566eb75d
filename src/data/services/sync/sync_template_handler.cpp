/*
 * Keeps the user's templates and template folders in step with the cloud. The startup pass syncs
 * folders first, pairs local templates with fetched rows, derives a state for each pair and acts
 * on it; a queued operation makes one change through the same upload. Local ids carry a prefix
 * while the repository is addressed by the bare id, so ids are stripped on the way out and for
 * matching, and prefixed on the way in. Upload and download both finish by saving the local record
 * with the row's checksum and device, and the next comparison relies on these stamps. Folder
 * records go through the shared phase and transfer code, after which the folders' child lists are
 * repaired.
 */
#include "data/services/sync/sync_template_handler.h"

#include "data/models/id_utils.h"
#include "data/models/record_owner.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/repositories/remote/remote_template_repository.h"
#include "data/services/sharing/group_binary_encoder.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "data/services/sync/group_sync_phase.h"
#include "data/services/sync/internal/folder_phase.h"
#include "data/services/sync/internal/folder_transfer.h"
#include "data/services/sync/internal/sync_item_rules.h"
#include "data/services/sync/sync_cursor.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_failures.h"
#include "data/services/sync/sync_reidentifier.h"

#include "core/errors/network_exceptions.h"
#include "core/json.h"

#include <QHash>
#include <QSet>

#include <chrono>

namespace velmora {

namespace {

// The two prefixes cannot be mistaken for each other: "templategroup_" has a "g" where "template_"
// has its underscore, so stripping the template prefix leaves a folder id whole.
const QString kTemplatePrefix = QStringLiteral("template_");
const QString kTemplateGroupPrefix = QStringLiteral("templategroup_");

// The template side of the table the play folders use. The entries are pointers to members and
// bind to no context until the phase is configured.
const folder_phase::Kind<TemplateGroup, RemoteTemplateGroupMetadata, RemoteTemplateGroupRepository>
    kTemplateFolders {
        .loadLocal = &SyncEngineContext::Storage::getLocalTemplateGroups,
        .save = &SyncEngineContext::Storage::saveLocalTemplateGroup,
        .removeLocal = &SyncEngineContext::Storage::deleteLocalTemplateGroup,
        .remote = &SyncEngineContext::Services::templateGroups,
        .cursor = &SyncEngineContext::getLastTemplateGroupSync,
        .setCursor = &SyncEngineContext::setLastTemplateGroupSync,
        .reidentify = &SyncReidentifier::templateGroup,
    };

// "template_ab" becomes "ab", and a bare "ab" passes unchanged, so callers need not know which
// form they hold.
QString stripped(const QString& id, const QString& prefix)
{
    return id.startsWith(prefix) ? id.mid(prefix.size()) : id;
}

// An unset text and an empty one mean the same here: no owner, no checksum, no folder.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The order of the tests is the rule: a deletion in the cloud wins over everything, then a local
// one, then the higher version, and checksums are compared only between equal versions.
StrategySyncState determineTemplateState(const std::optional<Strategy>& local,
    const std::optional<RemoteTemplateMetadata>& remote, const std::optional<QString>& userId,
    bool fullSync)
{
    if (remote && !local)
        return remote->deletedAt ? StrategySyncState::deletedCloud : StrategySyncState::cloudOnly;
    if (remote) {
        if (remote->deletedAt)
            return StrategySyncState::deletedCloud;
        // A template trashed here while its row is live counts as behind, whatever the versions
        // say.
        if (local->deletedAt())
            return StrategySyncState::cloudAhead;
        // Local 5 against cloud 3 is uploaded, 3 against 5 is downloaded.
        if (local->version() != remote->version)
            return local->version() > remote->version ? StrategySyncState::localAhead
                                                      : StrategySyncState::cloudAhead;
        // Equal versions with different checksums were changed on both sides. Without a local
        // checksum there is nothing to hold against the row, and the pair passes as synced.
        if (hasText(local->checksum()) && *local->checksum() != remote->checksum)
            return StrategySyncState::conflict;
        return StrategySyncState::synced;
    }
    // From here there is no row. A template already in the trash has nothing to send.
    if (!local || local->deletedAt())
        return StrategySyncState::synced;
    // Uploads and downloads leave a checksum behind, so a record without one was never stamped by
    // either and still has to be sent.
    if (!hasText(local->checksum()))
        return StrategySyncState::localOnly;
    // Only a full listing tells that a row is missing; a delta leaves out rows that did not
    // change. Then a stamped template of another owner is foreign, while the user's own stays as
    // it is.
    if (fullSync && local->ownerUserId() != userId)
        return StrategySyncState::foreign;
    return StrategySyncState::synced;
}

// The template under a valid id, with where it came from in its metadata.
Strategy migrated(const Strategy& item)
{
    // Writing by key needs a JSON object, so any other metadata is replaced by an empty one.
    Json metadata = item.metadata().json().is_object() ? item.metadata().json() : Json::object();
    metadata["originalId"] = item.id().toStdString();
    metadata["migratedAt"] = DateTime::now().toIso8601().toStdString();
    Strategy::Changes changes;
    changes.id = IdUtils::migrateTemplateId(item.id());
    changes.metadata = JsonMap(std::move(metadata));
    return item.copyWith(changes);
}

// Made for one transfer from what the context holds at the time. The repository is borrowed as a
// raw pointer, so the services must stay in place until that transfer ends.
folder_transfer::Kind<TemplateGroup, RemoteTemplateGroupMetadata, EncryptedTemplateGroupData>
templateFolders(SyncEngineContext& context)
{
    const SyncEngineContext::Storage& storage = context.storage();
    return { .prefix = kTemplateGroupPrefix,
        .remote = context.services().templateGroups.get(),
        .get = storage.getLocalTemplateGroup,
        .save = storage.saveLocalTemplateGroup,
        .remove = storage.deleteLocalTemplateGroup,
        .isValidId = &IdUtils::isValidTemplateGroupId,
        .migrateId = &IdUtils::migrateTemplateGroupId,
        .encode =
            [](const TemplateGroup& group) {
                return GroupBinaryEncoder().encodeTemplateGroup(group);
            },
        .decode =
            [](const QByteArray& payload, const EncryptedTemplateGroupData& row) {
                // The row's columns supply the parent and the times. A row without a creation time
                // gets the time of its last change.
                return GroupBinaryEncoder().decodeTemplateGroup(payload, row.id,
                    row.parentGroupId(), row.createdAt.value_or(row.lastModifiedAt),
                    row.lastModifiedAt);
            } };
}

// Fills the sealed columns of a row from a payload sealed on this thread.
Task<EncryptedRowFields> sealed(const SyncEncodingHelper& encoding, QByteArray payload)
{
    Task<EncryptedRowFields> sealing = encoding.seal(std::move(payload));
    co_return co_await sealing;
}

} // namespace

// The context is held by reference and must outlive the handler. The encoding helper may be null:
// folder work and the transfers of templates then throw a StateError before they read or write
// anything.
SyncTemplateHandler::SyncTemplateHandler(
    SyncEngineContext& context, std::shared_ptr<SyncEncodingHelper> encoding)
    : m_context(context)
    , m_encoding(std::move(encoding))
{
}

SyncTemplateHandler::~SyncTemplateHandler() = default;

// Pairs both sides by bare id and gives one result per id: local templates in their given order,
// then rows without a local partner. Local a and b with cloud b and c give a, b, c.
std::vector<TemplateComparisonResult> SyncTemplateHandler::compareTemplates(
    const std::vector<Strategy>& local, const std::vector<RemoteTemplateMetadata>& remote,
    bool fullSync, const std::optional<QString>& userId)
{
    QHash<QString, Strategy> locals;
    QStringList order;
    for (const Strategy& item : local) {
        const QString key = stripped(item.id(), kTemplatePrefix);
        // Two records can share a key, such as "template_a" and "a". The first fixes the place in
        // the order, the last one is the record compared.
        if (!locals.contains(key))
            order.push_back(key);
        locals.insert(key, item);
    }
    QHash<QString, RemoteTemplateMetadata> rows;
    QStringList remoteOrder;
    for (const RemoteTemplateMetadata& row : remote) {
        const QString key = stripped(row.id, kTemplatePrefix);
        if (!rows.contains(key))
            remoteOrder.push_back(key);
        rows.insert(key, row);
    }
    // Rows with a local partner already have their place, so only the rest are added.
    for (const QString& key : remoteOrder)
        if (!locals.contains(key))
            order.push_back(key);
    std::vector<TemplateComparisonResult> results;
    for (const QString& key : order) {
        TemplateComparisonResult r;
        if (const auto it = locals.constFind(key); it != locals.cend())
            r.local = *it;
        if (const auto it = rows.constFind(key); it != rows.cend())
            r.remote = *it;
        // Every key came from one of the two maps, so a result has at least one side. The pass
        // relies on this when it reads the local id of a result without a row.
        r.state = determineTemplateState(r.local, r.remote, userId, fullSync);
        results.push_back(std::move(r));
    }
    return results;
}

// Follows the same course as the play pass but publishes no status: the outcome is in the returned
// result and the foreign count in the context.
Task<SyncResult> SyncTemplateHandler::performTemplateStartupSync()
{
    SyncEngineContext& c = m_context;
    const std::optional<QString> signedIn = c.currentUserId();
    if (!signedIn)
        co_return SyncResult::failure(QStringLiteral("Not authenticated"));
    const QString userId = *signedIn;
    // Done before the cursor and the records are read, and also when the device then proves to be
    // offline.
    Task<void> settling = c.settleAccountChange(userId);
    co_await settling;
    const SyncEngineContext::Services& services = c.services();
    if (!services.isOnline || !services.isOnline())
        co_return SyncResult::failure(QStringLiteral("Device offline"));
    if (!c.isDekAvailable())
        co_return SyncResult::failure(QStringLiteral("Encryption not ready"));
    const auto started = std::chrono::steady_clock::now();
    std::exception_ptr guardFailure;
    try {
        // Folders come first because an upload looks its folder up in local storage: a template
        // whose folder had not come down yet would be moved to the root.
        Task<int64_t> folders = syncTemplateGroups();
        const int64_t folderFailures = co_await folders;

        Task<std::vector<Strategy>> listing = c.storage().getLocalTemplates();
        const std::vector<Strategy> all = co_await listing;
        std::vector<Strategy> visible;
        QSet<QString> hidden;
        QSet<QString> foreign;
        for (const Strategy& item : all) {
            // Copies received through a share are carried by the share handler.
            if (sync_items::isReceivedShare(item))
                continue;
            const std::optional<QString>& owner = item.ownerUserId();
            // These are full local ids, as the loop below removes them by local id, whereas
            // `hidden` holds bare ids to be matched with rows.
            if (hasText(owner) && *owner != userId)
                foreign.insert(item.id());
            // The other-account mark does not shut a template out for good: it is compared again
            // on each pass and claimed if a row for it appears.
            if (RecordOwner::isVisibleTo(owner, userId) || owner == sync_items::kAnotherAccount)
                visible.push_back(item);
            else
                hidden.insert(stripped(item.id(), kTemplatePrefix));
        }
        std::optional<DateTime> cursor = c.getLastTemplateSync();
        // Without a visible template a delta would bring just the recent changes and miss the
        // older ones, so the whole list is fetched.
        if (visible.empty())
            cursor.reset();
        const bool full = !cursor;
        Task<std::vector<RemoteTemplateMetadata>> fetching
            = services.templates->fetchMetadataSince(userId, SyncCursor::queryBound(cursor));
        const std::vector<RemoteTemplateMetadata> fetched = co_await fetching;
        std::vector<RemoteTemplateMetadata> remote;
        std::vector<std::optional<DateTime>> updateTimes;
        for (const RemoteTemplateMetadata& row : fetched) {
            // Hidden rows give their time too, so the cursor covers the listing as fetched.
            updateTimes.push_back(row.updatedAt);
            // A row whose local record is hidden must not reach the comparison, where it would
            // look new and be downloaded over that record.
            if (!hidden.contains(stripped(row.id, kTemplatePrefix)))
                remote.push_back(row);
        }
        const std::vector<TemplateComparisonResult> results
            = compareTemplates(visible, remote, full, userId);

        int64_t uploaded = 0, downloaded = 0, deleted = 0, failures = 0;
        for (const TemplateComparisonResult& r : results) {
            const QString remoteId = r.remote ? stripped(r.remote->id, kTemplatePrefix)
                                              : stripped(r.local->id(), kTemplatePrefix);
            bool conflicted = false;
            bool failed = false;
            try {
                switch (r.state) {
                case StrategySyncState::synced:
                    // The user's cloud lists this template, so it is the user's: the owner is
                    // corrected without a transfer, and it no longer counts as foreign.
                    if (r.remote && r.local && r.local->ownerUserId() != userId) {
                        Task<void> saving = c.storage().saveLocalTemplate(
                            sync_items::withOwner(*r.local, userId));
                        co_await saving;
                        foreign.remove(r.local->id());
                    }
                    break;
                case StrategySyncState::localAhead:
                case StrategySyncState::localOnly: {
                    // Taken off first, so a failed upload is not counted as foreign as well.
                    foreign.remove(r.local->id());
                    Task<void> uploading = uploadTemplate(*r.local);
                    co_await uploading;
                    ++uploaded;
                    break;
                }
                case StrategySyncState::cloudAhead:
                case StrategySyncState::cloudOnly: {
                    // A cloud-only result has no local side to take off the list.
                    if (r.local)
                        foreign.remove(r.local->id());
                    Task<std::optional<Strategy>> downloading = downloadTemplate(remoteId);
                    co_await downloading;
                    ++downloaded;
                    break;
                }
                case StrategySyncState::conflict:
                    // Left for a later change on either side: templates have no conflict list.
                    break;
                case StrategySyncState::deletedCloud: {
                    const DateTime deletedAt = r.remote->deletedAt.value_or(DateTime::now());
                    // Looked up under the prefixed id, the form that downloads save under.
                    Task<std::optional<Strategy>> reading
                        = c.storage().getLocalTemplate(kTemplatePrefix + remoteId);
                    std::optional<Strategy> stored = co_await reading;
                    if (!stored) {
                        try {
                            // A template deleted elsewhere before it ever came here is fetched so
                            // that it shows in the trash. If that fails the deletion still counts
                            // and is still announced.
                            Task<std::optional<Strategy>> downloading = downloadTemplate(remoteId);
                            stored = co_await downloading;
                        } catch (...) {
                        }
                    }
                    if (stored) {
                        // The download sets no deletion time, so the row's own time is put on
                        // afterwards and the record saved once more.
                        Strategy::Changes trash;
                        trash.deletedAt = deletedAt;
                        Task<void> saving = c.storage().saveLocalTemplate(stored->copyWith(trash));
                        co_await saving;
                    }
                    if (c.onItemEvent)
                        c.onItemEvent({ .type = SyncItemEventType::deleted,
                            .entityType = SyncEntityType::templateItem,
                            .id = kTemplatePrefix + remoteId,
                            .userRole = r.local ? resolveUserRole(r.local->metadata())
                                                : QStringLiteral("coach") });
                    ++deleted;
                    break;
                }
                case StrategySyncState::foreign:
                    // Marked once, so that later passes recognise it by its owner. An owner that
                    // is already named stays.
                    if (!hasText(r.local->ownerUserId())) {
                        Task<void> saving = c.storage().saveLocalTemplate(
                            sync_items::withOwner(*r.local, sync_items::kAnotherAccount));
                        co_await saving;
                    }
                    foreign.insert(r.local->id());
                    break;
                case StrategySyncState::deletedLocal:
                    break;
                }
            } catch (const SyncConflictException&) {
                // Just noted, because a handler cannot co_await and the re-read below has to.
                conflicted = true;
            } catch (...) {
                failed = true;
            }
            if (conflicted) {
                // The cloud moved on meanwhile: only a failing re-read counts the item.
                try {
                    Task<std::optional<RemoteTemplateMetadata>> rereading
                        = services.templates->fetchMetadata(remoteId);
                    co_await rereading;
                } catch (...) {
                    failed = true;
                }
            }
            if (failed)
                ++failures;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
        // Added to what the folder phase has already counted in the context.
        c.foreignCount += foreign.size();
        const SyncResult result = SyncResult::completed(
            uploaded, downloaded, deleted, folderFailures + failures, elapsed);
        // Folder failures count in the result but not here, because folders have a cursor of their
        // own. A full fetch passes no earlier position.
        const std::optional<DateTime> next
            = SyncCursor::advance(full ? std::nullopt : cursor, failures, updateTimes);
        if (next)
            c.setLastTemplateSync(next);
        c.setStoredUserId(userId);
        co_return result;
    } catch (...) {
        guardFailure = std::current_exception();
    }
    // Reached when something outside the items failed, such as the listing or the fetch. The
    // cursor has not been moved, so the next pass starts from the same point.
    co_return SyncResult::failure(syncFailureText(guardFailure, true));
}

// Sends the template and, if its id is taken in the cloud, gives it a new one and sends it once
// more. A second refusal goes to the caller, so there is no endless renaming.
Task<void> SyncTemplateHandler::uploadTemplate(Strategy item)
{
    bool taken = false;
    try {
        // Passed as a copy: the original is still needed to move the template to a new id.
        Task<void> sending = uploadTemplateOnce(item);
        co_await sending;
    } catch (const SyncIdentityTakenException&) {
        // The retry awaits, which a handler may not do, so the refusal is carried out in a flag.
        taken = true;
    }
    if (!taken)
        co_return;
    SyncReidentifier reidentifier(m_context);
    Task<Strategy> moving = reidentifier.templateItem(item);
    const Strategy moved = co_await moving;
    Task<void> resending = uploadTemplateOnce(moved);
    co_await resending;
}

Task<void> SyncTemplateHandler::uploadTemplateOnce(Strategy item)
{
    if (!m_encoding)
        throw StateError(QStringLiteral("No encoding helper for templates"));
    const SyncEngineContext::Storage& storage = m_context.storage();
    // An unusable id is replaced before the cloud id and the payload are made, so both carry the
    // new one. If the local swap fails the upload still goes on, and the last save stores the
    // record under its new id.
    if (!IdUtils::isValidTemplateId(item.id())) {
        const QString oldId = item.id();
        item = migrated(item);
        // The new record first: a failure between the two steps leaves a copy, never nothing.
        try {
            Task<void> saving = storage.saveLocalTemplate(item);
            co_await saving;
            Task<void> deleting = storage.deleteLocalTemplate(oldId);
            co_await deleting;
        } catch (...) {
        }
    }
    // Taken from the item after any migration; taken earlier it would address the old id.
    const QString remoteId = stripped(item.id(), kTemplatePrefix);
    // The payload may still name a folder that is dropped below. That does no harm, because a
    // download takes the folder from the row's column.
    QByteArray payload = StrategyEncoderService().encodeStrategyForCloudSync(item);
    Task<EncryptedRowFields> sealing = sealed(*m_encoding, std::move(payload));
    EncryptedTemplateData record;
    // Assigning through the base fills just the sealed columns; the plain ones are set below,
    // before the write.
    static_cast<EncryptedRowFields&>(record) = co_await sealing;

    std::optional<QString> folderId;
    // Only a folder that exists here is named in the row. A template pointing at a missing one is
    // moved to the root and saved at the same version, since this upload already carries the
    // change.
    if (hasText(item.groupId())) {
        Task<std::optional<TemplateGroup>> finding = storage.getLocalTemplateGroup(*item.groupId());
        const std::optional<TemplateGroup> folder = co_await finding;
        if (folder) {
            folderId = stripped(*item.groupId(), kTemplateGroupPrefix);
        } else {
            Strategy::Changes root;
            root.groupId = CopyArg<QString>::clear();
            item = item.copyWith(root);
            Task<void> saving = storage.saveLocalTemplate(item);
            co_await saving;
        }
    }
    Task<QString> device = m_context.getDeviceId();
    const QString deviceId = co_await device;
    record.id = remoteId;
    record.version = item.version();
    record.lastModifiedByDevice = deviceId;
    // A template that was never edited has no modification time and counts as changed when it was
    // created.
    record.lastModifiedAt = item.modifiedAt().value_or(item.createdAt());
    record.createdAt = item.createdAt();
    record.groupId = folderId;
    // The repository returns the checksum of what it stored. It is kept as the local stamp, so a
    // later difference at the same version shows up as a conflict.
    Task<QString> writing = m_context.services().templates->updateTemplate(record, folderId);
    const QString stored = co_await writing;
    Strategy::Changes stamps;
    stamps.checksum = stored;
    stamps.lastModifiedByDevice = deviceId;
    // If the user has signed out while the write was running, the owner stays as it was.
    if (const std::optional<QString> user = m_context.currentUserId())
        stamps.ownerUserId = *user;
    // Saved after the write has succeeded. If the write throws, the record keeps its old stamps
    // and the next comparison sees it as still to be sent.
    Task<void> saving = storage.saveLocalTemplate(item.copyWith(stamps));
    co_await saving;
}

// Takes the id with or without its prefix. Returns nothing when the row does not exist; otherwise
// the template is saved locally and handed back.
Task<std::optional<Strategy>> SyncTemplateHandler::downloadTemplate(QString templateId)
{
    if (!m_encoding)
        throw StateError(QStringLiteral("No encoding helper for templates"));
    Task<std::optional<EncryptedTemplateData>> fetching
        = m_context.services().templates->fetchTemplate(stripped(templateId, kTemplatePrefix));
    const std::optional<EncryptedTemplateData> row = co_await fetching;
    if (!row)
        co_return std::nullopt;
    Task<QByteArray> opening = m_encoding->open(*row);
    // A row that cannot be opened or decoded throws before the save, so the local record stays as
    // it was.
    const QByteArray payload = co_await opening;
    const Strategy decoded = StrategyEncoderService().decodeStrategyFromCloudSync(payload);
    Strategy::Changes stamps;
    // A payload may hold either form of the id: "ab" and "template_ab" are both stored as
    // "template_ab".
    stamps.id
        = decoded.id().startsWith(kTemplatePrefix) ? decoded.id() : kTemplatePrefix + decoded.id();
    // Version and checksum come from the row, not the payload, so the next comparison finds both
    // sides equal.
    stamps.version = row->version;
    stamps.checksum = row->checksum;
    stamps.lastModifiedByDevice = row->lastModifiedByDevice;
    stamps.modifiedAt = row->lastModifiedAt;
    // Stripped before it is prefixed, so "g1" and "templategroup_g1" both end as
    // "templategroup_g1" and the prefix is never doubled. A row without a folder clears whatever
    // folder the payload named.
    if (hasText(row->groupId))
        stamps.groupId = kTemplateGroupPrefix + stripped(*row->groupId, kTemplateGroupPrefix);
    else
        stamps.groupId = CopyArg<QString>::clear();
    if (const std::optional<QString> user = m_context.currentUserId())
        stamps.ownerUserId = *user;
    const Strategy item = decoded.copyWith(stamps);
    Task<void> saving = m_context.storage().saveLocalTemplate(item);
    co_await saving;
    co_return item;
}

// Carries out one queued operation. Nothing is caught here, so a failure reaches the caller.
Task<void> SyncTemplateHandler::processTemplateSyncOperation(SyncOperation operation)
{
    RemoteTemplateRepository& remote = *m_context.services().templates;
    const QString remoteId = stripped(operation.entityId, kTemplatePrefix);
    switch (operation.type) {
    case SyncOperationType::create:
    case SyncOperationType::update: {
        // The operation holds no content, so what is sent is the template as it is now. If it is
        // gone there is nothing left to send, and the operation counts as done.
        Task<std::optional<Strategy>> reading
            = m_context.storage().getLocalTemplate(operation.entityId);
        const std::optional<Strategy> item = co_await reading;
        if (!item)
            co_return;
        // A newer local version has its own queued update.
        if (operation.type == SyncOperationType::update && operation.version < item->version())
            co_return;
        Task<void> uploading = uploadTemplate(*item);
        co_await uploading;
        co_return;
    }
    // The row is marked and not removed, so that a restore can bring it back and other devices
    // learn of the deletion.
    case SyncOperationType::remove: {
        Task<QString> device = m_context.getDeviceId();
        const QString deviceId = co_await device;
        Task<void> deleting = remote.softDelete(remoteId, deviceId);
        co_await deleting;
        co_return;
    }
    case SyncOperationType::restore: {
        Task<void> restoring = remote.restoreTemplate(remoteId);
        co_await restoring;
        co_return;
    }
    case SyncOperationType::permanentDelete: {
        // A failure stays queued and shown: a row left in the cloud would come back.
        Task<void> deleting = remote.hardDelete(remoteId);
        co_await deleting;
        co_return;
    }
    }
}

// Made at first use and kept with the handler, whose `this` the callbacks hold: the phase must not
// live longer than the handler.
GroupSyncPhase<TemplateGroup, RemoteTemplateGroupMetadata>& SyncTemplateHandler::groupPhase()
{
    if (m_groupPhase)
        return *m_groupPhase;
    auto config = folder_phase::configFor(
        m_context, kTemplateFolders, kTemplateGroupPrefix,
        [this](TemplateGroup group) { return uploadTemplateGroup(std::move(group)); },
        [this](QString id) { return downloadTemplateGroup(std::move(id)); });
    // Set before the configuration is moved into the phase. The child lists can be repaired only
    // once the phase has brought in and removed folders, since until then the set of ids is still
    // changing.
    config.afterPhase = [this] { return repairChildGroupIds(); };
    m_groupPhase = std::make_unique<GroupSyncPhase<TemplateGroup, RemoteTemplateGroupMetadata>>(
        std::move(config));
    return *m_groupPhase;
}

// Gives the number of folders that failed, which the pass adds to its result. Signed out, nothing
// runs and nothing has failed.
Task<int64_t> SyncTemplateHandler::syncTemplateGroups()
{
    const std::optional<QString> user = m_context.currentUserId();
    if (!user)
        co_return 0;
    Task<GroupPhaseResult> running = groupPhase().run(*user);
    const GroupPhaseResult result = co_await running;
    m_context.foreignCount += result.foreign;
    co_return result.failed;
}

Task<void> SyncTemplateHandler::uploadTemplateGroup(TemplateGroup group)
{
    // Tested before the helper is dereferenced below. The phase calls this for one folder at a
    // time.
    if (!m_encoding)
        throw StateError(QStringLiteral("No encoding helper for templates"));
    const auto kind = templateFolders(m_context);
    Task<void> uploading = folder_transfer::upload(kind, m_context, *m_encoding, std::move(group));
    co_await uploading;
}

Task<void> SyncTemplateHandler::downloadTemplateGroup(QString groupId)
{
    if (!m_encoding)
        throw StateError(QStringLiteral("No encoding helper for templates"));
    const auto kind = templateFolders(m_context);
    // The kind stays in this coroutine's frame, so it is still there when the transfer resumes
    // after a wait.
    Task<void> downloading
        = folder_transfer::download(kind, m_context, *m_encoding, std::move(groupId));
    co_await downloading;
}

Task<void> SyncTemplateHandler::processTemplateGroupSyncOperation(SyncOperation operation)
{
    // Asked for whatever the operation is, so even a deletion needs the helper.
    if (!m_encoding)
        throw StateError(QStringLiteral("No encoding helper for templates"));
    const auto kind = templateFolders(m_context);
    Task<void> processing
        = folder_transfer::process(kind, m_context, *m_encoding, std::move(operation));
    co_await processing;
}

// Rebuilds the child lists from the folders' parent ids. The parent id is what the folder rows
// carry, so the lists can fall behind when folders come down or go away.
Task<void> SyncTemplateHandler::repairChildGroupIds()
{
    try {
        Task<std::vector<TemplateGroup>> loading = m_context.storage().getLocalTemplateGroups();
        const std::vector<TemplateGroup> folders = co_await loading;
        if (folders.empty())
            co_return;
        QSet<QString> ids;
        for (const TemplateGroup& folder : folders)
            ids.insert(folder.id());
        QHash<QString, QStringList> children;
        for (const TemplateGroup& folder : folders) {
            const std::optional<QString>& parent = folder.parentGroupId();
            // A parent that does not exist here gets no list; this method leaves such a folder's
            // own parent id alone.
            if (hasText(parent) && ids.contains(*parent))
                children[*parent].push_back(folder.id());
        }
        for (const TemplateGroup& folder : folders) {
            const QStringList& listed = folder.childGroupIds();
            const QStringList actual = children.value(folder.id());
            bool stale = false;
            // A list is wrong in two ways: it names a folder that no longer exists, or it lacks
            // one that names this folder as its parent.
            for (const QString& id : listed)
                stale = stale || !ids.contains(id);
            bool unlisted = false;
            for (const QString& id : actual)
                unlisted = unlisted || !listed.contains(id);
            // Folders in order are not written again, so a repair with nothing to do costs just
            // the read.
            if (!stale && !unlisted)
                continue;
            QStringList repaired;
            // With a and x listed, x gone and b naming this folder as its parent, the result is a,
            // b. Listed children keep their order, new ones follow and duplicates fall away.
            for (const QString& id : listed + actual)
                if (ids.contains(id) && !repaired.contains(id))
                    repaired.push_back(id);
            TemplateGroup::Changes changes;
            changes.childGroupIds = repaired;
            // Saved at the same version and without a queued update: the list is derived from the
            // parents, so the repair is local and starts no new round of uploads.
            Task<void> saving
                = m_context.storage().saveLocalTemplateGroup(folder.copyWith(changes));
            co_await saving;
        }
    } catch (...) {
        // The next phase repairs what is left.
    }
}

} // namespace velmora
