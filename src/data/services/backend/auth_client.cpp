/*
 * Builds every authentication request under "/auth/v1", sends it and turns the answer into a
 * session. A call that signs in runs through request(), call(), sessionFrom() and setSession(),
 * which updates memory, then the store, then the listeners. The PKCE flows need an order of calls:
 * signUp or resetPasswordForEmail leaves a verifier in the store, and exchangeCodeForSession later
 * reads and clears it. Refreshes meet in one shared task, and a refused one ends the session.
 */
#include "data/services/backend/auth_client.h"

#include "core/ids.h"
#include "core/json.h"
#include "core/platform/secure_storage.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/backend_errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QUrlQuery>

namespace velmora {

namespace {

// A missing key, a value of another type or a non-object all give an empty string, so callers test
// isEmpty() and need no catch.
QString jsonText(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return {};
    }
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
        ? QString::fromStdString(found->get<std::string>())
        : QString();
}

// An empty body and malformed JSON both become an empty object. Answers without content thus pass,
// while sessionFrom still rejects them where a session is required.
Json parseBody(const QByteArray& body)
{
    if (body.trimmed().isEmpty()) {
        return Json::object();
    }
    Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return parsed.is_discarded() ? Json::object() : parsed;
}

// PKCE's unpadded base64url.
QString base64UrlUnpadded(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString AuthSession::userId() const
{
    return jsonText(user, "id");
}

QString AuthSession::email() const
{
    return jsonText(user, "email");
}

// A missing or non-boolean flag counts as not anonymous.
bool AuthSession::isAnonymous() const
{
    if (!user.is_object()) {
        return false;
    }
    const auto found = user.find("is_anonymous");
    return found != user.end() && found->is_boolean() && found->get<bool>();
}

QString AuthSession::toString() const
{
    return QStringLiteral("AuthSession(user: %1, expiresAt: %2)").arg(userId()).arg(expiresAt);
}

Json AuthSession::toJson() const
{
    return Json { { "access_token", accessToken.toStdString() },
        { "refresh_token", refreshToken.toStdString() }, { "expires_in", expiresIn },
        { "expires_at", expiresAt }, { "user", user } };
}

// Reads server answers as well as the stored text. Both tokens are required, while a missing
// number reads as 0: a stored entry without "expires_at" therefore looks long expired, and
// restoreSession refreshes it. Both callers catch exceptions from here and treat them as no
// session.
std::optional<AuthSession> AuthSession::fromJson(const Json& json)
{
    if (!json.is_object()) {
        return std::nullopt;
    }
    AuthSession session;
    session.accessToken = jsonText(json, "access_token");
    session.refreshToken = jsonText(json, "refresh_token");
    if (session.accessToken.isEmpty() || session.refreshToken.isEmpty()) {
        return std::nullopt;
    }
    const auto number = [&json](const char* key) -> int64_t {
        const auto found = json.find(key);
        return found != json.end() && found->is_number() ? readInt(*found, key) : 0;
    };
    session.expiresIn = number("expires_in");
    session.expiresAt = number("expires_at");
    if (const auto found = json.find("user"); found != json.end()) {
        session.user = *found;
    }
    return session;
}

QString toString(AuthChangeEvent event)
{
    switch (event) {
    case AuthChangeEvent::initialSession:
        return QStringLiteral("AuthChangeEvent.initialSession");
    case AuthChangeEvent::signedIn:
        return QStringLiteral("AuthChangeEvent.signedIn");
    case AuthChangeEvent::signedOut:
        return QStringLiteral("AuthChangeEvent.signedOut");
    case AuthChangeEvent::passwordRecovery:
        return QStringLiteral("AuthChangeEvent.passwordRecovery");
    case AuthChangeEvent::tokenRefreshed:
        return QStringLiteral("AuthChangeEvent.tokenRefreshed");
    case AuthChangeEvent::userUpdated:
        return QStringLiteral("AuthChangeEvent.userUpdated");
    }
    return {};
}

// `storage` may be null, so each use checks it first. An empty `clock` falls back to the system
// time in seconds.
AuthClient::AuthClient(QUrl baseUrl, QString publishableKey, ResilientHttpClient& http,
    std::shared_ptr<SecureStorage> storage, Clock clock)
    : m_baseUrl(std::move(baseUrl))
    , m_key(std::move(publishableKey))
    , m_http(http)
    , m_storage(std::move(storage))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentSecsSinceEpoch(); }))
{
}

// `path` may carry a query and is split at the '?', which setPath would otherwise take as part of
// the path. With the base path "/x/", "/token?grant_type=password" gives the path
// "/x/auth/v1/token" and the query "grant_type=password".
HttpRequest AuthClient::request(
    const QByteArray& method, const QString& path, const Json& body) const
{
    HttpRequest request;
    request.method = method;
    QUrl url = m_baseUrl;
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    url.setPath(basePath + QStringLiteral("/auth/v1") + path.left(query), QUrl::StrictMode);
    if (query >= 0) {
        url.setQuery(path.mid(query + 1), QUrl::StrictMode);
    }
    request.url = url;
    request.setHeader("apikey", m_key.toUtf8());
    const QString token = currentAccessToken();
    // The token is read while the request is built, so a refresh has to finish before this method
    // is called. While signed out the key stands in as the bearer.
    request.setHeader("Authorization", "Bearer " + (token.isEmpty() ? m_key : token).toUtf8());
    // A null `body` means no content at all; an empty object is still sent, as "{}".
    if (!body.is_null()) {
        request.setHeader("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(body.dump());
    }
    return request;
}

Task<Json> AuthClient::call(HttpRequest request) const
{
    const HttpResponse response = co_await m_http.send(std::move(request));
    if (!response.isSuccess()) {
        std::rethrow_exception(backend::authError(response));
    }
    co_return parseBody(response.body);
}

AuthSession AuthClient::sessionFrom(const Json& body) const
{
    std::optional<AuthSession> session;
    // Unreadable numbers are reported like missing tokens, so callers meet a single kind of
    // exception for an unusable answer.
    try {
        session = AuthSession::fromJson(body);
    } catch (const std::exception&) {
        session.reset();
    }
    if (!session) {
        throw AuthApiException(QStringLiteral("The answer holds no session"));
    }
    // Replaces whatever "expires_at" the answer held. With the clock at 1000 and an "expires_in"
    // of 3600 the session ends at 4600, and ensureFreshToken refreshes from 4540 on.
    session->expiresAt = m_clock() + session->expiresIn;
    return *session;
}

// Memory changes before the store is awaited, so a request built in the meantime already uses the
// new state. The event comes last, when listeners can find both memory and store up to date.
Task<void> AuthClient::setSession(std::optional<AuthSession> session, AuthChangeEvent event)
{
    m_session = session;
    if (m_storage) {
        if (session) {
            co_await m_storage->write(
                kSessionKey, QString::fromStdString(session->toJson().dump()));
        } else {
            co_await m_storage->remove(kSessionKey);
        }
    }
    m_changes.add({ event, session });
}

Task<void> AuthClient::restoreSession()
{
    std::optional<AuthSession> stored;
    if (m_storage) {
        const std::optional<QString> text = co_await m_storage->read(kSessionKey);
        if (text) {
            try {
                stored = AuthSession::fromJson(parseJson(text->toStdString()));
            } catch (const std::exception&) {
                stored.reset(); // a damaged entry is no session
            }
        }
    }
    // Set before the refresh, because runRefresh takes the refresh token from m_session.
    m_session = stored;
    if (m_session && m_session->expiresAt - m_clock() <= kRefreshMargin) {
        try {
            // The refresh announces itself; the initial session follows with the new tokens. A
            // refused token has ended the session there; a failed connection keeps it.
            co_await refreshSession();
        } catch (const std::exception&) {
        }
    }
    // Published even when there is no session, so listeners learn that the restore is over. After
    // a refused refresh they see signedOut first, then initialSession without a session.
    m_changes.add({ AuthChangeEvent::initialSession, m_session });
}

// Each call overwrites the stored verifier, so only the code of the latest flow can still be
// exchanged. The recovery mark is written or removed along with it, which keeps a sign-up from
// inheriting the mark of an earlier reset.
Task<QString> AuthClient::newCodeChallenge(bool recovery)
{
    // 48 bytes encode to 64 characters without padding, within the 43 to 128 that PKCE allows.
    const QString verifier = base64UrlUnpadded(randomBytes(48));
    if (m_storage) {
        co_await m_storage->write(kVerifierKey, verifier);
        if (recovery)
            co_await m_storage->write(kRecoveryKey, QStringLiteral("1"));
        else
            co_await m_storage->remove(kRecoveryKey);
    }
    m_recoveryPending = recovery;
    // The hash covers the verifier's text, not its raw bytes, since that text is what the exchange
    // sends for comparison. The 32-byte digest becomes a challenge of 43 characters.
    const QByteArray digest
        = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    co_return base64UrlUnpadded(digest);
}

Task<AuthResponse> AuthClient::signUp(
    QString email, QString password, Json data, QString emailRedirectTo)
{
    const QString challenge = co_await newCodeChallenge();
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    // No metadata is sent as none, not as an empty map.
    if (!data.is_null() && !data.empty())
        body["data"] = data;
    body["code_challenge"] = challenge.toStdString();
    body["code_challenge_method"] = "s256";
    QString path = QStringLiteral("/signup");
    if (!emailRedirectTo.isEmpty()) {
        path += QStringLiteral("?redirect_to=")
            + QString::fromLatin1(QUrl::toPercentEncoding(emailRedirectTo));
    }
    const Json answer = co_await call(request("POST", path, body));
    AuthResponse response;
    // Without a token nobody is signed in yet: no session is set and no event is published. The
    // user is then either nested under "user" or the answer itself.
    if (answer.contains("access_token")) {
        response.session = sessionFrom(answer);
        response.user = response.session->user;
        co_await setSession(response.session, AuthChangeEvent::signedIn);
    } else {
        response.user = answer.contains("user") ? answer["user"] : answer;
    }
    co_return response;
}

// Uses the sign-up endpoint without email, password or challenge. Unlike signUp, an answer without
// a session is an error here.
Task<AuthResponse> AuthClient::signInAnonymously(Json data)
{
    Json body = Json::object();
    body["data"] = data;
    const Json answer = co_await call(request("POST", QStringLiteral("/signup"), body));
    AuthResponse response;
    response.session = sessionFrom(answer);
    response.user = response.session->user;
    co_await setSession(response.session, AuthChangeEvent::signedIn);
    co_return response;
}

// A refusal throws before setSession, so a failed sign-in leaves the current session untouched.
Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    const Json answer
        = co_await call(request("POST", QStringLiteral("/token?grant_type=password"), body));
    AuthResponse response;
    response.session = sessionFrom(answer);
    response.user = response.session->user;
    co_await setSession(response.session, AuthChangeEvent::signedIn);
    co_return response;
}

Task<AuthSession> AuthClient::exchangeCodeForSession(QString authCode)
{
    std::optional<QString> verifier;
    if (m_storage) {
        verifier = co_await m_storage->read(kVerifierKey);
    }
    if (!verifier) {
        throw AuthApiException(
            QStringLiteral("Code verifier could not be found in local storage."));
    }
    Json body = Json::object();
    body["auth_code"] = authCode.toStdString();
    body["code_verifier"] = verifier->toStdString();
    const Json answer
        = co_await call(request("POST", QStringLiteral("/token?grant_type=pkce"), body));
    const AuthSession session = sessionFrom(answer);
    // The flag in memory covers a link opened in the same run; after a restart it is false and the
    // stored mark decides. A missing mark compares unequal to "1" and means a plain sign-in.
    bool recovery = std::exchange(m_recoveryPending, false);
    if (m_storage) {
        recovery = recovery || co_await m_storage->read(kRecoveryKey) == QStringLiteral("1");
        // Removed only after the exchange has succeeded, so a failed call can be repeated with the
        // same verifier.
        co_await m_storage->remove(kVerifierKey);
        co_await m_storage->remove(kRecoveryKey);
    }
    co_await setSession(
        session, recovery ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn);
    co_return session;
}

Task<AuthSession> AuthClient::refreshSession()
{
    // Callers arriving during a refresh wait for the running task. A second request would send the
    // same refresh token again, and a refusal for reuse would end the session. A finished task is
    // replaced by a new one.
    if (m_refreshing && !m_refreshing->isReady()) {
        co_return co_await *m_refreshing;
    }
    m_refreshing = runRefresh();
    co_return co_await *m_refreshing;
}

Task<AuthSession> AuthClient::runRefresh()
{
    if (!m_session) {
        // Thrown outside the try block, so this 400 does not reach the handler below and no
        // signedOut event is published for a session that never existed.
        throw AuthApiException(
            QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));
    }
    const QString refreshToken = m_session->refreshToken;
    try {
        Json body = Json::object();
        body["refresh_token"] = refreshToken.toStdString();
        const Json answer = co_await call(
            request("POST", QStringLiteral("/token?grant_type=refresh_token"), body));
        const AuthSession session = sessionFrom(answer);
        co_await setSession(session, AuthChangeEvent::tokenRefreshed);
        co_return session;
    } catch (const AuthApiException& e) {
        // A refused (revoked or reused) refresh token ends the session; a transport failure
        // keeps it for the next try.
        if (e.statusCode() && *e.statusCode() >= 400 && *e.statusCode() < 500) {
            m_session.reset();
            if (m_storage) {
                // C++ allows no co_await inside a catch handler, so the removal is only started
                // here and its failure is ignored.
                m_storage->remove(kSessionKey).then([](const Task<void>& done) {
                    (void)done.error();
                });
            }
            m_changes.add({ AuthChangeEvent::signedOut, std::nullopt });
        }
        throw;
    }
}

// For a session ending at 1000, nothing is due at 939 (61 s left), while at 940 (60 s left) it
// refreshes. A failed refresh throws, so the caller's own request is not sent.
Task<bool> AuthClient::ensureFreshToken()
{
    if (!m_session || m_session->expiresAt - m_clock() > kRefreshMargin) {
        co_return false;
    }
    co_await refreshSession();
    co_return true;
}

Task<Json> AuthClient::getUser()
{
    co_await ensureFreshToken();
    co_return co_await call(request("GET", QStringLiteral("/user"), Json()));
}

Task<Json> AuthClient::updateUser(Json attributes)
{
    co_await ensureFreshToken();
    const Json user = co_await call(request("PUT", QStringLiteral("/user"), attributes));
    // Checked again because the session may have ended while the request was running. The copy
    // keeps the tokens and expiry and changes the user alone.
    if (m_session) {
        AuthSession updated = *m_session;
        updated.user = user;
        co_await setSession(updated, AuthChangeEvent::userUpdated);
    }
    co_return user;
}

Task<void> AuthClient::resend(QString type, QString email, QString emailRedirectTo)
{
    Json body = Json::object();
    body["type"] = type.toStdString();
    body["email"] = email.toStdString();
    if (!emailRedirectTo.isEmpty()) {
        body["options"] = Json::object();
        body["options"]["email_redirect_to"] = emailRedirectTo.toStdString();
    }
    co_await call(request("POST", QStringLiteral("/resend"), body));
}

Task<void> AuthClient::resetPasswordForEmail(QString email, QString redirectTo)
{
    // The recovery mark set here makes exchangeCodeForSession publish passwordRecovery instead of
    // signedIn.
    const QString challenge = co_await newCodeChallenge(true);
    QString path = QStringLiteral("/recover");
    if (!redirectTo.isEmpty()) {
        path += QStringLiteral("?redirect_to=")
            + QString::fromLatin1(QUrl::toPercentEncoding(redirectTo));
    }
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["code_challenge"] = challenge.toStdString();
    body["code_challenge_method"] = "s256";
    co_await call(request("POST", path, body));
}

Task<void> AuthClient::signOut(QString scope)
{
    // Copied before setSession clears it, because the server call still needs it.
    const QString token = currentAccessToken();
    co_await setSession(std::nullopt, AuthChangeEvent::signedOut);
    if (token.isEmpty()) {
        co_return;
    }
    HttpRequest logout = request("POST", QStringLiteral("/logout?scope=") + scope, Json());
    // With the session gone, request() has filled in the key as bearer; the kept token takes its
    // place.
    logout.setHeader("Authorization", "Bearer " + token.toUtf8());
    try {
        co_await call(std::move(logout));
    } catch (const std::exception&) {
        // Signed out here already; a token the server no longer knows is gone there too.
    }
}

} // namespace velmora
