#pragma once

// The folder phase of either kind, as the play and template handlers set it up: one
// configuration over the kind's local folders, cloud table, cursor and re-identification, which
// a `Kind` value names by the context's members.

#include "data/services/sync/group_sync_phase.h"
#include "data/services/sync/sync_engine_context.h"
#include "data/services/sync/sync_reidentifier.h"

#include "core/async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::folder_phase {

template<typename Group, typename Metadata, typename Remote> struct Kind {
    using Storage = SyncEngineContext::Storage;
    std::function<Task<std::vector<Group>>()> Storage::*loadLocal;
    std::function<Task<void>(Group)> Storage::*save;
    std::function<Task<void>(QString)> Storage::*removeLocal;
    std::shared_ptr<Remote> SyncEngineContext::Services::*remote;
    std::optional<DateTime> (SyncEngineContext::*cursor)() const;
    void (SyncEngineContext::*setCursor)(std::optional<DateTime>);
    Task<Group> (SyncReidentifier::*reidentify)(Group);
};

// The transfers are the handler's own; everything else comes from the context through `kind`.
template<typename Group, typename Metadata, typename Remote>
typename GroupSyncPhase<Group, Metadata>::Config configFor(SyncEngineContext& context,
    const Kind<Group, Metadata, Remote>& kind, QString prefix,
    std::type_identity_t<std::function<Task<void>(Group)>> upload,
    std::function<Task<void>(QString)> download)
{
    const SyncEngineContext::Storage& storage = context.storage();
    typename GroupSyncPhase<Group, Metadata>::Config config;
    config.prefix = std::move(prefix);
    config.loadLocal = storage.*kind.loadLocal;
    config.fetchRemoteSince
        = [&context, remote = kind.remote](QString userId, std::optional<DateTime> since) {
              return (context.services().*remote)->fetchMetadataSince(userId, since);
          };
    config.readCursor = [&context, cursor = kind.cursor] { return (context.*cursor)(); };
    config.writeCursor = [&context, setCursor = kind.setCursor](
                             std::optional<DateTime> time) { (context.*setCursor)(time); };
    config.upload = std::move(upload);
    config.reidentify = [&context, reidentify = kind.reidentify](Group group) -> Task<Group> {
        SyncReidentifier reidentifier(context);
        Task<Group> moving = (reidentifier.*reidentify)(std::move(group));
        co_return co_await moving;
    };
    config.stampOwner = [&context, save = kind.save](Group group, QString owner) {
        typename Group::Changes changes;
        changes.ownerUserId = owner;
        return (context.storage().*save)(group.copyWith(changes));
    };
    config.download = std::move(download);
    config.deleteLocal = storage.*kind.removeLocal;
    return config;
}

} // namespace velmora::folder_phase
