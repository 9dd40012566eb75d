#pragma once

#include "core/state/provider.h"

#include <memory>

namespace velmora {

class BoxOpener;
class LocalPersonalPlanRepository;
class LocalTrainingPlanRepository;

// The opener of the application's boxes: null until start-up has opened storage and sets it.
extern const state::StateProvider<std::shared_ptr<const BoxOpener>> boxOpenerProvider;

// One uninitialised repository each, made with the current opener and closed when the entry is
// disposed (with the container, or when the opener is replaced). Owners call initialize first.
extern const state::Provider<std::shared_ptr<LocalPersonalPlanRepository>>
    localPersonalPlanRepositoryProvider;
extern const state::Provider<std::shared_ptr<LocalTrainingPlanRepository>>
    localTrainingPlanRepositoryProvider;

} // namespace velmora
