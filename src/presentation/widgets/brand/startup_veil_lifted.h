#pragma once

#include "core/state/provider.h"

namespace velmora {

// Whether the start-up veil may go: false until `lift`, then true for the life of the process.
class StartupVeilLifted : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void lift()
    {
        if (!state())
            setState(true);
    }
};

// Kept.
extern const state::NotifierProvider<StartupVeilLifted> startupVeilLiftedProvider;

} // namespace velmora
