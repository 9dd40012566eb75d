#include "data/models/sync_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"

namespace velmora {

using namespace models_internal;

namespace {

template<typename E> Json jsonEnum(E value)
{
    return jsonText(enumName(value));
}

std::optional<int64_t> micros(const std::optional<std::chrono::microseconds>& span)
{
    return span ? std::optional<int64_t>(span->count()) : std::nullopt;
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
    return ObjectWriter(8)
        .add("id", jsonText(id))
        .add("entityId", jsonText(entityId))
        .add("type", jsonEnum(type))
        .add("version", version)
        .add("retryCount", retryCount)
        .add("queuedAt", jsonDateTime(queuedAt))
        .add("lastError", jsonOptionalText(lastError))
        .add("entityType", jsonEnum(entityType))
        .take();
}

QString SyncOperation::toString() const
{
    return TextForm("SyncOperation")
        .field("id", id)
        .field("entityId", entityId)
        .field("type", type)
        .field("version", version)
        .field("retryCount", retryCount)
        .field("queuedAt", queuedAt)
        .field("lastError", lastError)
        .field("entityType", entityType)
        .text();
}

std::size_t SyncOperation::hash() const
{
    return hashRecord(
        "SyncOperation", id, entityId, type, version, retryCount, queuedAt, lastError, entityType);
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
    return ObjectWriter(8)
        .add("lastStrategySync", jsonOptionalDateTime(lastStrategySync))
        .add("lastTemplateSync", jsonOptionalDateTime(lastTemplateSync))
        .add("lastStrategyGroupSync", jsonOptionalDateTime(lastStrategyGroupSync))
        .add("lastTemplateGroupSync", jsonOptionalDateTime(lastTemplateGroupSync))
        .add("userId", jsonOptionalText(userId))
        .add("lastReceivedShareSync", jsonOptionalDateTime(lastReceivedShareSync))
        .add("lastOwnedShareSync", jsonOptionalDateTime(lastOwnedShareSync))
        .add("cursorSchema", cursorSchema)
        .take();
}

QString SyncMetadata::toString() const
{
    return TextForm("SyncMetadata")
        .field("lastStrategySync", lastStrategySync)
        .field("lastTemplateSync", lastTemplateSync)
        .field("lastStrategyGroupSync", lastStrategyGroupSync)
        .field("lastTemplateGroupSync", lastTemplateGroupSync)
        .field("userId", userId)
        .field("lastReceivedShareSync", lastReceivedShareSync)
        .field("lastOwnedShareSync", lastOwnedShareSync)
        .field("cursorSchema", cursorSchema)
        .text();
}

std::size_t SyncMetadata::hash() const
{
    return hashRecord("SyncMetadata", lastStrategySync, lastTemplateSync, lastStrategyGroupSync,
        lastTemplateGroupSync, userId, lastReceivedShareSync, lastOwnedShareSync, cursorSchema);
}

// ---- SyncConflict ----

Json SyncConflict::toJson() const
{
    return ObjectWriter(13)
        .add("strategyId", jsonText(strategyId))
        .add("strategyName", jsonText(strategyName))
        .add("localVersion", localVersion)
        .add("cloudVersion", cloudVersion)
        .add("localModifiedAt", jsonDateTime(localModifiedAt))
        .add("cloudModifiedAt", jsonDateTime(cloudModifiedAt))
        .add("localDeviceId", jsonOptionalText(localDeviceId))
        .add("cloudDeviceId", jsonOptionalText(cloudDeviceId))
        .add("localFrameCount", localFrameCount)
        .add("cloudFrameCount", jsonOptionalInt(cloudFrameCount))
        .add("localObjectCount", localObjectCount)
        .add("cloudObjectCount", jsonOptionalInt(cloudObjectCount))
        .add("detectedAt", jsonOptionalDateTime(detectedAt))
        .take();
}

QString SyncConflict::toString() const
{
    return TextForm("SyncConflict")
        .field("strategyId", strategyId)
        .field("strategyName", strategyName)
        .field("localVersion", localVersion)
        .field("cloudVersion", cloudVersion)
        .field("localModifiedAt", localModifiedAt)
        .field("cloudModifiedAt", cloudModifiedAt)
        .field("localDeviceId", localDeviceId)
        .field("cloudDeviceId", cloudDeviceId)
        .field("localFrameCount", localFrameCount)
        .field("cloudFrameCount", cloudFrameCount)
        .field("localObjectCount", localObjectCount)
        .field("cloudObjectCount", cloudObjectCount)
        .field("detectedAt", detectedAt)
        .text();
}

std::size_t SyncConflict::hash() const
{
    return hashRecord("SyncConflict", strategyId, strategyName, localVersion, cloudVersion,
        localModifiedAt, cloudModifiedAt, localDeviceId, cloudDeviceId, localFrameCount,
        cloudFrameCount, localObjectCount, cloudObjectCount, detectedAt);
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
    return ObjectWriter(8)
        .add("success", success)
        .add("uploaded", uploaded)
        .add("downloaded", downloaded)
        .add("deleted", deleted)
        .add("conflicts", conflicts)
        .add("failed", failed)
        .add("errorMessage", jsonOptionalText(errorMessage))
        .add("duration", jsonOptionalInt(micros(duration)))
        .take();
}

QString SyncResult::toString() const
{
    return TextForm("SyncResult")
        .field("success", success)
        .field("uploaded", uploaded)
        .field("downloaded", downloaded)
        .field("deleted", deleted)
        .field("conflicts", conflicts)
        .field("failed", failed)
        .field("errorMessage", errorMessage)
        .field("duration", micros(duration))
        .text();
}

std::size_t SyncResult::hash() const
{
    return hashRecord("SyncResult", success, uploaded, downloaded, deleted, conflicts, failed,
        errorMessage, micros(duration));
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
    return ObjectWriter(6)
        .add("state", jsonEnum(state))
        .add("lastSyncTime", jsonOptionalDateTime(lastSyncTime))
        .add("pendingCount", pendingCount)
        .add("unreadableCount", unreadableCount)
        .add("foreignCount", foreignCount)
        .add("errorMessage", jsonOptionalText(errorMessage))
        .take();
}

QString SyncStatus::toString() const
{
    return TextForm("SyncStatus")
        .field("state", state)
        .field("lastSyncTime", lastSyncTime)
        .field("pendingCount", pendingCount)
        .field("unreadableCount", unreadableCount)
        .field("foreignCount", foreignCount)
        .field("errorMessage", errorMessage)
        .text();
}

std::size_t SyncStatus::hash() const
{
    return hashRecord("SyncStatus", state, lastSyncTime, pendingCount, unreadableCount,
        foreignCount, errorMessage);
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
