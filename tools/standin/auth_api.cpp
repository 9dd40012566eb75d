/*
 * Answers the account requests of an HTTP server from a Postgres database: sign-up, sign-in, token
 * refresh, e-mail links, profile changes and logout. handle passes a request to route, which picks
 * one handler; the handler checks its input, works inside a Transaction and ends in a token
 * answer, a mailed link or an error. Mailed links come back to verify, which opens a session or
 * hands out a code that token exchanges for one. E-mail tokens, refresh tokens and codes are
 * stored and looked up as SHA-256 hashes. Handlers share one connection, so transactions must not
 * be nested.
 */
#include "standin/auth_api.h"
#include "standin/outside_json.h"

#include "standin/faults.h"
#include "standin/jwt.h"
#include "standin/pg.h"
#include "standin/query_parser.h"
#include "standin/settings.h"

#include <QUrl>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

namespace velmora::standin {

namespace {

using Json = nlohmann::ordered_json;

// 86,400,000 ms, in the unit of m_nowMs. verify counts it from the time at which issueEmailToken
// stored the token.
constexpr long long kEmailLinkLifetimeMs = 24LL * 3600 * 1000;
// 300,000 ms, counted from the moment verify issues the code, not from the moment the mail was
// written.
constexpr long long kAuthCodeLifetimeMs = 5LL * 60 * 1000;

// The code goes out as both code and error_code, the text as both msg and message, so a client may
// read either name of each pair.
HttpResponse authError(int status, const std::string& code, const std::string& message)
{
    Json body
        = { { "code", code }, { "error_code", code }, { "msg", message }, { "message", message } };
    HttpResponse r = HttpResponse::json(status, QByteArray::fromStdString(body.dump()));
    r.setHeader("X-Supabase-Api-Version", "2024-01-01");
    return r;
}

// For successes and for errors whose body needs more than authError offers, such as the
// weak_password reasons in signUp.
HttpResponse jsonResponse(int status, const Json& body)
{
    HttpResponse r = HttpResponse::json(status, QByteArray::fromStdString(body.dump()));
    r.setHeader("X-Supabase-Api-Version", "2024-01-01");
    return r;
}

std::string normalizeEmail(std::string email)
{
    // isspace is undefined for negative values, hence the unsigned char parameter.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    email.erase(email.begin(), std::find_if(email.begin(), email.end(), notSpace));
    email.erase(std::find_if(email.rbegin(), email.rend(), notSpace).base(), email.end());
    for (char& c : email) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return email;
}

bool plausibleEmail(const std::string& email)
{
    const size_t at = email.find('@');
    // Refusing "a@" here also guarantees that the domain below is not empty, which front() and
    // back() require.
    if (at == std::string::npos || at == 0 || at + 1 >= email.size()
        || email.find('@', at + 1) != std::string::npos || email.size() > 254) {
        return false;
    }
    const std::string domain = email.substr(at + 1);
    if (domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.') {
        return false;
    }
    for (const char c : email) {
        // Without the cast, bytes of non-ASCII letters would be negative where char is signed,
        // compare as less than a space and be refused.
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '<' || c == '>' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Keeps two cases apart: an empty body counts as an empty object, while a body that is not an
// object, such as an array, comes back as null. Callers test is_null() to answer 400, so returning
// an empty object for the second case would hide the error.
Json bodyJson(const HttpRequest& request)
{
    if (request.body.trimmed().isEmpty()) {
        return Json::object();
    }
    const Json json = parseOutsideJson(request.body.toStdString());
    return json.is_object() ? json : Json();
}

// The first parameter of that name wins. A missing parameter and an empty one look the same to the
// caller.
std::string queryValue(const HttpRequest& request, const std::string& name)
{
    for (const auto& [key, value] : splitQueryString(request.query.toStdString())) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// A missing field and one of another type both read as an empty string, so {"email": 5} is treated
// like no address. A null body works too, which verify relies on when a POST body cannot be used.
std::string stringField(const Json& body, const char* name)
{
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A transaction on the account connection that rolls back unless committed.
class Transaction {
public:
    // Opens the transaction at once. Any return before commit() undoes the statements made since,
    // and this is how the handlers drop half-done work on an error. Where a failure has to leave a
    // trace, the handler must commit before it returns.
    explicit Transaction(PgConnection& db)
        : m_db(db)
    {
        m_db.exec("BEGIN");
    }
    ~Transaction()
    {
        if (!m_done) {
            m_db.exec("ROLLBACK");
        }
    }
    bool commit()
    {
        // Set before COMMIT runs, so the destructor sends no ROLLBACK afterwards even if COMMIT
        // fails; Postgres has ended the transaction by then.
        m_done = true;
        return m_db.exec("COMMIT").ok();
    }

private:
    PgConnection& m_db;
    bool m_done = false;
};

// A result can be ok and still lack what the caller needed. It then has no error text, so a
// general message is used.
HttpResponse internalError(const PgResult& result)
{
    return authError(
        500, "unexpected_failure", result.ok() ? "Unexpected failure" : result.error().message);
}

} // namespace

// The clock and the public address are functions and are called at each use, so either may change
// during the object's life. Times compared with stored ones in C++ come from this clock.
AuthApi::AuthApi(StandinSettings& settings, PgConnection& connection, Faults& faults,
    std::function<long long()> nowMs, std::function<std::string()> publicUrl)
    : m_settings(settings)
    , m_db(connection)
    , m_faults(faults)
    , m_nowMs(std::move(nowMs))
    , m_publicUrl(std::move(publicUrl))
{
}

// Looks at the connection after route has run and replaces whatever it answered, a success
// included. Handlers take zero rows to mean "not found": with a lost connection the password grant
// would report wrong credentials with 400 where the right answer is 500.
HttpResponse AuthApi::handle(
    const HttpRequest& request, const QByteArray& path, const Caller& caller, CallerProblem problem)
{
    HttpResponse response = route(request, path, caller, problem);
    // Rows missing because the connection died are no answer: "invalid credentials" or "no such
    // user" would be a lie.
    if (!m_db.connected()) {
        return authError(500, "unexpected_failure", "Database unavailable");
    }
    return response;
}

// Paths arrive without the "/auth/v1" that verifyLink puts into links. A known path with another
// method is not told apart from an unknown one: a GET on /signup falls through to the 404 at the
// end. The caller and its problem matter just for /user and /logout; the other paths work without
// a signed-in user.
HttpResponse AuthApi::route(
    const HttpRequest& request, const QByteArray& path, const Caller& caller, CallerProblem problem)
{
    const QByteArray& m = request.method;
    if (path == "/health" && m == "GET") {
        return jsonResponse(
            200, { { "name", "standin-auth" }, { "description", "account service" } });
    }
    if (path == "/settings" && m == "GET") {
        return jsonResponse(200,
            { { "external",
                  { { "email", true }, { "anonymous_users", m_settings.anonymousSignIns } } },
                { "disable_signup", false }, { "mailer_autoconfirm", m_settings.autoconfirm } });
    }
    if (path == "/signup" && m == "POST") {
        return signUp(request);
    }
    if (path == "/token" && m == "POST") {
        return token(request);
    }
    if (path == "/verify" && (m == "GET" || m == "POST")) {
        return verify(request);
    }
    if (path == "/resend" && m == "POST") {
        return resend(request);
    }
    if (path == "/recover" && m == "POST") {
        return recover(request);
    }
    // The expired and revoked cases come before the general refusal, so the client learns whether
    // a refresh could help or the session is gone. The third test also stops a request that has no
    // problem but no signed-in user either.
    if (path == "/user" || path == "/logout") {
        if (problem == CallerProblem::Expired) {
            return authError(403, "bad_jwt", "invalid JWT: token is expired");
        }
        if (problem == CallerProblem::Revoked) {
            return authError(
                403, "session_not_found", "Session from session_id claim in JWT does not exist");
        }
        if (problem != CallerProblem::None || !caller.signedIn()) {
            return authError(
                401, "no_authorization", "This endpoint requires a valid Bearer token");
        }
        if (path == "/logout" && m == "POST") {
            return logout(request, caller);
        }
        if (m == "GET" || m == "PUT") {
            return user(request, caller);
        }
    }
    return authError(404, "not_found", "Not found");
}

// Compares whole strings, with no prefixes or patterns: an extra slash or query makes an address
// fall back to the default, and so does an empty one that is not listed. verifyLink applies it
// when the link is made and verify again when it is followed, because the address travels in the
// link and can be edited there.
std::string AuthApi::redirectTarget(const std::string& requested) const
{
    for (const auto& allowed : m_settings.redirectAllowList) {
        if (requested == allowed) {
            return requested;
        }
    }
    // Anything else would make the link an open redirect.
    return m_settings.defaultRedirect;
}

// Delivers nothing: the message becomes a row in auth.outbox, which outbox() reads. Called inside
// the handler's transaction, it disappears again if that transaction rolls back. A kind other than
// the two tested gets the sign-up subject.
void AuthApi::sendMail(const std::string& to, const std::string& kind, const std::string& link)
{
    std::string subject = "Confirm your e-mail address";
    if (kind == "recovery") {
        subject = "Reset your password";
    } else if (kind == "email_change") {
        subject = "Confirm your new e-mail address";
    }
    const std::string body = subject + ": " + link;
    m_db.exec("INSERT INTO auth.outbox (recipient, kind, subject, body, link) "
              "VALUES ($1, $2, $3, $4, $5)",
        { to, kind, subject, body, link });
}

// Returns the plain token, which from then on exists in the link, while the user's row keeps its
// hash. There is one column per purpose, so a new token overwrites the former one and the older
// link stops working.
std::string AuthApi::issueEmailToken(
    const std::string& userId, const char* column, const char* sentColumn)
{
    // The sent time is taken from m_nowMs and not from the database's now(), because verify and
    // rateLimited compare it with the same clock.
    const std::string token = randomToken(32);
    // column and sentColumn are fixed names chosen by the callers in this file.
    m_db.exec(std::string("UPDATE auth.users SET ") + column + " = $2, " + sentColumn
            + " = to_timestamp($3::float8 / 1000) WHERE id = $1",
        { userId, sha256Hex(token), std::to_string(m_nowMs()) });
    return token;
}

// Builds and signs the token from the user's current row, so changed metadata shows up at the next
// refresh. Times are in whole seconds: at 1,700,000,000,500 ms with a lifetime of 3600, iat is
// 1700000000 and exp 1700003600. expiresAt may be null if the caller does not need it.
std::string AuthApi::accessToken(const std::string& userId, const std::string& sessionId,
    const std::string& method, long long* expiresAt)
{
    const PgResult u = m_db.exec("SELECT auth.user_json($1)::text", { userId });
    const Json user = Json::parse(u.value(0, 0), nullptr, false);
    const long long now = m_nowMs() / 1000;
    const long long exp = now + m_settings.accessTokenLifetimeSeconds;
    // The serial in standin_seq grows with each token, so two tokens made for one session within
    // the same second still differ.
    Json claims
        = { { "iss", m_publicUrl() + "/auth/v1" }, { "sub", userId }, { "aud", "authenticated" },
              { "exp", exp }, { "iat", now }, { "email", user.value("email", "") }, { "phone", "" },
              { "app_metadata", user.value("app_metadata", Json::object()) },
              { "user_metadata", user.value("user_metadata", Json::object()) },
              { "role", "authenticated" }, { "aal", "aal1" },
              { "amr", Json::array({ { { "method", method }, { "timestamp", now } } }) },
              { "session_id", sessionId }, { "is_anonymous", user.value("is_anonymous", false) },
              { "standin_seq", ++m_faults.tokenSerial } };
    if (expiresAt) {
        *expiresAt = exp;
    }
    return signJwt(m_settings.jwtSecret, claims.dump());
}

// Writes the session, the hash of its first refresh token and the sign-in time. The plain refresh
// token leaves through the pointer, which must not be null. Callers hold a transaction, so a
// session without its refresh token cannot remain behind.
std::string AuthApi::createSession(const std::string& userId, std::string* refreshToken)
{
    const PgResult s
        = m_db.exec("INSERT INTO auth.sessions (user_id) VALUES ($1) RETURNING id", { userId });
    const std::string sessionId = s.value(0, 0);
    *refreshToken = randomToken(24);
    m_db.exec(
        "INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id) VALUES ($1, $2, $3)",
        { sha256Hex(*refreshToken), sessionId, userId });
    m_db.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1", { userId });
    return sessionId;
}

// Shared by new sessions and refreshes, so both answer in the same form. It expects the session to
// exist and the refresh token to be stored already. expires_at is the value accessToken put into
// exp, so the two agree.
HttpResponse AuthApi::tokenResponse(const std::string& userId, const std::string& sessionId,
    const std::string& refreshToken, const std::string& method)
{
    long long expiresAt = 0;
    const std::string access = accessToken(userId, sessionId, method, &expiresAt);
    const PgResult u = m_db.exec("SELECT auth.user_json($1)::text", { userId });
    return jsonResponse(200,
        { { "access_token", access }, { "token_type", "bearer" },
            { "expires_in", m_settings.accessTokenLifetimeSeconds }, { "expires_at", expiresAt },
            { "refresh_token", refreshToken }, { "user", Json::parse(u.value(0, 0)) } });
}

// Opens a new session and answers with its tokens. A refresh must not come through here, because
// it continues an existing session; it calls tokenResponse directly.
HttpResponse AuthApi::sessionResponse(const std::string& userId)
{
    std::string refresh;
    const std::string sessionId = createSession(userId, &refresh);
    return tokenResponse(userId, sessionId, refresh, "password");
}

// The type must be one that verify knows, since it decides there which token column is searched.
// Filtering the redirect here is harmless for callers that have done it before: an allowed address
// stays as it is and the default leads to the default again.
std::string AuthApi::verifyLink(
    const std::string& token, const std::string& type, const std::string& redirect) const
{
    QUrlQuery q;
    q.addQueryItem("token", QString::fromStdString(token));
    q.addQueryItem("type", QString::fromStdString(type));
    q.addQueryItem("redirect_to", QString::fromStdString(redirectTarget(redirect)));
    return m_publicUrl() + "/auth/v1/verify?" + q.toString(QUrl::FullyEncoded).toStdString();
}

// An empty optional means that a mail may go out. Callers pass 0 when none was sent before, which
// makes the wait so long that the test passes.
std::optional<HttpResponse> AuthApi::rateLimited(long long lastSentMs) const
{
    // Widened before the multiplication, so a long interval in milliseconds does not overflow int.
    const long long interval = static_cast<long long>(m_settings.emailIntervalSeconds) * 1000;
    const long long waited = m_nowMs() - lastSentMs;
    if (waited >= interval) {
        return std::nullopt;
    }
    // Rounds up to whole seconds: with a 60 s interval and 12,500 ms waited, (47,500 + 999) / 1000
    // gives 48. The answer is thus at least 1, as a remaining fraction still counts as a second.
    return authError(429, "over_email_send_rate_limit",
        "For security purposes, you can only request this after "
            + std::to_string((interval - waited + 999) / 1000) + " seconds.");
}

// Has three ways to succeed: an anonymous user with a session, a confirmed user with a session
// when autoconfirm is on, and otherwise a user without tokens who must follow the mailed link.
// Input is checked before the transaction that creates a registered user begins.
HttpResponse AuthApi::signUp(const HttpRequest& request)
{
    const Json body = bodyJson(request);
    if (body.is_null()) {
        return authError(400, "bad_json", "Could not parse request body as JSON");
    }
    // Metadata that is missing or not an object becomes {}, so the jsonb column receives an object
    // in either case.
    const Json data
        = body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
    const std::string email = normalizeEmail(stringField(body, "email"));
    const std::string password = stringField(body, "password");

    // Both fields must be empty to ask for an anonymous user. If just the address is missing, the
    // request goes on and fails the address check below.
    if (email.empty() && password.empty()) {
        if (!m_settings.anonymousSignIns) {
            return authError(422, "anonymous_provider_disabled", "Anonymous sign-ins are disabled");
        }
        Transaction tx(m_db);
        const PgResult u = m_db.exec(
            "INSERT INTO auth.users (is_anonymous, raw_user_meta_data, raw_app_meta_data) "
            "VALUES (true, $1::jsonb, '{}'::jsonb) RETURNING id",
            { data.dump() });
        if (!u.ok()) {
            return internalError(u);
        }
        // The session is opened before the commit, so the user and the session are stored together
        // or not at all.
        HttpResponse r = sessionResponse(u.value(0, 0));
        tx.commit();
        return r;
    }
    if (!plausibleEmail(email)) {
        return authError(
            400, "validation_failed", "Unable to validate email address: invalid format");
    }
    // size() counts bytes: a letter that takes two bytes in UTF-8 counts twice towards the
    // minimum.
    if (static_cast<int>(password.size()) < m_settings.minimumPasswordLength) {
        Json b = { { "code", "weak_password" }, { "error_code", "weak_password" },
            { "msg",
                "Password should be at least " + std::to_string(m_settings.minimumPasswordLength)
                    + " characters." },
            { "weak_password", { { "reasons", Json::array({ "length" }) } } } };
        return jsonResponse(422, b);
    }
    // The challenge is half of a PKCE exchange: it is stored with the sign-up and compared with
    // the client's verifier in the pkce grant. The method is lowered first, so "S256" is accepted.
    // Without a challenge the method is not looked at.
    const std::string challenge = stringField(body, "code_challenge");
    std::string challengeMethod = stringField(body, "code_challenge_method");
    for (char& c : challengeMethod) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!challenge.empty() && challengeMethod != "s256" && challengeMethod != "plain") {
        return authError(400, "validation_failed", "Code challenge method must be s256 or plain");
    }
    const std::string redirect = redirectTarget(queryValue(request, "redirect_to"));

    Transaction tx(m_db);
    const PgResult existing = m_db.exec(
        "SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE email = $1", { email });
    // A known address has three outcomes. With autoconfirm on it is refused with 422. With
    // autoconfirm off, a confirmed one gets the invented answer below, and an unconfirmed one
    // falls through and is signed up again under its existing id.
    if (existing.rows() > 0) {
        if (existing.value(0, 1) == "t" || m_settings.autoconfirm) {
            if (m_settings.autoconfirm) {
                return authError(422, "user_already_exists", "User already registered");
            }
            // Confirmations are on: answer like a fresh sign-up, but without identities and
            // without mail, so that the address's owner is not revealed.
            const std::string fakeId = m_db.exec("SELECT extensions.gen_random_uuid()").value(0, 0);
            return jsonResponse(200,
                { { "id", fakeId }, { "aud", "authenticated" }, { "role", "authenticated" },
                    { "email", email }, { "phone", "" },
                    { "app_metadata", { { "provider", "email" }, { "providers", { "email" } } } },
                    { "user_metadata", Json::object() }, { "identities", Json::array() },
                    { "is_anonymous", false } });
        }
    }
    std::string userId;
    if (existing.rows() > 0) {
        userId = existing.value(0, 0);
        m_db.exec("UPDATE auth.users SET encrypted_password = extensions.crypt($2, "
                  "extensions.gen_salt('bf', $3::int)), "
                  "raw_user_meta_data = $4::jsonb, updated_at = now() WHERE id = $1",
            { userId, password, std::to_string(m_settings.bcryptCost), data.dump() });
    } else {
        // CASE without ELSE yields NULL, so email_confirmed_at is filled just when autoconfirm is
        // on. The flag travels as the text "true" or "false" and is cast in SQL.
        const PgResult u
            = m_db.exec("INSERT INTO auth.users (email, encrypted_password, raw_user_meta_data, "
                        "raw_app_meta_data, "
                        "email_confirmed_at) VALUES ($1, extensions.crypt($2, "
                        "extensions.gen_salt('bf', $3::int)), "
                        "$4::jsonb, '{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, "
                        "CASE WHEN $5::boolean THEN now() END) RETURNING id",
                { email, password, std::to_string(m_settings.bcryptCost), data.dump(),
                    m_settings.autoconfirm ? "true" : "false" });
        if (!u.ok()) {
            return internalError(u);
        }
        userId = u.value(0, 0);
        // Belongs to the branch for new users: a repeated sign-up reuses the row and keeps the
        // identity made the first time. The id is passed twice, as uuid for the column and as text
        // for the JSON.
        m_db.exec("INSERT INTO auth.identities (user_id, provider, identity_data) VALUES "
                  "($1::uuid, 'email', jsonb_build_object('sub', $4::text, 'email', $2::text, "
                  "'email_verified', $3::boolean))",
            { userId, email, m_settings.autoconfirm ? "true" : "false", userId });
    }
    // No mail is involved here, so the challenge is not stored and the tokens go out in this
    // answer.
    if (m_settings.autoconfirm) {
        HttpResponse r = sessionResponse(userId);
        tx.commit();
        return r;
    }
    // Clears the challenge of an earlier attempt. If it stayed and this attempt brought none,
    // verify would find the old one and hand out a code whose verifier the present client may not
    // have.
    m_db.exec(
        "DELETE FROM auth.flow_state WHERE user_id = $1 AND flow_type = 'signup'", { userId });
    if (!challenge.empty()) {
        m_db.exec("INSERT INTO auth.flow_state (user_id, flow_type, code_challenge, "
                  "code_challenge_method) VALUES ($1, 'signup', $2, $3)",
            { userId, challenge, challengeMethod });
    }
    const std::string token
        = issueEmailToken(userId, "confirmation_token_hash", "confirmation_sent_at");
    sendMail(email, "signup", verifyLink(token, "signup", redirect));
    // Read before the commit, yet it sees the changes, because it runs in the same transaction.
    // The answer holds the user without tokens.
    const PgResult u = m_db.exec("SELECT auth.user_json($1)::text", { userId });
    tx.commit();
    return jsonResponse(200, Json::parse(u.value(0, 0)));
}

// Exchanges one kind of proof for tokens, chosen by grant_type in the query: a password, a refresh
// token or a code from a mailed link. The password and code grants open a new session, the refresh
// grant continues one.
HttpResponse AuthApi::token(const HttpRequest& request)
{
    const std::string grant = queryValue(request, "grant_type");
    const Json body = bodyJson(request);
    if (body.is_null()) {
        return authError(400, "bad_json", "Could not parse request body as JSON");
    }
    if (grant == "password") {
        const std::string email = normalizeEmail(stringField(body, "email"));
        const std::string password = stringField(body, "password");
        // crypt hashes the given password with the salt held in the stored hash, so equality means
        // the password is right. The comparison is done by the database, and the stored hash is
        // not fetched.
        const PgResult u = m_db.exec(
            "SELECT id, encrypted_password = extensions.crypt($2, encrypted_password), "
            "email_confirmed_at IS NOT NULL FROM auth.users WHERE email = $1 AND NOT is_anonymous",
            { email, password });
        if (u.rows() == 0) {
            // Same work as a real check, so that timing does not tell which addresses exist.
            m_db.exec("SELECT extensions.crypt($1, extensions.gen_salt('bf', $2::int))",
                { password, std::to_string(m_settings.bcryptCost) });
        }
        // An unknown address and a wrong password get the same answer. That the address is
        // unconfirmed is told further down, after the password has proved right, so it reveals
        // nothing to someone who is guessing.
        if (u.rows() == 0 || u.value(0, 1) != "t") {
            return authError(400, "invalid_credentials", "Invalid login credentials");
        }
        if (u.value(0, 2) != "t") {
            return authError(400, "email_not_confirmed", "Email not confirmed");
        }
        Transaction tx(m_db);
        HttpResponse r = sessionResponse(u.value(0, 0));
        tx.commit();
        return r;
    }
    if (grant == "refresh_token") {
        const std::string refresh = stringField(body, "refresh_token");
        Transaction tx(m_db);
        // The lock on the token's row makes a second use from another connection wait until this
        // one commits. It then reads revoked as true and is treated as a reuse, so one token
        // cannot be exchanged twice.
        const PgResult t = m_db.exec(
            "SELECT rt.id, rt.revoked, rt.session_id, rt.user_id, s.revoked_at IS NOT NULL "
            "FROM auth.refresh_tokens rt JOIN auth.sessions s ON s.id = rt.session_id "
            "WHERE rt.token_hash = $1 FOR UPDATE OF rt",
            { sha256Hex(refresh) });
        if (t.rows() == 0) {
            return authError(
                400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        }
        const std::string sessionId = t.value(0, 2);
        const std::string userId = t.value(0, 3);
        // The set in memory is asked as well as the table, so a session listed there is refused
        // whatever its row says.
        if (t.value(0, 4) == "t" || m_faults.revokedSessions.count(sessionId)) {
            return authError(400, "session_expired", "Invalid Refresh Token: Session Expired");
        }
        if (t.value(0, 1) == "t") {
            // A refresh token used twice: someone else may hold it, so the session ends.
            m_db.exec("UPDATE auth.sessions SET revoked_at = now() WHERE id = $1", { sessionId });
            m_db.exec("UPDATE auth.refresh_tokens SET revoked = true WHERE session_id = $1",
                { sessionId });
            // Must be committed although the request fails: the destructor would otherwise roll
            // back the revocation and leave the session usable. The session is added to the set
            // after that.
            tx.commit();
            m_faults.revokedSessions.insert(sessionId);
            return authError(
                400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
        }
        // Rotation: the old token is spent and the new one names it as parent, within the same
        // session. Both statements share the transaction, so the client is not left with a spent
        // token and no successor in the table.
        m_db.exec("UPDATE auth.refresh_tokens SET revoked = true WHERE id = $1", { t.value(0, 0) });
        const std::string next = randomToken(24);
        m_db.exec("INSERT INTO auth.refresh_tokens (token_hash, session_id, user_id, parent_id) "
                  "VALUES ($1, $2, $3, $4)",
            { sha256Hex(next), sessionId, userId, t.value(0, 0) });
        m_db.exec("UPDATE auth.sessions SET refreshed_at = now() WHERE id = $1", { sessionId });
        HttpResponse r = tokenResponse(userId, sessionId, next, "token_refresh");
        tx.commit();
        return r;
    }
    if (grant == "pkce") {
        const std::string code = stringField(body, "auth_code");
        const std::string verifier = stringField(body, "code_verifier");
        Transaction tx(m_db);
        const PgResult f = m_db.exec(
            "SELECT id, user_id, code_challenge, code_challenge_method, "
            "(extract(epoch FROM auth_code_issued_at) * 1000)::bigint FROM auth.flow_state "
            "WHERE auth_code_hash = $1 FOR UPDATE",
            { sha256Hex(code) });
        // The hash of an empty string is a hash like any other, so an empty code is refused
        // explicitly and not left to the lookup.
        if (f.rows() == 0 || code.empty()) {
            return authError(
                404, "flow_state_not_found", "invalid flow state, no valid flow state found");
        }
        // The code is removed before it is checked, and both failures below commit that removal. A
        // code therefore allows one attempt: a wrong verifier uses it up just as a right one does.
        m_db.exec("DELETE FROM auth.flow_state WHERE id = $1", { f.value(0, 0) });
        // The limit itself still counts as valid: 300,000 ms after issue the code works, at
        // 300,001 ms it has expired.
        if (m_nowMs() - std::stoll(f.value(0, 4)) > kAuthCodeLifetimeMs) {
            tx.commit();
            return authError(
                400, "flow_state_expired", "invalid flow state, flow state has expired");
        }
        // With "plain" the verifier must equal the stored challenge; with any other stored method
        // its SHA-256, written as base64url, must. Both sides are then compared in constant time,
        // and an empty verifier is refused beforehand.
        const std::string expected
            = f.value(0, 3) == "plain" ? verifier : base64Url(sha256Bytes(verifier));
        if (verifier.empty() || !constantTimeEquals(expected, f.value(0, 2))) {
            tx.commit();
            return authError(400, "bad_code_verifier",
                "code challenge does not match previously saved code verifier");
        }
        HttpResponse r = sessionResponse(f.value(0, 1));
        tx.commit();
        return r;
    }
    return authError(400, "unsupported_grant_type", "unsupported_grant_type");
}

// Serves two kinds of client. A GET comes from a mailed link in a browser and is answered with a
// redirect that carries the result; a POST gets JSON. An unusable POST body reads as empty fields
// and ends as an unsupported type.
HttpResponse AuthApi::verify(const HttpRequest& request)
{
    const Json body = request.method == "POST" ? bodyJson(request) : Json::object();
    const std::string token
        = request.method == "POST" ? stringField(body, "token") : queryValue(request, "token");
    const std::string type
        = request.method == "POST" ? stringField(body, "type") : queryValue(request, "type");
    const std::string redirect
        = redirectTarget(request.method == "POST" ? stringField(body, "redirect_to")
                                                  : queryValue(request, "redirect_to"));
    // Gives a failure the form the client can use: 403 with JSON for a POST, a redirect for a GET.
    // The error travels in the fragment, which browsers do not send to the server behind the
    // redirect.
    auto fail = [&](const std::string& code, const std::string& message) {
        if (request.method == "POST") {
            return authError(403, code, message);
        }
        HttpResponse r;
        r.status = 303;
        QUrlQuery q;
        q.addQueryItem("error", "access_denied");
        q.addQueryItem("error_code", QString::fromStdString(code));
        q.addQueryItem("error_description", QString::fromStdString(message));
        r.setHeader("Location",
            QByteArray::fromStdString(redirect + "#") + q.toString(QUrl::FullyEncoded).toUtf8());
        return r;
    };
    // The type selects the column pair that issueEmailToken filled, so a recovery token sent as a
    // sign-up token finds no row. "signup" and "email" mean the same here.
    const char* tokenColumn = nullptr;
    const char* sentColumn = nullptr;
    if (type == "signup" || type == "email") {
        tokenColumn = "confirmation_token_hash";
        sentColumn = "confirmation_sent_at";
    } else if (type == "recovery") {
        tokenColumn = "recovery_token_hash";
        sentColumn = "recovery_sent_at";
    } else if (type == "email_change") {
        tokenColumn = "email_change_token_hash";
        sentColumn = "email_change_sent_at";
    } else {
        return fail("validation_failed", "Unsupported verification type");
    }
    Transaction tx(m_db);
    // tokenColumn and sentColumn are fixed names from the branch above.
    const PgResult u = m_db.exec(std::string("SELECT id, (extract(epoch FROM ") + sentColumn
            + ") * 1000)::bigint, email_change "
              "FROM auth.users WHERE "
            + tokenColumn + " = $1 FOR UPDATE",
        { sha256Hex(token) });
    // An empty token is refused whatever the lookup found. Unknown and expired links get the same
    // words, so the answer does not tell them apart.
    if (token.empty() || u.rows() == 0) {
        return fail("otp_expired", "Email link is invalid or has expired");
    }
    const std::string userId = u.value(0, 0);
    // Clearing the token makes the link work once. It happens before the age is tested, and the
    // expired case commits it, so an expired link is spent as well. The row lock from the SELECT
    // keeps two requests from both using it.
    m_db.exec(
        std::string("UPDATE auth.users SET ") + tokenColumn + " = NULL WHERE id = $1", { userId });
    if (m_nowMs() - std::stoll(u.value(0, 1)) > kEmailLinkLifetimeMs) {
        tx.commit();
        return fail("otp_expired", "Email link is invalid or has expired");
    }
    // A change of address moves the pending address into place and makes an anonymous user a
    // regular one. The other types confirm the present address, recovery included, since the link
    // arrived in that mailbox; coalesce keeps the time of the first confirmation.
    if (type == "email_change") {
        m_db.exec("UPDATE auth.users SET email = email_change, email_change = NULL, "
                  "email_confirmed_at = now(), is_anonymous = false WHERE id = $1",
            { userId });
    } else {
        m_db.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()) "
                  "WHERE id = $1",
            { userId });
    }
    // The jsonb operator || merges, so the other keys of the identity stay as they are.
    m_db.exec(
        "UPDATE auth.identities SET identity_data = identity_data || '{\"email_verified\":true}' "
        "WHERE user_id = $1",
        { userId });
    // A recovery link looks for the challenge that recover stored, the other types for one stored
    // by signUp. If there are several, the newest counts.
    const std::string flowType = type == "recovery" ? "recovery" : "signup";
    const PgResult flow = m_db.exec("SELECT id FROM auth.flow_state WHERE user_id = $1 AND "
                                    "flow_type = $2 ORDER BY created_at DESC LIMIT 1",
        { userId, flowType });
    if (request.method == "POST") {
        HttpResponse r = sessionResponse(userId);
        tx.commit();
        return r;
    }
    HttpResponse r;
    r.status = 303;
    // A stored challenge means that the client can prove itself later, so the redirect carries a
    // short-lived code and no tokens. The code's hash and issue time go into the flow's row, where
    // the pkce grant looks for them.
    if (flow.rows() > 0) {
        const std::string code = randomToken(24);
        m_db.exec("UPDATE auth.flow_state SET auth_code_hash = $2, auth_code_issued_at = "
                  "to_timestamp($3::float8 / 1000) WHERE id = $1",
            { flow.value(0, 0), sha256Hex(code), std::to_string(m_nowMs()) });
        QUrlQuery q;
        q.addQueryItem("code", QString::fromStdString(code));
        // The code goes into the query, so the separator depends on the redirect: "?" for a plain
        // address, "&" if it already has parameters.
        r.setHeader("Location",
            QByteArray::fromStdString(
                redirect + (redirect.find('?') == std::string::npos ? "?" : "&"))
                + q.toString(QUrl::FullyEncoded).toUtf8());
    } else {
        // Without a challenge the tokens themselves go into the redirect. They are placed after
        // "#", which keeps them out of the request the browser then sends.
        std::string refresh;
        const std::string sessionId = createSession(userId, &refresh);
        long long expiresAt = 0;
        const std::string access = accessToken(userId, sessionId, "otp", &expiresAt);
        QUrlQuery q;
        q.addQueryItem("access_token", QString::fromStdString(access));
        q.addQueryItem("expires_at", QString::number(expiresAt));
        q.addQueryItem("expires_in", QString::number(m_settings.accessTokenLifetimeSeconds));
        q.addQueryItem("refresh_token", QString::fromStdString(refresh));
        q.addQueryItem("token_type", "bearer");
        q.addQueryItem("type", QString::fromStdString(type));
        r.setHeader("Location",
            QByteArray::fromStdString(redirect + "#") + q.toString(QUrl::FullyEncoded).toUtf8());
    }
    // The spent link and its result, a code or a session, are stored together. If the work fails
    // before this point, the link can be used again.
    tx.commit();
    return r;
}

// Reads (GET) or changes (PUT) the signed-in user. The session is looked up in the table first,
// because an access token can still be within its lifetime when its session has been revoked. An
// empty session id is passed as NULL, since an empty string is no valid uuid; NULL equals no id,
// so the answer is 403.
HttpResponse AuthApi::user(const HttpRequest& request, const Caller& caller)
{
    const PgResult s = m_db.exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid AND user_id = "
                                 "$2::uuid AND revoked_at IS NULL",
        { caller.sessionId.empty() ? std::optional<std::string>() : caller.sessionId,
            caller.userId });
    if (s.rows() == 0) {
        return authError(
            403, "session_not_found", "Session from session_id claim in JWT does not exist");
    }
    if (request.method == "GET") {
        const PgResult u = m_db.exec("SELECT auth.user_json($1)::text", { caller.userId });
        if (u.rows() == 0 || u.isNull(0, 0)) {
            return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
        }
        return jsonResponse(200, Json::parse(u.value(0, 0)));
    }
    const Json body = bodyJson(request);
    if (body.is_null()) {
        return authError(400, "bad_json", "Could not parse request body as JSON");
    }
    // Metadata, password and address are changed in one transaction. A request with a good
    // password and a malformed address therefore changes nothing: the return in the address check
    // rolls the password back too.
    Transaction tx(m_db);
    const PgResult current = m_db.exec(
        "SELECT email, is_anonymous FROM auth.users WHERE id = $1 FOR UPDATE", { caller.userId });
    if (current.rows() == 0) {
        return authError(403, "user_not_found", "User from sub claim in JWT does not exist");
    }
    // Merges at the top level: {"a":1} stored and {"b":2} sent gives both keys, while a nested
    // object that is sent replaces the stored one whole.
    if (body.contains("data") && body["data"].is_object()) {
        m_db.exec("UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb, "
                  "updated_at = now() WHERE id = $1",
            { caller.userId, body["data"].dump() });
    }
    // A password field that is not a string reads as empty and meets the same length check.
    if (body.contains("password")) {
        const std::string password = stringField(body, "password");
        if (static_cast<int>(password.size()) < m_settings.minimumPasswordLength) {
            return authError(422, "weak_password",
                "Password should be at least " + std::to_string(m_settings.minimumPasswordLength)
                    + " characters.");
        }
        m_db.exec("UPDATE auth.users SET encrypted_password = extensions.crypt($2, "
                  "extensions.gen_salt('bf', $3::int)), updated_at = now() WHERE id = $1",
            { caller.userId, password, std::to_string(m_settings.bcryptCost) });
    }
    if (body.contains("email")) {
        const std::string email = normalizeEmail(stringField(body, "email"));
        if (!plausibleEmail(email)) {
            return authError(
                400, "validation_failed", "Unable to validate email address: invalid format");
        }
        // Sending the present address again, in whatever case or with spaces around it, changes
        // nothing and causes no mail.
        if (email != current.value(0, 0)) {
            const PgResult taken
                = m_db.exec("SELECT 1 FROM auth.users WHERE email = $1", { email });
            if (taken.rows() > 0) {
                return authError(422, "email_exists",
                    "A user with this email address has already been registered");
            }
            // The address changes at once and an anonymous user becomes a regular one. Such a user
            // has no e-mail identity yet, because signUp adds none for anonymous users, while a
            // registered one has; ON CONFLICT covers both cases.
            if (m_settings.autoconfirm) {
                m_db.exec("UPDATE auth.users SET email = $2, email_confirmed_at = now(), "
                          "is_anonymous = false, "
                          "raw_app_meta_data = "
                          "'{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb "
                          "WHERE id = $1",
                    { caller.userId, email });
                m_db.exec("INSERT INTO auth.identities (user_id, provider, identity_data) VALUES "
                          "($1::uuid, 'email', jsonb_build_object('sub', $3::text, 'email', "
                          "$2::text, 'email_verified', true)) "
                          "ON CONFLICT (user_id, provider) DO UPDATE SET identity_data = "
                          "EXCLUDED.identity_data",
                    { caller.userId, email, caller.userId });
            } else {
                // The new address waits in email_change and the old one stays valid for signing in
                // until verify moves it over. The mail goes to the new address, so following the
                // link shows that the user can read mail there.
                m_db.exec("UPDATE auth.users SET email_change = $2 WHERE id = $1",
                    { caller.userId, email });
                const std::string token = issueEmailToken(
                    caller.userId, "email_change_token_hash", "email_change_sent_at");
                sendMail(email, "email_change",
                    verifyLink(token, "email_change", queryValue(request, "redirect_to")));
            }
        }
    }
    const PgResult u = m_db.exec("SELECT auth.user_json($1)::text", { caller.userId });
    tx.commit();
    return jsonResponse(200, Json::parse(u.value(0, 0)));
}

// Replaces the sign-up link of an unconfirmed address. An address that is unknown or already
// confirmed gets the same empty 200 as a sent mail.
HttpResponse AuthApi::resend(const HttpRequest& request)
{
    const Json body = bodyJson(request);
    if (body.is_null()) {
        return authError(400, "bad_json", "Could not parse request body as JSON");
    }
    const std::string type = stringField(body, "type");
    const std::string email = normalizeEmail(stringField(body, "email"));
    if (type != "signup") {
        return authError(400, "validation_failed", "Missing one of these types: signup");
    }
    Transaction tx(m_db);
    // coalesce turns "no mail so far" into 0, which rateLimited lets pass. The lock makes a
    // simultaneous request wait and then see the new sent time, so two requests do not both slip
    // under the limit.
    const PgResult u = m_db.exec(
        "SELECT id, coalesce((extract(epoch FROM confirmation_sent_at) * 1000)::bigint, 0) "
        "FROM auth.users WHERE email = $1 AND email_confirmed_at IS NULL FOR UPDATE",
        { email });
    if (u.rows() == 0) {
        return jsonResponse(200, Json::object()); // nothing to send, and nothing revealed
    }
    if (auto limited = rateLimited(std::stoll(u.value(0, 1)))) {
        return *limited;
    }
    // The former link stops working. The challenge from the sign-up is left alone, so the new link
    // still leads to a code if the client had sent one.
    const std::string token
        = issueEmailToken(u.value(0, 0), "confirmation_token_hash", "confirmation_sent_at");
    // An options object takes precedence over the query even when it lacks emailRedirectTo; the
    // empty string that results leads to the default redirect.
    const std::string redirect = body.contains("options") && body["options"].is_object()
        ? stringField(body["options"], "emailRedirectTo")
        : queryValue(request, "redirect_to");
    sendMail(email, "signup", verifyLink(token, "signup", redirect));
    tx.commit();
    return jsonResponse(200, Json::object());
}

// Mails a link for resetting a password. Unlike resend it also serves confirmed addresses, and an
// unknown one gets the same empty 200 as a sent mail. The password is not touched here; the link
// opens a session, and the new password is then set through user.
HttpResponse AuthApi::recover(const HttpRequest& request)
{
    const Json body = bodyJson(request);
    if (body.is_null()) {
        return authError(400, "bad_json", "Could not parse request body as JSON");
    }
    const std::string email = normalizeEmail(stringField(body, "email"));
    Transaction tx(m_db);
    const PgResult u
        = m_db.exec("SELECT id, coalesce((extract(epoch FROM recovery_sent_at) * 1000)::bigint, 0) "
                    "FROM auth.users WHERE email = $1 FOR UPDATE",
            { email });
    if (u.rows() == 0) {
        return jsonResponse(200, Json::object());
    }
    if (auto limited = rateLimited(std::stoll(u.value(0, 1)))) {
        return *limited;
    }
    const std::string userId = u.value(0, 0);
    // Removes the challenge of an earlier request, so the new link is tied to the present one or,
    // without a challenge, to none. This comes after the rate limit, so a refused request leaves
    // the earlier link and its challenge intact.
    m_db.exec(
        "DELETE FROM auth.flow_state WHERE user_id = $1 AND flow_type = 'recovery'", { userId });
    const std::string challenge = stringField(body, "code_challenge");
    if (!challenge.empty()) {
        std::string method = stringField(body, "code_challenge_method");
        for (char& c : method) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // An unknown or missing method is stored as s256 and not refused as in signUp; only
        // "plain", in any case, is kept as such.
        m_db.exec("INSERT INTO auth.flow_state (user_id, flow_type, code_challenge, "
                  "code_challenge_method) "
                  "VALUES ($1, 'recovery', $2, $3)",
            { userId, challenge, method == "plain" ? "plain" : "s256" });
    }
    const std::string token = issueEmailToken(userId, "recovery_token_hash", "recovery_sent_at");
    sendMail(email, "recovery", verifyLink(token, "recovery", queryValue(request, "redirect_to")));
    tx.commit();
    return jsonResponse(200, Json::object());
}

// An empty argument means "do not filter by this": a user id alone ends the user's sessions, both
// together end one session if it belongs to that user, and two empty strings would end every
// session. Returns the ids matched, including sessions that had been revoked before.
std::vector<std::string> AuthApi::revokeSessions(
    const std::string& userId, const std::string& sessionId)
{
    // One statement revokes the sessions and their refresh tokens, so both change together without
    // a Transaction. Postgres runs the update in t although nothing reads from it. coalesce keeps
    // the time of the first revocation.
    const PgResult r = m_db.exec(
        "WITH s AS (UPDATE auth.sessions SET revoked_at = coalesce(revoked_at, now()) "
        "WHERE ($1::uuid IS NULL OR user_id = $1::uuid) AND ($2::uuid IS NULL OR id = $2::uuid) "
        "RETURNING id), t AS (UPDATE auth.refresh_tokens SET revoked = true WHERE session_id IN "
        "(SELECT id FROM s)) SELECT id FROM s",
        { userId.empty() ? std::optional<std::string>() : userId,
            sessionId.empty() ? std::optional<std::string>() : sessionId });
    std::vector<std::string> ids;
    // The ids also go into the shared set that the refresh grant consults, so the table and the
    // memory agree.
    for (int i = 0; i < r.rows(); ++i) {
        ids.push_back(r.value(i, 0));
        m_faults.revokedSessions.insert(r.value(i, 0));
    }
    return ids;
}

// "global" ends the user's sessions, "others" leaves the present one, and any other scope, a
// missing one included, ends just the present one. The answer is 204 even if there was nothing
// left to revoke.
HttpResponse AuthApi::logout(const HttpRequest& request, const Caller& caller)
{
    const std::string scope = queryValue(request, "scope");
    if (scope == "global") {
        revokeSessions(caller.userId, {});
    } else if (scope == "others") {
        // The ids are collected first and then revoked one by one, because revokeSessions has no
        // way to leave one out.
        const PgResult r
            = m_db.exec("SELECT id FROM auth.sessions WHERE user_id = $1 AND id <> $2::uuid "
                        "AND revoked_at IS NULL",
                { caller.userId, caller.sessionId });
        for (int i = 0; i < r.rows(); ++i) {
            revokeSessions(caller.userId, r.value(i, 0));
        }
    } else if (!caller.sessionId.empty()) {
        revokeSessions(caller.userId, caller.sessionId);
    }
    HttpResponse r;
    r.status = 204;
    return r;
}

// Lists the stored mails in the order they were written, for one recipient or, with an empty
// address, for all. The address is normalized because recipients are stored in that form. json_agg
// over no rows gives NULL, hence the coalesce to an empty list; a failed query also yields an
// empty list.
nlohmann::ordered_json AuthApi::outbox(const std::string& email)
{
    const PgResult r = m_db.exec(
        "SELECT coalesce(json_agg(json_build_object('id', id, 'to', recipient, 'kind', kind, "
        "'subject', subject, 'body', body, 'link', link, 'created_at', created_at) ORDER BY id), "
        "'[]')::text FROM auth.outbox WHERE $1::text IS NULL OR recipient = $1",
        { email.empty() ? std::optional<std::string>() : normalizeEmail(email) });
    return Json::parse(r.ok() ? r.value(0, 0) : "[]");
}

} // namespace velmora::standin
