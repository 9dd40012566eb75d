/*
 * Turns the editor's current play input into a shared painter component, handing the input's three
 * fields to fieldRendererComponentForPlay each time the input changes.
 */
#include "activities/core/field_renderer_provider.h"

namespace velmora {

const state::StateProvider<FieldRendererInput> fieldRendererInputProvider { state::Lifetime::kept,
    FieldRendererInput {} };

const FieldRendererProvider fieldRendererProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::shared_ptr<const FieldRendererComponent> {
        const FieldRendererInput input = ref.watch(fieldRendererInputProvider);
        std::optional<FieldRendererComponent> component = fieldRendererComponentForPlay(
            input.activityId, input.fieldConfiguration, input.coordinateSystem);
        // An absent component becomes a null pointer, so readers must test the result before
        // painting with it.
        if (!component)
            return nullptr;
        return std::make_shared<const FieldRendererComponent>(std::move(*component));
    } };

} // namespace velmora
