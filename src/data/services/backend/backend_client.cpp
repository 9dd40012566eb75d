/*
 * Builds requests for the backend's functions and object storage and sends them with the key and
 * access token. request() fills in the headers, send() refreshes a token that is about to end and
 * corrects the header, and the callers turn a failed status into the exception of their service.
 * The session itself belongs to the AuthClient created here, which shares the same transport.
 */
#include "data/services/backend/backend_client.h"

#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_errors.h"

namespace velmora {

namespace {

// Encodes each segment by itself so that the slashes stay separators: "a b/c?d" becomes
// "a%20b/c%3Fd".
QString encodedPath(const QString& path)
{
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

// m_auth is built from the members, as the parameters have been moved from by then. This relies on
// m_baseUrl and m_key being declared before m_auth.
BackendClient::BackendClient(QUrl baseUrl, QString publishableKey, ResilientHttpClient& http,
    std::shared_ptr<SecureStorage> storage)
    : m_baseUrl(std::move(baseUrl))
    , m_key(std::move(publishableKey))
    , m_http(http)
    , m_auth(std::make_unique<AuthClient>(m_baseUrl, m_key, http, std::move(storage)))
{
}

// Defined here because the header only forward-declares AuthClient, and unique_ptr needs the
// complete type to delete it.
BackendClient::~BackendClient() = default;

HttpRequest BackendClient::request(const QByteArray& method, const QString& path) const
{
    HttpRequest request;
    request.method = method;
    QUrl url = m_baseUrl;
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    // `path` must arrive percent-encoded; strict mode keeps an existing "%20" as it is.
    url.setPath(basePath + path, QUrl::StrictMode);
    request.url = url;
    request.setHeader("apikey", m_key.toUtf8());
    const QString token = m_auth->currentAccessToken();
    request.setHeader("Authorization", "Bearer " + (token.isEmpty() ? m_key : token).toUtf8());
    request.setHeader("Accept", "application/json");
    return request;
}

Task<HttpResponse> BackendClient::send(HttpRequest request) const
{
    // A token about to run out is refreshed first (one refresh shared by all callers). Two
    // statements: GCC 12 miscompiles a co_await in the condition of an if.
    const bool refreshed = co_await m_auth->ensureFreshToken();
    if (refreshed) {
        // The header was filled when the request was built and still holds the old token.
        request.setHeader("Authorization", "Bearer " + m_auth->currentAccessToken().toUtf8());
    }
    co_return co_await m_http.send(std::move(request));
}

Task<Json> BackendClient::rpc(QString name, Json params) const
{
    HttpRequest request
        = this->request("POST", QStringLiteral("/rest/v1/rpc/") + encodedPath(name));
    request.setHeader("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(params.dump());
    const HttpResponse response = co_await send(std::move(request));
    if (!response.isSuccess()) {
        std::rethrow_exception(backend::restError(response));
    }
    if (response.body.trimmed().isEmpty()) {
        co_return Json();
    }
    // Malformed JSON in a successful answer gives null, just like an empty body, and does not
    // throw.
    Json parsed = Json::parse(response.body.constData(),
        response.body.constData() + response.body.size(), nullptr, false);
    co_return parsed.is_discarded() ? Json() : parsed;
}

Task<void> BackendClient::upload(
    QString bucket, QString path, QByteArray content, QString contentType, bool upsert) const
{
    HttpRequest request = this->request("POST",
        QStringLiteral("/storage/v1/object/") + encodedPath(bucket) + QLatin1Char('/')
            + encodedPath(path));
    request.setHeader("Content-Type", contentType.toUtf8());
    request.setHeader("x-upsert", upsert ? "true" : "false");
    request.body = std::move(content);
    const HttpResponse response = co_await send(std::move(request));
    if (!response.isSuccess()) {
        std::rethrow_exception(backend::storageError(response));
    }
}

Task<void> BackendClient::remove(QString bucket, QStringList paths) const
{
    // One request removes all paths. They travel in the JSON body, so they stay unencoded, unlike
    // the bucket in the URL.
    HttpRequest request
        = this->request("DELETE", QStringLiteral("/storage/v1/object/") + encodedPath(bucket));
    Json prefixes = Json::array();
    for (const QString& path : paths) {
        prefixes.push_back(path.toStdString());
    }
    request.setHeader("Content-Type", "application/json");
    request.body = QByteArray::fromStdString(Json { { "prefixes", prefixes } }.dump());
    const HttpResponse response = co_await send(std::move(request));
    if (!response.isSuccess()) {
        std::rethrow_exception(backend::storageError(response));
    }
}

// Only composes the address: nothing is sent, and neither key nor token is part of it.
QString BackendClient::publicUrl(const QString& bucket, const QString& path) const
{
    QUrl url = m_baseUrl;
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/'))) {
        basePath.chop(1);
    }
    url.setPath(basePath + QStringLiteral("/storage/v1/object/public/") + encodedPath(bucket)
            + QLatin1Char('/') + encodedPath(path),
        QUrl::StrictMode);
    // Fully encoded output keeps escapes such as "%20", which the default format would show as a
    // space.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace velmora
