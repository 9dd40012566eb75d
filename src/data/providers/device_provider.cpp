#include "data/providers/device_provider.h"

#include "core/errors/auth_exceptions.h"
#include "core/network/error_text.h"
#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/biometric_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/auth/biometric_service.h"
#include "data/services/auth/session_manager.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_crypto_service.h"
#include "data/services/device/device_auth_service.h"
#include "data/services/device_id_service.h"

#include <algorithm>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;

DeviceSessionsState DeviceSessionsState::copyWith(std::optional<std::vector<DeviceSession>> devices,
    std::optional<bool> isLoading, std::optional<QString> error) const
{
    return DeviceSessionsState {
        .devices = devices ? std::move(*devices) : this->devices,
        .isLoading = isLoading.value_or(this->isLoading),
        .error = std::move(error),
    };
}

// ---- DeviceSessions ----

Task<DeviceSessionsState> DeviceSessions::build()
{
    const AsyncValue<AuthState> auth = ref().watch(authProvider);
    // A new authentication state supersedes every load still running.
    ++m_generation;
    if (!auth.hasValue() || auth.value()->status != AuthStatus::authenticated) {
        co_return DeviceSessionsState {};
    }
    Task<DeviceSessionsState> loading = loadDevices();
    co_return co_await loading;
}

Task<DeviceSessionsState> DeviceSessions::loadDevices()
{
    std::optional<QString> failure;
    std::vector<DeviceSession> devices;
    try {
        Task<std::vector<Json>> fetching = fetchDeviceRows();
        const std::vector<Json> rows = co_await fetching;
        devices.reserve(rows.size());
        for (const Json& row : rows) {
            devices.push_back(DeviceSession::fromJson(row));
        }
        std::stable_sort(
            devices.begin(), devices.end(), [](const DeviceSession& a, const DeviceSession& b) {
                return a.lastActiveAt.isAfter(b.lastActiveAt);
            });
    } catch (...) {
        failure = userErrorText(std::current_exception());
    }
    if (failure) {
        co_return DeviceSessionsState { .devices = {}, .isLoading = false, .error = failure };
    }
    co_return DeviceSessionsState { .devices = std::move(devices) };
}

Task<std::vector<Json>> DeviceSessions::fetchDeviceRows()
{
    Task<std::shared_ptr<SessionManager>> getting = ref().readFuture(sessionManagerProvider);
    const std::shared_ptr<SessionManager> manager = co_await getting;
    Task<std::vector<Json>> fetching = manager->getDevices();
    co_return co_await fetching;
}

Task<void> DeviceSessions::revokeRemote(QString deviceId)
{
    Task<std::shared_ptr<SessionManager>> getting = ref().readFuture(sessionManagerProvider);
    const std::shared_ptr<SessionManager> manager = co_await getting;
    Task<void> revoking = manager->revokeDevice(std::move(deviceId));
    co_await revoking;
}

Task<void> DeviceSessions::refresh()
{
    return refreshAs(++m_generation);
}

Task<void> DeviceSessions::refreshAs(uint64_t generation)
{
    const std::shared_ptr<const void> keep = keepAlive();
    const bool hasValue = hasState() && state().hasValue();
    setState(AsyncValue<DeviceSessionsState>::data(hasValue
            ? state().value()->copyWith({}, true)
            : DeviceSessionsState { .devices = {}, .isLoading = true }));
    Task<DeviceSessionsState> loading = loadDevices();
    DeviceSessionsState loaded = co_await loading;
    if (generation == m_generation) {
        setState(AsyncValue<DeviceSessionsState>::data(std::move(loaded)));
    }
}

Task<bool> DeviceSessions::revokeDevice(QString deviceId)
{
    const std::shared_ptr<const void> keep = keepAlive();
    // A refresh that started before the revoke must not publish the device as still active.
    ++m_generation;
    bool revoked = false;
    try {
        Task<void> revoking = revokeRemote(deviceId);
        co_await revoking;
        revoked = true;
    } catch (...) {
        revoked = false;
    }
    if (!revoked) {
        // A refresh under way when the revoke began publishes nothing now: the list loads
        // again, so that it settles.
        if (mounted() && hasState() && state().hasValue() && state().value()->isLoading) {
            Task<void> settling = refreshAs(++m_generation);
            co_await settling;
        }
        co_return false;
    }
    Task<void> refreshing = refreshAs(++m_generation);
    co_await refreshing;
    co_return true;
}

// ---- DeviceKeyHandover ----

Task<std::optional<DeviceTeamKeypairs>> DeviceKeyHandover::collectTeamKeypairs()
{
    DeviceTeamKeypairs found;
    try {
        if (!m_parts.remoteTeams || !m_parts.teamCrypto) {
            co_return std::nullopt;
        }
        Task<std::vector<Team>> listing = m_parts.remoteTeams->getUserTeams();
        const std::vector<Team> teams = co_await listing;
        for (const Team& team : teams) {
            Task<std::optional<X25519KeyPair>> reading
                = m_parts.teamCrypto->getStoredTeamKeypair(team.id());
            std::optional<X25519KeyPair> pair = co_await std::move(reading);
            if (!pair) {
                continue;
            }
            found.set(team.id(),
                DeviceTeamKeypair { .privateKey = QString::fromLatin1(pair->privateKey.toBase64()),
                    .publicKey = QString::fromLatin1(pair->publicKey.toBase64()) });
            CryptoService().secureWipe(pair->privateKey);
        }
    } catch (...) {
        // The data key alone is handed over then.
        found.clear();
    }
    if (found.isEmpty()) {
        co_return std::nullopt;
    }
    co_return found;
}

Task<bool> DeviceKeyHandover::canConfirmWithDevice()
{
    if (!m_parts.biometric) {
        co_return false;
    }
    Task<bool> asking = m_parts.biometric->canAuthenticate();
    co_return co_await asking;
}

Task<bool> DeviceKeyHandover::confirmWithDevice(QString reason)
{
    if (!m_parts.biometric) {
        co_return false;
    }
    bool confirmed = false;
    try {
        Task<bool> asking = m_parts.biometric->authenticate(reason);
        confirmed = co_await asking;
    } catch (const AuthenticationException&) {
        confirmed = false;
    }
    co_return confirmed;
}

Task<void> DeviceKeyHandover::verifyPassword(QString password)
{
    if (!m_parts.auth) {
        throw StateError(QStringLiteral("The backend is not available"));
    }
    Task<void> verifying = m_parts.auth->verifyPassword(std::move(password));
    co_await verifying;
}

Task<void> DeviceKeyHandover::installKeys(DeviceAuthResult result)
{
    if (!m_parts.keys) {
        throw StateError(QStringLiteral("No key manager"));
    }
    m_parts.keys->setActiveDek(result.dek);
    CryptoService().secureWipe(result.dek);
    // The authentication state learns that the keys are open, as after a sign-in.
    if (m_parts.auth && m_parts.auth->hasState() && m_parts.auth->state().hasValue()) {
        AuthState next = m_parts.auth->state().value()->copyWith(
            { .hasEncryptionKeys = m_parts.keys->hasActiveDek() });
        m_parts.auth->setState(AsyncValue<AuthState>::data(std::move(next)));
    }
    if (result.teamKeypairs.isEmpty() || !m_parts.teamCrypto) {
        co_return;
    }
    try {
        for (const auto& [teamId, pair] : result.teamKeypairs) {
            Task<void> storing
                = m_parts.teamCrypto->storeTeamKeypairRaw(teamId, pair.privateKey, pair.publicKey);
            co_await storing;
        }
    } catch (...) {
        // The pairs stored so far stay; the team code asks the team for the rest.
    }
    try {
        TeamKeypairMap received;
        for (const auto& [teamId, pair] : result.teamKeypairs) {
            received.set(teamId, TeamKeypairTexts { pair.privateKey, pair.publicKey });
        }
        Task<TeamGskMap> reading = m_parts.teamCrypto->getAllCachedGsksRaw();
        TeamGskMap gsks = co_await reading;
        Task<void> syncing
            = m_parts.keys->syncTeamKeypairsToCloud(std::move(received), std::move(gsks));
        co_await syncing;
    } catch (...) {
        // The cloud copy is refreshed by the next change of the team keys.
    }
}

Task<void> DeviceKeyHandover::registerThisDevice()
{
    const std::shared_ptr<SessionManager> manager
        = m_parts.auth ? m_parts.auth->sessionManager() : nullptr;
    if (!manager || !m_parts.deviceIds) {
        throw StateError(QStringLiteral("SupabaseClientService not initialized"));
    }
    Task<DeviceInfo> describing = m_parts.deviceIds->getDeviceInfo();
    const DeviceInfo info = co_await describing;
    Task<void> registering
        = manager->registerDevice(info.deviceModel, info.deviceName, info.osVersion);
    co_await registering;
}

// ---- holders ----

const state::Provider<std::shared_ptr<DeviceAuthService>> deviceAuthServiceProvider {
    Lifetime::kept,
    [](state::Ref& ref) {
        BackendClient* client = ref.watch(supabaseClientProvider);
        RealtimeClient* realtime = SupabaseClientService::isInitialized()
            ? SupabaseClientService::instance().realtime()
            : nullptr;
        auto service = std::make_shared<DeviceAuthService>(client, realtime,
            ref.watch(backendKeyManagerProvider), ref.watch(cryptoServiceProvider),
            ref.watch(requestExecutorProvider));
        ref.onDispose([service] { service->cancelAuthFlow(); });
        return service;
    }
};

const state::Provider<std::shared_ptr<DeviceKeyHandover>> deviceKeyHandoverProvider {
    Lifetime::kept,
    [](state::Ref& ref) {
        DeviceKeyHandover::Parts parts {
            .auth = ref.notifier(authProvider),
            .keys = ref.watch(backendKeyManagerProvider),
            .teamCrypto = ref.watch(teamCryptoServiceProvider),
            .remoteTeams = nullptr,
            .biometric = ref.watch(biometricServiceProvider),
            .deviceIds = ref.watch(deviceIdServiceProvider),
        };
        if (SupabaseClientService::isInitialized()) {
            parts.remoteTeams = ref.watch(remoteTeamRepositoryProvider);
        }
        return std::make_shared<DeviceKeyHandover>(std::move(parts));
    }
};

const state::AsyncNotifierProvider<DeviceSessions> deviceSessionsProvider { Lifetime::kept };

const state::FutureProvider<QString> currentDeviceIdProvider { Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<QString> {
        Task<QString> identifying = ref.watch(deviceIdServiceProvider)->getDeviceId();
        co_return co_await identifying;
    } };

const state::FutureProvider<std::optional<DeviceSession>> currentDeviceProvider {
    Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<std::optional<DeviceSession>> {
        const AsyncValue<DeviceSessionsState> list = ref.watch(deviceSessionsProvider);
        if (!list.hasValue() || list.value()->devices.empty()) {
            co_return std::nullopt;
        }
        const std::vector<DeviceSession> devices = list.value()->devices;
        Task<QString> identifying = ref.watchFuture(currentDeviceIdProvider);
        const QString deviceId = co_await identifying;
        for (const DeviceSession& device : devices) {
            if (device.deviceId == deviceId) {
                co_return device;
            }
        }
        co_return std::nullopt;
    }
};

const state::FutureProvider<bool> isCurrentDeviceTrustedProvider { Lifetime::autoDispose,
    [](state::Ref& ref) -> Task<bool> {
        Task<std::optional<DeviceSession>> finding = ref.watchFuture(currentDeviceProvider);
        const std::optional<DeviceSession> device = co_await finding;
        co_return device && device->isTrusted;
    } };

} // namespace velmora
