/*
 * Holds the user's current team and keeps the device's team data in step with the backend. The
 * sign-in state decides between the remote load, which also fetches the GSK, decrypts the name and
 * refreshes the cache, and the cached team alone. Removal, leaving and dissolving end the same
 * way: the departure is noted first, then `clearTeamState` drops keys, caches and copies. The
 * coroutines recheck `mounted()` after waits before they use `ref()` or the state again, since the
 * notifier may be disposed meanwhile.
 */
#include "data/providers/team/current_team.h"

#include "data/providers/auth_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/member_position_provider.h"
#include "data/providers/team/plan_study_providers.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/team/local_member_position_repository.h"
#include "data/repositories/team/local_plan_study_repository.h"
#include "data/repositories/team/local_team_folder_repository.h"
#include "data/repositories/team/local_team_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/repositories/team_strategy/local_team_strategy_repository.h"
#include "data/repositories/training_plan/local_training_plan_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_crypto_service.h"

#include "core/platform_errors.h"
#include "core/state/ref.h"
#include "i18n/locale_settings.h"

namespace velmora {

using state::AsyncValue;
using state::Lifetime;

namespace {

// Deletes the team copies of both roles' libraries once `opening` gives the storage.
Task<void> deleteTeamCopiesIn(Task<DualStorageRepository> opening)
{
    try {
        const DualStorageRepository pair = co_await opening;
        // One try covers both roles, so a failure in the coach library also leaves the player's
        // copies in place.
        for (const std::shared_ptr<StorageRepository>& storage : { pair.coach, pair.player }) {
            if (!storage)
                continue;
            Task<int64_t> deleting = storage->strategies().deleteTeamCopies();
            co_await deleting;
        }
    } catch (...) {
        // Copies left behind are opened again only through their team, which is gone.
    }
}

// Stands in for a name that could not be decrypted; without a translation the English text is
// used.
QString yourTeam()
{
    return i18n::translationOrNull(u"team.yourTeamFallback").value_or(QStringLiteral("your team"));
}

QString departureName(const Team& team)
{
    return team.decryptedName().value_or(yourTeam());
}

// Device stores are opened right before use, at several places, so `initialize` has to accept
// repeated calls.
template<typename Repository> Task<void> initialized(const std::shared_ptr<Repository>& repository)
{
    Task<void> opening = repository->initialize();
    co_await opening;
}

// Opens a device store and clears the team's entries from it.
template<typename Repository>
Task<void> clearIn(std::shared_ptr<Repository> repository, Task<void> (Repository::*clear)(QString),
    QString teamId)
{
    Task<void> opening = repository->initialize();
    co_await opening;
    // The member pointer lets stores whose clearing methods have different names share this
    // coroutine.
    Task<void> clearing = ((*repository).*clear)(teamId);
    co_await clearing;
}

} // namespace

// Watches the auth state, so a sign-in, a sign-out or newly available keys lead to another build.
// An auth state without a value yet counts as no team.
Task<std::optional<Team>> CurrentTeam::build()
{
    const AsyncValue<AuthState> auth = ref().watch(authProvider);
    if (!auth.value() || auth.value()->status != AuthStatus::authenticated)
        co_return std::nullopt;
    // The remote load needs keys to read the team's name. The cached copy was stored with the name
    // already decrypted, so it can be shown without them.
    if (!auth.value()->hasEncryptionKeys) {
        Task<std::optional<Team>> cached = loadCachedTeam();
        co_return co_await cached;
    }
    Task<std::optional<Team>> loading = loadUserTeam();
    co_return co_await loading;
}

// The fallback for a locked session and for a failed remote load. It reports its own failure as no
// team, so its callers need no further handling.
Task<std::optional<Team>> CurrentTeam::loadCachedTeam()
{
    const auto alive = keepAlive();
    try {
        const std::shared_ptr<LocalTeamRepository> local = ref().read(localTeamRepositoryProvider);
        Task<void> opening = initialized(local);
        co_await opening;
        Task<std::vector<Team>> reading = local->getUserTeams();
        const std::vector<Team> teams = co_await reading;
        if (!teams.empty())
            co_return teams.front();
    } catch (...) {
        // Nothing cached to show.
    }
    co_return std::nullopt;
}

// An empty answer and a failed one are treated differently: an empty list starts the removal check
// and gives no team, while an exception falls through to the cached team.
Task<std::optional<Team>> CurrentTeam::loadUserTeam()
{
    const auto alive = keepAlive();
    try {
        const std::shared_ptr<RemoteTeamRepository> remote
            = ref().read(remoteTeamRepositoryProvider);
        // This call has to throw on failure instead of returning an empty list, because an empty
        // list is taken as a sign of removal.
        Task<std::vector<Team>> listing = remote->getUserTeamsChecked();
        const std::vector<Team> teams = co_await listing;
        if (!mounted())
            co_return std::nullopt;
        if (teams.empty()) {
            Task<void> detecting = detectAndHandleRemoval();
            co_await detecting;
            co_return std::nullopt;
        }
        // The first active team wins, and with none active the first one listed stands. An
        // inactive A followed by active B and C gives B.
        Team team = teams.front();
        for (const Team& candidate : teams) {
            if (candidate.status() == TeamStatus::active) {
                team = candidate;
                break;
            }
        }
        // Comes before the naming because `decryptTeamName` looks for the GSK in the cache. The
        // result is not checked: without a key the load goes on and the team is shown without a
        // decrypted name.
        Task<std::optional<QByteArray>> ensuring
            = ref().notifier(gskManagerProvider)->ensureGsk(team.id(), team.gskVersion());
        co_await ensuring;
        if (!mounted())
            co_return std::nullopt;
        Task<Team> naming = decryptTeamName(team);
        Team named = co_await naming;
        if (!mounted())
            co_return std::nullopt;
        Task<void> backing = backUpTeamKeys(std::nullopt);
        co_await backing;
        if (!mounted())
            co_return std::nullopt;
        // The team is cached with its decrypted name, which later serves both `loadCachedTeam` and
        // the fallback in `decryptTeamName`.
        const std::shared_ptr<LocalTeamRepository> local = ref().read(localTeamRepositoryProvider);
        Task<void> opening = initialized(local);
        co_await opening;
        Task<void> caching = local->cacheTeam(named);
        co_await caching;
        // A parting not told yet stays until the hub tells it, even with a new team shown.
        co_return named;
    } catch (...) {
        // The backend or the device store failed: the cached team stands in.
    }
    // The fallback runs after the try block because C++ does not allow `co_await` inside a catch
    // handler.
    if (!mounted())
        co_return std::nullopt;
    Task<std::optional<Team>> cached = loadCachedTeam();
    co_return co_await cached;
}

// Has three outcomes. Without a cached GSK the team comes back unchanged; a successful decryption
// sets the name; a failed one takes the name from the device's cached copy, or none if there is no
// such copy.
Task<Team> CurrentTeam::decryptTeamName(Team team)
{
    const auto alive = keepAlive();
    std::optional<QString> name;
    // Carries the failure out of the handler, where the cached copy could not be awaited.
    bool failed = false;
    try {
        const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
        Task<std::optional<CachedGsk>> reading = teamCrypto->getCachedGsk(team.id());
        const std::optional<CachedGsk> cached = co_await reading;
        if (!cached)
            co_return team;
        Task<QString> opening = teamCrypto->decryptTeamName(
            EncryptedData::unpackBase64(team.encryptedName(), team.nameNonce()), cached->gsk);
        name = co_await opening;
    } catch (...) {
        failed = true;
    }
    if (failed && mounted()) {
        try {
            const std::shared_ptr<LocalTeamRepository> local
                = ref().read(localTeamRepositoryProvider);
            Task<void> opening = initialized(local);
            co_await opening;
            Task<std::optional<Team>> reading = local->getTeam(team.id());
            const std::optional<Team> copy = co_await reading;
            name = copy ? copy->decryptedName() : std::nullopt;
        } catch (...) {
            name.reset();
        }
    }
    // The name is replaced even when it is none, so a failed decryption without a cached copy
    // clears it.
    Team::Fields fields = team.fields();
    fields.decryptedName = name;
    co_return Team(std::move(fields));
}

// With `leftTeam` the upload also removes that team from the cloud copy; without it the upload
// just brings this device's keys. Failures are swallowed, so callers go on either way.
Task<void> CurrentTeam::backUpTeamKeys(std::optional<QString> leftTeam)
{
    const auto alive = keepAlive();
    try {
        const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
        const std::shared_ptr<KeyManager> keys = ref().read(backendKeyManagerProvider);
        Task<TeamKeypairMap> pairing = teamCrypto->getAllTeamKeypairsRaw();
        TeamKeypairMap pairs = co_await pairing;
        Task<TeamGskMap> gathering = teamCrypto->getAllCachedGsksRaw();
        TeamGskMap gsks = co_await gathering;
        // Runs even with empty maps: after leaving the sole team both are empty, and the cloud
        // copy still has to drop that team.
        if (leftTeam) {
            // Only the team left goes from the cloud copy: the teams this device holds no key
            // for are other devices' keys too.
            Task<void> leaving
                = keys->syncTeamKeypairsToCloud(std::move(pairs), std::move(gsks), { *leftTeam });
            // The plain backup needs at least one keypair and one GSK, so a device without team
            // keys uploads nothing.
            co_await leaving;
        } else if (!pairs.isEmpty() && !gsks.isEmpty()) {
            Task<void> syncing = keys->syncTeamKeypairsToCloud(std::move(pairs), std::move(gsks));
            co_await syncing;
        }
    } catch (...) {
        // The cloud copy is a convenience for other devices.
    }
}

// Called when the backend lists no team. A team still in the device cache shows that there was one
// before; with an empty cache there is no departure to tell.
Task<void> CurrentTeam::detectAndHandleRemoval()
{
    const auto alive = keepAlive();
    try {
        const std::shared_ptr<LocalTeamRepository> local = ref().read(localTeamRepositoryProvider);
        Task<void> opening = initialized(local);
        co_await opening;
        Task<std::vector<Team>> reading = local->getUserTeams();
        const std::vector<Team> cached = co_await reading;
        if (cached.empty() || !mounted())
            co_return;
        // Refers into `cached`, which lives in the coroutine frame and so stays valid across the
        // awaits below.
        const Team& team = cached.front();
        Task<std::optional<Team>> asking
            = ref().read(remoteTeamRepositoryProvider)->getTeamChecked(team.id());
        const std::optional<Team> row = co_await asking;
        // An active row is no proof of departure, so nothing is cleared. A row in another status
        // means the team was dissolved, and no row at all means the user was removed.
        if (!mounted() || (row && row->status() == TeamStatus::active))
            co_return;
        // Noted before the clearing, so the user still learns of the departure when a store fails
        // to clear.
        noteDeparture({ departureName(team),
            row ? TeamDepartureKind::dissolved : TeamDepartureKind::removed });
        Task<void> clearing = clearTeamState(team.id());
        co_await clearing;
    } catch (...) {
        // No evidence of removal without an answer; the next load looks again.
    }
}

// Treats the removal as a claim to be checked with the backend before anything is deleted. Without
// a user id there is no membership to ask about, and the claim is followed directly.
Task<void> CurrentTeam::handleRemoval(QString teamId, QString teamName)
{
    const auto alive = keepAlive();
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    if (userId) {
        std::optional<TeamMember> member;
        try {
            Task<std::optional<TeamMember>> reading
                = ref().read(remoteTeamRepositoryProvider)->getMemberChecked(teamId, *userId);
            member = co_await reading;
        } catch (...) {
            // No answer leaves everything in place: clearing on a mere connection failure would
            // delete the team keys of somebody who is still a member.
            co_return;
        }
        if (!mounted())
            co_return;
        if (member && member->status() == TeamMemberStatus::active) {
            // The user is still an active member, so the team is loaded again and nothing is
            // cleared.
            ref().invalidateSelf();
            co_return;
        }
    }
    // A dissolved team keeps its row for former members: it says which departure this was.
    TeamDepartureKind kind = TeamDepartureKind::removed;
    try {
        Task<std::optional<Team>> asking
            = ref().read(remoteTeamRepositoryProvider)->getTeamChecked(teamId);
        const std::optional<Team> row = co_await asking;
        if (row && row->status() != TeamStatus::active)
            kind = TeamDepartureKind::dissolved;
    } catch (...) {
        // Without an answer the member list's word stands.
    }
    if (!mounted())
        co_return;
    noteDeparture({ teamName, kind });
    Task<void> clearing = clearTeamState(teamId);
    co_await clearing;
    // Must follow the clearing. A rebuild that still found the team in the cache could take it for
    // a new removal and note the departure a second time.
    if (mounted())
        ref().invalidateSelf();
}

// Keys and the team cache go first, outside any try, so a failure there reaches the caller and
// stops the rest. The later stages each swallow their own errors, so a store that cannot be
// cleared does not keep the cloud copy from being updated.
Task<void> CurrentTeam::clearTeamState(QString teamId)
{
    const auto alive = keepAlive();
    const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
    Task<void> step1 = teamCrypto->deleteCachedGsk(teamId);
    co_await step1;
    Task<void> step2 = teamCrypto->deleteTeamKeypair(teamId);
    co_await step2;
    const std::shared_ptr<LocalTeamRepository> local = ref().read(localTeamRepositoryProvider);
    Task<void> opening = initialized(local);
    co_await opening;
    Task<void> step3 = local->clearTeamCache(teamId);
    co_await step3;
    if (!mounted())
        co_return;
    ref().notifier(gskManagerProvider)->clearGsk();

    try {
        // The repositories are all taken from `ref()` before the first wait, so the clearing steps
        // need no `mounted()` checks between them.
        const auto strategies = ref().read(localTeamStrategyRepositoryProvider);
        const auto plans = ref().read(localTrainingPlanRepositoryProvider);
        const auto positions = ref().read(localMemberPositionRepositoryProvider);
        const auto study = ref().read(localPlanStudyRepositoryProvider);
        const auto folders = ref().read(localTeamFolderRepositoryProvider);
        Task<void> s = clearIn(strategies, &LocalTeamStrategyRepository::clearTeamCache, teamId);
        co_await s;
        Task<void> p = clearIn(plans, &LocalTrainingPlanRepository::clearCache, teamId);
        co_await p;
        Task<void> m = clearIn(positions, &LocalMemberPositionRepository::clearCache, teamId);
        co_await m;
        Task<void> t = clearIn(study, &LocalPlanStudyRepository::clearCache, teamId);
        co_await t;
        Task<void> f = clearIn(folders, &LocalTeamFolderRepository::clearTeam, teamId);
        co_await f;
    } catch (...) {
        // The stores after a failing one keep their entries until sign-out empties them.
    }
    if (!mounted())
        co_return;
    // Has to come after the GSK and keypair are deleted above: the backup collects what the device
    // still holds, and the team left must not be among it.
    Task<void> backing = backUpTeamKeys(teamId);
    co_await backing;
    if (!mounted())
        co_return;
    try {
        // Team copies are written through the role's repository, and each role keeps its own
        // boxes: a player's copies are in the player's, and a role changed since in the other.
        // Storage still opening holds them on disk all the same: they go once it is open, without
        // holding up the parting.
        const AsyncValue<DualStorageRepository> opened = ref().read(dualStorageRepositoryProvider);
        if (!opened.value()) {
            Task<DualStorageRepository> opening = ref().readFuture(dualStorageRepositoryProvider);
            (void)deleteTeamCopiesIn(std::move(opening));
            co_return;
        }
        // Storage that is already open is wrapped in a finished task, so both paths use the same
        // coroutine. This one is awaited, so the caller rebuilds after the deletion has ended.
        Task<void> deleting
            = deleteTeamCopiesIn(Task<DualStorageRepository>::ready(*opened.value()));
        co_await deleting;
    } catch (...) {
        // Copies left behind are opened again only through their team, which is gone.
    }
}

// Shows the loading state and then loads directly, without going through `build` and its look at
// the sign-in state. A backend failure still ends in data, since `loadUserTeam` falls back to the
// cached team.
Task<void> CurrentTeam::refreshTeam()
{
    const auto alive = keepAlive();
    setState(AsyncValue<std::optional<Team>>::loading());
    Task<std::optional<Team>> loading = loadUserTeam();
    std::optional<Team> team = co_await loading;
    if (mounted())
        setState(AsyncValue<std::optional<Team>>::data(std::move(team)));
}

// Creates the backend row with the sealed name and public key, then stores the keys on the device.
// An error inside the try ends up in the state instead of being thrown. If it strikes after the
// row exists but before the keypair is stored, the row is deleted again; a later one, such as a
// failed caching, leaves the team in place.
Task<void> CurrentTeam::createTeam(QString name)
{
    const auto alive = keepAlive();
    setState(AsyncValue<std::optional<Team>>::loading());
    const std::shared_ptr<CryptoService> crypto = ref().read(cryptoServiceProvider);
    // Declared outside the try so that it can be wiped after success and failure alike.
    QByteArray gsk;
    std::optional<QString> createdId;
    std::exception_ptr failure;
    std::optional<Team> created;
    // Taken before the try, so the rollback can use it without `ref()` even if the notifier is
    // gone by then.
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    try {
        // Checked before anything is generated or sent, so a refusal leaves no row to take back.
        if (!ref().read(backendKeyManagerProvider)->hasActiveDek()) {
            throw StateError(QStringLiteral(
                "Cannot create team: encryption keys not available. Sign in with password."));
        }
        const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
        const std::shared_ptr<LocalTeamRepository> local = ref().read(localTeamRepositoryProvider);
        Task<void> opening = initialized(local);
        co_await opening;
        gsk = crypto->generateKey();
        Task<X25519KeyPair> pairing = teamCrypto->generateTeamKeypair();
        X25519KeyPair pair = co_await pairing;
        const QString publicKey = QString::fromLatin1(pair.publicKey.toBase64());
        Task<EncryptedData> sealing = teamCrypto->encryptTeamName(name, gsk);
        const EncryptedData sealedName = co_await sealing;
        Task<Team> creating
            = remote->createTeam(sealedName.packBase64(), sealedName.nonceBase64(), publicKey);
        const Team team = co_await creating;
        // From here until the reset below, a failure leads to the rollback.
        createdId = team.id();
        Task<void> caching = teamCrypto->cacheGskLocally(team.id(), gsk, 1);
        co_await caching;
        Task<void> storing = teamCrypto->storeTeamKeypair(team.id(), pair);
        co_await storing;
        // The key is stored: the team no longer depends on this attempt.
        createdId.reset();
        Task<void> backing = backUpTeamKeys(std::nullopt);
        co_await backing;
        Team::Fields fields = team.fields();
        fields.decryptedName = name;
        Task<void> keeping = local->cacheTeam(Team(fields));
        co_await keeping;
        created = Team(std::move(fields));
    } catch (...) {
        failure = std::current_exception();
    }
    crypto->secureWipe(gsk);
    // Stands before the `mounted()` check because the row must go even when nobody watches the
    // result, and outside the handler because it awaits.
    if (failure && createdId) {
        // A team whose key nobody holds is of no use to anybody: take the row back.
        try {
            Task<void> rollingBack = remote->deleteTeam(*createdId);
            co_await rollingBack;
        } catch (...) {
            // The creation's own error is the one to report.
        }
    }
    if (!mounted())
        co_return;
    if (failure)
        setState(AsyncValue<std::optional<Team>>::failed(failure));
    else
        setState(AsyncValue<std::optional<Team>>::data(std::move(created)));
}

// The shared course of leaving and dissolving. Throws `StateError` when the state holds no team.
// An error from the backend call reaches the caller before anything on the device is touched, so
// the attempt can be repeated with the keys intact.
Task<void> CurrentTeam::part(const char* noTeamMessage, bool dissolve)
{
    const auto alive = keepAlive();
    const AsyncValue<std::optional<Team>> current = state();
    if (!current.value() || !*current.value())
        throw StateError(QLatin1String(noTeamMessage));
    // A copy, since the state may change while the backend call is pending.
    const Team team = **current.value();
    const QString name = departureName(team);
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    Task<void> calling = dissolve ? remote->dissolveTeam(team.id()) : remote->leaveTeam(team.id());
    co_await calling;
    if (!mounted())
        co_return;
    noteDeparture({ name, dissolve ? TeamDepartureKind::dissolved : TeamDepartureKind::left });
    Task<void> clearing = clearTeamState(team.id());
    co_await clearing;
    if (mounted())
        ref().invalidateSelf();
}

Task<void> CurrentTeam::leaveTeam()
{
    Task<void> parting = part("No team to leave", false);
    co_await parting;
}

Task<void> CurrentTeam::dissolveTeam()
{
    Task<void> parting = part("No team to dissolve", true);
    co_await parting;
}

// Reloads after the claim so that the state shows the backend's new row. A failed claim is thrown
// to the caller and leaves the state as it was.
Task<void> CurrentTeam::claimTeam()
{
    const auto alive = keepAlive();
    const AsyncValue<std::optional<Team>> current = state();
    if (!current.value() || !*current.value())
        throw StateError(QStringLiteral("No team to claim"));
    Task<void> claiming
        = ref().read(remoteTeamRepositoryProvider)->claimTeam((*current.value())->id());
    co_await claiming;
    if (!mounted())
        co_return;
    Task<void> refreshing = refreshTeam();
    co_await refreshing;
}

// Hands the departure out once: a second call gives none until another is noted. The reset is
// needed because moving from an optional leaves it holding a moved-from value.
std::optional<TeamDeparture> CurrentTeam::consumeDeparture()
{
    std::optional<TeamDeparture> departure = std::move(m_departure);
    m_departure.reset();
    return departure;
}

const state::AsyncNotifierProvider<CurrentTeam> currentTeamProvider { Lifetime::kept };

// Flattens the async state for readers that need just the team: a state without a value and a user
// without a team both read as none.
const state::Provider<std::optional<Team>> currentTeamValueProvider { Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<Team> {
        const AsyncValue<std::optional<Team>> current = ref.watch(currentTeamProvider);
        return current.value() ? *current.value() : std::nullopt;
    } };

} // namespace velmora
