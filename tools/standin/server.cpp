/*
 * Runs a local HTTP and WebSocket server that answers REST, auth, storage, realtime and
 * breach-range requests from a PostgreSQL database, with a second HTTP server that steers it. A
 * public request goes through dispatch(), which resolves the caller, journals the request and
 * applies an injected fault, then through serve() and route() to the API object for its path.
 * WebSocket upgrades bypass that path and go to the realtime hub. Both servers share the settings,
 * the catalog and one Faults object, which holds the journal, the rules, the clock offset and the
 * expiry marks. start() must succeed before anything is served, since it builds the API objects
 * and opens the ports.
 */
#include "standin/server.h"
#include "standin/outside_json.h"

#include "standin/auth_api.h"
#include "standin/breach.h"
#include "standin/catalog.h"
#include "standin/faults.h"
#include "standin/http_server.h"
#include "standin/jwt.h"
#include "standin/pg.h"
#include "standin/query_parser.h"
#include "standin/realtime.h"
#include "standin/rest_api.h"
#include "standin/rest_sql.h"
#include "standin/storage_api.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace velmora::standin {

namespace {

using Json = nlohmann::ordered_json;

// Headers kept in the journal; credentials are recorded as present, never with their value.
const char* const kJournalHeaders[] = { "accept", "accept-profile", "content-profile",
    "content-type", "prefer", "range", "range-unit", "user-agent", "add-padding", "x-client-info" };

// The hint key is left out when empty, so gatewayError(404, "x") gives just {"message":"x"}.
HttpResponse gatewayError(int status, const std::string& message, const std::string& hint = {})
{
    Json body = { { "message", message } };
    if (!hint.empty()) {
        body["hint"] = hint;
    }
    return HttpResponse::json(status, QByteArray::fromStdString(body.dump()));
}

// A blank body counts as {}, so control calls can be sent without one and take their defaults. Any
// other JSON than an object throws a RestError, which control() turns into a 400.
Json parseObject(const QByteArray& body)
{
    if (body.trimmed().isEmpty()) {
        return Json::object();
    }
    Json j = parseOutsideJson(body.toStdString());
    if (!j.is_object()) {
        throw RestError(400, "STANDIN_BAD_JSON", "the body must be a JSON object");
    }
    return j;
}

} // namespace

// Only allocates the objects; the connections are opened and the catalog is filled in start().
StandinServer::StandinServer(StandinSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_restDb(std::make_unique<PgConnection>())
    , m_authDb(std::make_unique<PgConnection>())
    , m_listenDb(std::make_unique<PgConnection>())
    , m_realtimeDb(std::make_unique<PgConnection>())
    , m_catalog(std::make_unique<Catalog>())
    , m_faults(std::make_unique<Faults>())
{
}

StandinServer::~StandinServer() = default;

// The real clock plus the offset set over the control port. With an offset of 3600000, a token
// that has 30 minutes left is already expired for resolveToken().
long long StandinServer::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_faults->clockOffsetMs;
}

// The fallback reads the port at the time of the call, which is why AuthApi gets this as a
// callback: it is built before the HTTP server exists, when port() still gives 0.
std::string StandinServer::publicUrl() const
{
    if (!m_settings.publicUrl.empty()) {
        return m_settings.publicUrl;
    }
    return "http://127.0.0.1:" + std::to_string(port());
}

// Checks the settings, connects, loads the catalog, builds the API objects and listens last. Each
// failure returns false at once and keeps what was built so far. The error pointer is written
// without a check, so it must not be null.
bool StandinServer::start(std::string* error)
{
    if (m_settings.jwtSecret.size() < 32) {
        *error = "the JWT secret must have at least 32 characters";
        return false;
    }
    // With an empty publishable key no request could pass resolveCaller(): an empty key is
    // reported as missing there, and any other would not match.
    if (m_settings.controlToken.size() < 16 || m_settings.anonKey.empty()) {
        *error = "a control token of at least 16 characters and a publishable key are needed";
        return false;
    }
    if (!m_restDb->open(m_settings.socketDir, m_settings.database, m_settings.restUser, error)
        || !m_authDb->open(m_settings.socketDir, m_settings.database, m_settings.authUser, error)
        || !m_listenDb->open(m_settings.socketDir, m_settings.database, m_settings.authUser, error)
        // Its statements only look rows up by primary key. A table that grew since it was last
        // analysed looks small to the planner, which then scans all of it for each burst: the
        // key's index is always the way here.
        || !m_realtimeDb->open(m_settings.socketDir, m_settings.database, m_settings.restUser,
            error, "-c plan_cache_mode=force_generic_plan -c enable_seqscan=off")) {
        return false;
    }
    // Must come before the REST API and the realtime hub are built on this catalog. A later schema
    // reload fills the same object, so what they were handed here stays in use.
    if (!m_catalog->load(*m_authDb, error)) {
        return false;
    }
    m_rest = std::make_unique<RestApi>(*m_catalog, *m_restDb);
    m_rest->setMaxRows(m_settings.maxRows);
    m_storage = std::make_unique<StorageApi>(*m_restDb);
    m_auth = std::make_unique<AuthApi>(
        m_settings, *m_authDb, *m_faults, [this] { return nowMs(); },
        [this] { return publicUrl(); });
    // The hub learns only whether a token holds, not why it fails. The clock offset is passed as a
    // callback so that a change made while the server runs is seen.
    m_realtime = new RealtimeHub(
        m_settings, *m_catalog, *m_realtimeDb, *m_listenDb,
        [this](const std::string& token, Caller& caller) {
            CallerProblem problem = CallerProblem::None;
            return resolveToken(token, caller, &problem);
        },
        [this] { return m_faults->clockOffsetMs; }, this);
    if (!m_realtime->start(error)) {
        return false;
    }
    m_http = new HttpServer([this](const HttpRequest& r,
                                std::shared_ptr<HttpExchange> e) { dispatch(r, std::move(e)); },
        this);
    m_http->setAcceptFilter([this] { return !m_faults->offline; });
    m_http->setStallTimeoutMs(m_settings.requestStallMs);
    // Upgrades do not pass through dispatch(), so this handler journals them and asks for a fault
    // itself. Drop is the one kind acted on here; with any other the upgrade goes ahead.
    m_http->setUpgradeHandler([this](QTcpSocket* socket) {
        JournalEntry entry;
        entry.receivedAtMs = nowMs();
        entry.method = "GET";
        entry.target = "/realtime/v1/websocket";
        const auto fault = m_faults->take("GET", "/realtime/v1/websocket");
        if (fault && fault->kind == FaultRule::Kind::Drop) {
            entry.fault = "drop";
            m_faults->record(entry);
            socket->abort();
            // Deletion is left to the event loop, because the socket may still be in use further
            // up the call stack.
            socket->deleteLater();
            return;
        }
        // Written before the hub takes the socket, so the journal shows 101 whatever becomes of
        // the connection afterwards.
        entry.status = 101;
        m_faults->record(entry);
        m_realtime->handleUpgrade(socket);
    });
    m_controlHttp = new HttpServer(
        [this](const HttpRequest& r, std::shared_ptr<HttpExchange> e) { control(r, std::move(e)); },
        this);
    // Listening starts only once the handlers and API objects are in place, so the first
    // connection already finds everything it needs.
    if (!m_http->listen(m_settings.port)) {
        *error = "cannot listen on port " + std::to_string(m_settings.port);
        return false;
    }
    if (!m_controlHttp->listen(m_settings.controlPort)) {
        *error = "cannot listen on control port " + std::to_string(m_settings.controlPort);
        return false;
    }
    return true;
}

unsigned short StandinServer::port() const
{
    return m_http ? m_http->port() : 0;
}
unsigned short StandinServer::controlPort() const
{
    return m_controlHttp ? m_controlHttp->port() : 0;
}

// Verifies a token once and caches the result, then checks expiry and revocation marks on every
// call. The caller is filled in only on success; the problem is set on every return path.
bool StandinServer::resolveToken(
    const std::string& token, Caller& caller, CallerProblem* problem) const
{
    // JWT times are in seconds, while the server's clock counts milliseconds.
    const long long nowSeconds = nowMs() / 1000;
    auto verified = m_verifiedTokens.find(token);
    if (verified == m_verifiedTokens.end()) {
        std::string claimsText;
        const JwtCheck check = verifyJwt(m_settings.jwtSecret, token, nowSeconds, &claimsText);
        if (check == JwtCheck::Expired) {
            *problem = CallerProblem::Expired;
            return false;
        }
        if (check != JwtCheck::Valid) {
            *problem = CallerProblem::BadToken;
            return false;
        }
        const Json claims = Json::parse(claimsText, nullptr, false);
        const std::string role = claims.value("role", "");
        // A correctly signed token that names any other role is refused as well, and is not
        // cached.
        if (role != "authenticated" && role != "anon") {
            *problem = CallerProblem::BadToken;
            return false;
        }
        VerifiedToken entry;
        Caller& c = entry.caller;
        c.role = role;
        c.claimsJson = claimsText;
        // Missing claims become empty strings. An empty session id then skips the revocation check
        // below.
        c.userId = claims.value("sub", "");
        c.sessionId = claims.value("session_id", "");
        c.accessToken = token;
        c.issuedAt = claims.value("iat", 0LL);
        // Kept as a double because a JWT time may carry a fraction of a second.
        entry.expiresAt = claims.value("exp", 0.0);
        entry.serial = claims.value("standin_seq", 0LL);
        constexpr size_t kKeptTokens = 4096; // a test run's sessions, a bound for any other
        // A full cache is emptied whole; the dropped tokens are just verified again on their next
        // use. This has to happen before the insertion, as clearing would invalidate the iterator
        // used further down.
        if (m_verifiedTokens.size() >= kKeptTokens) {
            m_verifiedTokens.clear();
        }
        // For a cached token the signature is not checked again, only the time: with an expiry of
        // 1000 it passes at 999 and fails at 1000. The expired entry stays in the cache, so the
        // token works again if the clock is set back.
        verified = m_verifiedTokens.emplace(token, std::move(entry)).first;
    } else if (verified->second.expiresAt <= static_cast<double>(nowSeconds)) {
        *problem = CallerProblem::Expired;
        return false;
    }
    const Caller& c = verified->second.caller;
    const long long serial = verified->second.serial;
    // These marks are looked up outside the cached entry, so expiring or revoking a session takes
    // effect at once for tokens already verified.
    const auto bySession = m_faults->sessionsExpiredAt.find(c.sessionId);
    const auto byUser = m_faults->usersExpiredAt.find(c.userId);
    // A mark hits every token numbered up to and including it. With a mark of 7 for the user,
    // tokens 5 and 7 are expired and token 8 passes. A token without a number counts as 0 and is
    // hit by any mark from 0 up.
    if ((bySession != m_faults->sessionsExpiredAt.end() && serial <= bySession->second)
        || (byUser != m_faults->usersExpiredAt.end() && serial <= byUser->second)) {
        *problem = CallerProblem::Expired;
        return false;
    }
    if (!c.sessionId.empty() && m_faults->revokedSessions.count(c.sessionId)) {
        *problem = CallerProblem::Revoked;
        return false;
    }
    caller = c;
    *problem = CallerProblem::None;
    return true;
}

// Checks the API key first and looks at the bearer token only if the key matches. With a bad token
// the caller is left at its defaults and the returned problem tells why.
CallerProblem StandinServer::resolveCaller(const HttpRequest& request, Caller& caller) const
{
    std::string key = request.header("apikey").toStdString();
    if (key.empty()) {
        // The query parameter counts only when the header is missing or empty. If it is repeated,
        // the last one wins.
        for (const auto& [name, value] : splitQueryString(request.query.toStdString())) {
            if (name == "apikey") {
                key = value;
            }
        }
    }
    if (key.empty()) {
        return CallerProblem::NoApiKey;
    }
    if (!constantTimeEquals(key, m_settings.anonKey)) {
        return CallerProblem::BadApiKey;
    }
    const QByteArray authorization = request.header("authorization");
    std::string token;
    // The scheme is matched in any case and takes 7 characters with its space: "BEARER abc" gives
    // "abc". Another scheme, or nothing after the space, leaves the token empty.
    if (authorization.size() > 7 && authorization.left(7).toLower() == "bearer ") {
        token = authorization.mid(7).trimmed().toStdString();
    }
    caller = Caller {};
    // No token, or the publishable key repeated as the token, means a caller who is not signed in.
    // The key must not reach resolveToken(), which would judge it as a user's JWT.
    if (token.empty() || constantTimeEquals(token, m_settings.anonKey)) {
        return CallerProblem::None;
    }
    CallerProblem problem = CallerProblem::None;
    // The return value is not needed, since the problem is set in either case.
    resolveToken(token, caller, &problem);
    return problem;
}

// Journals the request, then serves it or applies the fault that matches it. The credentials are
// resolved first so that the entry can name the user.
void StandinServer::dispatch(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange)
{
    JournalEntry entry;
    entry.receivedAtMs = nowMs();
    entry.method = request.method.toStdString();
    entry.target = request.target.toStdString();
    for (const char* name : kJournalHeaders) {
        if (request.hasHeader(name)) {
            entry.headers.emplace_back(name, request.header(name).toStdString());
        }
    }
    for (const char* secret : { "apikey", "authorization" }) {
        if (request.hasHeader(secret)) {
            entry.headers.emplace_back(secret, "(present)");
        }
    }
    Caller caller;
    const CallerProblem problem = resolveCaller(request, caller);
    if (problem == CallerProblem::None) {
        entry.userId = caller.userId;
    }
    const auto fault = m_faults->take(entry.method, request.path.toStdString());
    // Recorded before serving, so requests that are dropped or left hanging show up too. The id is
    // kept rather than a pointer, because the journal can be cleared before a delayed answer is
    // ready.
    const long long journalId = m_faults->record(entry).id;
    if (!fault) {
        serve(request, caller, problem, exchange, journalId);
        return;
    }
    JournalEntry* recorded = m_faults->entry(journalId);
    switch (fault->kind) {
    case FaultRule::Kind::Drop:
        recorded->fault = "drop";
        exchange->drop();
        return;
    case FaultRule::Kind::Hang:
        recorded->fault = "hang";
        return; // the connection stays open and unanswered until the client gives up
    case FaultRule::Kind::LoseAnswer:
        recorded->fault = "lose_answer";
        serve(request, caller, problem, exchange, journalId, true);
        return;
    case FaultRule::Kind::Status: {
        // The request is not routed at all, so it changes nothing in the database.
        recorded->fault = "status";
        recorded->status = fault->status;
        exchange->respond(HttpResponse::json(fault->status,
            fault->body.empty() ? errorBody("STANDIN_FAULT", "Injected failure")
                                : QByteArray::fromStdString(fault->body)));
        return;
    }
    case FaultRule::Kind::Latency: {
        recorded->fault = "latency";
        // The timer fires after this call has returned, so it needs its own copy of the request;
        // the captured shared pointer keeps the exchange alive. Having the server as context
        // cancels the timer if the server is destroyed.
        auto copy = std::make_shared<HttpRequest>(request);
        QTimer::singleShot(fault->latencyMs, this, [this, copy, exchange, journalId] {
            // If the client has left during the delay, the request is not carried out, unlike with
            // a lost answer. Calling serve() directly keeps a second fault from being taken for
            // the same request.
            if (!exchange->clientGone()) {
                // Judged again: the token may have expired while the answer was held back.
                Caller later;
                const CallerProblem problem = resolveCaller(*copy, later);
                serve(*copy, later, problem, exchange, journalId);
            }
        });
        return;
    }
    }
}

void StandinServer::serve(const HttpRequest& request, const Caller& caller, CallerProblem problem,
    const std::shared_ptr<HttpExchange>& exchange, long long journalId, bool loseAnswer)
{
    HttpResponse response;
    // Between requests, so that no statement of a transaction lands on a fresh connection.
    m_authDb->reconnectIfLost();
    try {
        // The exception text goes to stderr only; the client gets a fixed message.
        response = route(request, caller, problem);
    } catch (const std::exception& e) {
        // A fault of the stand-in itself; the request gets an answer and the server goes on.
        std::fprintf(stderr, "velmora-standin: %s %s failed: %s\n", request.method.constData(),
            request.path.constData(), e.what());
        response = HttpResponse::json(500, errorBody("STANDIN_INTERNAL", "Internal failure"));
    }
    // The request is routed in full, so status and headers are worked out as usual and just the
    // body is held back.
    if (request.method == "HEAD") {
        response.sendBody = false;
    }
    // Returns before the status is journaled, so such an entry shows the fault but no status from
    // here.
    if (loseAnswer) {
        exchange->drop(); // the work is done and committed; only the answer is lost
        return;
    }
    // The entry is gone if the journal was cleared while a delayed request waited.
    if (JournalEntry* e = m_faults->entry(journalId)) {
        e->status = response.status;
    }
    exchange->respond(std::move(response));
}

// Chooses the handler by path prefix and settles key problems before any API object sees the
// request, apart from the keyless mailed link and public storage reads.
HttpResponse StandinServer::route(
    const HttpRequest& request, const Caller& caller, CallerProblem problem)
{
    HttpResponse response;
    const QByteArray& path = request.path;
    if (path == "/healthz") {
        response = HttpResponse::json(200, R"({"status":"ok"})");
    } else if (path.startsWith("/breach/range/") && request.method == "GET") {
        std::string body;
        // The 14 characters of "/breach/range/" are cut off, so "/breach/range/ABCDE" looks up
        // "ABCDE". A false return means the prefix was malformed.
        if (breachRange(path.mid(14).toStdString(),
                request.header("add-padding").toLower() == "true", &body)) {
            response.status = 200;
            response.body = QByteArray::fromStdString(body);
            response.setHeader("Content-Type", "text/plain");
        } else {
            response = HttpResponse::json(
                400, R"({"message":"The hash prefix was not in a valid format"})");
        }
    } else if (path.startsWith("/rest/v1/") || path.startsWith("/auth/v1/")) {
        const bool rest = path.startsWith("/rest/v1/");
        // The mailed confirmation link is opened by a mail client or browser, which sends no key.
        const bool mailedLink = path == "/auth/v1/verify" && request.method == "GET";
        // Just a missing key is forgiven for the mailed link; a wrong one still gets the 401
        // below. The problem is passed on as None so that the auth API treats the request as
        // acceptable.
        if (problem == CallerProblem::NoApiKey && mailedLink) {
            response = m_auth->handle(request, path.mid(8), caller, CallerProblem::None);
        } else if (problem == CallerProblem::NoApiKey) {
            response = gatewayError(401, "No API key found in request",
                "No `apikey` request header or url param was found.");
        } else if (problem == CallerProblem::BadApiKey) {
            response
                = gatewayError(401, "Invalid API key", "Double check your publishable API key.");
        } else if (rest) {
            // The REST API is reached only without a problem, so token failures are answered here.
            // The auth API is handed the problem instead and decides for itself.
            if (problem == CallerProblem::Expired) {
                response = HttpResponse::json(401, errorBody("PGRST303", "JWT expired"));
            } else if (problem == CallerProblem::Revoked) {
                response
                    = HttpResponse::json(401, errorBody("PGRST301", "JWT session was revoked"));
            } else if (problem == CallerProblem::BadToken) {
                response = HttpResponse::json(401, errorBody("PGRST301", "Invalid JWT"));
            } else {
                // "/rest/v1" has 8 characters, so "/rest/v1/items" is handled as "/items" with its
                // leading slash kept. The auth paths are cut the same way, and storage paths after
                // 11.
                response = m_rest->handle(request, path.mid(8), caller, m_faults->clockOffsetMs);
            }
        } else {
            response = m_auth->handle(request, path.mid(8), caller, problem);
        }
    } else if (path.startsWith("/storage/v1/")) {
        // A public object's address is opened as it is, by image loaders and browsers.
        const bool publicRead = (request.method == "GET" || request.method == "HEAD")
            && path.startsWith("/storage/v1/object/public/");
        // A public read may come without a key, but one that sends a wrong key or a bad token is
        // still refused by the next branches.
        if (problem == CallerProblem::NoApiKey && !publicRead) {
            response = gatewayError(401, "No API key found in request",
                "No `apikey` request header or url param was found.");
        } else if (problem == CallerProblem::BadApiKey) {
            response
                = gatewayError(401, "Invalid API key", "Double check your publishable API key.");
        } else if (problem != CallerProblem::None && problem != CallerProblem::NoApiKey) {
            // The HTTP status is 400 while the body carries "403", so a client has to read the
            // body to tell this case.
            response = HttpResponse::json(400,
                R"({"statusCode":"403","error":"Unauthorized","message":"invalid or expired token"})");
        } else {
            response = m_storage->handle(request, path.mid(11), caller, m_faults->clockOffsetMs);
        }
    } else if (path.startsWith("/realtime/v1/")) {
        // Only plain requests get here; real upgrades are taken by the handler set in start().
        response = gatewayError(400, "Expected a WebSocket upgrade");
    } else {
        response = gatewayError(404, "no Route matched with those values");
    }
    return response;
}

void StandinServer::setOffline(bool offline)
{
    // The flag is set before the connections are closed, so a client that reconnects at once is
    // already turned away. Going back online closes nothing.
    m_faults->offline = offline;
    if (offline) {
        m_http->closeAllConnections();
        m_realtime->closeAll();
    }
}

// The whole header must match, including the exact case of "Bearer", unlike on the public server.
// Control requests are neither journaled nor subject to faults.
void StandinServer::control(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange)
{
    const QByteArray authorization = request.header("authorization");
    const std::string expected = "Bearer " + m_settings.controlToken;
    if (!constantTimeEquals(authorization.toStdString(), expected)) {
        exchange->respond(gatewayError(401, "control token required"));
        return;
    }
    try {
        exchange->respond(controlResponse(request));
    } catch (const RestError& e) {
        // RestError derives from std::runtime_error, so it has to be caught first or its own
        // status and code would be lost to the general 400.
        exchange->respond(HttpResponse::json(e.status, errorBody(e.code, e.what())));
    } catch (const std::exception& e) {
        exchange->respond(HttpResponse::json(400, errorBody("STANDIN_BAD_REQUEST", e.what())));
    }
}

// Each operation is a pair of path and method, except the health check, which takes any method. A
// known path with another method falls through to the 404 at the end.
HttpResponse StandinServer::controlResponse(const HttpRequest& request)
{
    const QByteArray& m = request.method;
    const QByteArray& p = request.path;
    auto ok = [](const Json& body) {
        return HttpResponse::json(200, QByteArray::fromStdString(body.dump()));
    };
    if (p == "/healthz") {
        // Whether the database answers, a connection lost meanwhile taken up again first: a test
        // starts only on a database that is up, whatever the test before it did to it.
        const bool up = m_authDb->reconnectIfLost() && m_authDb->exec("SELECT 1").ok();
        // The status is 200 even when the database is down; the database field is what tells.
        return ok({ { "status", "ok" }, { "database", up ? "up" : "down" } });
    }
    if (p == "/journal" && m == "GET") {
        return ok(m_faults->journalJson());
    }
    if (p == "/journal" && m == "DELETE") {
        m_faults->clearJournal();
        return ok(Json::object());
    }
    if (p == "/faults" && m == "POST") {
        const Json body = parseObject(request.body);
        // Takes either a list under "rules" or a single rule as the body itself. Rules are added
        // one by one, so those before a rule that throws remain.
        if (body.contains("rules")) {
            for (const auto& rule : body["rules"]) {
                m_faults->addRule(faultRuleFromJson(rule));
            }
        } else {
            m_faults->addRule(faultRuleFromJson(body));
        }
        return ok(Json::object());
    }
    if (p == "/faults" && m == "DELETE") {
        // Also ends offline mode and resets the clock, but leaves the journal and the expiry and
        // revocation marks as they are.
        m_faults->clearRules();
        setOffline(false);
        m_faults->clockOffsetMs = 0;
        return ok(Json::object());
    }
    if (p == "/offline" && m == "PUT") {
        // An empty body switches offline mode on; coming back needs an explicit {"offline":false}.
        setOffline(parseObject(request.body).value("offline", true));
        return ok({ { "offline", m_faults->offline } });
    }
    if (p == "/cut" && m == "POST") {
        // Every open connection closes now; new ones are taken as before.
        m_http->closeAllConnections();
        m_realtime->closeAll();
        return ok(Json::object());
    }
    if (p == "/clock" && m == "PUT") {
        // The offset replaces the old one rather than adding to it: sending 60000 twice leaves
        // 60000. An empty body sets it back to 0.
        m_faults->clockOffsetMs = parseObject(request.body).value("offset_ms", 0LL);
        return ok({ { "offset_ms", m_faults->clockOffsetMs } });
    }
    if ((p == "/sessions/expire" || p == "/sessions/revoke") && m == "POST") {
        const Json body = parseObject(request.body);
        const std::string userId = body.value("user_id", "");
        const std::string sessionId = body.value("session_id", "");
        if (userId.empty() && sessionId.empty()) {
            throw RestError(400, "STANDIN_BAD_REQUEST", "user_id or session_id is needed");
        }
        if (p == "/sessions/expire") {
            if (!userId.empty()) {
                // Marks the current serial, so tokens numbered up to it are treated as expired and
                // higher ones pass. A later call overwrites the mark with the serial of that
                // moment.
                m_faults->usersExpiredAt[userId] = m_faults->tokenSerial;
            }
            if (!sessionId.empty()) {
                m_faults->sessionsExpiredAt[sessionId] = m_faults->tokenSerial;
            }
            return ok(Json::object());
        }
        return ok({ { "revoked", m_auth->revokeSessions(userId, sessionId) } });
    }
    if (p == "/outbox" && m == "GET") {
        std::string email;
        for (const auto& [key, value] : splitQueryString(request.query.toStdString())) {
            if (key == "email") {
                email = value;
            }
        }
        return ok(m_auth->outbox(email));
    }
    if (p == "/settings" && m == "PUT") {
        const Json body = parseObject(request.body);
        // Each setting defaults to its present value, so {"max_rows":50} changes that one alone.
        // The answer lists all the settings that can be changed here.
        m_settings.autoconfirm = body.value("autoconfirm", m_settings.autoconfirm);
        m_settings.anonymousSignIns = body.value("anonymous_sign_ins", m_settings.anonymousSignIns);
        m_settings.accessTokenLifetimeSeconds
            = body.value("access_token_lifetime_seconds", m_settings.accessTokenLifetimeSeconds);
        m_settings.emailIntervalSeconds
            = body.value("email_interval_seconds", m_settings.emailIntervalSeconds);
        m_settings.requestStallMs = body.value("request_stall_ms", m_settings.requestStallMs);
        // The HTTP server and the REST API were given these values through setters in start(), so
        // a change has to be handed to them again.
        m_http->setStallTimeoutMs(m_settings.requestStallMs);
        m_settings.maxRows = body.value("max_rows", m_settings.maxRows);
        m_rest->setMaxRows(m_settings.maxRows);
        return ok({ { "request_stall_ms", m_settings.requestStallMs },
            { "max_rows", m_settings.maxRows }, { "autoconfirm", m_settings.autoconfirm },
            { "anonymous_sign_ins", m_settings.anonymousSignIns },
            { "access_token_lifetime_seconds", m_settings.accessTokenLifetimeSeconds },
            { "email_interval_seconds", m_settings.emailIntervalSeconds } });
    }
    if (p == "/sql" && m == "POST") {
        // Seed rows the application cannot write itself (messages, moderation states, expired
        // invitations), as the database owner; only the control port takes them.
        const std::string sql = parseObject(request.body).value("sql", "");
        if (sql.empty()) {
            throw RestError(400, "STANDIN_BAD_REQUEST", "sql is needed");
        }
        // The owner's connection is opened on first use and then kept. It is stored only after it
        // has opened, so a failed attempt is tried afresh by the next call.
        if (!m_ownerDb) {
            auto db = std::make_unique<PgConnection>();
            std::string error;
            if (!db->open(
                    m_settings.socketDir, m_settings.database, m_settings.ownerUser, &error)) {
                throw RestError(500, "STANDIN_OWNER_CONNECTION", error);
            }
            m_ownerDb = std::move(db);
        }
        m_ownerDb->reconnectIfLost();
        const PgResult result = m_ownerDb->exec(sql);
        if (!result.ok()) {
            // PostgreSQL's own SQLSTATE and message are passed back, so a test can see why its
            // seed statement failed.
            throw RestError(400, result.error().sqlState, result.error().message);
        }
        return ok(Json::object());
    }
    if (p == "/reload-schema" && m == "POST") {
        std::string error;
        if (!m_catalog->load(*m_authDb, &error)) {
            throw RestError(500, "STANDIN_CATALOG", error);
        }
        return ok(Json::object());
    }
    return gatewayError(404, "no such control operation");
}

} // namespace velmora::standin
