#pragma once

#include "domain/home/coach_home_focus.h"

#include "core/state/provider.h"
#include "core/state/provider_container.h"

namespace velmora {

// The coach home's focus with the study figures of a team session soon: the tally of players
// who finished its plan and how many active players are ready for it. A session whose tally is
// not known stays as resolved; the ready count stays absent until the readiness is known.
// Follows the focus, the tally, the readiness and the team's members; disposed when unwatched.
extern const state::Provider<CoachHomeFocus> coachHomeStudyFocusProvider;
// On the application's or the home's return: the tally and readiness of the team session soon
// are fetched again, as players may have studied its plan meanwhile.
void refreshStudyTally(state::ProviderContainer& container);

} // namespace velmora
