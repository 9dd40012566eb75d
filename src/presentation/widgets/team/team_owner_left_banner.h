#pragma once

#include "data/models/team/team_models.h"

#include "core/async/task.h"
#include "presentation/widgets/holder_widget.h"

class QPushButton;

namespace velmora {

// The card of a team whose owner left: its phase with the lock and close dates, and "Take over
// the team", which makes the user its owner after a confirmation. UI thread.
class TeamOwnerLeftBanner : public HolderWidget {
public:
    TeamOwnerLeftBanner(state::ProviderContainer& container, Team team, QWidget* parent = nullptr);

    QPushButton* claimButton() const { return m_claim; }
    bool claiming() const { return m_claiming; }
    Task<void> claim();

private:
    void setClaiming(bool claiming);

    Team m_team;
    QPushButton* m_claim;
    bool m_claiming = false;
};

} // namespace velmora
