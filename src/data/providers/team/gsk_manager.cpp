/*
 * Obtains the team's group key, holds it in memory and hands it to code that writes or re-keys
 * team content. ensureGsk walks the sources from the held key to the member's envelope, and hold
 * is the one place where a new key enters the state. sealingKey and writeSealed build on it to
 * find a key new enough for a write, while rotate and completePendingRekey replace the key. Other
 * calls can change the state during an await, so the methods check mounted() and the held version
 * again after one.
 */
#include "data/providers/team/gsk_manager.h"

#include "data/models/team/team_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/team/gsk_rotation_provider.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_crypto_service.h"
#include "data/services/team/gsk_rotation_service.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"

#include "core/json.h"

#include <algorithm>

namespace velmora {

using state::Lifetime;

namespace {

// None for a row that is no object, a missing member or one that is not text, such as null; the
// type is tested first because get<std::string>() throws on a mismatch.
std::optional<QString> textMember(const Json& row, const char* key)
{
    if (!row.is_object() || !row.contains(key) || !row.at(key).is_string())
        return std::nullopt;
    return QString::fromStdString(row.at(key).get<std::string>());
}

} // namespace

// Watching the user id makes a change of user run this again. The first run has no state yet,
// hence the hasState() test; later runs wipe the earlier user's key before the empty state takes
// its place.
GskState GskManager::build()
{
    (void)ref().watch(currentUserIdProvider);
    wipeReplaced();
    if (hasState()) {
        GskState previous = state();
        if (previous.gsk)
            ref().read(cryptoServiceProvider)->secureWipe(*previous.gsk);
    }
    return {};
}

void GskManager::hold(QString teamId, QByteArray gsk, int64_t version)
{
    // Copied before setState replaces it: the old key is still needed below, to be either kept or
    // wiped.
    GskState previous = state();
    if (m_replacedTeam != teamId)
        wipeReplaced();
    // Set on every hold, also while no replaced key is kept, so that the comparison below can tell
    // whether the previous key was this team's. teamId itself is moved away in the next line.
    m_replacedTeam = teamId;
    setState(GskState { std::move(teamId), std::move(gsk), version });
    if (!previous.gsk)
        return;
    // Only an older key of the same team with different bytes counts as replaced. Going from
    // version 3 to 4 keeps the key of 3; holding version 4 again, or a key of another team, leads
    // to the last branch, which wipes the previous one.
    const bool replaced = previous.teamId == m_replacedTeam && previous.gskVersion < version
        && *previous.gsk != *state().gsk;
    if (replaced && m_replaced.size() < kReplacedKept)
        m_replaced.insert(m_replaced.begin(), *previous.gsk);
    else if (replaced) {
        // The list is full, so the oldest key at the back makes room. With the keys of versions 4,
        // 3, 2 and 1 kept and 5 giving way to 6, the key of 1 is wiped and the list becomes 5, 4,
        // 3, 2.
        ref().read(cryptoServiceProvider)->secureWipe(m_replaced.back());
        m_replaced.pop_back();
        m_replaced.insert(m_replaced.begin(), *previous.gsk);
    } else
        ref().read(cryptoServiceProvider)->secureWipe(*previous.gsk);
}

void GskManager::wipeReplaced()
{
    if (!m_replaced.empty()) {
        const auto crypto = ref().read(cryptoServiceProvider);
        for (QByteArray& key : m_replaced)
            crypto->secureWipe(key);
    }
    m_replaced.clear();
    m_replacedTeam.clear();
}

void GskManager::clearGsk()
{
    if (!mounted())
        return;
    wipeReplaced();
    GskState previous = state();
    // The state is emptied before the wipe, so a reader of the state no longer finds the key that
    // is being wiped.
    setState(GskState {});
    if (previous.gsk)
        ref().read(cryptoServiceProvider)->secureWipe(*previous.gsk);
}

Task<std::optional<QByteArray>> GskManager::ensureGsk(
    QString teamId, std::optional<int64_t> minVersion)
{
    const auto alive = keepAlive();
    const GskState held = state();
    const bool heldForTeam = held.gsk && held.teamId == teamId;
    // Without minVersion any held version will do. With version 5 held, a call for 5 ends here and
    // a call for 6 goes on to the other sources.
    if (heldForTeam && (!minVersion || held.gskVersion >= *minVersion))
        co_return held.gsk;
    // Comes after the held key on purpose: a key already in memory is given even while the data
    // key is locked, but no other source is tried then.
    if (!ref().read(backendKeyManagerProvider)->hasActiveDek())
        co_return std::nullopt;
    const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
    std::optional<CachedGsk> cached;
    try {
        Task<std::optional<CachedGsk>> reading = teamCrypto->getCachedGsk(teamId);
        cached = co_await reading;
        if (!mounted())
            co_return std::nullopt;
        // The cloud copy is asked only when the cache has no key at all. A cached key that is
        // merely too old leads straight to the envelope. The restore returns nothing itself, so
        // its effect shows in the second read of the cache.
        if (!cached) {
            Task<void> restoring = restoreFromCloud();
            co_await restoring;
            if (!mounted())
                co_return std::nullopt;
            Task<std::optional<CachedGsk>> rereading = teamCrypto->getCachedGsk(teamId);
            cached = co_await rereading;
            if (!mounted())
                co_return std::nullopt;
        }
        if (cached && (!minVersion || cached->version >= *minVersion)) {
            // Another call may have held a key during the awaits. If the cache gave version 4 and
            // 5 is held by now, 5 is returned and the state does not step back.
            if (const std::optional<QByteArray> newer = heldAtLeast(teamId, cached->version))
                co_return newer;
            hold(teamId, cached->gsk, cached->version);
            co_return cached->gsk;
        }
        Task<std::optional<QByteArray>> unwrapping = unwrapFromEnvelope(teamId, minVersion);
        std::optional<QByteArray> fromEnvelope = co_await unwrapping;
        if (fromEnvelope)
            co_return fromEnvelope;
        if (!mounted())
            co_return std::nullopt;
        // A call running alongside may have taken the envelope's key meanwhile (the envelope
        // then gives none here): that key stands, and an older cached one must not replace it.
        if (const std::optional<QByteArray> newer = heldAtLeast(teamId, minVersion.value_or(0)))
            co_return newer;
        // Reached with a cached key only when that key is older than minVersion: asked for 4 with
        // 3 cached, the caller gets 3. Callers that depend on the version must therefore compare
        // the held one afterwards, as sealingKey and completePendingRekey do.
        if (cached) {
            hold(teamId, cached->gsk, cached->version);
            co_return cached->gsk;
        }
    } catch (...) {
        // Callers report their own failure for a missing key.
    }
    co_return std::nullopt;
}

bool failureMentions(const std::exception_ptr& failure, QLatin1String marker)
{
    if (ErrorCause::of(failure).text().contains(marker))
        return true;
    // An exception_ptr does not reveal its type, so it is thrown again here to reach the cause an
    // AppException carries. Any other type has only its own text, tested above.
    try {
        std::rethrow_exception(failure);
    } catch (const AppException& e) {
        return e.cause() && e.cause()->text().contains(marker);
    } catch (...) {
        return false;
    }
}

bool GskManager::isStaleKeyRefusal(const std::exception_ptr& failure)
{
    // The retry in writeSealed hangs on this text: a refusal worded differently would pass to the
    // caller as an ordinary failure.
    return failureMentions(failure, QLatin1String("Stale group key version"));
}

Task<std::optional<std::pair<QByteArray, int64_t>>> GskManager::sealingKey(
    QString teamId, int64_t knownVersion)
{
    const auto alive = keepAlive();
    int64_t current = knownVersion;
    try {
        // The loaded team may be older than the backend's: a device that has not seen a
        // rotation yet must not seal under the key it replaced.
        Task<std::optional<Team>> asking
            = ref().read(remoteTeamRepositoryProvider)->getTeamChecked(teamId);
        // The higher version wins. With 3 loaded and 5 at the backend the key of 5 is needed; with
        // 3 loaded and 2 at the backend it stays 3.
        if (const std::optional<Team> row = co_await asking)
            current = std::max(current, row->gskVersion());
    } catch (...) {
        // Offline: the loaded team's version stands, and the backend refuses an old one.
    }
    if (!mounted())
        co_return std::nullopt;
    Task<std::optional<QByteArray>> ensuring = ensureGsk(teamId, current);
    const std::optional<QByteArray> gsk = co_await ensuring;
    if (!gsk || !mounted())
        co_return std::nullopt;
    const GskState& held = state();
    // ensureGsk may have fallen back to an older cached key, so a key in hand is not enough: the
    // held version must reach the one asked for.
    if (held.teamId != teamId || held.gskVersion < current)
        co_return std::nullopt;
    co_return std::make_pair(*gsk, held.gskVersion);
}

// Makes two attempts at most. `write` may thus run twice, with a different key and version, and
// has to build its row from the arguments of each call.
Task<bool> GskManager::writeSealed(QString teamId, int64_t knownVersion,
    std::function<Task<void>(QByteArray gsk, int64_t version)> write)
{
    const auto alive = keepAlive();
    for (int attempt = 1;; ++attempt) {
        Task<std::optional<std::pair<QByteArray, int64_t>>> keying
            = sealingKey(teamId, knownVersion);
        const std::optional<std::pair<QByteArray, int64_t>> key = co_await keying;
        if (!key)
            co_return false;
        std::exception_ptr failure;
        try {
            Task<void> writing = write(key->first, key->second);
            co_await writing;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            co_return true;
        // A second refusal, or a first failure of another kind, goes to the caller as it was
        // thrown.
        if (attempt > 1 || !isStaleKeyRefusal(failure))
            std::rethrow_exception(failure);
        // Rules out the refused key. After a refusal of version 4 the next round asks for at least
        // 5, so the held 4 no longer satisfies ensureGsk, even if the backend's team row cannot be
        // read.
        knownVersion = key->second + 1;
    }
}

std::optional<QByteArray> GskManager::heldAtLeast(const QString& teamId, int64_t version) const
{
    // Tested first because callers come here after an await, when the state may be gone.
    if (!mounted())
        return std::nullopt;
    const GskState& held = state();
    if (held.gsk && held.teamId == teamId && held.gskVersion >= version)
        return held.gsk;
    return std::nullopt;
}

// Reports neither success nor failure; ensureGsk learns the result by reading the cache again.
Task<void> GskManager::restoreFromCloud()
{
    try {
        const std::optional<QString> userId = ref().read(currentUserIdProvider);
        if (!userId)
            co_return;
        Task<std::optional<Json>> reading
            = ref().read(remoteTeamRepositoryProvider)->fetchUserEncryptedTeamKeys(*userId);
        const std::optional<Json> row = co_await reading;
        if (!row || !mounted())
            co_return;
        const std::optional<QString> keys = textMember(*row, "encrypted_team_keys");
        const std::optional<QString> nonce = textMember(*row, "team_keys_nonce");
        if (!keys || !nonce)
            co_return;
        Task<int64_t> restoring
            = ref().read(backendKeyManagerProvider)->restoreTeamKeypairs(*keys, *nonce);
        co_await restoring;
    } catch (...) {
        // The envelope is the next source.
    }
}

Task<std::optional<QByteArray>> GskManager::unwrapFromEnvelope(
    QString teamId, std::optional<int64_t> minVersion)
{
    const std::optional<QString> userId = ref().read(currentUserIdProvider);
    if (!userId)
        co_return std::nullopt;
    Task<std::optional<TeamMember>> reading
        = ref().read(remoteTeamRepositoryProvider)->getMember(teamId, *userId);
    const std::optional<TeamMember> member = co_await reading;
    // Unwrapping needs all four values of the member's row; if one is absent, the envelope counts
    // as none.
    if (!mounted() || !member || !member->wrappedGsk() || !member->gskWrapNonce()
        || !member->gskWrapEphemeralKey() || !member->gskVersion())
        co_return std::nullopt;
    const int64_t version = *member->gskVersion();
    if (minVersion && version < *minVersion)
        co_return std::nullopt;
    const GskState held = state();
    // A key at least this new is already held, so the envelope is not opened. None here is no
    // failure: ensureGsk then returns the held key through heldAtLeast.
    if (held.gsk && held.teamId == teamId && held.gskVersion >= version)
        co_return std::nullopt;
    const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
    Task<std::optional<X25519KeyPair>> pairing = teamCrypto->getStoredTeamKeypair(teamId);
    std::optional<X25519KeyPair> pair = co_await std::move(pairing);
    if (!mounted() || !pair)
        co_return std::nullopt;
    Task<QByteArray> unwrapping = teamCrypto->unwrapGskWithKeypair(
        EncryptedData::unpackBase64(*member->wrappedGsk(), *member->gskWrapNonce()), *pair,
        QByteArray::fromBase64(member->gskWrapEphemeralKey()->toLatin1()), teamId);
    QByteArray gsk = co_await std::move(unwrapping);
    // The private key is needed for this one unwrapping, so it is wiped before the early return
    // below can leave the method.
    ref().read(cryptoServiceProvider)->secureWipe(pair->privateKey);
    if (!mounted())
        co_return std::nullopt;
    Task<void> persisting = persist(teamId, gsk, version);
    co_await persisting;
    co_return gsk;
}

// Caches first, then holds, then backs up. A caching failure passes to the caller with the held
// key unchanged, while a backup failure is swallowed.
Task<void> GskManager::persist(QString teamId, QByteArray gsk, int64_t version)
{
    const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
    const std::shared_ptr<KeyManager> keys = ref().read(backendKeyManagerProvider);
    Task<void> caching = teamCrypto->cacheGskLocally(teamId, gsk, version);
    co_await caching;
    if (!mounted())
        co_return;
    hold(teamId, gsk, version);
    try {
        // The backup is given the keypairs and keys of all teams, not just this one, and they are
        // gathered after the caching above so that the new key is among them.
        Task<TeamKeypairMap> pairing = teamCrypto->getAllTeamKeypairsRaw();
        TeamKeypairMap pairs = co_await pairing;
        Task<TeamGskMap> gathering = teamCrypto->getAllCachedGsksRaw();
        TeamGskMap gsks = co_await gathering;
        Task<void> syncing = keys->syncTeamKeypairsToCloud(std::move(pairs), std::move(gsks));
        co_await syncing;
    } catch (...) {
        // The backup is a convenience; the key is cached on this device.
    }
}

Task<GskRotationOutcome> GskManager::rotate(
    Team team, QByteArray currentGsk, int64_t currentVersion)
{
    const auto alive = keepAlive();
    const std::shared_ptr<GskRotationService> rotation = ref().read(gskRotationServiceProvider);
    const QString teamId = team.id();
    // Copied before the rotation's await, since m_replaced can change or be wiped meanwhile. Keys
    // kept for another team are not passed on.
    const std::vector<QByteArray> older
        = m_replacedTeam == teamId ? m_replaced : std::vector<QByteArray>();
    m_rotating.push_back(teamId);
    // Removes a single entry, so that of two overlapping rotations of one team the first to end
    // leaves the other's mark in place.
    const auto done = [this, teamId] {
        if (const auto at = std::find(m_rotating.begin(), m_rotating.end(), teamId);
            at != m_rotating.end())
            m_rotating.erase(at);
    };
    GskRotationOutcome outcome;
    try {
        Task<GskRotationOutcome> rotating
            = rotation->rotate(currentGsk, currentVersion, std::move(team), older);
        outcome = co_await rotating;
    } catch (...) {
        // Without this a failed rotation would leave the team marked as rotating, and
        // completePendingRekey would return 0 for it from then on.
        done();
        throw;
    }
    done();
    if (mounted()) {
        Task<void> persisting = persist(teamId, outcome.newGsk, outcome.newVersion);
        co_await persisting;
    }
    co_return outcome;
}

Task<int64_t> GskManager::completePendingRekey(Team team)
{
    const auto alive = keepAlive();
    if (!team.pendingRekey())
        co_return 0;
    Task<std::optional<QByteArray>> ensuring = ensureGsk(team.id(), team.gskVersion());
    const std::optional<QByteArray> gsk = co_await std::move(ensuring);
    if (!gsk || !mounted())
        co_return 0;
    const GskState held = state();
    // The versions must be equal, not just high enough. With the team loaded at 4, a held 5 means
    // the loaded team is out of date, and a held 3 is too old to rotate from.
    if (held.teamId != team.id() || held.gskVersion != team.gskVersion())
        co_return 0;
    // A rotation under way (a removal's) is the one the team waits for, and its caller tells
    // its outcome: a second claim would throw away what the first staged.
    if (std::find(m_rotating.begin(), m_rotating.end(), team.id()) != m_rotating.end())
        co_return 0;
    const int64_t version = held.gskVersion;
    try {
        Task<GskRotationOutcome> rotating = rotate(std::move(team), *gsk, version);
        const GskRotationOutcome outcome = co_await rotating;
        co_return static_cast<int64_t>(outcome.unopened.size());
    } catch (const GskRotationException&) {
        // The team stays marked; the next load of it tries again.
    }
    co_return 0;
}

const state::NotifierProvider<GskManager> gskManagerProvider { Lifetime::kept };

// A failed sealing passes to the caller before `send` is called, so nothing is sent then.
Task<void> sendSealedRow(Task<Json> sealing, std::function<Task<void>(Json row)> send)
{
    Json row = co_await sealing;
    Task<void> sending = send(std::move(row));
    co_await sending;
}

} // namespace velmora
