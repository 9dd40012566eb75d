#pragma once

#include "core/async/task.h"
#include "core/date_time.h"
#include "core/state/future_provider.h"

#include <QString>

#include <optional>

namespace velmora {

// What the player home remembers across launches.
struct PlayerHomeMarkers {
    std::optional<QString> lastOpenedStrategyId {};
    std::optional<DateTime> teamContentSeenAt {};
    bool tutorialsSkipped = false;
    friend bool operator==(const PlayerHomeMarkers&, const PlayerHomeMarkers&) = default;
};

// The markers "player_last_opened_strategy_id", "player_team_content_seen_at" (local ISO-8601
// text) and "player_tutorials_skipped" of the metadata box. Every change is stored before it is
// published; a failed write keeps the state as it was and reports nothing. Kept; UI thread.
class PlayerHomeMarkersManager : public state::AsyncNotifier<PlayerHomeMarkers> {
public:
    Task<PlayerHomeMarkers> build() override;

    // Remembers the play a player opened last; nothing for an empty id or the same id.
    Task<void> recordStrategyOpened(QString strategyId);
    // Stamps now as the moment the team's plays were seen (every time).
    Task<void> markTeamContentSeen();
    Task<void> skipTutorials();
    Task<void> restoreTutorials();

private:
    Task<void> setSkipped(bool skipped);
};

extern const state::AsyncNotifierProvider<PlayerHomeMarkersManager>
    playerHomeMarkersManagerProvider;

} // namespace velmora
