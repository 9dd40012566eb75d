/*
 * Lists a team's invitations and lets a create or revoke show its outcome at once. The list
 * provider is disposed when unwatched while the actions notifier is kept, so the notifier holds
 * what must outlast a build: the last known list, the published flag and the build counters. An
 * action changes the backend first, then publishes an adjusted list and invalidates the provider.
 * The build that follows returns the published list and schedules one more, which asks the
 * backend.
 */
#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_table_channel.h"

#include "data/providers/network_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/services/backend/supabase_client.h"

#include "core/async/microtask_queue.h"
#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProviderFamily<std::vector<TeamInvitation>, QString> teamInvitationsProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& teamId) -> Task<std::vector<TeamInvitation>> {
        const std::shared_ptr<TeamInviteService> invites = ref.read(teamInviteServiceProvider);
        const std::shared_ptr<TeamInvitationActions> memory
            = ref.notifier(teamInvitationActionsProvider(teamId));
        // Every change of the invitation rows reloads the list.
        ref.watch(teamTableChangesProvider({ QStringLiteral("team_invitations"), teamId }));
        // Paired with the detach below, so m_shown is above zero only while a build of the list
        // stands.
        memory->attach();
        ref.onDispose([memory] { memory->detach(); });
        // Taking the flag also clears it, so the follow-up build skips this branch and reaches the
        // backend. A flag left set would make the two builds repeat.
        if (memory->takePublished()) {
            // The list a create or revoke published shows first; the backend's follows at once.
            const Ref held = ref;
            // Put off until this build has handed over its list. The list may be disposed before
            // the microtask runs, hence the mounted check.
            scheduleMicrotask([held] {
                if (held.mounted())
                    held.invalidateSelf();
            });
            co_return memory->lastKnown();
        }
        // A load this build dropped (disposed or rebuilt) sends no further attempt: the backend
        // client it reaches may be gone with the container.
        const auto standing = std::make_shared<bool>(true);
        ref.onDispose([standing] { *standing = false; });
        try {
            // The service gets a predicate and not a fixed value, because the build can be dropped
            // while the request is under way.
            Task<std::vector<TeamInvitation>> reading
                = invites->getActiveInvitations(teamId, [standing] { return *standing; });
            std::vector<TeamInvitation> listed = co_await reading;
            // The stored list has two later uses: it is the fallback of a failed load, and the
            // list a create or revoke adjusts before publishing.
            memory->remember(listed);
            co_return listed;
        } catch (...) {
            co_return memory->lastKnown();
        }
    }
};

TeamInvitationActions::TeamInvitationActions(QString teamId)
    : m_teamId(std::move(teamId))
{
}

Task<TeamInviteResult> TeamInvitationActions::createInvitation(
    std::chrono::seconds lifetime, int64_t maxUses, TeamRole role)
{
    const auto alive = keepAlive();
    // Taken before the first suspension and compared in publish. If the list is rebuilt meanwhile,
    // the disposal and the new build move the counter from, say, 4 to 6, and the outcome is not
    // published.
    const uint64_t builds = m_builds;
    const QString teamId = m_teamId;
    const auto current = ref().read(currentTeamProvider);
    const std::shared_ptr<TeamInviteService> invites = ref().read(teamInviteServiceProvider);
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    // Stays empty when the current team is not the one this notifier belongs to. No key is then
    // requested and the call ends in the StateError below.
    const std::optional<Team> team
        = current.value() && *current.value() && (*current.value())->id() == teamId
        ? *current.value()
        : std::nullopt;
    if (team && team->status() != TeamStatus::active)
        throw TeamReadOnlyException(QStringLiteral("Team is read-only: its owner left"),
            { .code = QStringLiteral("TEAM_READ_ONLY"),
                .teamId = teamId,
                .teamOperation = QStringLiteral("invite") });
    std::optional<QByteArray> gsk;
    if (team) {
        Task<std::optional<QByteArray>> ensuring = keys->ensureGsk(teamId, team->gskVersion());
        gsk = co_await ensuring;
    }
    // A link must carry the key of the team's own version: an older one would not open what
    // the team holds now.
    const bool currentKey = gsk && keys->mounted() && keys->state().teamId == teamId
        && keys->state().gskVersion == team->gskVersion();
    if (!currentKey)
        throw StateError(QStringLiteral("Current GSK not available for team ") + teamId);
    Task<TeamInviteResult> creating = invites->createInvitation(teamId, *gsk, team->gskVersion(),
        role, maxUses, std::chrono::duration_cast<std::chrono::milliseconds>(lifetime));
    TeamInviteResult result = co_await creating;
    std::vector<TeamInvitation> shown { result.invitation };
    shown.insert(shown.end(), m_last.begin(), m_last.end());
    publish(std::move(shown), builds);
    co_return result;
}

Task<void> TeamInvitationActions::revokeInvitation(QString invitationId)
{
    const auto alive = keepAlive();
    const uint64_t builds = m_builds;
    const std::shared_ptr<TeamInviteService> invites = ref().read(teamInviteServiceProvider);
    Task<void> revoking = invites->revokeInvitation(invitationId);
    co_await revoking;
    std::vector<TeamInvitation> shown;
    // The list is filtered after the backend has accepted the revocation. An id that is not in it
    // leaves the list as it was, and the reload still follows.
    for (const TeamInvitation& invitation : m_last) {
        if (invitation.id() != invitationId)
            shown.push_back(invitation);
    }
    publish(std::move(shown), builds);
}

void TeamInvitationActions::publish(std::vector<TeamInvitation> list, uint64_t builds)
{
    // The list was disposed or built again meanwhile: that build's own load has the rows.
    if (!mounted() || builds != m_builds)
        return;
    m_last = std::move(list);
    // Set only while somebody shows the list. At m_shown 0 it stays false, so a list opened later
    // goes straight to the backend.
    m_published = m_shown > 0;
    ref().invalidate(teamInvitationsProvider(m_teamId));
}

bool TeamInvitationActions::takePublished()
{
    const bool published = m_published;
    m_published = false;
    return published;
}

const state::NotifierProviderFamily<TeamInvitationActions, QString> teamInvitationActionsProvider {
    Lifetime::kept
};

} // namespace velmora
