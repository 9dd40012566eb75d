#pragma once

#include "standin/caller.h"
#include "standin/http_server.h"

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace velmora::standin {

class PgConnection;
class Faults;
struct StandinSettings;

// The authentication endpoints under /auth/v1: accounts, sessions with rotating refresh tokens,
// e-mail links (written to the outbox, never sent) and PKCE.
class AuthApi {
public:
    AuthApi(StandinSettings& settings, PgConnection& connection, Faults& faults,
        std::function<long long()> nowMs, std::function<std::string()> publicUrl);

    // path is the part after "/auth/v1"; problem is what was wrong with the caller's token.
    HttpResponse handle(const HttpRequest& request, const QByteArray& path, const Caller& caller,
        CallerProblem problem);

    // The mails written for an address (all when empty), oldest first.
    nlohmann::ordered_json outbox(const std::string& email);
    // Marks sessions revoked in the database (refresh fails afterwards); returns their ids.
    std::vector<std::string> revokeSessions(
        const std::string& userId, const std::string& sessionId);

private:
    HttpResponse route(const HttpRequest& request, const QByteArray& path, const Caller& caller,
        CallerProblem problem);
    HttpResponse signUp(const HttpRequest& request);
    HttpResponse token(const HttpRequest& request);
    HttpResponse verify(const HttpRequest& request);
    HttpResponse user(const HttpRequest& request, const Caller& caller);
    HttpResponse resend(const HttpRequest& request);
    HttpResponse recover(const HttpRequest& request);
    HttpResponse logout(const HttpRequest& request, const Caller& caller);

    HttpResponse sessionResponse(const std::string& userId);
    HttpResponse tokenResponse(const std::string& userId, const std::string& sessionId,
        const std::string& refreshToken, const std::string& method);
    std::string verifyLink(
        const std::string& token, const std::string& type, const std::string& redirect) const;
    std::optional<HttpResponse> rateLimited(long long lastSentMs) const;
    std::string createSession(const std::string& userId, std::string* refreshToken);
    std::string accessToken(const std::string& userId, const std::string& sessionId,
        const std::string& method, long long* expiresAt);
    std::string redirectTarget(const std::string& requested) const;
    void sendMail(const std::string& to, const std::string& kind, const std::string& link);
    std::string issueEmailToken(
        const std::string& userId, const char* column, const char* sentColumn);

    StandinSettings& m_settings;
    PgConnection& m_db;
    Faults& m_faults;
    std::function<long long()> m_nowMs;
    std::function<std::string()> m_publicUrl;
};

} // namespace velmora::standin
