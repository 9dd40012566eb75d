// The play handler's folder work: the play-folder phase, its transfers and queued operations,
// and the repair of orphaned folders of both kinds.

#include "data/services/sync/sync_handlers.h"

#include "data/models/id_utils.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/services/sharing/group_binary_encoder.h"
#include "data/services/sync/group_sync_phase.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_reidentifier.h"

#include <QSet>

namespace velmora {

namespace {

const QString kGroupPrefix = QStringLiteral("strategygroup_");

QString cloudGroupId(const QString& id)
{
    return id.startsWith(kGroupPrefix) ? id.mid(kGroupPrefix.size()) : id;
}

// Moves each folder whose parent is not among `folders` to the root, one version up, saves it
// and queues its update. Stops at the first failure.
template<typename Group>
Task<void> repairKind(std::vector<Group> folders, SyncEntityType kind,
    const std::function<Task<void>(Group)>& save, OfflineQueueService& queue)
{
    QSet<QString> ids;
    for (const Group& folder : folders)
        ids.insert(folder.id());
    for (const Group& folder : folders) {
        const std::optional<QString>& parent = folder.parentGroupId();
        if (!parent || parent->isEmpty() || ids.contains(*parent))
            continue;
        typename Group::Changes changes;
        changes.parentGroupId = CopyArg<QString>::clear();
        changes.modifiedAt = DateTime::now();
        changes.version = folder.version() + 1;
        const Group moved = folder.copyWith(changes);
        Task<void> saving = save(moved);
        co_await saving;
        Task<void> queueing = queue.enqueue(
            SyncOperation::create(moved.id(), kind, SyncOperationType::update, moved.version()));
        co_await queueing;
    }
}

} // namespace

GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>& SyncStrategyHandler::groupPhase()
{
    if (m_groupPhase)
        return *m_groupPhase;
    SyncEngineContext& context = m_context;
    const SyncEngineContext::Storage& storage = context.storage();
    GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>::Config config;
    config.prefix = kGroupPrefix;
    config.loadLocal = storage.getLocalStrategyGroups;
    config.fetchRemoteSince = [&context](QString userId, std::optional<DateTime> since) {
        return context.services().strategyGroups->fetchMetadataSince(userId, since);
    };
    config.readCursor = [&context] { return context.getLastStrategyGroupSync(); };
    config.writeCursor
        = [&context](std::optional<DateTime> time) { context.setLastStrategyGroupSync(time); };
    config.upload = [this](StrategyGroup group) { return uploadStrategyGroup(std::move(group)); };
    config.reidentify = [&context](StrategyGroup group) -> Task<StrategyGroup> {
        SyncReidentifier reidentifier(context);
        Task<StrategyGroup> moving = reidentifier.strategyGroup(std::move(group));
        co_return co_await moving;
    };
    config.stampOwner = [&context](StrategyGroup group, QString owner) {
        StrategyGroup::Changes changes;
        changes.ownerUserId = owner;
        return context.storage().saveLocalStrategyGroup(group.copyWith(changes));
    };
    config.download = [this](QString id) { return downloadStrategyGroup(std::move(id)); };
    config.deleteLocal = storage.deleteLocalStrategyGroup;
    m_groupPhase = std::make_unique<GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>>(
        std::move(config));
    return *m_groupPhase;
}

Task<int64_t> SyncStrategyHandler::syncStrategyGroups()
{
    const std::optional<QString> user = m_context.currentUserId();
    if (!user)
        co_return 0;
    Task<GroupPhaseResult> running = groupPhase().run(*user);
    const GroupPhaseResult result = co_await running;
    m_context.foreignCount += result.foreign;
    co_return result.failed;
}

Task<void> SyncStrategyHandler::uploadStrategyGroup(StrategyGroup group)
{
    const SyncEngineContext::Storage& storage = m_context.storage();
    if (!IdUtils::isValidStrategyGroupId(group.id())) {
        const QString oldId = group.id();
        StrategyGroup::Changes changes;
        changes.id = IdUtils::migrateStrategyGroupId(oldId);
        group = group.copyWith(changes);
        // The new record first: a failure between the two steps leaves a copy, never nothing.
        try {
            Task<void> saving = storage.saveLocalStrategyGroup(group);
            co_await saving;
            Task<void> deleting = storage.deleteLocalStrategyGroup(oldId);
            co_await deleting;
        } catch (...) {
        }
    }
    const QByteArray payload = GroupBinaryEncoder().encodeStrategyGroup(group);
    Task<EncryptedRowFields> sealing = m_encoding->seal(payload);
    EncryptedStrategyGroupData record;
    static_cast<EncryptedRowFields&>(record) = co_await sealing;
    Task<QString> device = m_context.getDeviceId();
    const QString deviceId = co_await device;
    std::optional<QString> parent;
    if (group.parentGroupId() && !group.parentGroupId()->isEmpty())
        parent = cloudGroupId(*group.parentGroupId());
    record.id = cloudGroupId(group.id());
    record.version = group.version();
    record.lastModifiedByDevice = deviceId;
    record.lastModifiedAt = group.modifiedAt().value_or(group.createdAt());
    record.groupId = parent;
    record.createdAt = group.createdAt();
    Task<QString> writing
        = m_context.services().strategyGroups->updateStrategyGroup(record, parent);
    const QString stored = co_await writing;
    StrategyGroup::Changes stamps;
    stamps.checksum = stored;
    stamps.lastModifiedByDevice = deviceId;
    if (const std::optional<QString> user = m_context.currentUserId())
        stamps.ownerUserId = *user;
    Task<void> saving = storage.saveLocalStrategyGroup(group.copyWith(stamps));
    co_await saving;
}

Task<void> SyncStrategyHandler::downloadStrategyGroup(QString groupId)
{
    const QString cloudId = cloudGroupId(groupId);
    Task<std::optional<EncryptedStrategyGroupData>> fetching
        = m_context.services().strategyGroups->fetchStrategyGroup(cloudId);
    const std::optional<EncryptedStrategyGroupData> row = co_await fetching;
    if (!row)
        co_return;
    Task<QByteArray> opening = m_encoding->open(*row);
    const QByteArray payload = co_await opening;
    const StrategyGroup decoded = GroupBinaryEncoder().decodeStrategyGroup(payload, row->id,
        row->parentGroupId(), row->createdAt.value_or(row->lastModifiedAt), row->lastModifiedAt);
    StrategyGroup::Changes stamps;
    stamps.id = kGroupPrefix + cloudGroupId(decoded.id());
    stamps.version = row->version;
    const std::optional<QString>& parent = decoded.parentGroupId();
    if (parent && !parent->isEmpty())
        stamps.parentGroupId = kGroupPrefix + cloudGroupId(*parent);
    else
        stamps.parentGroupId = CopyArg<QString>::clear();
    stamps.checksum = row->checksum;
    stamps.lastModifiedByDevice = row->lastModifiedByDevice;
    if (const std::optional<QString> user = m_context.currentUserId())
        stamps.ownerUserId = *user;
    Task<void> saving = m_context.storage().saveLocalStrategyGroup(decoded.copyWith(stamps));
    co_await saving;
}

Task<void> SyncStrategyHandler::processStrategyGroupSyncOperation(SyncOperation operation)
{
    RemoteStrategyGroupRepository& remote = *m_context.services().strategyGroups;
    const QString cloudId = cloudGroupId(operation.entityId);
    switch (operation.type) {
    case SyncOperationType::create:
    case SyncOperationType::update: {
        Task<std::optional<StrategyGroup>> reading
            = m_context.storage().getLocalStrategyGroup(operation.entityId);
        const std::optional<StrategyGroup> folder = co_await reading;
        if (!folder)
            co_return;
        // A newer local version has its own queued update.
        if (operation.type == SyncOperationType::update && operation.version < folder->version())
            co_return;
        Task<void> uploading = uploadStrategyGroup(*folder);
        co_await uploading;
        co_return;
    }
    case SyncOperationType::remove: {
        Task<QString> device = m_context.getDeviceId();
        const QString deviceId = co_await device;
        Task<void> deleting = remote.softDelete(cloudId, deviceId);
        co_await deleting;
        co_return;
    }
    case SyncOperationType::restore: {
        Task<void> restoring = remote.restoreStrategyGroup(cloudId);
        co_await restoring;
        co_return;
    }
    case SyncOperationType::permanentDelete:
        try {
            Task<void> deleting = remote.hardDelete(cloudId);
            co_await deleting;
        } catch (...) {
        }
        co_return;
    }
}

Task<void> SyncStrategyHandler::repairOrphanedGroups()
{
    const SyncEngineContext::Storage& storage = m_context.storage();
    // Without a queue a moved folder's update could never be sent: leave the folders as they are.
    if (!m_context.services().offlineQueue)
        co_return;
    OfflineQueueService& queue = *m_context.services().offlineQueue;
    try {
        Task<std::vector<TemplateGroup>> readingTemplates = storage.getLocalTemplateGroups();
        std::vector<TemplateGroup> templateFolders = co_await readingTemplates;
        Task<void> templates = repairKind<TemplateGroup>(std::move(templateFolders),
            SyncEntityType::templateGroup, storage.saveLocalTemplateGroup, queue);
        co_await templates;
        Task<std::vector<StrategyGroup>> readingPlays = storage.getLocalStrategyGroups();
        std::vector<StrategyGroup> playFolders = co_await readingPlays;
        Task<void> plays = repairKind<StrategyGroup>(std::move(playFolders),
            SyncEntityType::strategyGroup, storage.saveLocalStrategyGroup, queue);
        co_await plays;
    } catch (...) {
        // Folders not reached stay as they were; the next repair finds them again.
    }
}

} // namespace velmora
