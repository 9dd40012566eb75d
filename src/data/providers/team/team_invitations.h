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
// included); a change of the team's invitation rows reloads them. A failed load gives the last
// list known (empty at first), never an error. Disposed when unwatched.
extern const state::FutureProviderFamily<std::vector<TeamInvitation>, QString>
    teamInvitationsProvider;

// Making and revoking one team's invitations. Each shows its outcome in the list at once (the
// new invitation first, the revoked one gone) and then loads the list afresh; one that ends
// after the list was disposed or built again (a realtime reload) shows nothing, as that build's
// own load has the backend's list. Keeps the last list known for the list's holder. Kept per
// team; UI thread.
class TeamInvitationActions : public state::Notifier<bool> {
public:
    explicit TeamInvitationActions(QString teamId);
    bool build() override { return false; }

    // For the current team only. TeamReadOnlyException "Team is read-only: its owner left"
    // (code "TEAM_READ_ONLY") when the team is not active; StateError "Current GSK not
    // available for team <id>" without the key of the team's version; TeamAccessDeniedException
    // "Failed to create invitation: <cause>" when the service fails.
    virtual Task<TeamInviteResult> createInvitation(
        std::chrono::seconds lifetime, int64_t maxUses, TeamRole role);
    // A failure passes unchanged and the list stays as it was.
    Task<void> revokeInvitation(QString invitationId);

    // For the list's holder: the list it loaded, and what a load gives instead of a failure.
    void remember(std::vector<TeamInvitation> list) { m_last = std::move(list); }
    const std::vector<TeamInvitation>& lastKnown() const { return m_last; }
    // Whether a list was published that the next build shows before loading again (once).
    bool takePublished();
    // Counts the builds of the list that stand; only a shown list takes a published one.
    void attach()
    {
        ++m_shown;
        ++m_builds;
    }
    void detach()
    {
        --m_shown;
        ++m_builds;
    }

private:
    // Publishes `list` when the list's holder is the one that stood at `builds`.
    void publish(std::vector<TeamInvitation> list, uint64_t builds);

    QString m_teamId;
    std::vector<TeamInvitation> m_last;
    bool m_published = false;
    int m_shown = 0;
    // Moves on at every build and disposal of the list.
    uint64_t m_builds = 0;
};

extern const state::NotifierProviderFamily<TeamInvitationActions, QString>
    teamInvitationActionsProvider;

} // namespace velmora
