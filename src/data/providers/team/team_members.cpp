/*
 * Provides a team's member list with an offline fallback, derives the user's role and the members'
 * labels from it, and carries out membership changes. The list is read from the backend and
 * mirrored into the local store, which answers when those steps fail. The role and label providers
 * watch the list, so invalidating it after an action refreshes them too. Removing a member needs
 * the most care: the group key must be in hand beforehand, because it is rotated right after the
 * removal.
 */
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_table_channel.h"

#include "data/providers/auth_provider.h"
#include "data/providers/network_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_strategies.h"
#include "data/repositories/team/local_team_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/team/gsk_rotation_service.h"

#include "core/diagnostic_log.h"
#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"
#include "core/state/ref.h"
#include "i18n/locale_settings.h"

#include <algorithm>

namespace velmora {

using state::Lifetime;
using state::Ref;

namespace {

// Turns a store that cannot be opened or read into an empty list, so the member provider still
// completes with a value when the backend has failed too.
Task<std::vector<TeamMember>> storedMembers(
    std::shared_ptr<LocalTeamRepository> local, QString teamId)
{
    try {
        Task<void> opening = local->initialize();
        co_await opening;
        Task<std::vector<TeamMember>> reading = local->getTeamMembers(teamId);
        co_return co_await reading;
    } catch (...) {
        co_return std::vector<TeamMember> {};
    }
}

// The list to store: the backend's, and every member stored earlier whom it no longer lists,
// marked removed. The store keeps members absent from a shorter list, so without the mark a
// member removed meanwhile would come back as a member in the offline fallback.
Task<std::vector<TeamMember>> withDepartedMarked(
    std::shared_ptr<LocalTeamRepository> local, QString teamId, std::vector<TeamMember> read)
{
    Task<std::vector<TeamMember>> storedTask = local->getTeamMembers(teamId);
    const std::vector<TeamMember> stored = co_await storedTask;
    // With A, B and C stored and A and C read, the result is A, C and then B marked removed.
    std::vector<TeamMember> out = read;
    for (const TeamMember& earlier : stored) {
        // Matched on the member row's id, not the user's. Someone who rejoins under a new row has
        // the old row marked removed while the new one stays as listed.
        const bool listed = std::any_of(
            read.begin(), read.end(), [&](const TeamMember& m) { return m.id() == earlier.id(); });
        if (!listed)
            out.push_back(earlier.copyWith({ .status = TeamMemberStatus::removed }));
    }
    co_return out;
}

} // namespace

const state::FutureProviderFamily<std::vector<TeamMember>, QString> teamMembersProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& teamId) -> Task<std::vector<TeamMember>> {
        const std::shared_ptr<RemoteTeamRepository> remote = ref.read(remoteTeamRepositoryProvider);
        const std::shared_ptr<LocalTeamRepository> local = ref.read(localTeamRepositoryProvider);
        // A copy kept in the coroutine's frame, because the referenced parameter may be gone after
        // the first suspension.
        const QString team = teamId;
        // Every change of the member rows reloads the list, and the current team with it.
        const auto memberRows = teamTableChangesProvider({ QStringLiteral("team_members"), team });
        ref.watch(memberRows);
        ref.listen(memberRows, [held = ref](const std::optional<int64_t>&, const int64_t&) {
            held.invalidate(currentTeamProvider);
        });
        std::optional<std::vector<TeamMember>> members;
        try {
            Task<std::vector<TeamMember>> reading = remote->getTeamMembersChecked(team);
            std::vector<TeamMember> read = co_await reading;
            Task<void> opening = local->initialize();
            co_await opening;
            Task<std::vector<TeamMember>> marking = withDepartedMarked(local, team, read);
            std::vector<TeamMember> toStore = co_await marking;
            Task<void> caching = local->cacheMembers(std::move(toStore));
            co_await caching;
            // Set last, so it has a value only when reading and storing both succeeded. It takes
            // the backend's rows alone; the departed members added by the marking go to the store
            // and not to the watchers.
            members = std::move(read);
        } catch (...) {
            // The stored list stands in below.
        }
        // The fallback is awaited here because co_await is not allowed inside the handler above.
        if (!members) {
            Task<std::vector<TeamMember>> stored = storedMembers(local, team);
            members = co_await stored;
        }
        co_return std::move(*members);
    }
};

// None stands for several cases alike: no team, nobody signed in, members not loaded yet, or a
// user missing from the list. Watchers cannot tell a role still loading from one that does not
// exist.
const state::Provider<std::optional<TeamRole>> myTeamRoleProvider { Lifetime::autoDispose,
    [](Ref& ref) -> std::optional<TeamRole> {
        const auto team = ref.watch(currentTeamProvider);
        if (!team.value() || !*team.value())
            return std::nullopt;
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        if (!userId)
            return std::nullopt;
        const auto members = ref.watch(teamMembersProvider((*team.value())->id()));
        if (!members.value())
            return std::nullopt;
        for (const TeamMember& member : *members.value()) {
            if (member.userId() == *userId)
                return member.role();
        }
        return std::nullopt;
    } };

const state::Provider<bool> isTeamCoachProvider { Lifetime::autoDispose,
    [](Ref& ref) {
        const std::optional<TeamRole> role = ref.watch(myTeamRoleProvider);
        // An empty optional equals neither role, so an unknown role counts as not being a coach.
        return role == TeamRole::owner || role == TeamRole::coach;
    } };

const state::ProviderFamily<QString, std::optional<QString>, OptionalUserIdHash>
    memberDisplayLabelProvider { Lifetime::autoDispose,
        [](Ref& ref, const std::optional<QString>& userId) -> QString {
            if (!userId) {
                return i18n::translationOrNull(u"community.moderation.formerMember")
                    .value_or(QStringLiteral("Former member"));
            }
            // Comes before the member lookup, so the user's own label does not wait for the list.
            // The id is known to be present here, so a signed-out state cannot match it.
            if (ref.watch(currentUserIdProvider) == userId)
                return i18n::translationOrNull(u"gamification.you").value_or(QStringLiteral("You"));
            const auto team = ref.watch(currentTeamProvider);
            if (team.value() && *team.value()) {
                const auto members = ref.watch(teamMembersProvider((*team.value())->id()));
                if (members.value()) {
                    for (const TeamMember& member : *members.value()) {
                        // A member without a display name is labelled by role.
                        if (member.userId() == *userId)
                            return member.displayName().value_or(displayName(member.role()));
                    }
                }
            }
            // Stands in while the members load and for ids not among them: "3f2a91c07d" becomes
            // "3f2a91c0". As the list is watched, the proper label replaces it once the member is
            // found.
            return userId->left(8);
        } };

TeamMemberActions::TeamMemberActions(QString teamId)
    : m_teamId(std::move(teamId))
{
}

// A refused update leaves by exception before the invalidation, so the list stays as it was. After
// a success the reload also brings the new role to myTeamRoleProvider, which watches this list.
Task<void> TeamMemberActions::changeRole(QString userId, TeamRole role)
{
    const auto alive = keepAlive();
    Task<void> updating
        = ref().read(remoteTeamRepositoryProvider)->updateMemberRole(m_teamId, userId, role);
    co_await updating;
    if (mounted())
        ref().invalidate(teamMembersProvider(m_teamId));
}

// The order is fixed: obtain the key, remove the member at the backend, rotate the key, refresh. A
// failure in the first two steps is thrown. A failed rotation is reported in the result instead,
// because the removal already stands and an exception would suggest that it did not happen.
Task<MemberRemoval> TeamMemberActions::removeMember(QString userId)
{
    const auto alive = keepAlive();
    // Everything is taken before the first step: the refusal must not depend on whether
    // anybody still watches this holder.
    const QString teamId = m_teamId;
    const auto current = ref().read(currentTeamProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::optional<Team> team
        = current.value() && *current.value() && (*current.value())->id() == teamId
        ? *current.value()
        : std::nullopt;
    std::optional<QByteArray> gsk;
    if (team) {
        // The key of the team's own version: a cache behind it would leave the rotation unable
        // to open the content it must re-key, after the member is already gone.
        Task<std::optional<QByteArray>> ensuring = keys->ensureGsk(teamId, team->gskVersion());
        gsk = co_await ensuring;
    }
    // Having key bytes is not enough. The key holder's state must also name this team and this
    // version, since it may have changed during the wait. A key is requested only when there is a
    // team, so team can be read once gsk is set.
    const bool currentKey = gsk && keys->mounted() && keys->state().teamId == teamId
        && keys->state().gskVersion == team->gskVersion();
    if (!team || !currentKey) {
        throw TeamAccessDeniedException(
            QStringLiteral("Encryption keys not available. Please unlock your account first."),
            { .code = QStringLiteral("TEAM_ACCESS_DENIED"),
                .teamId = teamId,
                .reason = QStringLiteral("dek_unavailable") });
    }
    Task<Json> removing = remote->removeMember(teamId, userId);
    co_await removing;
    MemberRemoval removal;
    std::exception_ptr failure;
    try {
        Task<GskRotationOutcome> rotating = keys->rotate(*team, *gsk, team->gskVersion());
        const GskRotationOutcome outcome = co_await rotating;
        // Items the rotation could not open do not make it a failure: their number goes to the
        // caller, and rekeyed is left untouched.
        removal.itemsLeft = static_cast<int64_t>(outcome.unopened.size());
        removal.nameLeft = outcome.nameLeft;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The member is gone either way; the backend keeps the team waiting for its new key.
        removal.rekeyed = false;
        DiagnosticLog::write(QStringLiteral("team_members"), DiagnosticLog::warning,
            QStringLiteral("Key rotation after a removal failed: ")
                + ErrorCause::of(failure).text());
    }
    // The caller gets the result even when this holder is gone; only the refreshes below depend on
    // it.
    if (!mounted())
        co_return removal;
    // Needed whether or not the rotation succeeded, because the member is gone in both cases.
    ref().invalidate(teamMembersProvider(teamId));
    if (removal.rekeyed) {
        // Their content keys were re-wrapped under the new key.
        ref().invalidate(teamStrategiesProvider);
        ref().invalidate(currentTeamProvider);
    }
    co_return removal;
}

Task<void> TeamMemberActions::transferOwnership(QString newOwnerId)
{
    const auto alive = keepAlive();
    Task<void> transferring
        = ref().read(remoteTeamRepositoryProvider)->transferOwnership(m_teamId, newOwnerId);
    co_await transferring;
    if (!mounted())
        co_return;
    ref().invalidate(teamMembersProvider(m_teamId));
    // The team is reloaded too, which changeRole does not do, because here the team's owner
    // changes and not only a member's role.
    ref().invalidate(currentTeamProvider);
}

const state::NotifierProviderFamily<TeamMemberActions, QString> teamMemberActionsProvider {
    Lifetime::kept
};

} // namespace velmora
