#include "data/network/transport/resilient_http_client.h"

#include "core/async/scheduler.h"
#include "core/async/timeout_error.h"
#include "core/network/socket_exception.h"
#include "core/platform_errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmora {

namespace {

// Marks replies aborted by a recycle or close, so that their failure reads as a closed
// connection rather than a cancellation.
constexpr const char* kPoolClosedProperty = "velmoraPoolClosed";
// Marks replies aborted because the client closed for good: their failure is the refusal a
// later send gets, which nothing retries (the caller's backend client is going away with it).
constexpr const char* kClientClosedProperty = "velmoraClientClosed";

std::exception_ptr closedFailure()
{
    return std::make_exception_ptr(
        StateError(QStringLiteral("ResilientHttpClient has been closed")));
}

std::exception_ptr failureOf(QNetworkReply* reply)
{
    if (reply->property(kClientClosedProperty).toBool())
        return closedFailure();
    if (reply->property(kPoolClosedProperty).toBool()) {
        return std::make_exception_ptr(
            SocketException(QStringLiteral("Connection closed (pool recycled)")));
    }
    const QString host = reply->url().host();
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return std::make_exception_ptr(SocketException(QStringLiteral("Connection refused")));
    case QNetworkReply::RemoteHostClosedError:
        return std::make_exception_ptr(
            SocketException(QStringLiteral("Connection closed before full header was received")));
    case QNetworkReply::HostNotFoundError:
        return std::make_exception_ptr(
            SocketException(QStringLiteral("host lookup failed (%1)").arg(host)));
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        // A cancellation that is not ours is the connection time-out.
        return std::make_exception_ptr(TimeoutError(QStringLiteral("Connection timed out")));
    default:
        return std::make_exception_ptr(
            SocketException(QStringLiteral("Connection reset (%1)").arg(reply->errorString())));
    }
}

void limitConnecting(QNetworkReply* reply)
{
    // A reply on a pooled connection never starts connecting and needs no limit; one queued
    // behind others starts its clock only when its own connection starts to open.
    auto limit = std::make_shared<TimerHandle>();
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, [reply, limit] {
        if (limit->isActive())
            return;
        *limit = Scheduler::current().singleShot(
            ResilientHttpClient::kConnectionTimeout, [reply = QPointer(reply)] {
                if (reply && reply->isRunning())
                    reply->abort();
            });
    });
    // The connection is open once the request (after any TLS handshake) goes out or an answer
    // comes.
    const auto opened = [limit] { limit->cancel(); };
    QObject::connect(reply, &QNetworkReply::encrypted, reply, opened);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, opened);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [limit](qint64 sent, qint64) {
        if (sent > 0)
            limit->cancel();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, opened);
    QObject::connect(reply, &QNetworkReply::finished, reply, opened);
    QObject::connect(reply, &QObject::destroyed, opened);
}

} // namespace

QString toString(PoolEventKind kind)
{
    switch (kind) {
    case PoolEventKind::created:
        return QStringLiteral("PoolEventKind.created");
    case PoolEventKind::recycled:
        return QStringLiteral("PoolEventKind.recycled");
    case PoolEventKind::closed:
        return QStringLiteral("PoolEventKind.closed");
    }
    return {};
}

QString PoolEvent::toString() const
{
    const QString name = velmora::toString(kind).mid(QStringLiteral("PoolEventKind.").size());
    return QStringLiteral("PoolEvent(%1, %2, %3)").arg(name, reason, at.toIso8601());
}

ResilientHttpClient::ResilientHttpClient(QObject* parent)
    : QObject(parent)
    , m_pool(buildPool())
{
    m_events.add({ PoolEventKind::created, QStringLiteral("initial"), DateTime::now() });
}

ResilientHttpClient::~ResilientHttpClient()
{
    close();
}

QNetworkAccessManager* ResilientHttpClient::buildPool()
{
    auto* pool = new QNetworkAccessManager(this);
    // No transfer time-out: a long or silent answer is the executor's to limit; only opening a
    // connection is limited here (see limitConnecting).
    pool->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return pool;
}

void ResilientHttpClient::closePool(QNetworkAccessManager* pool)
{
    if (!pool) {
        return;
    }
    const auto replies = pool->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        if (reply->isRunning()) {
            reply->setProperty(kPoolClosedProperty, true);
            reply->setProperty(kClientClosedProperty, m_closed);
            reply->abort();
        }
    }
    pool->deleteLater();
}

Task<HttpResponse> ResilientHttpClient::send(HttpRequest request)
{
    if (m_closed || !m_pool) {
        return Task<HttpResponse>::failed(closedFailure());
    }
    if (m_sendObserver)
        m_sendObserver(request);
    QNetworkRequest outgoing(request.url);
    for (const auto& [name, value] : request.headers) {
        outgoing.setRawHeader(name, value);
    }
    outgoing.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // An idle pooled connection is closed after the idle time-out.
    outgoing.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(kIdleTimeout).count()));
    QNetworkReply* reply = request.body.isEmpty() && request.method == "GET"
        ? m_pool->get(outgoing)
        : m_pool->sendCustomRequest(outgoing, request.method, request.body);
    limitConnecting(reply);
    const Completer<HttpResponse> result;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, result] {
        reply->deleteLater();
        if (result.isCompleted()) {
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors below 100 are those of the connection itself; the others come with a status.
        const int error = reply->error();
        const bool connectionFailed = error > 0 && error < 100;
        if (!status.isValid() || status.toInt() == 0 || connectionFailed
            || reply->property(kPoolClosedProperty).toBool()) {
            result.completeError(failureOf(reply));
            return;
        }
        HttpResponse response;
        response.statusCode = status.toInt();
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            response.headers.append({ name, value });
        }
        response.body = reply->readAll();
        result.complete(std::move(response));
    });
    return result.task();
}

Task<void> ResilientHttpClient::recyclePool(QString reason)
{
    if (m_closed) {
        return Task<void>::ready();
    }
    ++m_generation;
    QNetworkAccessManager* old = m_pool;
    m_pool = buildPool();
    m_events.add({ PoolEventKind::recycled, std::move(reason), DateTime::now() });
    closePool(old);
    return Task<void>::ready();
}

void ResilientHttpClient::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    closePool(m_pool);
    m_pool = nullptr;
    m_events.add({ PoolEventKind::closed, QStringLiteral("close"), DateTime::now() });
    m_events.close();
}

} // namespace velmora
