#pragma once

#include "core/async/broadcast_stream.h"
#include "core/async/task.h"
#include "core/json.h"
#include "data/network/transport/http_types.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class ResilientHttpClient;
class SecureStorage;

// A signed-in session. `expiresAt` is counted from `expires_in` on our own clock (seconds since
// the epoch), so a server clock that runs off does not matter. toString never shows a token.
struct AuthSession {
    QString accessToken;
    QString refreshToken;
    int64_t expiresIn = 0;
    int64_t expiresAt = 0;
    Json user;

    QString userId() const;
    QString email() const;
    bool isAnonymous() const;
    QString toString() const;
    Json toJson() const;
    static std::optional<AuthSession> fromJson(const Json& json);
};

enum class AuthChangeEvent {
    initialSession,
    signedIn,
    signedOut,
    passwordRecovery,
    tokenRefreshed,
    userUpdated
};
QString toString(AuthChangeEvent event);

struct AuthStateChange {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    std::optional<AuthSession> session;
};

// The answer of sign-up and sign-in: a session once signed in, else the user alone (sign-up
// waiting for its mailed confirmation).
struct AuthResponse {
    std::optional<AuthSession> session;
    Json user;
};

// The authentication endpoints of the backend: PKCE sign-up, anonymous and password sign-in,
// refresh (one at a time, shared by all callers, started when the token ends within 60 s),
// callback code exchange, user read and update, resend, recover and sign-out (local first,
// then the server). The session is kept in the secure store and restored at start. Failures of
// the service are AuthApiException; passwords and tokens never reach texts. UI thread.
class AuthClient {
public:
    using Clock = std::function<int64_t()>; // seconds since the epoch
    static constexpr int64_t kRefreshMargin = 60;
    static inline const QString kSessionKey = QStringLiteral("velmora_auth_session");
    static inline const QString kVerifierKey = QStringLiteral("velmora_auth_code_verifier");
    // Beside the verifier: its code answers a recovery link, also after a restart.
    static inline const QString kRecoveryKey = QStringLiteral("velmora_auth_recovery_pending");

    AuthClient(QUrl baseUrl, QString publishableKey, ResilientHttpClient& http,
        std::shared_ptr<SecureStorage> storage, Clock clock = {});

    const std::optional<AuthSession>& currentSession() const { return m_session; }
    Json currentUser() const { return m_session ? m_session->user : Json(); }
    QString currentAccessToken() const { return m_session ? m_session->accessToken : QString(); }
    Stream<AuthStateChange> onAuthStateChange() const { return m_changes.stream(); }

    // Reads the stored session and publishes initialSession (refreshing a stale token first;
    // a refused refresh drops the session).
    Task<void> restoreSession();

    Task<AuthResponse> signUp(
        QString email, QString password, Json data = Json::object(), QString emailRedirectTo = {});
    Task<AuthResponse> signInAnonymously(Json data = Json::object());
    Task<AuthResponse> signInWithPassword(QString email, QString password);
    // The code of "velmora://auth/callback?code=..." for the stored PKCE verifier.
    Task<AuthSession> exchangeCodeForSession(QString authCode);
    // A new token pair; concurrent callers share one request.
    Task<AuthSession> refreshSession();
    // True when the token was refreshed (it ended within 60 s); false when nothing was due.
    Task<bool> ensureFreshToken();
    Task<Json> getUser();
    // {"email"}, {"password"}, {"data"}; publishes userUpdated.
    Task<Json> updateUser(Json attributes);
    Task<void> resend(QString type, QString email, QString emailRedirectTo = {});
    // Mails a recovery link; its callback code signs in with a passwordRecovery event.
    Task<void> resetPasswordForEmail(QString email, QString redirectTo = {});
    // Forgets the session here at once, then tells the server ("local", "global" or "others");
    // a refusal there is swallowed.
    Task<void> signOut(QString scope = QStringLiteral("local"));

private:
    HttpRequest request(const QByteArray& method, const QString& path, const Json& body) const;
    Task<Json> call(HttpRequest request) const;
    AuthSession sessionFrom(const Json& body) const;
    Task<void> setSession(std::optional<AuthSession> session, AuthChangeEvent event);
    Task<QString> newCodeChallenge(bool recovery = false);
    Task<AuthSession> runRefresh();

    QUrl m_baseUrl;
    QString m_key;
    ResilientHttpClient& m_http;
    std::shared_ptr<SecureStorage> m_storage;
    Clock m_clock;
    std::optional<AuthSession> m_session;
    std::optional<Task<AuthSession>> m_refreshing;
    bool m_recoveryPending = false;
    StreamController<AuthStateChange> m_changes;
};

} // namespace velmora
