#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QTcpServer;
class QTimer;

namespace velmora::standin {

class RequestReader;

struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query as received
    QByteArray path; // percent-decoded path
    QByteArray query; // raw query, without "?"
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    QByteArray peerAddress;

    QByteArray header(const QByteArray& lowerName) const;
    bool hasHeader(const QByteArray& lowerName) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool sendBody = true; // false for HEAD

    void setHeader(const QByteArray& name, const QByteArray& value);
    static HttpResponse json(int status, const QByteArray& body);
};

// One request awaiting its answer. The handler may answer at once or later (latency faults), drop
// the connection, or never answer (hangs). Once the client goes away, respond does nothing.
class HttpExchange {
public:
    HttpExchange(QTcpSocket* socket, bool keepAlive, std::function<void()> onAnswered);
    void respond(HttpResponse response);
    void drop();
    bool answered() const { return m_answered; }
    bool clientGone() const { return !m_socket; }

private:
    QPointer<QTcpSocket> m_socket;
    bool m_keepAlive;
    std::function<void()> m_onAnswered;
    bool m_answered = false;
};

// A small HTTP/1.1 server on 127.0.0.1 with keep-alive. Requests that ask for a WebSocket upgrade
// are handed over, socket and unread handshake, to the upgrade handler.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest&, std::shared_ptr<HttpExchange>)>;
    using UpgradeHandler = std::function<void(QTcpSocket*)>;
    using AcceptFilter = std::function<bool()>; // false: close a new connection at once

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(quint16 port);
    quint16 port() const;
    void setUpgradeHandler(UpgradeHandler handler) { m_upgrade = std::move(handler); }
    void setAcceptFilter(AcceptFilter filter) { m_acceptFilter = std::move(filter); }
    // How long a started request may go without a new byte before it is answered 408.
    void setStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }
    // Closes every open connection (used by the offline fault).
    void closeAllConnections();

private:
    struct ConnectionState;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void resumeReading(QTcpSocket* socket);
    void dispatch(QTcpSocket* socket, ConnectionState& state, std::shared_ptr<HttpRequest> request);
    void armStallTimer(QTcpSocket* socket, ConnectionState& state);

    struct ConnectionState {
        std::unique_ptr<RequestReader> reader;
        bool busy = false; // a request is being answered; later bytes wait
        bool closing = false; // refused: nothing more is read
        bool anyRequest = false; // a request was already read from this connection
        QTimer* stallTimer = nullptr;
    };

    QTcpServer* m_server;
    std::unordered_map<QTcpSocket*, ConnectionState> m_connections;
    Handler m_handler;
    UpgradeHandler m_upgrade;
    AcceptFilter m_acceptFilter;
    int m_stallTimeoutMs = 10000;
};

} // namespace velmora::standin
