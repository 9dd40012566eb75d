#pragma once

#include "core/date_time.h"
#include "core/state/provider.h"

#include <optional>

namespace velmora {

namespace state {
class Ref;
}

// The time the home screens tell their focus, week and ages against: the system's local time,
// unless a fixed time is set (tests and screenshots). Kept.
inline const state::StateProvider<std::optional<DateTime>> homeFixedNowProvider {
    state::Lifetime::kept, std::optional<DateTime>()
};

// The current local time as the homes see it (read, never watched).
DateTime homeNow(const state::Ref& ref);

} // namespace velmora
