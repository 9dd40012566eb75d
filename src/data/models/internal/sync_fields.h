#pragma once

// The sync records' fields, listed once, in their box order. Each list takes a visitor and one or
// more objects with the record's member names (the record itself, or its `Changes`), so the JSON,
// text, hash, copyWith and box forms all walk the same list: `visit(name, objects.member...)`.

#include "data/models/internal/change.h"
#include "data/models/sync_models.h"

#include <chrono>
#include <optional>
#include <type_traits>

namespace velmora::models_internal {

inline std::optional<int64_t> micros(const std::optional<std::chrono::microseconds>& span)
{
    return span ? std::optional<int64_t>(span->count()) : std::nullopt;
}

template<typename Visit, typename... R> void visitOperationFields(Visit&& v, R&... r)
{
    v("id", r.id...);
    v("entityId", r.entityId...);
    v("type", r.type...);
    v("version", r.version...);
    v("retryCount", r.retryCount...);
    v("queuedAt", r.queuedAt...);
    v("lastError", r.lastError...);
    v("entityType", r.entityType...);
}

template<typename Visit, typename... R> void visitMetadataFields(Visit&& v, R&... r)
{
    v("lastStrategySync", r.lastStrategySync...);
    v("lastTemplateSync", r.lastTemplateSync...);
    v("lastStrategyGroupSync", r.lastStrategyGroupSync...);
    v("lastTemplateGroupSync", r.lastTemplateGroupSync...);
    v("userId", r.userId...);
    v("lastReceivedShareSync", r.lastReceivedShareSync...);
    v("lastOwnedShareSync", r.lastOwnedShareSync...);
    v("cursorSchema", r.cursorSchema...);
}

// Dispatch on the first object; the others (a `Changes`) walk along.
template<typename Visit, typename R, typename... More>
requires std::is_same_v<std::remove_const_t<R>, SyncOperation>
void visitFields(Visit&& v, R& r, More&... more)
{
    visitOperationFields(v, r, more...);
}

template<typename Visit, typename R, typename... More>
requires std::is_same_v<std::remove_const_t<R>, SyncMetadata>
void visitFields(Visit&& v, R& r, More&... more)
{
    visitMetadataFields(v, r, more...);
}

template<typename Visit> void visitFields(Visit&& v, const SyncConflict& r)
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

template<typename Visit> void visitFields(Visit&& v, const SyncResult& r)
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

template<typename Visit> void visitFields(Visit&& v, const SyncStatus& r)
{
    v("state", r.state);
    v("lastSyncTime", r.lastSyncTime);
    v("pendingCount", r.pendingCount);
    v("unreadableCount", r.unreadableCount);
    v("foreignCount", r.foreignCount);
    v("errorMessage", r.errorMessage);
}

// copyWith over the field list: each argument keeps, clears or sets its field.
template<typename R> R applyChanges(R record, const typename R::Changes& changes)
{
    visitFields([](const char*, auto& field, const auto& argument) { change(field, argument); },
        record, changes);
    return record;
}

// The record's fields for the shared JSON, text and hash forms.
template<typename R> auto fieldsOf(const R& r)
{
    return [&r](auto&& visit) { visitFields(visit, r); };
}

} // namespace velmora::models_internal
