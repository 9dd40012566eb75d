#include "data/providers/sync/sync_provider.h"

#include "data/services/sharing/group_binary_encoder.h"
#include "data/services/sharing/strategy_encoder_service.h"

namespace velmora {

std::shared_ptr<const StrategyEncoderService> sync_provider::strategyEncoderService()
{
    return std::make_shared<const StrategyEncoderService>();
}

std::shared_ptr<const GroupBinaryEncoder> sync_provider::groupBinaryEncoder()
{
    return std::make_shared<const GroupBinaryEncoder>();
}

const state::Provider<std::shared_ptr<const StrategyEncoderService>>
    strategyEncoderServiceProvider { state::Lifetime::kept,
        [](state::Ref&) { return sync_provider::strategyEncoderService(); } };

const state::Provider<std::shared_ptr<const GroupBinaryEncoder>> groupBinaryEncoderProvider {
    state::Lifetime::kept, [](state::Ref&) { return sync_provider::groupBinaryEncoder(); }
};

} // namespace velmora
