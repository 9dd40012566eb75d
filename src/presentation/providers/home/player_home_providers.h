#pragma once

#include "domain/home/player_home_focus.h"

#include "core/state/provider.h"

namespace velmora {

// The player's setup steps from the markers, the lesson progress and the library; both false
// while the markers or the library have no value. Disposed when unwatched.
extern const state::Provider<PlayerSetupProgress> playerSetupProgressProvider;

// What the player should do next; FocusLoading until the library, the markers, the current team
// and, with a team, its lead plan's standing and questions due have a value. The team's new plays
// join once their holder is here. Disposed when unwatched.
extern const state::Provider<PlayerHomeFocus> playerHomeFocusProvider;

} // namespace velmora
