#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class TeamRealtimeService;

// Keeps the current team's five channels open and turns each row change into a reload of the
// holders showing those rows (the team, its plays, plans, positions and threads). Follows the
// current team: another team's channels close before the new ones open; no team keeps none.
// Its value is whether channels are open. Kept; the application root watches it. UI thread.
class TeamRealtime : public state::Notifier<bool> {
public:
    bool build() override;

private:
    void syncSubscription(std::optional<QString> teamId);
    void subscribe(const QString& teamId);
    void cleanup();

    std::unique_ptr<TeamRealtimeService> m_service;
    std::optional<QString> m_teamId;
};

extern const state::NotifierProvider<TeamRealtime> teamRealtimeProvider;

} // namespace velmora
