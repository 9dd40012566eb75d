#pragma once

#include "core/async/task.h"
#include "core/json.h"
#include "data/network/executor/repository_runner.h"
#include "data/services/backend/auth_client.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace velmora {

class BackendClient;
class BiometricService;
class CryptoService;
class KeyManager;
class PasswordValidationService;
class SecureStorage;

// The outcome of the sign-in style operations. Successful when it has a user, no error and no
// second factor is due.
struct AuthResult {
    Json user; // null without one
    std::optional<AuthSession> session;
    bool requiresMfa = false;
    std::optional<QString> error;

    static AuthResult failed(QString error);
    static AuthResult mfaRequired(Json user);
    bool isSuccess() const { return !user.is_null() && !error && !requiresMfa; }
};

// The one door to the backend's authentication and the account tables `user_encryption` and
// `user_profiles`. Every flow that proves the password also makes the account's data key
// usable in the key manager. Backend calls other than the authentication service's own run
// through the repository runner. Failures are AppException: the authentication service's
// errors become AuthenticationException (message, status as code); e-mail addresses are
// trimmed and lower-cased, passwords only trimmed. Master keys are wiped on every way out.
// UI thread; key derivation on a worker.
class AuthService : public RepositoryRunner {
public:
    // `biometric` and `storage` default to ones over the process's platform facades.
    AuthService(BackendClient* client, std::shared_ptr<CryptoService> crypto,
        std::shared_ptr<KeyManager> keys, std::shared_ptr<PasswordValidationService> passwords,
        std::shared_ptr<RequestExecutor> executor = {},
        std::shared_ptr<BiometricService> biometric = {},
        std::shared_ptr<SecureStorage> storage = {});
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // Creates the account; with an immediate session also its key row and the active DEK.
    Task<AuthResult> signUpWithEmail(std::optional<QString> displayName, QString email,
        std::optional<QString> handle, QString password);
    // Unlocks (or, at the first sign-in, creates) the DEK; best-effort follow-ups never undo it.
    Task<AuthResult> signInWithEmail(QString email, QString password);
    Task<AuthResult> upgradeAnonymousToEmail(std::optional<QString> displayName, QString email,
        std::optional<QString> handle, QString password);
    // Never fails: any failure reads as not verified.
    Task<bool> checkEmailVerified(QString email);
    Json currentUser() const;
    bool isAnonymous() const;

    // Signs in again with the current address; "Incorrect password" when refused.
    Task<void> verifyCurrentPassword(QString password);
    // Re-wraps the DEK under the new password's key before the backend takes the password, so
    // a locked DEK changes nothing.
    Task<void> updatePassword(QString newPassword);
    Task<void> enableBiometricWithPassword(QString password);
    // Answers AuthResult::failed for the expected refusals rather than raising.
    Task<AuthResult> signInWithBiometric();
    Task<std::optional<QString>> fetchUserHandle(QString userId);
    Task<bool> checkHandleAvailable(QString handle);
    Task<void> setUserHandle(QString handle);
    Task<void> updateDisplayName(QString displayName);

    // A key column as the backend hands it back: base64 text, or "\x" and the hex of that text.
    static QByteArray decodeBytea(const Json& value);
    static QString normalizeEmail(const QString& email);

    const std::shared_ptr<KeyManager>& keyManager() const { return m_keys; }

private:
    // The current user's id; empty without one (requireUserId: "Not authenticated").
    QString currentUserId() const;
    QString requireUserId() const;
    struct MekMaterial {
        QByteArray mek;
        QString saltBase64;
    };
    Task<MekMaterial> freshMekMaterial(QString password);
    Task<QByteArray> deriveMekForRow(QString password, QString userId, Json row);
    Task<void> createKeyRow(QString password, QString userId, QString operation);
    Task<void> upgradeKdfIfLegacy(QString password, Json row, QString userId);
    Task<void> validatePassword(QString password);
    // The row of `table` whose user_id is userId, or null.
    Task<Json> fetchOwnRow(QString table, QString userId, QString columns, QString operation);
    Task<void> storeSessionEntries(const std::optional<AuthSession>& session);
    Task<void> updateWrappedDek(
        QString userId, QByteArray mek, QString saltBase64, QString operation);
    // A function call through the runner; writes go as uploads.
    Task<Json> callRpc(QString name, Json params, QString operation, bool upload = true);

    BackendClient* m_client;
    std::shared_ptr<CryptoService> m_crypto;
    std::shared_ptr<KeyManager> m_keys;
    std::shared_ptr<PasswordValidationService> m_passwords;
    std::shared_ptr<BiometricService> m_biometric;
    std::shared_ptr<SecureStorage> m_storage;
};

} // namespace velmora
