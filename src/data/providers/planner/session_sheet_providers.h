#pragma once

#include "domain/planning/session_sheet.h"

#include "core/state/future_provider.h"

#include <QString>

#include <optional>

namespace velmora {

// The session sheet of one of the user's personal plans, by plan id; none when the user has no
// such plan. Rebuilt when the plans or the library's plays change; fails as they fail. Disposed
// when unwatched.
extern const state::FutureProviderFamily<std::optional<SessionSheet>, QString>
    personalSessionSheetProvider;

// The session sheet of one of the current team's training plans, by plan id; none when the team
// has no such plan. Plays print under their names with the chosen view's name, read from the team
// play display cache; only a play the cache lacks is decrypted here. A play that cannot be
// opened prints "Encrypted Strategy" without drawing, a member who left "Former member". Rebuilt
// when the plans, the item names, the team's plays, the display cache, the team or its members
// change. Disposed when unwatched.
extern const state::FutureProviderFamily<std::optional<SessionSheet>, QString>
    teamSessionSheetProvider;

} // namespace velmora
