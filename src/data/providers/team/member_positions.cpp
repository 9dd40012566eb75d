/*
 * Loads and edits the positions assigned to the current team's members and derives views from
 * them. A build gets the team's key from the key manager, fetches the sealed rows, opens them one
 * by one and writes the result to the local cache, which is also the fallback when that path
 * fails. Assigning and clearing write to the backend and then invalidate the notifier, so the new
 * state arrives through another build instead of being patched in memory. Two providers read the
 * resulting map: one for the signed-in user's codes, one for a ranked roster.
 */
#include "data/providers/team/member_positions.h"

#include "data/providers/activity_preference_provider.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/member_position_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_members.h"
#include "data/repositories/team/local_member_position_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/team/member_position_service.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/player_position.h"

#include "core/errors/business_exceptions.h"
#include "core/state/ref.h"

#include <QHash>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;

namespace {

using PositionMap = OrderedMap<QString, MemberPositionAssignment>;

// By user id, a later assignment of the same member replacing an earlier one.
PositionMap asMap(const std::vector<MemberPositionAssignment>& assignments)
{
    PositionMap map;
    for (const MemberPositionAssignment& assignment : assignments)
        map.set(assignment.userId(), assignment);
    return map;
}

TeamSharingException refused(
    const char* message, const char* code, std::optional<QString> teamId = std::nullopt)
{
    return TeamSharingException(QLatin1String(message),
        { .code = QLatin1String(code),
            .teamId = std::move(teamId),
            .teamOperation = QStringLiteral("sharing") });
}

// Reads without subscribing, since a write needs the team only at the moment of the call. A
// provider with no value and one holding no team both give an empty optional.
std::optional<Team> currentTeamOf(const state::Ref& ref)
{
    const AsyncValue<std::optional<Team>> current = ref.read(currentTeamProvider);
    return current.value() ? *current.value() : std::optional<Team>();
}

} // namespace

// The watched key state is discarded because load finds out by itself whether a key can be had;
// the watch serves to run the load again when that state changes.
Task<PositionMap> MemberPositions::build()
{
    const AsyncValue<std::optional<Team>> current = ref().watch(currentTeamProvider);
    if (!current.value() || !*current.value())
        co_return PositionMap {};
    (void)ref().watch(hasEncryptionKeysProvider);
    Task<PositionMap> loading = load((*current.value())->id());
    co_return co_await loading;
}

// Tries the backend first and the cache second. Errors inside the two try blocks end in cached
// positions or an empty map, while a failure to open the store lies outside them and fails the
// build.
Task<PositionMap> MemberPositions::load(QString teamId)
{
    const auto alive = keepAlive();
    const std::shared_ptr<LocalMemberPositionRepository> cache
        = ref().read(localMemberPositionRepositoryProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    const std::shared_ptr<MemberPositionService> service
        = ref().read(memberPositionServiceProvider);
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    Task<void> opening = cache->initialize();
    co_await opening;
    bool loaded = false;
    std::vector<MemberPositionAssignment> assignments;
    try {
        // Asked for without a version, this key decides whether the backend is queried at all;
        // without one, loaded stays false.
        Task<std::optional<QByteArray>> ensuring = keys->ensureGsk(teamId);
        std::optional<QByteArray> previous = co_await ensuring;
        if (previous) {
            Task<Json> fetching = remote->fetchMemberPositionRows(teamId);
            const Json rows = co_await fetching;
            std::vector<EncryptedMemberPositions> sealed;
            if (rows.is_array()) {
                for (const Json& row : rows)
                    sealed.push_back(EncryptedMemberPositions::fromSupabase(row));
            }
            for (const EncryptedMemberPositions& row : sealed) {
                try {
                    Task<std::optional<QByteArray>> versioned
                        = keys->ensureGsk(teamId, row.gskVersion);
                    const std::optional<QByteArray> key = co_await versioned;
                    // Without a key for this version the last one obtained is tried. If rows come
                    // with versions 3 and 4 and only 3 has a key, the second row is tried with the
                    // key of 3, and a decrypt that throws drops just that row.
                    if (key)
                        previous = key;
                    Task<MemberPositionAssignment> decrypting = service->decrypt(row, *previous);
                    assignments.push_back(co_await decrypting);
                } catch (...) {
                    // A row this device cannot open stays out.
                }
            }
            Task<void> caching = cache->cacheAssignments(teamId, assignments);
            co_await caching;
            // Reached only after the cache write, so a failed fetch or a failed write discards the
            // list built so far and leads to the cached positions below.
            loaded = true;
        }
    } catch (...) {
    }
    if (loaded)
        co_return asMap(assignments);
    try {
        Task<std::vector<MemberPositionAssignment>> reading = cache->getForTeam(teamId);
        const std::vector<MemberPositionAssignment> cached = co_await reading;
        co_return asMap(cached);
    } catch (...) {
        co_return PositionMap {};
    }
}

Task<void> MemberPositions::assignPositions(MemberPositionAssignment assignment)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = currentTeamOf(ref());
    if (!team)
        throw refused("No active team", "NO_TEAM");
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    if (!userId)
        throw refused("Not signed in", "NO_USER", team->id());
    const std::shared_ptr<GskManager> keys = ref().notifier(gskManagerProvider);
    const std::shared_ptr<MemberPositionService> service
        = ref().read(memberPositionServiceProvider);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    const QString user = *userId;
    // The callback receives a key together with its version, and the row is built from that pair,
    // so the two stay matched. Its captures are copies and do not depend on this coroutine's
    // locals.
    Task<bool> writing = keys->writeSealed(team->id(), team->gskVersion(),
        [service, remote, user, assignment](QByteArray gsk, int64_t version) {
            return sendSealedRow(service->buildRow(user, assignment, gsk, version),
                [remote](Json row) { return remote->upsertMemberPosition(std::move(row)); });
        });
    if (!co_await writing)
        throw refused("GSK not available", "NO_GSK", team->id());
    if (mounted())
        ref().invalidateSelf();
}

// The backend row goes first: if that deletion throws, the cache keeps the assignment and no
// reload starts. The cached copy has to go too, because load falls back to it when the backend
// cannot be read and would bring the positions back.
Task<void> MemberPositions::clearPositions(QString userId)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = currentTeamOf(ref());
    if (!team)
        co_return;
    const std::shared_ptr<LocalMemberPositionRepository> cache
        = ref().read(localMemberPositionRepositoryProvider);
    Task<void> deleting
        = ref().read(remoteTeamRepositoryProvider)->deleteMemberPosition(team->id(), userId);
    co_await deleting;
    Task<void> opening = cache->initialize();
    co_await opening;
    Task<void> removing = cache->removeAssignment(team->id(), userId);
    co_await removing;
    if (mounted())
        ref().invalidateSelf();
}

const state::AsyncNotifierProvider<MemberPositions> memberPositionsProvider { Lifetime::kept };

} // namespace velmora

namespace velmora {

const state::Provider<std::vector<QString>> myPositionCodesProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::vector<QString> {
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        if (!userId)
            return {};
        const auto positions = ref.watch(memberPositionsProvider);
        if (!positions.value())
            return {};
        // The pointer is null for a user without an assignment. The codes are copied out below, so
        // the result does not point into the map.
        const MemberPositionAssignment* mine = positions.value()->find(*userId);
        if (!mine)
            return {};
        return std::vector<QString>(mine->positionCodes().begin(), mine->positionCodes().end());
    } };

} // namespace velmora

namespace velmora {

// Members decide whether there is a roster, positions only refine it: while the positions have no
// value, active players are still listed, just without a rank.
const state::Provider<std::vector<PlanRosterPlayer>> planRosterProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::vector<PlanRosterPlayer> {
        const auto current = ref.watch(currentTeamProvider);
        if (!current.value() || !*current.value())
            return {};
        const QString teamId = (*current.value())->id();
        const auto members = ref.watch(teamMembersProvider(teamId));
        const auto positions = ref.watch(memberPositionsProvider);
        const std::optional<QString> activityId = ref.watch(selectedActivityProvider);
        // Ranked by the selected sport's catalogue, whatever sport an assignment names.
        QHash<QString, int64_t> rankOf;
        // Numbers the catalogue from 0 in its own order. With no selected activity, or one the
        // registry does not find, the table stays empty and no player gets a rank.
        if (activityId) {
            if (const auto activity = ActivityRegistry::instance().tryGet(*activityId)) {
                int64_t number = 0;
                for (const PlayerPosition& position : activity->positionCatalog())
                    rankOf.insert(position.code, number++);
            }
        }
        std::vector<PlanRosterPlayer> roster;
        if (!members.value())
            return roster;
        for (const TeamMember& member : *members.value()) {
            if (member.role() != TeamRole::player || member.status() != TeamMemberStatus::active)
                continue;
            std::optional<int64_t> rank;
            if (positions.value()) {
                if (const MemberPositionAssignment* held
                    = positions.value()->find(member.userId())) {
                    for (const QString& code : held->positionCodes()) {
                        const auto found = rankOf.constFind(code);
                        // Codes outside the catalogue are skipped and the smallest number wins.
                        // With A, B, C numbered 0, 1, 2, a player holding C and B goes from no
                        // rank to 2 and then to 1.
                        if (found != rankOf.constEnd() && (!rank || *found < *rank))
                            rank = *found;
                    }
                }
            }
            roster.push_back({ .userId = member.userId(),
                .label = ref.watch(memberDisplayLabelProvider(member.userId())),
                .rank = rank });
        }
        return roster;
    }
};

} // namespace velmora
