#pragma once

#include "core/async/broadcast_stream.h"
#include "core/async/task.h"
#include "core/date_time.h"
#include "data/network/transport/http_types.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

enum class PoolEventKind { created, recycled, closed };
// "PoolEventKind.<name>".
QString toString(PoolEventKind kind);

struct PoolEvent {
    PoolEventKind kind = PoolEventKind::created;
    QString reason;
    DateTime at;
    // "PoolEvent(<kind>, <reason>, <time>)".
    QString toString() const;
};

// The one HTTP client of the backend: a connection pool (one QNetworkAccessManager) that can be
// thrown away and replaced at once, after a network change, a lost heartbeat, a return from
// the background or a transport failure. Requests still open on a replaced pool fail with a
// SocketException "Connection closed"; later requests use the new pool. UI thread; lives as
// long as the backend client.
class ResilientHttpClient : public QObject {
public:
    static constexpr std::chrono::milliseconds kConnectionTimeout { 12000 };
    static constexpr std::chrono::milliseconds kIdleTimeout { 15000 };

    explicit ResilientHttpClient(QObject* parent = nullptr);
    ~ResilientHttpClient() override;

    // The whole answer, whatever its status. Fails with SocketException for refused, reset and
    // closed connections and failed look-ups, with TimeoutError when a new connection (its TLS
    // handshake included) is not open within the connection time-out on Scheduler::current(),
    // and with StateError "ResilientHttpClient has been closed" after close. Nothing here limits
    // the transfer once the request went out.
    Task<HttpResponse> send(HttpRequest request);

    // Replaces the pool (see the class comment); nothing once closed.
    Task<void> recyclePool(QString reason);
    // Closes for good: open requests fail as later sends are refused, with the StateError.
    void close();

    bool isClosed() const { return m_closed; }
    int generation() const { return m_generation; }
    // One event per creation, recycle and close; broadcast (late listeners miss earlier ones).
    Stream<PoolEvent> poolEvents() const { return m_events.stream(); }
    // Called with each request as it goes out, before it is sent (a benchmark replays the
    // requests a screen made); none by default.
    void setSendObserver(std::function<void(const HttpRequest&)> observer)
    {
        m_sendObserver = std::move(observer);
    }

private:
    QNetworkAccessManager* buildPool();
    void closePool(QNetworkAccessManager* pool);

    QPointer<QNetworkAccessManager> m_pool;
    bool m_closed = false;
    int m_generation = 0;
    StreamController<PoolEvent> m_events;
    std::function<void(const HttpRequest&)> m_sendObserver;
};

} // namespace velmora
