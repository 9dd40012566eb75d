#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QString>

#include <variant>

namespace velmora {

// Switches a team's leaderboard: the team row, then the cached team; the current team and
// the leaderboard reload either way once the row is written. Its state is loading while a
// switch runs and the failure of the last one (a refused row write changes nothing else).
// Disposed when unwatched; UI thread.
class TeamSettingsController : public state::AsyncNotifier<std::monostate> {
public:
    Task<std::monostate> build() override { return Task<std::monostate>::ready({}); }

    Task<void> setLeaderboardEnabled(QString teamId, bool enabled);
};

extern const state::AsyncNotifierProvider<TeamSettingsController> teamSettingsControllerProvider;

} // namespace velmora
