/*
 * Pairs local plays with cloud rows by id and gives each pair one sync state. compare indexes both
 * lists, then hands each id's two optional sides to determineState, whose checks run in order:
 * deletion first, then version, then checksum. Nothing is kept between calls.
 */
#include "data/services/sync/strategy_comparison.h"

#include <QHash>

namespace velmora::strategy_comparison {

namespace {

bool hasChecksum(const Strategy& play)
{
    return play.checksum() && !play.checksum()->isEmpty();
}

} // namespace

StrategySyncState determineState(const std::optional<Strategy>& local,
    const std::optional<RemoteStrategyMetadata>& remote, const Inputs& inputs)
{
    using State = StrategySyncState;
    if (remote) {
        if (!local)
            return remote->deletedAt ? State::deletedCloud : State::cloudOnly;
        if (remote->deletedAt)
            return State::deletedCloud;
        // The local copy is trashed but the cloud row is live. Without a deletionQueued callback
        // the deletion counts as not queued, so the cloud row wins.
        if (local->deletedAt()) {
            if (inputs.deletionQueued && inputs.deletionQueued(local->id()))
                return State::synced;
            return State::cloudAhead;
        }
        // Differing versions decide without a look at the checksums: local 5 against cloud 3 is
        // localAhead. Only equal versions with different checksums make a conflict.
        if (local->version() != remote->version)
            return local->version() > remote->version ? State::localAhead : State::cloudAhead;
        // Without a local checksum a difference cannot be shown, so equal versions count as
        // synced.
        if (!hasChecksum(*local))
            return State::synced;
        return *local->checksum() != remote->checksum ? State::conflict : State::synced;
    }
    if (!local)
        return State::synced;
    if (local->deletedAt())
        return State::synced;
    if (!hasChecksum(*local))
        return State::localOnly;
    // A delta read leaves out unchanged rows, so a missing row proves nothing here.
    if (!inputs.fullFetch)
        return State::synced;
    const QString owner = local->ownerUserId().value_or(QString());
    if (!inputs.userId || owner != *inputs.userId)
        return State::foreign;
    return State::synced;
}

std::vector<StrategyComparisonResult> compare(const std::vector<Strategy>& local,
    const std::vector<RemoteStrategyMetadata>& remote, const Inputs& inputs)
{
    std::vector<QString> order;
    QHash<QString, const Strategy*> locals;
    for (const Strategy& play : local) {
        // An id keeps its first position but its last play: A1, B, A2 gives the order A, B, with
        // A2 compared.
        if (!locals.contains(play.id()))
            order.push_back(play.id());
        // The maps point into the caller's vectors, which must stay unchanged until the results
        // are built.
        locals.insert(play.id(), &play);
    }
    QHash<QString, const RemoteStrategyMetadata*> remotes;
    for (const RemoteStrategyMetadata& row : remote) {
        if (!locals.contains(row.id) && !remotes.contains(row.id))
            order.push_back(row.id);
        remotes.insert(row.id, &row);
    }
    std::vector<StrategyComparisonResult> out;
    out.reserve(order.size());
    for (const QString& id : order) {
        StrategyComparisonResult result;
        if (const Strategy* play = locals.value(id))
            result.local = *play;
        // value() gives null for an id that this side lacks, which leaves the optional empty.
        if (const RemoteStrategyMetadata* row = remotes.value(id))
            result.remote = *row;
        result.state = determineState(result.local, result.remote, inputs);
        out.push_back(std::move(result));
    }
    return out;
}

SyncConflict conflictOf(
    const Strategy& local, const RemoteStrategyMetadata& remote, const QString& deviceId)
{
    return { .strategyId = local.id(),
        .strategyName = local.name(),
        .localVersion = local.version(),
        .cloudVersion = remote.version,
        .localModifiedAt = local.modifiedAt().value_or(local.createdAt()),
        .cloudModifiedAt = remote.lastModifiedAt,
        .localDeviceId = deviceId,
        .cloudDeviceId = remote.lastModifiedByDevice,
        .localFrameCount = static_cast<int64_t>(local.frames().size()),
        .localObjectCount = static_cast<int64_t>(local.objects().size()) };
}

} // namespace velmora::strategy_comparison
