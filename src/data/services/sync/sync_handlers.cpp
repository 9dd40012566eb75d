/*
 * Moves single plays between local storage and their encrypted cloud rows, and frames a manual
 * sync. An upload goes through prepareUpload, which settles id and folder and saves those changes
 * locally, then sealedPayload, which takes a seal made ahead or makes one, then writeUpload, which
 * sends the record and stamps the local copy. Direct and queued uploads meet in
 * uploadStrategyInternal. A download runs the other way, with the row's columns overriding the
 * opened payload. Storage, cursors and conflicts are shared through the engine context; the seals
 * and the one-shot bypass flag belong to the handler.
 */
#include "data/services/sync/sync_handlers.h"

#include "data/services/sync/group_sync_phase.h"
#include "data/services/sync/sync_engine_context.h"

#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"
#include "data/models/id_utils.h"
#include "data/models/strategy_metadata.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_reidentifier.h"

#include <algorithm>

namespace velmora {

SyncStrategyHandler::SyncStrategyHandler(
    SyncEngineContext& context, std::shared_ptr<SyncEncodingHelper> encoding)
    : m_context(context)
    , m_encoding(std::move(encoding))
{
}

// Defined here, where GroupSyncPhase is a complete type; the header only forward-declares it, and
// the unique_ptr member needs the full type to delete it.
SyncStrategyHandler::~SyncStrategyHandler() = default;

bool SyncStrategyHandler::takeQuarantineBypass()
{
    // Reading and clearing in one step lets one manual sync grant the bypass to a single caller; a
    // second call gets false.
    return std::exchange(m_quarantineBypass, false);
}

Task<SyncResult> SyncStrategyHandler::performManualSync(
    std::function<Task<SyncPhaseResults>()> cycle)
{
    // Cursors, flag and folder repair all come before the cycle starts, because the cycle is what
    // reads them.
    m_context.resetSyncCursors();
    m_quarantineBypass = true;
    Task<void> repairing = repairOrphanedGroups();
    co_await repairing;
    Task<SyncPhaseResults> running = cycle();
    const SyncPhaseResults results = co_await running;
    co_return mergeManualResults(results);
}

void SyncStrategyHandler::clearConflict(
    const QString& strategyId, const SyncStatus& current, const SyncStatusPublisher& publish)
{
    std::erase_if(m_context.activeConflicts,
        [&](const SyncConflict& c) { return c.strategyId == strategyId; });
    // Published even when no conflict matched, so listeners get the current list after each call.
    m_context.publishConflicts();
    // The status moves on only from the conflict state: with two conflicts open, clearing the
    // first leaves it, clearing the second publishes synced. Any other current status, such as a
    // run in progress, is not overwritten.
    if (m_context.activeConflicts.empty() && current.state == SyncState::conflict && publish)
        publish(SyncStatus::synced());
}

namespace {

// The play under its migrated id, with where it came from in its metadata.
Strategy migrated(const Strategy& play)
{
    // Metadata that is not an object is replaced by an empty one, since the two keys below can be
    // set only on an object.
    Json metadata = play.metadata().json().is_object() ? play.metadata().json() : Json::object();
    metadata["originalId"] = play.id().toStdString();
    metadata["migratedAt"] = DateTime::now().toIso8601().toStdString();
    Strategy::Changes changes;
    changes.id = IdUtils::migrateStrategyId(play.id());
    changes.metadata = JsonMap(std::move(metadata));
    return play.copyWith(changes);
}

// The seal made ahead for the play with this id.
template<typename Seals> auto sealOf(Seals& seals, const QString& id)
{
    // Returns the end iterator when there is none. A template, because the element type is private
    // to the handler and cannot be named here.
    return std::find_if(
        seals.begin(), seals.end(), [&](const auto& ahead) { return ahead.play.id() == id; });
}

} // namespace

Task<Strategy> SyncStrategyHandler::prepareUpload(Strategy strategy)
{
    const SyncEngineContext::Storage& storage = m_context.storage();
    if (!IdUtils::isValidStrategyId(strategy.id())) {
        const QString oldId = strategy.id();
        strategy = migrated(strategy);
        // The new record first: a failure between the two steps leaves a copy, never nothing.
        co_await storage.saveLocalStrategy(strategy);
        // A failed delete is swallowed: the play is already stored under its new id, so the upload
        // can go on and the old record merely stays behind.
        try {
            co_await storage.deleteLocalStrategy(oldId);
        } catch (...) {
        }
    }
    const std::optional<QString> groupId = strategy.groupId();
    if (groupId && !groupId->isEmpty()) {
        const std::optional<StrategyGroup> folder
            = co_await storage.getLocalStrategyGroup(*groupId);
        if (!folder) {
            Strategy::Changes changes;
            // An explicit clear, because a field left unset in the changes keeps the play's old
            // value.
            changes.groupId = CopyArg<QString>::clear();
            strategy = strategy.copyWith(changes);
            co_await storage.saveLocalStrategy(strategy);
        }
    }
    co_return strategy;
}

Task<SyncStrategyHandler::Sealed> SyncStrategyHandler::seal(
    std::shared_ptr<SyncEncodingHelper> encoding, Strategy strategy)
{
    // The failure is carried, not thrown: a seal made ahead may never be awaited.
    Sealed out;
    try {
        if (!encoding) {
            // Without a helper the play is still encoded first, so one that cannot be encoded
            // reports that failure, and the missing helper is reported only for a play that
            // encodes.
            Task<QByteArray> encoded = SyncEncodingHelper::encodeStrategy(strategy);
            co_await encoded;
            throw StateError(QStringLiteral("No encoding helper"));
        }
        Task<EncryptedRowFields> sealing = encoding->sealStrategy(strategy);
        out.fields = co_await sealing;
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

void SyncStrategyHandler::sealAhead(const Strategy& play)
{
    const std::optional<QString>& groupId = play.groupId();
    // prepareUpload could change the id or the folder of such a play, and the seal would then no
    // longer match what is sent.
    if (!m_encoding || !IdUtils::isValidStrategyId(play.id()) || (groupId && !groupId->isEmpty()))
        return;
    const auto same = sealOf(m_sealsAhead, play.id());
    if (same != m_sealsAhead.end()) {
        // An identical play keeps the seal already under way; changed content under the same id
        // makes the old seal useless, so it is dropped and made anew.
        if (same->play == play)
            return;
        m_sealsAhead.erase(same);
    }
    // New seals go to the back, so the front is the oldest: with A and B held, sealing C drops A.
    if (m_sealsAhead.size() == 2)
        m_sealsAhead.erase(m_sealsAhead.begin());
    m_sealsAhead.push_back(SealAhead { play, seal(m_encoding, play) });
}

Task<EncryptedRowFields> SyncStrategyHandler::sealedPayload(Strategy strategy)
{
    std::optional<SealAhead> ahead;
    const auto same = sealOf(m_sealsAhead, strategy.id());
    if (same != m_sealsAhead.end()) {
        // Taken out of the list before the first suspension: the iterator would not survive a
        // sealAhead call made meanwhile, and a seal is used at most once.
        ahead = std::move(*same);
        m_sealsAhead.erase(same);
    }
    // The comparison covers the whole play, not just its id, so an edit made after sealing ahead
    // leads to a fresh seal instead of old content being sent.
    Task<Sealed> sealing
        = ahead && ahead->play == strategy ? ahead->sealed : seal(m_encoding, strategy);
    Sealed sealed = co_await sealing;
    // The failure carried by the seal surfaces here, in the upload that needs it.
    if (sealed.error)
        std::rethrow_exception(sealed.error);
    co_return sealed.fields;
}

Task<void> SyncStrategyHandler::writeUpload(Strategy strategy, bool listedAbsent)
{
    const SyncEngineContext::Storage& storage = m_context.storage();
    Task<EncryptedRowFields> sealing = sealedPayload(strategy);
    EncryptedStrategyData record;
    // Assigns just the sealed base part of the record; the plain columns are filled in below.
    static_cast<EncryptedRowFields&>(record) = co_await sealing;
    std::optional<QString> groupId = strategy.groupId();
    // An empty folder id means no folder, as in prepareUpload, and is sent as none.
    if (groupId && groupId->isEmpty())
        groupId.reset();
    const QString deviceId = co_await m_context.getDeviceId();
    record.id = strategy.id();
    record.version = strategy.version();
    record.lastModifiedByDevice = deviceId;
    record.lastModifiedAt = strategy.modifiedAt().value_or(DateTime::now());
    record.createdAt = strategy.createdAt();
    // The local copy is stamped only after this returns. If the write throws, the stored play
    // keeps its former checksum and so does not look synced.
    const QString stored
        = co_await m_context.services().strategies->updateStrategy(record, groupId, listedAbsent);
    Strategy::Changes stamps;
    stamps.checksum = stored;
    stamps.lastModifiedByDevice = deviceId;
    if (const std::optional<QString> user = m_context.currentUserId())
        stamps.ownerUserId = *user;
    const Strategy stamped = strategy.copyWith(stamps);
    co_await storage.saveLocalStrategy(stamped);
    if (storage.onStrategyUploaded) {
        // The cloud row and the local stamp are both in place by now, so a failing callback must
        // not turn the upload into a failed one.
        try {
            co_await storage.onStrategyUploaded(stamped);
        } catch (...) {
        }
    }
}

Task<void> SyncStrategyHandler::uploadStrategyInternal(Strategy strategy, bool listedAbsent)
{
    // Remembered before the move, since preparing may change the id.
    const QString listedId = strategy.id();
    Task<Strategy> preparing = prepareUpload(std::move(strategy));
    const Strategy prepared = co_await preparing;
    // A flag carries the outcome out of the handler, because co_await is not allowed inside a
    // catch block.
    bool taken = false;
    try {
        // A migrated id is not the one the listing showed.
        co_await writeUpload(prepared, listedAbsent && prepared.id() == listedId);
    } catch (const SyncIdentityTakenException&) {
        taken = true;
    }
    if (!taken)
        co_return;
    // Another account holds the id: the play moves to a fresh one and is sent once more.
    SyncReidentifier reidentifier(m_context);
    Task<Strategy> moving = reidentifier.strategy(prepared);
    const Strategy moved = co_await moving;
    // The fresh id was not in the listing, so listedAbsent is false. This write stands outside the
    // try: if the second id is taken too, the exception goes to the caller rather than starting a
    // loop.
    co_await writeUpload(co_await prepareUpload(moved), false);
}

Task<std::optional<Strategy>> SyncStrategyHandler::downloadStrategyInternal(
    QString strategyId, bool persist)
{
    const std::optional<EncryptedStrategyData> row
        = co_await m_context.services().strategies->fetchStrategy(strategyId);
    if (!row)
        co_return std::nullopt;
    Task<QByteArray> opening = m_encoding->open(*row);
    const QByteArray payload = co_await opening;
    const Strategy decoded = SyncEncodingHelper::decodeStrategy(payload);
    Strategy::Changes stamps;
    // The values from here on come from the row and replace those inside the payload, so the local
    // copy carries the version and checksum the cloud holds.
    stamps.checksum = row->checksum;
    stamps.lastModifiedByDevice = row->lastModifiedByDevice;
    if (const std::optional<QString> user = m_context.currentUserId())
        stamps.ownerUserId = *user;
    stamps.version = row->version;
    stamps.modifiedAt = row->lastModifiedAt;
    if (row->groupId && !row->groupId->isEmpty())
        stamps.groupId = QStringLiteral("strategygroup_") + *row->groupId;
    else
        stamps.groupId = CopyArg<QString>::clear();
    const Strategy play = decoded.copyWith(stamps);
    if (persist)
        co_await m_context.storage().saveLocalStrategy(play);
    // Sent after the save, so a listener that looks up a persisted play finds it in storage.
    if (m_context.onItemEvent)
        m_context.onItemEvent({ .type = SyncItemEventType::added,
            .entityType = SyncEntityType::strategy,
            .id = play.id(),
            .metadata = StrategyMetadata::fromStrategy(play),
            .userRole = resolveUserRole(play.metadata()) });
    co_return play;
}

Task<void> SyncStrategyHandler::processStrategySyncOperation(SyncOperation operation)
{
    const SyncEngineContext::Services& services = m_context.services();
    switch (operation.type) {
    case SyncOperationType::create:
    case SyncOperationType::update: {
        // The queue holds just id and version; the content is read now, so the play goes out as it
        // currently is. A play gone from local storage ends the operation as done.
        const std::optional<Strategy> play
            = co_await m_context.storage().getLocalStrategy(operation.entityId);
        if (!play)
            co_return;
        // A newer local version has its own queued update.
        if (operation.type == SyncOperationType::update && operation.version < play->version())
            co_return;
        // Reached by a create at any version, but an update queued for version 3 has returned
        // above if the play is at 5.
        co_await uploadStrategyInternal(*play);
        co_return;
    }
    case SyncOperationType::remove: {
        const QString deviceId = co_await m_context.getDeviceId();
        co_await services.strategies->softDelete(operation.entityId, deviceId);
        co_return;
    }
    case SyncOperationType::restore:
        co_await services.strategies->restoreStrategy(operation.entityId);
        co_return;
    case SyncOperationType::permanentDelete:
        // A failure stays queued and shown: a row left in the cloud would come back.
        co_await services.strategies->hardDelete(operation.entityId);
        co_return;
    }
}

Task<void> SyncStrategyHandler::uploadStrategy(Strategy strategy)
{
    // A missing online check counts as offline, so the play is queued.
    if (m_context.services().isOnline && m_context.services().isOnline()) {
        co_await uploadStrategyInternal(std::move(strategy));
        co_return;
    }
    co_await m_context.services().offlineQueue->enqueue(SyncOperation::create(
        strategy.id(), SyncEntityType::strategy, SyncOperationType::create, strategy.version()));
}

Task<std::optional<Strategy>> SyncStrategyHandler::downloadStrategy(QString strategyId, bool store)
{
    if (!m_context.services().isOnline || !m_context.services().isOnline())
        throw SyncException(QStringLiteral("Cannot download: offline"),
            { .direction = QStringLiteral("download") });
    co_return co_await downloadStrategyInternal(std::move(strategyId), store);
}

SyncResult mergeManualResults(const SyncPhaseResults& results)
{
    const auto find = [&](const char* key, const char* missing) {
        const auto it = results.find(QString::fromLatin1(key));
        // A phase absent from the results counts as a failure, so an incomplete run cannot be
        // merged into a success.
        return it != results.end() ? it->second : SyncResult::failure(QString::fromLatin1(missing));
    };
    const SyncResult plays = find("strategies", "No strategy result");
    const SyncResult templates = find("templates", "No template result");
    // Plays are checked first: when both failed, only the play failure is returned. The share
    // phases have no say in the result.
    if (!plays.success)
        return plays;
    if (!templates.success)
        return templates;
    std::chrono::microseconds duration {};
    if (plays.duration && templates.duration)
        duration = std::max(*plays.duration, *templates.duration);
    else if (plays.duration || templates.duration)
        duration = plays.duration ? *plays.duration : *templates.duration;
    SyncResult merged = SyncResult::completed(plays.uploaded + templates.uploaded,
        plays.downloaded + templates.downloaded, plays.deleted + templates.deleted,
        plays.failed + templates.failed, duration);
    // With neither side timed, the zero passed above is removed, so that unknown does not read as
    // instant.
    if (!plays.duration && !templates.duration)
        merged.duration.reset();
    return merged;
}

} // namespace velmora
