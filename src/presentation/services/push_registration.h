#pragma once

#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace velmora {

// The signed-in user's id, none while signed out; its watchers wake only when the id changes.
extern const state::Provider<std::optional<QString>> signedInUserIdProvider;

// Starts push for each signed-in user: taps then reach the notification router, and the push
// service initialises on its own after the current step (nobody waits for it). Its value is the
// user it started for. The root view keeps it alive.
extern const state::Provider<std::optional<QString>> pushRegistrationProvider;

} // namespace velmora
