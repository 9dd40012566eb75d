#pragma once

#include "core/async/task.h"
#include "core/json.h"
#include "data/network/transport/http_types.h"
#include "data/services/backend/rest_query.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmora {

class AuthClient;
class ResilientHttpClient;
class SecureStorage;

// The client of the hosted backend: REST tables and functions, authentication and storage,
// every HTTP request through the shared resilient transport. Requests carry the publishable
// key and the session's access token (the key alone while signed out). The key and tokens are
// never put into texts. UI thread; lives as long as the backend client service.
class BackendClient {
public:
    // `storage` keeps the session across restarts (none: in memory only).
    BackendClient(QUrl baseUrl, QString publishableKey, ResilientHttpClient& http,
        std::shared_ptr<SecureStorage> storage = {});
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    RestQuery from(QString table) const { return RestQuery(*this, std::move(table)); }
    // POST /rest/v1/rpc/<name> with `params`; the function's JSON result (null for none).
    Task<Json> rpc(QString name, Json params = Json::object()) const;

    AuthClient& auth() const { return *m_auth; }

    // Object storage of one bucket.
    Task<void> upload(QString bucket, QString path, QByteArray content, QString contentType,
        bool upsert = false) const;
    Task<void> remove(QString bucket, QStringList paths) const;
    QString publicUrl(const QString& bucket, const QString& path) const;

    const QUrl& baseUrl() const { return m_baseUrl; }
    ResilientHttpClient& http() const { return m_http; }

    // A request to `path` with the key and the current access token (no refresh).
    HttpRequest request(const QByteArray& method, const QString& path) const;
    // Sends through the transport after making sure the access token is fresh.
    Task<HttpResponse> send(HttpRequest request) const;

private:
    QUrl m_baseUrl;
    QString m_key;
    ResilientHttpClient& m_http;
    std::unique_ptr<AuthClient> m_auth;
};

} // namespace velmora
