#include "standin/standin_client.h"

#include "support/standin_process.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace velmora::test {

// Returns the first match, ignoring case. A missing header and one with an empty value both come
// back empty.
QByteArray HttpResult::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// With exceptions switched off, a body that is not JSON, an empty one included, gives a discarded
// value. It answers false to is_object(), which accountFrom() relies on.
nlohmann::ordered_json HttpResult::json() const
{
    return nlohmann::ordered_json::parse(body.toStdString(), nullptr, false);
}

// Only a reference is kept, so the process object must outlive the client. Addresses and keys are
// asked for at each send.
StandinClient::StandinClient(const StandinProcess& standin)
    : m_standin(standin)
    , m_manager(new QNetworkAccessManager)
{
}

StandinClient::~StandinClient()
{
    delete m_manager;
}

HttpResult StandinClient::send(const QByteArray& method, const QString& pathAndQuery,
    const QByteArray& body, const Headers& headers, const QString& accessToken, int timeoutMs)
{
    // The prefix is a marker, not part of the address: "control:/sql" loses its 8 characters and
    // becomes "/sql" on the control address, with the control token instead of the API key.
    const bool control = pathAndQuery.startsWith("control:");
    const QString base = control ? m_standin.controlUrl() : m_standin.baseUrl();
    QNetworkRequest request(QUrl(base + (control ? pathAndQuery.mid(8) : pathAndQuery)));
    request.setTransferTimeout(timeoutMs);
    // A redirect comes back as its own 3xx answer instead of being followed.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (control) {
        request.setRawHeader("Authorization", "Bearer " + m_standin.controlToken().toUtf8());
    } else {
        request.setRawHeader("apikey", m_standin.anonKey().toUtf8());
        request.setRawHeader("Authorization",
            "Bearer " + (accessToken.isEmpty() ? m_standin.anonKey() : accessToken).toUtf8());
    }
    // This default has to come before the caller's headers, so that a Content-Type among them
    // replaces it, as the image uploads need.
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    }
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    // A HEAD answer names a length but carries no body: only head() expects none.
    QNetworkReply* reply = method == "HEAD" ? m_manager->head(request)
                                            : m_manager->sendCustomRequest(request, method, body);
    // The loop makes the asynchronous reply synchronous. It ends on success and failure alike, and
    // the transfer timeout aborts a stalled request, so the wait does not hang on a silent peer.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpResult result;
    // Without an HTTP answer the attribute is missing and converts to 0, which sets transportError
    // below. A 404 or 500 is an answer and leaves that flag false.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // Qt reports an expired transfer timeout as a cancelled operation, hence the first of the two
    // codes.
    result.timedOut = reply->error() == QNetworkReply::OperationCanceledError
        || reply->error() == QNetworkReply::TimeoutError;
    result.transportError = result.status == 0;
    for (const auto& pair : reply->rawHeaderPairs()) {
        result.headers.append(pair);
    }
    reply->deleteLater();
    return result;
}

HttpResult StandinClient::rest(const QByteArray& method, const QString& pathAndQuery,
    const Account* account, const nlohmann::ordered_json& body, const Headers& headers)
{
    // A null body sends no bytes and so no JSON content type, while an empty object is sent as
    // "{}". A null account leaves the token empty, and send() falls back to the anon key.
    return send(method, "/rest/v1" + pathAndQuery,
        body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()), headers,
        account ? account->accessToken : QString());
}

HttpResult StandinClient::control(
    const QByteArray& method, const QString& path, const nlohmann::ordered_json& body)
{
    return send(method, "control:" + path,
        body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
}

namespace {

Account accountFrom(const HttpResult& r)
{
    const auto j = r.json();
    Account a;
    if (!j.is_object() || !j.contains("access_token")) {
        return a;
    }
    a.accessToken = QString::fromStdString(j["access_token"].get<std::string>());
    a.refreshToken = QString::fromStdString(j["refresh_token"].get<std::string>());
    a.userId = QString::fromStdString(j["user"]["id"].get<std::string>());
    a.email = QString::fromStdString(j["user"].value("email", ""));
    // The access token is a JWT, three base64url parts joined by dots, and index 1 is the claims.
    // A token without dots yields an empty payload, which fails to parse and leaves sessionId
    // empty.
    const QByteArray payload = a.accessToken.split('.').value(1).toUtf8();
    const auto claims = nlohmann::ordered_json::parse(
        QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding).toStdString(), nullptr,
        false);
    if (claims.is_object()) {
        a.sessionId = QString::fromStdString(claims.value("session_id", ""));
    }
    return a;
}

} // namespace

Account StandinClient::signUp(const QString& email, const QString& password)
{
    const nlohmann::ordered_json body
        = { { "email", email.toStdString() }, { "password", password.toStdString() } };
    // The status is dropped here, so callers detect a refusal by an empty accessToken.
    return accountFrom(send("POST", "/auth/v1/signup", QByteArray::fromStdString(body.dump())));
}

Account StandinClient::signIn(const QString& email, const QString& password)
{
    const nlohmann::ordered_json body
        = { { "email", email.toStdString() }, { "password", password.toStdString() } };
    return accountFrom(
        send("POST", "/auth/v1/token?grant_type=password", QByteArray::fromStdString(body.dump())));
}

// Rows differ only in id, owner and version; the other fields are fixed. The version argument does
// not touch encryption_version.
nlohmann::ordered_json libraryRow(const QString& id, const Account& owner, int version)
{
    return { { "id", id.toStdString() }, { "user_id", owner.userId.toStdString() },
        { "encrypted_data", "ZW5jcnlwdGVk" }, { "data_nonce", "bm9uY2Vub25jZTEy" },
        { "encryption_algorithm", "AES-256-GCM" }, { "encryption_version", 2 },
        { "version", version }, { "checksum", "c0ffee" },
        { "last_modified_at", "2026-03-01T10:00:00.000Z" },
        { "last_modified_by_device", "device-a" }, { "data_size_bytes", 9 } };
}

} // namespace velmora::test
