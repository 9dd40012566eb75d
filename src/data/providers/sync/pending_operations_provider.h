#pragma once

#include "data/models/sync_models.h"

#include "core/state/future_provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// One queued change as the pending changes screen shows it: the operation, the name of its item
// in the current role's library (a label for kinds not looked up, the entity id when the item is
// missing or its lookup failed) and the item's description.
struct EnrichedPendingOperation {
    SyncOperation operation;
    QString displayName;
    std::optional<QString> description;

    friend bool operator==(const EnrichedPendingOperation&, const EnrichedPendingOperation&)
        = default;
};

// The offline queue's operations in queue order with their names; the role's library is opened
// only when something is queued. Disposed when unwatched.
extern const state::FutureProvider<std::vector<EnrichedPendingOperation>>
    enrichedPendingOperationsProvider;

} // namespace velmora
