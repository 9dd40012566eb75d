/*
 * Builds the sync records and status values and renders them as JSON, text and hashes. The
 * records' fields are not listed here: fieldsOf supplies them, and fieldsJson, fieldsText and
 * fieldsHash work from that one list. The static builders set what their case needs and leave the
 * rest at the member defaults. Two free functions stand apart: one picks the state to display, the
 * other reads a role from metadata.
 */
#include "data/models/sync_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/record_fields.h"
#include "data/models/internal/sync_fields.h"

#include "core/json.h"

namespace velmora {

using namespace models_internal;

// ---- SyncOperation ----

SyncOperation SyncOperation::create(
    QString entityId, SyncEntityType entityType, SyncOperationType type, int64_t version)
{
    // Read once, so the milliseconds in the id and queuedAt describe the same moment.
    const DateTime now = DateTime::now();
    SyncOperation op;
    // Entity "a1" at 1700000000000 ms gets "a1_1700000000000". This must run before entityId is
    // moved from on the next line.
    op.id = entityId + u'_' + QString::number(now.millisecondsSinceEpoch());
    op.entityId = std::move(entityId);
    op.type = type;
    op.version = version;
    op.queuedAt = now;
    op.entityType = entityType;
    return op;
}

SyncOperation SyncOperation::copyWith(const Changes& c) const
{
    return applyChanges(*this, c);
}

Json SyncOperation::toJson() const
{
    // The number passed to fieldsJson here and in the other records equals the record's field
    // count; update it when a field is added.
    return fieldsJson(fieldsOf(*this), 8);
}

QString SyncOperation::toString() const
{
    return fieldsText(fieldsOf(*this), "SyncOperation");
}

std::size_t SyncOperation::hash() const
{
    return fieldsHash(fieldsOf(*this), "SyncOperation");
}

// ---- SyncMetadata ----

SyncMetadata SyncMetadata::copyWith(const Changes& c) const
{
    return applyChanges(*this, c);
}

Json SyncMetadata::toJson() const
{
    return fieldsJson(fieldsOf(*this), 8);
}

QString SyncMetadata::toString() const
{
    return fieldsText(fieldsOf(*this), "SyncMetadata");
}

std::size_t SyncMetadata::hash() const
{
    return fieldsHash(fieldsOf(*this), "SyncMetadata");
}

// ---- SyncConflict ----

Json SyncConflict::toJson() const
{
    // Thirteen fields, counting the optional ones.
    return fieldsJson(fieldsOf(*this), 13);
}

QString SyncConflict::toString() const
{
    return fieldsText(fieldsOf(*this), "SyncConflict");
}

std::size_t SyncConflict::hash() const
{
    return fieldsHash(fieldsOf(*this), "SyncConflict");
}

// ---- SyncResult ----

SyncResult SyncResult::succeeded()
{
    SyncResult r;
    r.success = true;
    return r;
}

SyncResult SyncResult::failure(QString message)
{
    SyncResult r;
    r.errorMessage = std::move(message);
    return r;
}

// Success stays false and no message is set, so the conflicts count is what tells this result from
// a failure.
SyncResult SyncResult::withConflicts(int64_t count)
{
    SyncResult r;
    r.conflicts = count;
    return r;
}

// A single failed item makes the whole run unsuccessful, yet the other counts are kept. With 5
// uploaded and 2 failed, success is false and the message starts with "2 item(s)".
SyncResult SyncResult::completed(int64_t uploaded, int64_t downloaded, int64_t deleted,
    int64_t failed, std::chrono::microseconds duration)
{
    SyncResult r;
    r.success = failed == 0;
    r.uploaded = uploaded;
    r.downloaded = downloaded;
    r.deleted = deleted;
    r.failed = failed;
    if (failed != 0)
        r.errorMessage = QString::number(failed)
            + QStringLiteral(" item(s) could not be synced and will be retried");
    r.duration = duration;
    return r;
}

Json SyncResult::toJson() const
{
    return fieldsJson(fieldsOf(*this), 8);
}

QString SyncResult::toString() const
{
    return fieldsText(fieldsOf(*this), "SyncResult");
}

std::size_t SyncResult::hash() const
{
    return fieldsHash(fieldsOf(*this), "SyncResult");
}

// ---- SyncStatus ----

SyncStatus SyncStatus::syncing()
{
    return { .state = SyncState::syncing };
}

// Takes unreadable before foreign, while partial takes foreign before unreadable. All are int64_t,
// so swapped arguments would compile silently.
SyncStatus SyncStatus::synced(int64_t unreadable, int64_t foreign)
{
    return { .state = SyncState::synced,
        .lastSyncTime = DateTime::now(),
        .unreadableCount = unreadable,
        .foreignCount = foreign };
}

// Stamps lastSyncTime just as synced does; the failed items become the pending count.
SyncStatus SyncStatus::partial(int64_t failed, int64_t foreign, int64_t unreadable)
{
    return { .state = SyncState::partial,
        .lastSyncTime = DateTime::now(),
        .pendingCount = failed,
        .unreadableCount = unreadable,
        .foreignCount = foreign };
}

// Leaves lastSyncTime absent, as do the syncing, offline and error builders; a caller that wants
// to keep the earlier time must carry it over.
SyncStatus SyncStatus::conflict(int64_t count)
{
    return { .state = SyncState::conflict, .pendingCount = count };
}

SyncStatus SyncStatus::offline(int64_t queued)
{
    return { .state = SyncState::offline, .pendingCount = queued };
}

SyncState shownSyncState(SyncState state, bool online, int64_t queuedChanges)
{
    if (online)
        return state;
    // While offline, synced with 2 queued changes shows offline, but synced with 0 stays synced.
    // Error, conflict, partial and syncing pass through unchanged whatever the queue holds.
    if (state == SyncState::idle || (state == SyncState::synced && queuedChanges > 0))
        return SyncState::offline;
    return state;
}

SyncStatus SyncStatus::error(QString message)
{
    return { .state = SyncState::error, .errorMessage = std::move(message) };
}

Json SyncStatus::toJson() const
{
    return fieldsJson(fieldsOf(*this), 6);
}

QString SyncStatus::toString() const
{
    return fieldsText(fieldsOf(*this), "SyncStatus");
}

std::size_t SyncStatus::hash() const
{
    return fieldsHash(fieldsOf(*this), "SyncStatus");
}

// A "userRole" that is not a string, such as a number, counts as missing and gives "coach". The
// type is tested before get, which would throw on a mismatch.
QString resolveUserRole(const JsonMap& metadata)
{
    const Json& json = metadata.json();
    if (json.is_object()) {
        const auto it = json.find("userRole");
        if (it != json.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    }
    return QStringLiteral("coach");
}

} // namespace velmora
