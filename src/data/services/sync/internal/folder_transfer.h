#pragma once

// The transfer of one folder of either kind, shared by the play and template handlers: the
// sealed upload under a version check, the download and opening, and the queued operations.

#include "data/models/sync_models.h"
#include "data/repositories/remote/remote_group_repositories.h"
#include "data/services/sync/sync_encoding_helper.h"
#include "data/services/sync/sync_engine_context.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmora::folder_transfer {

template<typename Group, typename Metadata, typename Data> struct Kind {
    QString prefix;
    RemoteFolderRepository<Metadata, Data>* remote = nullptr;
    std::function<Task<std::optional<Group>>(QString)> get;
    std::function<Task<void>(Group)> save;
    std::function<Task<void>(QString)> remove;
    bool (*isValidId)(QStringView) = nullptr;
    QString (*migrateId)(const QString&) = nullptr;
    std::function<QByteArray(const Group&)> encode;
    std::function<Group(const QByteArray&, const Data&)> decode;

    QString cloudId(const QString& id) const
    {
        return id.startsWith(prefix) ? id.mid(prefix.size()) : id;
    }
};

inline bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Seals and writes the folder (an invalid id moves to its migrated one first, the new record
// saved before the old one goes) and stamps the local copy with the cloud's checksum, this
// device and the user.
template<typename Group, typename Metadata, typename Data>
Task<void> upload(const Kind<Group, Metadata, Data>& kind, SyncEngineContext& context,
    const SyncEncodingHelper& encoding, Group group)
{
    if (!kind.isValidId(group.id())) {
        const QString oldId = group.id();
        typename Group::Changes changes;
        changes.id = kind.migrateId(oldId);
        group = group.copyWith(changes);
        try {
            Task<void> saving = kind.save(group);
            co_await saving;
            Task<void> deleting = kind.remove(oldId);
            co_await deleting;
        } catch (...) {
        }
    }
    Task<EncryptedRowFields> sealing = encoding.seal(kind.encode(group));
    Data record;
    static_cast<EncryptedRowFields&>(record) = co_await sealing;
    Task<QString> device = context.getDeviceId();
    const QString deviceId = co_await device;
    std::optional<QString> parent;
    if (hasText(group.parentGroupId()))
        parent = kind.cloudId(*group.parentGroupId());
    record.id = kind.cloudId(group.id());
    record.version = group.version();
    record.lastModifiedByDevice = deviceId;
    record.lastModifiedAt = group.modifiedAt().value_or(group.createdAt());
    record.groupId = parent;
    record.createdAt = group.createdAt();
    Task<QString> writing = kind.remote->updateGroup(record, parent);
    const QString stored = co_await writing;
    typename Group::Changes stamps;
    stamps.checksum = stored;
    stamps.lastModifiedByDevice = deviceId;
    if (const std::optional<QString> user = context.currentUserId())
        stamps.ownerUserId = *user;
    Task<void> saving = kind.save(group.copyWith(stamps));
    co_await saving;
}

// The cloud folder by local or cloud id, opened and stored; nothing when there is no row.
template<typename Group, typename Metadata, typename Data>
Task<void> download(const Kind<Group, Metadata, Data>& kind, SyncEngineContext& context,
    const SyncEncodingHelper& encoding, QString groupId)
{
    Task<std::optional<Data>> fetching = kind.remote->fetchGroup(kind.cloudId(groupId));
    const std::optional<Data> row = co_await fetching;
    if (!row)
        co_return;
    Task<QByteArray> opening = encoding.open(*row);
    const QByteArray payload = co_await opening;
    const Group decoded = kind.decode(payload, *row);
    typename Group::Changes stamps;
    stamps.id = kind.prefix + kind.cloudId(decoded.id());
    stamps.version = row->version;
    if (hasText(decoded.parentGroupId()))
        stamps.parentGroupId = kind.prefix + kind.cloudId(*decoded.parentGroupId());
    else
        stamps.parentGroupId = CopyArg<QString>::clear();
    stamps.checksum = row->checksum;
    stamps.lastModifiedByDevice = row->lastModifiedByDevice;
    if (const std::optional<QString> user = context.currentUserId())
        stamps.ownerUserId = *user;
    Task<void> saving = kind.save(decoded.copyWith(stamps));
    co_await saving;
}

// A queued folder operation: create and update upload the local folder (an update only when no
// newer local version exists), delete and restore reach the row, a permanent delete is done
// even when its call fails.
template<typename Group, typename Metadata, typename Data>
Task<void> process(const Kind<Group, Metadata, Data>& kind, SyncEngineContext& context,
    const SyncEncodingHelper& encoding, SyncOperation operation)
{
    const QString cloudId = kind.cloudId(operation.entityId);
    switch (operation.type) {
    case SyncOperationType::create:
    case SyncOperationType::update: {
        Task<std::optional<Group>> reading = kind.get(operation.entityId);
        const std::optional<Group> folder = co_await reading;
        if (!folder)
            co_return;
        // A newer local version has its own queued update.
        if (operation.type == SyncOperationType::update && operation.version < folder->version())
            co_return;
        Task<void> uploading = upload(kind, context, encoding, *folder);
        co_await uploading;
        co_return;
    }
    case SyncOperationType::remove: {
        Task<QString> device = context.getDeviceId();
        const QString deviceId = co_await device;
        Task<void> deleting = kind.remote->softDelete(cloudId, deviceId);
        co_await deleting;
        co_return;
    }
    case SyncOperationType::restore: {
        Task<void> restoring = kind.remote->restoreGroup(cloudId);
        co_await restoring;
        co_return;
    }
    case SyncOperationType::permanentDelete:
        try {
            Task<void> deleting = kind.remote->hardDelete(cloudId);
            co_await deleting;
        } catch (...) {
        }
        co_return;
    }
}

} // namespace velmora::folder_transfer
