// The play handler's folder work: the play-folder phase, its transfers and queued operations,
// and the repair of orphaned folders of both kinds.

#include "data/services/sync/sync_handlers.h"

#include "data/models/id_utils.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/services/sharing/group_binary_encoder.h"
#include "data/services/sync/group_sync_phase.h"
#include "data/services/sync/internal/folder_phase.h"
#include "data/services/sync/internal/folder_transfer.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_reidentifier.h"

#include <QSet>

namespace velmora {

namespace {

// Used by both the phase configuration and the transfer kind, which must agree on it: with two
// spellings a folder could be compared under one id and stored under another.
const QString kGroupPrefix = QStringLiteral("strategygroup_");

// Pointers to members, resolved against a context when used, so this constant holds no storage,
// service or account of its own. Every field must name the play-folder member: a template cursor
// put here would make the two phases move each other's position.
const folder_phase::Kind<StrategyGroup, RemoteStrategyGroupMetadata, RemoteStrategyGroupRepository>
    kPlayFolders {
        .loadLocal = &SyncEngineContext::Storage::getLocalStrategyGroups,
        .save = &SyncEngineContext::Storage::saveLocalStrategyGroup,
        .removeLocal = &SyncEngineContext::Storage::deleteLocalStrategyGroup,
        .remote = &SyncEngineContext::Services::strategyGroups,
        .cursor = &SyncEngineContext::getLastStrategyGroupSync,
        .setCursor = &SyncEngineContext::setLastStrategyGroupSync,
        .reidentify = &SyncReidentifier::strategyGroup,
    };

// Moves each folder whose parent is not among `folders` to the root, one version up, saves it
// and queues its update. Stops at the first failure.
template<typename Group>
Task<void> repairKind(std::vector<Group> folders, SyncEntityType kind,
    const std::function<Task<void>(Group)>& save, OfflineQueueService& queue)
{
    // All ids are gathered before the first move, so a parent is found wherever it stands in the
    // list.
    QSet<QString> ids;
    for (const Group& folder : folders)
        ids.insert(folder.id());
    for (const Group& folder : folders) {
        const std::optional<QString>& parent = folder.parentGroupId();
        // A null or empty parent already means the root. With A at the root, B under A and C under
        // an unlisted X, C alone is moved.
        if (!parent || parent->isEmpty() || ids.contains(*parent))
            continue;
        typename Group::Changes changes;
        changes.parentGroupId = CopyArg<QString>::clear();
        changes.modifiedAt = DateTime::now();
        // The saved folder and its queued update carry the same new version: 4 becomes 5 in both.
        changes.version = folder.version() + 1;
        const Group moved = folder.copyWith(changes);
        // Saved first, since the queued operation carries the id and version but not the folder's
        // content.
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
    // Built on first use and then kept. Its callbacks capture `this`, so the phase must not
    // outlive the handler that owns it.
    if (!m_groupPhase)
        m_groupPhase = std::make_unique<GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>>(
            folder_phase::configFor(
                m_context, kPlayFolders, kGroupPrefix,
                [this](StrategyGroup group) { return uploadStrategyGroup(std::move(group)); },
                [this](QString id) { return downloadStrategyGroup(std::move(id)); }));
    return *m_groupPhase;
}

Task<int64_t> SyncStrategyHandler::syncStrategyGroups()
{
    const std::optional<QString> user = m_context.currentUserId();
    if (!user)
        co_return 0;
    Task<GroupPhaseResult> running = groupPhase().run(*user);
    const GroupPhaseResult result = co_await running;
    // Added, not assigned: the template folder phase and both item passes add to the same count,
    // which the play pass publishes at its end.
    m_context.foreignCount += result.foreign;
    co_return result.failed;
}

namespace {

// Built anew per transfer, so it takes the storage functions and repository the context holds at
// that moment. The repository is a borrowed raw pointer: the services must stay in place until the
// transfer ends.
folder_transfer::Kind<StrategyGroup, RemoteStrategyGroupMetadata, EncryptedStrategyGroupData>
playFolders(SyncEngineContext& context)
{
    const SyncEngineContext::Storage& storage = context.storage();
    return { .prefix = kGroupPrefix,
        .remote = context.services().strategyGroups.get(),
        .get = storage.getLocalStrategyGroup,
        .save = storage.saveLocalStrategyGroup,
        .remove = storage.deleteLocalStrategyGroup,
        .isValidId = &IdUtils::isValidStrategyGroupId,
        .migrateId = &IdUtils::migrateStrategyGroupId,
        .encode =
            [](const StrategyGroup& group) {
                return GroupBinaryEncoder().encodeStrategyGroup(group);
            },
        .decode =
            [](const QByteArray& payload, const EncryptedStrategyGroupData& row) {
                // Parent and times are taken from the row's columns; a row without a creation time
                // gets its last change time instead.
                return GroupBinaryEncoder().decodeStrategyGroup(payload, row.id,
                    row.parentGroupId(), row.createdAt.value_or(row.lastModifiedAt),
                    row.lastModifiedAt);
            } };
}

} // namespace

Task<void> SyncStrategyHandler::uploadStrategyGroup(StrategyGroup group)
{
    // Kept in a named local so that it lives in this coroutine's frame until the awaited transfer
    // is done.
    const auto kind = playFolders(m_context);
    Task<void> uploading = folder_transfer::upload(kind, m_context, *m_encoding, std::move(group));
    co_await uploading;
}

Task<void> SyncStrategyHandler::downloadStrategyGroup(QString groupId)
{
    const auto kind = playFolders(m_context);
    Task<void> downloading
        = folder_transfer::download(kind, m_context, *m_encoding, std::move(groupId));
    co_await downloading;
}

Task<void> SyncStrategyHandler::processStrategyGroupSyncOperation(SyncOperation operation)
{
    const auto kind = playFolders(m_context);
    Task<void> processing
        = folder_transfer::process(kind, m_context, *m_encoding, std::move(operation));
    co_await processing;
}

Task<void> SyncStrategyHandler::repairOrphanedGroups()
{
    const SyncEngineContext::Storage& storage = m_context.storage();
    // Without a queue a moved folder's update could never be sent: leave the folders as they are.
    if (!m_context.services().offlineQueue)
        co_return;
    OfflineQueueService& queue = *m_context.services().offlineQueue;
    try {
        // Each kind is checked against its own folders, so a play folder naming a template folder
        // as parent counts as orphaned. Templates go first, and a failure among them skips the
        // plays for this time.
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
