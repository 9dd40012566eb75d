#pragma once

#include "domain/timeline/branch_aware_frame_store.h"

#include "core/state/component_notifier.h"
#include "core/state/provider.h"

#include <memory>

namespace velmora {

// Publishes one frame store for the life of its holder; a change of the store wakes the holder's
// dependents with the same store object, which they re-read.
class FrameStoreNotifier final : public state::ComponentNotifier<BranchAwareFrameStore> {
protected:
    std::shared_ptr<BranchAwareFrameStore> make() override;
    void retire(BranchAwareFrameStore&) override;

private:
    Subscription m_listener;
};

inline const state::NotifierProvider<FrameStoreNotifier> frameStoreProvider {
    state::Lifetime::kept
};

// The store's current keyframe index, and the keyframe count of its current branch.
// Auto-disposed.
extern const state::Provider<int> currentTimelineFrameProvider;
extern const state::Provider<int> totalTimelineFramesProvider;

} // namespace velmora
