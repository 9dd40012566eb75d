#pragma once

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class AuthService;
class CryptoService;
class DeviceIdService;
class KeyManager;
class PasswordValidationService;
class RecoveryCodeService;
class SecureStorage;
class SessionManager;
struct AuthStateChange;

// Where the user stands with the backend's authentication.
enum class AuthStatus { unknown, anonymous, unauthenticated, unverified, authenticated };

// The signed-in backend user, as far as this client reads it.
struct BackendUser {
    QString id;
    QString email;
    // The user metadata's "display_name", when it holds a text.
    std::optional<QString> displayName {};
    bool isAnonymous = false;
    bool emailConfirmed = false;

    friend bool operator==(const BackendUser&, const BackendUser&) = default;
};

// The one authentication state of the application. Every publication of it notifies, even
// of an equal value; derived holders compare their own values.
struct AuthState {
    AuthStatus status = AuthStatus::unauthenticated;
    std::optional<BackendUser> user;
    // The key manager held an unlocked DEK when this state was made.
    bool hasEncryptionKeys = false;
    // A quick-unlock key is stored for this user.
    bool biometricAvailable = false;
    // The account set-up the router keeps the user on; false until authentication sets them.
    bool isPasswordRecovery = false;
    bool needsRecoverySetup = false;
    bool needsHandleSetup = false;
    std::optional<QString> errorMessage;

    // The plain signed-out state.
    static AuthState signedOut() { return {}; }

    // Replaces what is given; status and error message are carried over.
    struct Changes {
        std::optional<std::optional<BackendUser>> user {};
        std::optional<bool> hasEncryptionKeys {};
        std::optional<bool> biometricAvailable {};
        std::optional<bool> isPasswordRecovery {};
        std::optional<bool> needsRecoverySetup {};
        std::optional<bool> needsHandleSetup {};
    };
    AuthState copyWith(const Changes& changes) const;

    friend bool operator==(const AuthState&, const AuthState&) = default;
};

// The holder of the authentication state: loading while the first state is established (it
// waits for application initialisation), then the state, kept in step with the backend's
// authentication events. Without a backend client (unconfigured or failed to start) it stays
// signed out and its actions fail with StateError. Follow-up steps it starts without waiting
// swallow their own failures. UI thread.
class Auth : public state::AsyncNotifier<AuthState> {
public:
    Auth();
    ~Auth() override;

    Task<AuthState> build() override;

    // Each restores the state it found (or the signed-out state) before raising.
    Task<void> signInWithEmail(QString email, QString password);
    Task<void> signUpWithEmail(std::optional<QString> displayName, QString email,
        std::optional<QString> handle, QString password);
    Task<void> upgradeToEmail(std::optional<QString> displayName, QString email,
        std::optional<QString> handle, QString password);
    // A revoked device session signs out with a message and raises SessionException; a
    // refused or cancelled prompt changes nothing. Virtual so views' tests can stand in for the
    // operating system's prompt.
    virtual Task<void> signInWithBiometric();
    Task<void> enableBiometricWithPassword(QString password);
    Task<void> disableBiometric();
    Task<void> verifyPassword(QString password);
    Task<void> changePassword(QString currentPassword, QString newPassword);
    Task<void> resendVerificationEmail(std::optional<QString> email = {});
    void clearPasswordRecovery();
    void clearHandleSetup();
    void clearRecoverySetup();
    // Sends the changes still waiting (for at most 10 s), then wipes keys, team keys, local
    // caches, library boxes, the role and the offline queue and signs out at the backend; the
    // signed-out state is published whatever happens.
    Task<void> signOut();

    // Null until build has made them.
    const std::shared_ptr<AuthService>& authService() const { return m_service; }
    const std::shared_ptr<SessionManager>& sessionManager() const { return m_sessions; }

private:
    struct Members;

    AuthState checkCurrentState(bool convenienceKey);
    void ensureInitialized();
    void listenToAuthChanges();
    void onAuthChange(const AuthStateChange& change);
    void handleInitialSession(std::optional<BackendUser> user);
    void handleSignedIn(std::optional<BackendUser> user);
    void handleSignedOut();
    void handlePasswordRecovery(std::optional<BackendUser> user);
    void handleUserUpdated(std::optional<BackendUser> user);
    void checkHandleSetup();
    void setupDeviceRecoveryIfNeeded();
    void tryAutoBiometricUnlock();
    void clearOfflineQueue();
    void afterUnlock();
    // Shows loading while `action` runs (it publishes its own result); a failure puts back
    // `before` and travels on. `signingIn` marks the session events that arrive meanwhile ours.
    Task<void> runAccountAction(
        std::optional<AuthState> before, bool signingIn, std::function<Task<void>()> action);

    // Publishes and always notifies.
    void publish(AuthState next);
    void publishLoading();
    void publishCopy(const AuthState::Changes& changes);
    std::optional<AuthState> currentValue() const;
    AuthState signedInState(const BackendUser& user, bool biometricAvailable) const;
    void requireServices() const;
    bool dekInMemory() const;

    std::shared_ptr<AuthService> m_service;
    std::shared_ptr<SessionManager> m_sessions;
    std::shared_ptr<KeyManager> m_keys;
    std::unique_ptr<Members> m_members;
    bool m_initialized = false;
    bool m_signInInProgress = false;
};

// Kept for the life of the container.
extern const state::AsyncNotifierProvider<Auth> authProvider;

// Kept; over the process's facades.
extern const state::Provider<std::shared_ptr<CryptoService>> cryptoServiceProvider;
extern const state::Provider<std::shared_ptr<SecureStorage>> secureStorageProvider;
// The signed-in user's key manager over the backend client (when there is one), the secure
// store and the request executor. Kept.
extern const state::Provider<std::shared_ptr<KeyManager>> backendKeyManagerProvider;
extern const state::Provider<std::shared_ptr<PasswordValidationService>> passwordValidationProvider;
// Fails without a backend client. Kept.
extern const state::Provider<std::shared_ptr<RecoveryCodeService>> recoveryCodeServiceProvider;

// This installation's id over the process's secure storage: one entry serves the
// authentication state and the sync engine. Kept.
extern const state::Provider<std::shared_ptr<DeviceIdService>> deviceIdServiceProvider;

// The device-session manager of the authentication holder, once it is built; its timers run
// while the user is signed in. Fails without a backend client.
extern const state::FutureProvider<std::shared_ptr<SessionManager>> sessionManagerProvider;

// Views of the state; none or false while it has no value.
extern const state::Provider<std::optional<BackendUser>> currentUserProvider;
extern const state::Provider<std::optional<QString>> currentUserIdProvider;
extern const state::Provider<bool> isSignedInProvider;
extern const state::Provider<bool> isAnonymousProvider;
extern const state::Provider<bool> needsEmailVerificationProvider;
extern const state::Provider<bool> hasEncryptionKeysProvider;
// Whether a handle is free, asked of the holder's authentication service.
extern const state::FutureProviderFamily<bool, QString> handleAvailabilityProvider;

} // namespace velmora
