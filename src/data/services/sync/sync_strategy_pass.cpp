/*
 * Brings the user's plays in line with the cloud: folders first, then the local plays are compared
 * with the fetched rows and each result is uploaded, downloaded, trashed, claimed or recorded as a
 * conflict. Restored plays are settled between the fetch and the comparison, because settling
 * changes the list that is compared. A failure of one item is counted and the loop goes on, while
 * a failure outside the item loop ends the whole pass. The stored cursor chooses between a delta
 * and a full fetch and is moved at the end, from the failure count and the update times of the
 * fetched rows. Quarantine, conflicts and the foreign count live in the shared context and feed
 * the final status.
 */
#include "data/services/sync/sync_handlers.h"

#include "data/models/record_owner.h"
#include "data/repositories/remote/remote_strategy_repository.h"
#include "data/services/backup/restore_planner.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/sync/internal/sync_item_rules.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/strategy_comparison.h"
#include "data/services/sync/sync_cursor.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_failures.h"
#include "data/services/sync/sync_reidentifier.h"

#include "core/async/scheduler.h"
#include "core/errors/base_exception.h"
#include "core/errors/network_exceptions.h"
#include "core/json.h"

#include <QSet>

#include <chrono>

namespace velmora {

namespace {

// Content that will not decode however often it is fetched again.
bool isPermanentContentError(std::exception_ptr failure)
{
    // An exception_ptr can be looked into only by throwing it again. Another code, or an exception
    // that is no AppException, counts as passing trouble, worth a later try.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        return e.code() == QStringLiteral("CLOUD_SYNC_DECODE_FAILED")
            || e.code() == QStringLiteral("UNSUPPORTED_VERSION");
    } catch (...) {
        return false;
    }
}

SyncResult notRun(const char* message)
{
    return SyncResult::failure(QString::fromLatin1(message));
}

// The version a restore brought the play back with under its backup id, while it is that
// version and was never stamped by a sync.
bool isUnsettledRestore(const Strategy& play)
{
    // A checksum is the stamp left by a finished transfer, so a play that has one is compared like
    // any other.
    if (play.checksum() && !play.checksum()->isEmpty())
        return false;
    const Json& metadata = play.metadata().json();
    const auto found = metadata.is_object() ? metadata.find(kRestoredVersionKey) : metadata.end();
    // The mark holds for the restored version alone. Restored as 7 and still 7, the play is
    // unsettled; edited to 8, it no longer matches and goes through the normal comparison.
    return found != metadata.end() && found->is_number_integer()
        && found->get<int64_t>() == play.version();
}

// The metadata set here replaces whatever `more` holds in that field, so callers must pass other
// fields only. Erasing by key needs a JSON object, which holds because the mark was found in one.
Strategy withoutRestoreMark(const Strategy& play, const Strategy::Changes& more)
{
    Json metadata = play.metadata().json();
    metadata.erase(kRestoredVersionKey);
    Strategy::Changes changes = more;
    changes.metadata = JsonMap(std::move(metadata));
    return play.copyWith(changes);
}

} // namespace

// Changes `visible` in place, so the comparison that follows sees the new stamps and ids. Nothing
// is caught here: a failing request or save ends the pass before a play is moved.
Task<void> SyncStrategyHandler::settleRestoredPlays(std::vector<Strategy>& visible,
    const std::vector<RemoteStrategyMetadata>& remote, const QString& userId)
{
    SyncEngineContext& c = m_context;
    for (Strategy& play : visible) {
        if (!isUnsettledRestore(play))
            continue;
        // The fetched listing is searched first, which saves a request for a play whose row is in
        // it.
        const auto listed = std::find_if(remote.begin(), remote.end(),
            [&play](const RemoteStrategyMetadata& each) { return each.id == play.id(); });
        std::optional<RemoteStrategyMetadata> row;
        if (listed != remote.end()) {
            row = *listed;
        } else {
            // A delta shows only rows changed since the cursor, and no listing shows a row deleted
            // long ago: ask for the row itself.
            Task<std::optional<RemoteStrategyMetadata>> reading
                = c.services().strategies->fetchMetadata(play.id());
            row = co_await reading;
            // With no row at all there is nothing to settle against: the play keeps its mark and
            // is compared as it is.
            if (!row)
                continue;
        }
        // For a play restored as version 7, a live row at 7 is the same play and just gets
        // stamped. A row at 9, or a deleted one, sends the play on to a new id.
        if (!row->deletedAt && row->version == play.version()) {
            // The cloud holds this very version: one play, now known as synced.
            Strategy::Changes stamps;
            stamps.checksum = row->checksum;
            stamps.ownerUserId = userId;
            play = withoutRestoreMark(play, stamps);
            co_await c.storage().saveLocalStrategy(play);
            continue;
        }
        // The cloud's play moved on or was deleted after the backup: the restored version stays
        // as a play of its own beside it.
        SyncReidentifier reidentifier(c);
        Task<Strategy> moving = reidentifier.strategy(play);
        const Strategy moved = co_await moving;
        // From here the list holds the play under its new identity, and a listed row of the old id
        // stands for the cloud's own play.
        play = withoutRestoreMark(moved, {});
        co_await c.storage().saveLocalStrategy(play);
    }
}

// Expected obstacles such as being signed out, offline or without a key come back as a failure
// result. Being offline also publishes a status, with the number of queued operations; the other
// two publish nothing.
Task<SyncResult> SyncStrategyHandler::performStartupSync(SyncStatusPublisher publish)
{
    SyncEngineContext& c = m_context;
    const std::optional<QString> signedIn = c.currentUserId();
    if (!signedIn)
        co_return notRun("Not authenticated");
    const QString userId = *signedIn;
    // Runs before the cursor and the local plays are read, and ahead of the online check, so it is
    // done on an offline start as well.
    Task<void> settling = c.settleAccountChange(userId);
    co_await settling;
    const SyncEngineContext::Services& services = c.services();
    // A missing isOnline callback counts as offline.
    if (!services.isOnline || !services.isOnline()) {
        publish(
            SyncStatus::offline(services.offlineQueue ? services.offlineQueue->pendingCount() : 0));
        co_return notRun("Device offline");
    }
    if (!c.isDekAvailable())
        co_return notRun("Encryption not ready");
    publish(SyncStatus::syncing());
    const auto started = std::chrono::steady_clock::now();
    std::exception_ptr guardFailure;
    try {
        Task<int64_t> folders = syncStrategyGroups();
        const int64_t folderFailures = co_await folders;
        publish(SyncStatus::synced());
        publish(SyncStatus::syncing());

        Task<std::vector<Strategy>> listing = c.storage().getLocalStrategies();
        const std::vector<Strategy> all = co_await listing;
        std::vector<Strategy> visible;
        QSet<QString> hidden;
        QSet<QString> foreign;
        for (const Strategy& play : all) {
            // Received copies have a pass of their own in the share handler; compared here they
            // would be taken for the user's plays.
            if (sync_items::isReceivedShare(play))
                continue;
            const std::optional<QString>& owner = play.ownerUserId();
            // Counted as foreign on the owner's name alone, for now. The id is taken out again
            // below when the play turns out to be claimed, uploaded or replaced by its row.
            if (owner && !owner->isEmpty() && *owner != userId)
                foreign.insert(play.id());
            // Plays marked as another account's stay in the comparison, so one whose row does turn
            // up in this user's cloud can still be claimed.
            if (RecordOwner::isVisibleTo(owner, userId) || owner == sync_items::kAnotherAccount)
                visible.push_back(play);
            else
                hidden.insert(play.id());
        }
        std::optional<DateTime> cursor = c.getLastStrategySync();
        // With no play to show, a delta would list just the latest changes and leave the older
        // plays in the cloud unseen, so everything is fetched.
        if (visible.empty())
            cursor.reset();
        const bool bypass = takeQuarantineBypass();
        Task<int64_t> releasing = c.quarantine().releaseOutdated();
        // A released play's row may be older than the cursor and missing from a delta, so a
        // release also forces a full fetch.
        if (co_await releasing > 0)
            cursor.reset();
        const bool full = !cursor;
        Task<std::vector<RemoteStrategyMetadata>> fetching
            = services.strategies->fetchMetadataSince(userId, SyncCursor::queryBound(cursor));
        const std::vector<RemoteStrategyMetadata> fetched = co_await fetching;
        // Pruning needs the full listing: in a delta, an id that is not listed may simply be
        // unchanged.
        if (full) {
            QStringList ids;
            for (const auto& row : fetched)
                ids.push_back(row.id);
            Task<int64_t> pruning = c.quarantine().pruneMissing(ids);
            co_await pruning;
        }
        std::vector<RemoteStrategyMetadata> remote;
        std::vector<std::optional<DateTime>> updateTimes;
        for (const auto& row : fetched) {
            // Taken before the hidden rows are dropped, so the cursor is worked out over the whole
            // listing.
            updateTimes.push_back(row.updatedAt);
            // A hidden play's row has no partner in `visible`. Left in, it would look like a new
            // cloud play and be downloaded over a record kept for another owner.
            if (!hidden.contains(row.id))
                remote.push_back(row);
        }
        // Deletions made here but not yet sent. Without them a play already gone locally, with its
        // row still live, could pass for a new one and come back.
        QSet<QString> queuedDeletions;
        if (services.offlineQueue && services.offlineQueue->isInitialized()) {
            for (const SyncOperation& op : services.offlineQueue->getPending())
                if (op.entityType == SyncEntityType::strategy
                    && (op.type == SyncOperationType::remove
                        || op.type == SyncOperationType::permanentDelete))
                    queuedDeletions.insert(op.entityId);
        }
        co_await settleRestoredPlays(visible, remote, userId);
        // The callback borrows the set above by reference, so these inputs must not be kept beyond
        // this scope.
        const strategy_comparison::Inputs inputs { .fullFetch = full,
            .userId = userId,
            .deletionQueued
            = [&queuedDeletions](const QString& id) { return queuedDeletions.contains(id); } };
        const std::vector<StrategyComparisonResult> results
            = strategy_comparison::compare(visible, remote, inputs);

        int64_t uploaded = 0, downloaded = 0, deleted = 0, conflicts = 0, failures = 0;
        bool first = true;
        const auto uploads = [](const StrategyComparisonResult& result) {
            return result.local
                && (result.state == StrategySyncState::localOnly
                    || result.state == StrategySyncState::localAhead);
        };
        for (std::size_t index = 0; index < results.size(); ++index) {
            const StrategyComparisonResult& r = results[index];
            // The next upload seals while this one is written.
            if (uploads(r) && index + 1 < results.size() && uploads(results[index + 1]))
                sealAhead(*results[index + 1].local);
            if (!first) {
                // A zero delay hands the thread back to the scheduler between items, so a long
                // list does not hold up the UI.
                Task<void> yielding = Scheduler::current().delay(std::chrono::milliseconds(0));
                co_await yielding;
            }
            first = false;
            const QString id = r.local ? r.local->id()
                : r.remote             ? r.remote->id
                                       : QStringLiteral("?");
            const bool isDownload = r.state == StrategySyncState::cloudOnly
                || r.state == StrategySyncState::cloudAhead;
            // Attempts one and two leave the play to be tried again; from three on it is skipped
            // unless this pass bypasses the quarantine. A skipped play is no failure and does not
            // count against the cursor.
            if (isDownload && !bypass && c.quarantine().attemptCount(id) >= 3)
                continue;
            std::exception_ptr failure;
            try {
                switch (r.state) {
                case StrategySyncState::synced:
                    // The row in the user's listing is the ground for claiming the play, so a
                    // synced result without a row changes no owner.
                    if (r.remote && r.local && r.local->ownerUserId() != userId) {
                        co_await c.storage().saveLocalStrategy(
                            sync_items::withOwner(*r.local, userId));
                        foreign.remove(id);
                    }
                    break;
                case StrategySyncState::localAhead:
                    // Taken off before the upload, so a failed attempt is reported as a failure
                    // and not as a foreign play too.
                    foreign.remove(id);
                    co_await uploadStrategyInternal(*r.local);
                    ++uploaded;
                    break;
                case StrategySyncState::localOnly:
                    // The listing shows no row: the write need not read one first.
                    co_await uploadStrategyInternal(*r.local, !r.remote);
                    ++uploaded;
                    break;
                case StrategySyncState::cloudAhead:
                case StrategySyncState::cloudOnly:
                    if (r.state == StrategySyncState::cloudAhead)
                        foreign.remove(id);
                    // The quarantine entry goes after the download has succeeded; a throw leaves
                    // the attempt count standing.
                    co_await downloadStrategyInternal(r.remote->id, true);
                    co_await c.quarantine().clearEntry(r.remote->id);
                    ++downloaded;
                    break;
                case StrategySyncState::conflict: {
                    const QString deviceId = co_await c.getDeviceId();
                    if (r.remote->lastModifiedByDevice == deviceId) {
                        // This device's own write of this version whose local stamp never came
                        // (the engine was stopped in between): every save moves the version on,
                        // so the row holds this play. Stamped, not a conflict with itself.
                        Strategy::Changes stamps;
                        stamps.checksum = r.remote->checksum;
                        stamps.lastModifiedByDevice = deviceId;
                        stamps.ownerUserId = userId;
                        co_await c.storage().saveLocalStrategy(r.local->copyWith(stamps));
                        foreign.remove(id);
                        break;
                    }
                    // Neither side is written: both are kept in the context's conflict list until
                    // someone chooses.
                    c.recordConflict(
                        strategy_comparison::conflictOf(*r.local, *r.remote, deviceId));
                    ++conflicts;
                    break;
                }
                case StrategySyncState::deletedCloud: {
                    const DateTime deletedAt = r.remote->deletedAt.value_or(DateTime::now());
                    // Storage is asked again because the result may have no local play. A play
                    // missing here is fetched so that it can appear in the trash; if that fails,
                    // the deletion is still announced and counted.
                    std::optional<Strategy> stored
                        = co_await c.storage().getLocalStrategy(r.remote->id);
                    if (!stored) {
                        try {
                            stored = co_await downloadStrategyInternal(r.remote->id, true);
                        } catch (...) {
                        }
                    }
                    if (stored) {
                        Strategy::Changes trash;
                        trash.deletedAt = deletedAt;
                        co_await c.storage().saveLocalStrategy(stored->copyWith(trash));
                    }
                    if (c.onItemEvent)
                        c.onItemEvent({ .type = SyncItemEventType::deleted,
                            .entityType = SyncEntityType::strategy,
                            .id = r.remote->id,
                            .userRole = r.local ? resolveUserRole(r.local->metadata())
                                                : QStringLiteral("coach") });
                    ++deleted;
                    break;
                }
                case StrategySyncState::foreign:
                    // An ownerless play gets the other-account mark, so the next pass counts it as
                    // foreign straight from the listing. An owner already named is left alone.
                    if (!r.local->ownerUserId() || r.local->ownerUserId()->isEmpty())
                        co_await c.storage().saveLocalStrategy(
                            sync_items::withOwner(*r.local, sync_items::kAnotherAccount));
                    foreign.insert(id);
                    break;
                case StrategySyncState::deletedLocal:
                    break;
                }
            } catch (...) {
                failure = std::current_exception();
            }
            if (!failure)
                continue;
            // No awaiting inside a handler: classify first.
            enum class Kind { conflict, content, other } kind = Kind::other;
            QString code;
            try {
                std::rethrow_exception(failure);
            } catch (const SyncConflictException&) {
                kind = Kind::conflict;
            } catch (const AppException& e) {
                // Only a download can fail for its content; the same code from an upload is an
                // ordinary failure.
                if (isDownload && isPermanentContentError(failure)) {
                    kind = Kind::content;
                    code = e.code().value_or(QString());
                }
            } catch (...) {
            }
            if (kind == Kind::conflict) {
                // The cloud moved on during the upload: offer both sides.
                try {
                    std::optional<RemoteStrategyMetadata> row;
                    if (id != QLatin1String("?"))
                        row = co_await services.strategies->fetchMetadata(id);
                    // A row that is gone by now leaves no second side to offer, so no conflict is
                    // recorded.
                    if (row && r.local) {
                        const QString deviceId = co_await c.getDeviceId();
                        c.recordConflict(strategy_comparison::conflictOf(*r.local, *row, deviceId));
                        ++conflicts;
                    }
                } catch (...) {
                    ++failures;
                }
            } else if (kind == Kind::content) {
                const int64_t attempts = co_await c.quarantine().recordFailure(
                    code, id, syncFailureText(failure, true));
                // The first two attempts count as failures. The third puts the play in quarantine,
                // shown by its own number, so one unreadable play does not keep every later pass
                // partial.
                if (attempts < 3)
                    ++failures;
            } else {
                ++failures;
            }
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
        const SyncResult result = SyncResult::completed(
            uploaded, downloaded, deleted, folderFailures + failures, elapsed);
        c.foreignCount += foreign.size();
        const int64_t quarantined = c.quarantine().quarantinedCount();
        // Open conflicts outrank failures in the status; the returned result carries the failures
        // either way.
        if (conflicts > 0)
            publish(SyncStatus::conflict(conflicts));
        else if (folderFailures + failures > 0)
            publish(SyncStatus::partial(folderFailures + failures, c.foreignCount, quarantined));
        else
            publish(SyncStatus::synced(quarantined, c.foreignCount));
        // Folder failures are left out, since the folder phase keeps a cursor of its own. After a
        // full fetch the old position is passed as empty.
        const std::optional<DateTime> next
            = SyncCursor::advance(full ? std::nullopt : cursor, failures, updateTimes);
        if (next)
            c.setLastStrategySync(next);
        c.setStoredUserId(userId);
        co_return result;
    } catch (...) {
        guardFailure = std::current_exception();
    }
    bool conflict = false;
    try {
        std::rethrow_exception(guardFailure);
    } catch (const SyncConflictException&) {
        conflict = true;
    } catch (...) {
    }
    if (conflict) {
        // The counters of the pass are out of scope here, so the number comes from the context's
        // conflict list, which may hold conflicts recorded earlier.
        const int64_t open = static_cast<int64_t>(c.activeConflicts.size());
        publish(SyncStatus::conflict(open));
        co_return SyncResult::withConflicts(open);
    }
    const QString text = syncFailureText(guardFailure, true);
    publish(SyncStatus::error(text));
    co_return SyncResult::failure(text);
}

} // namespace velmora
