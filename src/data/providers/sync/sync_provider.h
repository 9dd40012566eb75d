#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class GroupBinaryEncoder;
class StrategyEncoderService;

namespace sync_provider {

// The creation functions of the codec holders; each returns a new, stateless service.
std::shared_ptr<const StrategyEncoderService> strategyEncoderService();
std::shared_ptr<const GroupBinaryEncoder> groupBinaryEncoder();

} // namespace sync_provider

// The shared codec services of the dependency container; kept for the container's life.
extern const state::Provider<std::shared_ptr<const StrategyEncoderService>>
    strategyEncoderServiceProvider;
extern const state::Provider<std::shared_ptr<const GroupBinaryEncoder>> groupBinaryEncoderProvider;

} // namespace velmora
