#include "presentation/field_editor/live_document.h"

#include "domain/document/live_document.h"
#include "domain/document/save_status.h"

#include "core/state/ref.h"

namespace velmora {

LiveDocument watchLiveDocument(const state::Ref& ref)
{
    // In-place edits keep the map's identity and only advance the revision.
    ref.watch(strategyRevisionProvider);
    const state::AsyncValue<std::shared_ptr<Json>> document = ref.watch(currentStrategyProvider);
    const auto& value = document.value();
    return value ? LiveDocument(*value) : nullptr;
}

} // namespace velmora
