/*
 * Defines the one provider through which the lifted flag is shared.
 */
#include "presentation/widgets/brand/startup_veil_lifted.h"

#include "core/state/provider.h"

namespace velmora {

const state::NotifierProvider<StartupVeilLifted> startupVeilLiftedProvider {
    state::Lifetime::kept
};

} // namespace velmora
