#include "data/providers/team/team_invitations.h"
#include "data/providers/team/team_table_channel.h"

#include "data/providers/network_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/services/backend/supabase_client.h"

#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

namespace {

// The channel on the team's invitation rows; every event reloads the list.
void subscribeToChanges(Ref& ref, const QString& teamId)
{
    listenToTeamTable(ref, QStringLiteral("team_invitations:"), QStringLiteral("team_invitations"),
        teamId, [](const Ref& held) { held.invalidateSelf(); });
}

} // namespace

const state::FutureProviderFamily<std::vector<TeamInvitation>, QString> teamInvitationsProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& teamId) -> Task<std::vector<TeamInvitation>> {
        const std::shared_ptr<TeamInviteService> invites = ref.read(teamInviteServiceProvider);
        subscribeToChanges(ref, teamId);
        Task<std::vector<TeamInvitation>> reading = invites->getActiveInvitations(teamId);
        co_return co_await reading;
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
    const QString teamId = m_teamId;
    const auto current = ref().read(currentTeamProvider);
    const std::shared_ptr<TeamInviteService> invites = ref().read(teamInviteServiceProvider);
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::optional<Team> team
        = current.value() && *current.value() && (*current.value())->id() == teamId
        ? *current.value()
        : std::nullopt;
    if (team && team->status() != TeamStatus::active)
        throw TeamReadOnlyException(QStringLiteral("Team is read-only: its owner left"),
            { .code = QStringLiteral("TEAM_READ_ONLY") });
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
    if (mounted())
        ref().invalidate(teamInvitationsProvider(teamId));
    co_return result;
}

Task<void> TeamInvitationActions::revokeInvitation(QString invitationId)
{
    const auto alive = keepAlive();
    const std::shared_ptr<TeamInviteService> invites = ref().read(teamInviteServiceProvider);
    Task<void> revoking = invites->revokeInvitation(invitationId);
    co_await revoking;
    if (mounted())
        ref().invalidate(teamInvitationsProvider(m_teamId));
}

const state::NotifierProviderFamily<TeamInvitationActions, QString> teamInvitationActionsProvider {
    Lifetime::kept
};

} // namespace velmora
