#pragma once

#include "data/models/team/team_models.h"
#include "data/services/team/team_invite_service.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// One team's invitations that are neither revoked nor expired, newest first (used-up ones
// included); a change of the team's invitation rows reloads them, and a failed reload keeps the
// last list. Disposed when unwatched.
extern const state::FutureProviderFamily<std::vector<TeamInvitation>, QString>
    teamInvitationsProvider;

// Making and revoking one team's invitations; each ends by reloading the list. Kept per team;
// UI thread.
class TeamInvitationActions : public state::Notifier<bool> {
public:
    explicit TeamInvitationActions(QString teamId);
    bool build() override { return false; }

    // For the current team only. TeamReadOnlyException "Team is read-only: its owner left"
    // (code "TEAM_READ_ONLY") when the team is not active; StateError "Current GSK not
    // available for team <id>" without the key of the team's version; TeamAccessDeniedException
    // "Failed to create invitation: <cause>" when the service fails.
    Task<TeamInviteResult> createInvitation(
        std::chrono::seconds lifetime, int64_t maxUses, TeamRole role);
    // A failure passes unchanged and the list stays as it was.
    Task<void> revokeInvitation(QString invitationId);

private:
    QString m_teamId;
};

extern const state::NotifierProviderFamily<TeamInvitationActions, QString>
    teamInvitationActionsProvider;

} // namespace velmora
