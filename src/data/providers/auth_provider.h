#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class DeviceIdService;
class SessionManager;

// Where the user stands with the backend's authentication.
enum class AuthStatus { unknown, anonymous, unauthenticated, unverified, authenticated };

// The signed-in backend user, as far as this client reads it.
struct BackendUser {
    QString id;

    friend bool operator==(const BackendUser&, const BackendUser&) = default;
};

// The one authentication state of the application.
struct AuthState {
    AuthStatus status = AuthStatus::unauthenticated;
    std::optional<BackendUser> user;
    // The account set-up the router keeps the user on; false until authentication sets them.
    bool isPasswordRecovery = false;
    bool needsRecoverySetup = false;
    bool needsHandleSetup = false;

    // The plain signed-out state.
    static AuthState signedOut() { return {}; }

    friend bool operator==(const AuthState&, const AuthState&) = default;
};

// The holder of the authentication state: loading while the sign-in state is being established
// (it waits for application initialisation), then the state. UI thread.
class Auth : public state::AsyncNotifier<AuthState> {
public:
    Task<AuthState> build() override;
};

// Kept for the life of the container.
extern const state::AsyncNotifierProvider<Auth> authProvider;

// This installation's id over the process's secure storage: one entry serves the
// authentication state and the sync engine. Kept.
extern const state::Provider<std::shared_ptr<DeviceIdService>> deviceIdServiceProvider;

// The device-session manager of the signed-in user over the backend client, the device id and
// the request executor; token refresh, status refresh and the session channel run while the
// user is authenticated. Rebuilt when the authentication state changes; disposed with it.
extern const state::FutureProvider<std::shared_ptr<SessionManager>> sessionManagerProvider;

} // namespace velmora
