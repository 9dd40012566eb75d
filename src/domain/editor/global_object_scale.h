#pragma once

#include "core/state/provider.h"

namespace velmora {

// The size factor of every object of the play, 0.1 to 1.0. Kept.
class GlobalObjectScale final : public state::Notifier<double> {
public:
    static constexpr double minimum = 0.1;
    static constexpr double maximum = 1.0;
    double build() override { return 1.0; }
    void set(double value);
    void reset() { setState(1.0); }
};
inline const state::NotifierProvider<GlobalObjectScale> globalObjectScaleProvider {
    state::Lifetime::kept
};

} // namespace velmora
