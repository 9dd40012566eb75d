#pragma once

#include "core/async/task.h"
#include "core/json.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/models/device_models.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class Auth;
class BiometricService;
class DeviceAuthService;
class DeviceIdService;
class KeyManager;
class RemoteTeamRepository;
class TeamCryptoService;

// The account's devices as the device screens show them. A value.
struct DeviceSessionsState {
    // The most recently active first.
    std::vector<DeviceSession> devices {};
    bool isLoading = false;
    // The text form of the last load's failure; `devices` is then empty.
    std::optional<QString> error {};

    // `devices` and `isLoading` fall back to the present values; the error does not.
    DeviceSessionsState copyWith(std::optional<std::vector<DeviceSession>> devices = {},
        std::optional<bool> isLoading = {}, std::optional<QString> error = {}) const;

    friend bool operator==(const DeviceSessionsState&, const DeviceSessionsState&) = default;
};

// The list of the signed-in account's devices, rebuilt on every change of the authentication
// state: empty while nobody is signed in, else loaded through the session manager. Loads
// never fail: a failure becomes the state's error. Of overlapping refreshes and revokes only
// the latest started publishes its load, so a reload begun before a revoke cannot bring the
// revoked device back as active. Kept. UI thread.
class DeviceSessions : public state::AsyncNotifier<DeviceSessionsState> {
public:
    Task<DeviceSessionsState> build() override;

    // Reloads; publishes a loading copy of the present list first. Never fails.
    Task<void> refresh();
    // Revokes the device with `deviceId` and reloads; true once the reloaded list is published,
    // false on any failure (the list is then left as it was). Never fails itself.
    Task<bool> revokeDevice(QString deviceId);

protected:
    // The account's rows through the session manager, and the revoke of one device; views'
    // tests script them.
    virtual Task<std::vector<Json>> fetchDeviceRows();
    virtual Task<void> revokeRemote(QString deviceId);

private:
    Task<DeviceSessionsState> loadDevices();
    Task<void> refreshAs(uint64_t generation);
    uint64_t m_generation = 0;
};

// What the device screens need around the protocol: the team key pairs to hand over, the
// confirmation of the user, installing received keys and registering this device. Over the
// landed services by default; screens' tests replace it. UI thread.
class DeviceKeyHandover {
public:
    virtual ~DeviceKeyHandover() = default;

    // The user's teams in list order with a stored key pair; none when there is none or on any
    // failure.
    virtual Task<std::optional<DeviceTeamKeypairs>> collectTeamKeypairs();
    // Whether the operating system's confirmation (fprintd) can be asked now.
    virtual Task<bool> canConfirmWithDevice();
    // True when confirmed; a refusal of the authentication family counts as false.
    virtual Task<bool> confirmWithDevice(QString reason);
    // Fails when `password` is not the signed-in user's password.
    virtual Task<void> verifyPassword(QString password);
    // Makes the data key active (republishing the authentication state, so sync and settings
    // unlock), then stores and backs up the team key pairs; failures of the team pairs are
    // swallowed. The key is checked to be 32 bytes before anything is installed.
    virtual Task<void> installKeys(DeviceAuthResult result);
    // This device's row of the account's devices.
    virtual Task<void> registerThisDevice();

    // The landed services it works over; any may be null (the step then fails, or for the team
    // pairs gives none).
    struct Parts {
        std::shared_ptr<Auth> auth;
        std::shared_ptr<KeyManager> keys;
        std::shared_ptr<TeamCryptoService> teamCrypto;
        std::shared_ptr<RemoteTeamRepository> remoteTeams;
        std::shared_ptr<BiometricService> biometric;
        std::shared_ptr<DeviceIdService> deviceIds;
    };
    DeviceKeyHandover() = default;
    explicit DeviceKeyHandover(Parts parts)
        : m_parts(std::move(parts))
    {
    }

private:
    Parts m_parts;
};

// The one authorisation service of the container; its key pairs survive between the screens
// of one exchange and are forgotten when it is disposed. Kept.
extern const state::Provider<std::shared_ptr<DeviceAuthService>> deviceAuthServiceProvider;
extern const state::Provider<std::shared_ptr<DeviceKeyHandover>> deviceKeyHandoverProvider;
extern const state::AsyncNotifierProvider<DeviceSessions> deviceSessionsProvider;
// This device's id. Disposed when unwatched.
extern const state::FutureProvider<QString> currentDeviceIdProvider;
// This device's entry in the list; none while the list is empty (its id is not read then) or
// holds no row of this device. Disposed when unwatched.
extern const state::FutureProvider<std::optional<DeviceSession>> currentDeviceProvider;
extern const state::FutureProvider<bool> isCurrentDeviceTrustedProvider;

} // namespace velmora
