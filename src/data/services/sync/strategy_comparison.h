#pragma once

#include "data/models/strategy.h"
#include "data/models/sync_remote_models.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// How the play pass judges one play against its cloud row. Pure functions of their arguments.
namespace strategy_comparison {

struct Inputs {
    // No cursor: every cloud row of the user was read, so a missing row means something.
    bool fullFetch = false;
    // The signed-in user.
    std::optional<QString> userId {};
    // The play's deletion is still queued: its cloud row is about to be trashed too.
    std::function<bool(const QString& id)> deletionQueued {};
};

// The first matching row of the comparison table decides. A trashed play whose deletion is
// still queued stays as it is: downloading the live row over it would undo the deletion.
StrategySyncState determineState(const std::optional<Strategy>& local,
    const std::optional<RemoteStrategyMetadata>& remote, const Inputs& inputs);

// One result per id: the local ids in local order (a later play of an id replacing an earlier
// one), then the cloud ids not seen locally in cloud order.
std::vector<StrategyComparisonResult> compare(const std::vector<Strategy>& local,
    const std::vector<RemoteStrategyMetadata>& remote, const Inputs& inputs);

// The open conflict of a play whose cloud row differs, as the conflict dialog shows it.
SyncConflict conflictOf(
    const Strategy& local, const RemoteStrategyMetadata& remote, const QString& deviceId);

} // namespace strategy_comparison

} // namespace velmora
