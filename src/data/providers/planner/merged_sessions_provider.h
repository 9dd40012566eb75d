#pragma once

#include "data/models/scheduled_session.h"

#include "core/state/future_provider.h"

#include <vector>

namespace velmora {

// The merged calendar: every dated plan of the user as a session. Personal plans come from
// `personalPlansProvider`; the team's plans join once the team's plan holders are here.
// Disposed when unwatched.
extern const state::FutureProvider<std::vector<ScheduledSession>> mergedSessionsProvider;

} // namespace velmora
