#include "data/models/sync_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/record_fields.h"

#include "core/json.h"

namespace velmora {

using namespace models_internal;

namespace {

std::optional<int64_t> micros(const std::optional<std::chrono::microseconds>& span)
{
    return span ? std::optional<int64_t>(span->count()) : std::nullopt;
}

template<typename Visit> void visitFields(const SyncOperation& r, Visit&& v)
{
    v("id", r.id);
    v("entityId", r.entityId);
    v("type", r.type);
    v("version", r.version);
    v("retryCount", r.retryCount);
    v("queuedAt", r.queuedAt);
    v("lastError", r.lastError);
    v("entityType", r.entityType);
}

template<typename Visit> void visitFields(const SyncMetadata& r, Visit&& v)
{
    v("lastStrategySync", r.lastStrategySync);
    v("lastTemplateSync", r.lastTemplateSync);
    v("lastStrategyGroupSync", r.lastStrategyGroupSync);
    v("lastTemplateGroupSync", r.lastTemplateGroupSync);
    v("userId", r.userId);
    v("lastReceivedShareSync", r.lastReceivedShareSync);
    v("lastOwnedShareSync", r.lastOwnedShareSync);
    v("cursorSchema", r.cursorSchema);
}

template<typename Visit> void visitFields(const SyncConflict& r, Visit&& v)
{
    v("strategyId", r.strategyId);
    v("strategyName", r.strategyName);
    v("localVersion", r.localVersion);
    v("cloudVersion", r.cloudVersion);
    v("localModifiedAt", r.localModifiedAt);
    v("cloudModifiedAt", r.cloudModifiedAt);
    v("localDeviceId", r.localDeviceId);
    v("cloudDeviceId", r.cloudDeviceId);
    v("localFrameCount", r.localFrameCount);
    v("cloudFrameCount", r.cloudFrameCount);
    v("localObjectCount", r.localObjectCount);
    v("cloudObjectCount", r.cloudObjectCount);
    v("detectedAt", r.detectedAt);
}

template<typename Visit> void visitFields(const SyncResult& r, Visit&& v)
{
    v("success", r.success);
    v("uploaded", r.uploaded);
    v("downloaded", r.downloaded);
    v("deleted", r.deleted);
    v("conflicts", r.conflicts);
    v("failed", r.failed);
    v("errorMessage", r.errorMessage);
    v("duration", micros(r.duration));
}

template<typename Visit> void visitFields(const SyncStatus& r, Visit&& v)
{
    v("state", r.state);
    v("lastSyncTime", r.lastSyncTime);
    v("pendingCount", r.pendingCount);
    v("unreadableCount", r.unreadableCount);
    v("foreignCount", r.foreignCount);
    v("errorMessage", r.errorMessage);
}

// The record's fields for the shared JSON, text and hash forms.
template<typename R> auto fieldsOf(const R& r)
{
    return [&r](auto&& visit) { visitFields(r, visit); };
}

} // namespace

// ---- SyncOperation ----

SyncOperation SyncOperation::create(
    QString entityId, SyncEntityType entityType, SyncOperationType type, int64_t version)
{
    const DateTime now = DateTime::now();
    SyncOperation op;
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
    SyncOperation f = *this;
    change(f.id, c.id);
    change(f.entityId, c.entityId);
    change(f.type, c.type);
    change(f.version, c.version);
    change(f.retryCount, c.retryCount);
    change(f.queuedAt, c.queuedAt);
    change(f.lastError, c.lastError);
    change(f.entityType, c.entityType);
    return f;
}

Json SyncOperation::toJson() const
{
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
    SyncMetadata f = *this;
    change(f.lastStrategySync, c.lastStrategySync);
    change(f.lastTemplateSync, c.lastTemplateSync);
    change(f.lastStrategyGroupSync, c.lastStrategyGroupSync);
    change(f.lastTemplateGroupSync, c.lastTemplateGroupSync);
    change(f.userId, c.userId);
    change(f.lastReceivedShareSync, c.lastReceivedShareSync);
    change(f.lastOwnedShareSync, c.lastOwnedShareSync);
    change(f.cursorSchema, c.cursorSchema);
    return f;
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

SyncResult SyncResult::withConflicts(int64_t count)
{
    SyncResult r;
    r.conflicts = count;
    return r;
}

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

SyncStatus SyncStatus::synced(int64_t unreadable, int64_t foreign)
{
    return { .state = SyncState::synced,
        .lastSyncTime = DateTime::now(),
        .unreadableCount = unreadable,
        .foreignCount = foreign };
}

SyncStatus SyncStatus::partial(int64_t failed, int64_t foreign, int64_t unreadable)
{
    return { .state = SyncState::partial,
        .lastSyncTime = DateTime::now(),
        .pendingCount = failed,
        .unreadableCount = unreadable,
        .foreignCount = foreign };
}

SyncStatus SyncStatus::conflict(int64_t count)
{
    return { .state = SyncState::conflict, .pendingCount = count };
}

SyncStatus SyncStatus::offline(int64_t queued)
{
    return { .state = SyncState::offline, .pendingCount = queued };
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
