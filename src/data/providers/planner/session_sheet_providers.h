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

} // namespace velmora
