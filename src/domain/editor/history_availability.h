#pragma once

#include "core/state/provider.h"

namespace velmora {

// What the editor needs of the undo history: the history holder publishes it after every
// recorded, undone or redone action; until the holder is built nothing can be undone. Kept.
struct HistoryAvailability {
    bool canUndo = false;
    bool canRedo = false;
    friend bool operator==(const HistoryAvailability&, const HistoryAvailability&) = default;
};
inline const state::StateProvider<HistoryAvailability> historyAvailabilityProvider {
    state::Lifetime::kept, HistoryAvailability {}
};

} // namespace velmora
