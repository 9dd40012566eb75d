/*
 * Derives three narrow values from the wider timeline, store and video holders. Each is computed
 * anew from what it watches, and nothing is kept between runs.
 */
#include "presentation/widgets/timeline/internal/timeline_facts.h"

#include "domain/animation/frame_tempo.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/field_editor/derived_state.h"

namespace velmora::timeline_internal {

const state::Provider<bool> branchViewShownProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) { return ref.watch(timelineControllerProvider).showBranchView(); } };

const state::Provider<std::optional<QString>> activeBranchNameProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<QString> {
        const QString branchId = ref.watch(activeBranchProvider);
        const TimelineState timeline = ref.watch(timelineControllerProvider);
        // A timeline entry ends the lookup here, so that run never watches the store; the store is
        // asked only while the entry is missing.
        if (const TimelineBranch* branch = timeline.branches().find(branchId))
            return branch->name();
        if (const auto store = ref.watch(frameStoreProvider)) {
            if (const std::optional<BranchNode> node = store->getBranch(branchId))
                return node->name();
        }
        return std::nullopt;
    }
};

const state::Provider<int64_t> activePlayLengthProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> int64_t {
        const auto store = ref.watch(frameStoreProvider);
        const std::optional<VideoReference> video = ref.watch(videoReferenceProvider);
        // Both holders are watched before this test, so a store that arrives later replaces the 0.
        if (!store)
            return 0;
        // The branch is the one the store itself calls current.
        return FrameTempo::playLengthMs(paceViewOfStore(*store, video, store->currentBranchId()));
    } };

} // namespace velmora::timeline_internal
