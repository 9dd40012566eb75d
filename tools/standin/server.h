#pragma once

#include "standin/caller.h"
#include "standin/settings.h"

#include <QObject>
#include <memory>
#include <string>
#include <unordered_map>

namespace velmora::standin {

class AuthApi;
class Catalog;
class Faults;
class HttpExchange;
class HttpServer;
class PgConnection;
class RealtimeHub;
class RestApi;
class StorageApi;
struct HttpRequest;
struct HttpResponse;

// One stand-in process: REST, authentication, realtime and the breach range service on one
// loopback port, and the control API (faults, journal, outbox, settings) on a second one that
// only answers requests carrying the control token. Lives on the thread that runs its event loop.
class StandinServer : public QObject {
    Q_OBJECT
public:
    explicit StandinServer(StandinSettings settings, QObject* parent = nullptr);
    ~StandinServer() override;

    bool start(std::string* error);
    unsigned short port() const;
    unsigned short controlPort() const;
    const StandinSettings& settings() const { return m_settings; }

    // Wall-clock milliseconds as the server sees them (with the injected clock offset).
    long long nowMs() const;
    CallerProblem resolveCaller(const HttpRequest& request, Caller& caller) const;
    bool resolveToken(const std::string& token, Caller& caller, CallerProblem* problem) const;

private:
    void dispatch(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange);
    void serve(const HttpRequest& request, const Caller& caller, CallerProblem problem,
        const std::shared_ptr<HttpExchange>& exchange, long long journalId,
        bool loseAnswer = false);
    HttpResponse route(const HttpRequest& request, const Caller& caller, CallerProblem problem);
    void control(const HttpRequest& request, std::shared_ptr<HttpExchange> exchange);
    HttpResponse controlResponse(const HttpRequest& request);
    void setOffline(bool offline);
    std::string publicUrl() const;

    // A token whose signature and claims were checked, by its text: a client sends the same one
    // with every request until it refreshes. Its expiry is judged again at each use.
    struct VerifiedToken {
        Caller caller;
        double expiresAt = 0; // seconds
        long long serial = 0;
    };

    StandinSettings m_settings;
    mutable std::unordered_map<std::string, VerifiedToken> m_verifiedTokens;
    std::unique_ptr<PgConnection> m_restDb;
    std::unique_ptr<PgConnection> m_authDb;
    std::unique_ptr<PgConnection> m_listenDb;
    std::unique_ptr<PgConnection> m_realtimeDb; // reads changed rows again for subscribers
    std::unique_ptr<PgConnection> m_ownerDb; // opened at the first seed statement
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<Faults> m_faults;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<StorageApi> m_storage;
    std::unique_ptr<AuthApi> m_auth;
    RealtimeHub* m_realtime = nullptr;
    HttpServer* m_http = nullptr;
    HttpServer* m_controlHttp = nullptr;
};

} // namespace velmora::standin
