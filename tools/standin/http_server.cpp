/*
 * Serves HTTP/1.1 on the loopback address over Qt sockets, handling one request at a time per
 * connection. Arriving bytes pass through the connection's RequestReader, and a complete request
 * goes to the handler together with a shared HttpExchange, which may be answered at once or later.
 * Until then the connection is marked busy and further bytes wait. Answering a kept-alive exchange
 * clears the mark and resumes reading, so requests sent back to back are answered in order. A
 * WebSocket upgrade as the first request takes the socket out of the server's hands.
 */
#include "standin/http_server.h"

#include "standin/request_reader.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace velmora::standin {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // Codes without an entry still need a phrase here, since fault rules accept any status from
    // 100 to 599; 418 is sent as "418 Status".
    default:
        return "Status";
    }
}

// Answers without an HttpExchange, for requests that never reached the handler, and ends the
// connection. disconnectFromHost lets the written bytes go out before it closes.
void writeSimple(QTcpSocket* socket, int status, const QByteArray& body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(out);
    socket->disconnectFromHost();
}

} // namespace

// Compares names byte for byte and returns the first match. A missing header and an empty one look
// alike here; hasHeader tells them apart.
QByteArray HttpRequest::header(const QByteArray& lowerName) const
{
    for (const auto& [name, value] : headers) {
        if (name == lowerName) {
            return value;
        }
    }
    return {};
}

bool HttpRequest::hasHeader(const QByteArray& lowerName) const
{
    for (const auto& h : headers) {
        if (h.first == lowerName) {
            return true;
        }
    }
    return false;
}

// Matches without regard to case, so setting "content-type" on a response from json() changes its
// type instead of adding a second header. The first spelling stays.
void HttpResponse::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.emplace_back(name, value);
}

HttpResponse HttpResponse::json(int status, const QByteArray& body)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

HttpExchange::HttpExchange(QTcpSocket* socket, bool keepAlive, std::function<void()> onAnswered)
    : m_socket(socket)
    , m_keepAlive(keepAlive)
    , m_onAnswered(std::move(onAnswered))
{
}

void HttpExchange::respond(HttpResponse response)
{
    // The first answer wins. A handler that answers and then throws makes dispatch send a 500 as
    // well, which ends here.
    if (m_answered) {
        return;
    }
    m_answered = true;
    if (!m_socket) {
        return;
    }
    QByteArray out;
    out.reserve(256 + response.body.size());
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : response.headers) {
        hasType = hasType || name.compare("content-type", Qt::CaseInsensitive) == 0;
        out += name + ": " + value + "\r\n";
    }
    // HTTP allows no body with 204 and 304, so both the length and the body are left out.
    const bool noBody = response.status == 204 || response.status == 304;
    if (!noBody) {
        if (!hasType && !response.body.isEmpty()) {
            out += "Content-Type: application/json; charset=utf-8\r\n";
        }
        // States the full size even when sendBody is false, as the answer to a HEAD request may.
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    out += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!noBody && response.sendBody) {
        out += response.body;
    }
    m_socket->write(out);
    m_socket->flush(); // send now rather than on the next turn of the event loop
    // The callback is not run on this path, so the connection stays busy and no further request is
    // read from it.
    if (!m_keepAlive) {
        m_socket->disconnectFromHost();
        return;
    }
    if (m_onAnswered) {
        m_onAnswered();
    }
}

// Closes at once and discards unsent bytes. Marking the exchange answered turns a later respond
// into a no-op.
void HttpExchange::drop()
{
    m_answered = true;
    if (m_socket) {
        m_socket->abort();
    }
}

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_handler(std::move(handler))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() = default;

// Port 0 lets the system choose a free port, which port() then reports.
bool HttpServer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

void HttpServer::closeAllConnections()
{
    // abort emits signals whose handlers may change m_connections, so the loop walks a copy; the
    // guarded pointers skip sockets deleted meanwhile.
    std::vector<QPointer<QTcpSocket>> sockets;
    for (const auto& entry : m_connections) {
        sockets.emplace_back(entry.first);
    }
    for (const auto& s : sockets) {
        if (s) {
            s->abort();
        }
    }
}

void HttpServer::onNewConnection()
{
    // One newConnection signal may stand for several waiting clients, so all pending ones are
    // taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // A refused client sees its connection cut, with no HTTP answer.
        if (m_acceptFilter && !m_acceptFilter()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Turns off Nagle's algorithm, so small answers are not held back to be merged with later
        // data.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections[socket].reader = std::make_unique<RequestReader>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The state goes when the socket is destroyed, which deleteLater puts off to the event
        // loop, so it outlives the disconnect for a while. The pointer serves only as a map key
        // here.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.erase(socket); });
    }
}

void HttpServer::onReadyRead(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    // Bytes that arrive during a running request stay in the socket; the exchange's callback looks
    // for them after the answer.
    if (found == m_connections.end() || found->second.busy || found->second.closing) {
        return;
    }
    ConnectionState& state = found->second;
    if (!state.anyRequest && m_upgrade && !state.reader->midRequest()) {
        // Look at the first head without taking it, so the upgrade handler can read it itself.
        const QByteArray peeked = socket->peek(kMaxHeadBytes + 4);
        // The four extra bytes peeked leave room for the blank line, so a head of exactly
        // kMaxHeadBytes is still recognised.
        const qsizetype end = peeked.indexOf("\r\n\r\n");
        if (end >= 0 && end <= kMaxHeadBytes) {
            HttpRequest head;
            if (parseRequestHead(peeked.left(end), head)
                && head.header("upgrade").toLower() == "websocket") {
                // The timer is a child of the socket, which lives on, so it has to be deleted
                // here. This must precede the erase, after which state is dangling.
                delete state.stallTimer;
                m_connections.erase(found);
                // Removes only the connections to this server. The socket's own deleteLater on
                // disconnect stays, so it is still freed after the handover.
                disconnect(socket, nullptr, this, nullptr);
                m_upgrade(socket);
                return;
            }
        } else if (end < 0 && peeked.size() <= kMaxHeadBytes) {
            armStallTimer(socket, state); // wait for the rest of the head
            return;
        }
    }
    // Whatever is not an upgrade, including a head over the limit, is left to the reader.
    resumeReading(socket);
}

// Also reached from a queued call after an answer, so it repeats the checks: the connection may
// have gone or changed state since.
void HttpServer::resumeReading(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end() || found->second.busy || found->second.closing) {
        return;
    }
    ConnectionState& state = found->second;
    state.reader->append(socket->readAll());
    RequestReader::Outcome outcome = state.reader->next();
    if (outcome.sendContinue) {
        socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    switch (outcome.status) {
    case RequestReader::Status::Complete:
        dispatch(socket, state, std::move(outcome.request));
        return;
    case RequestReader::Status::Refused:
        // Set before writing so that bytes still arriving are ignored and the stall timer cannot
        // add a second answer.
        state.closing = true;
        if (state.stallTimer) {
            state.stallTimer->stop();
        }
        writeSimple(socket, outcome.refusal, outcome.refusalBody);
        return;
    case RequestReader::Status::NeedMore:
        armStallTimer(socket, state);
        return;
    }
}

void HttpServer::armStallTimer(QTcpSocket* socket, ConnectionState& state)
{
    // Both tests are needed: while a first head is only being peeked at, the reader has nothing
    // yet but the socket holds bytes, and that client must still be timed.
    if (!state.reader->midRequest() && socket->bytesAvailable() == 0) {
        if (state.stallTimer) {
            state.stallTimer->stop(); // an idle kept-alive connection may wait as long as it likes
        }
        return;
    }
    if (!state.stallTimer) {
        state.stallTimer = new QTimer(socket);
        state.stallTimer->setSingleShot(true);
        QPointer<QTcpSocket> guard(socket);
        connect(state.stallTimer, &QTimer::timeout, this, [this, guard] {
            const auto it = guard ? m_connections.find(guard.data()) : m_connections.end();
            if (it != m_connections.end() && !it->second.busy && !it->second.closing) {
                it->second.closing = true;
                writeSimple(guard.data(), 408, R"({"message":"Request timed out"})");
            }
        });
    }
    state.stallTimer->start(m_stallTimeoutMs); // restarted by every read that brings bytes
}

void HttpServer::dispatch(
    QTcpSocket* socket, ConnectionState& state, std::shared_ptr<HttpRequest> request)
{
    // The timer covers the client's sending only; how long the handler takes to answer is not
    // limited here.
    if (state.stallTimer) {
        state.stallTimer->stop();
    }
    request->peerAddress = socket->peerAddress().toString().toUtf8();
    state.anyRequest = true;
    // Must be set before the handler runs. One that answers at once clears it from inside
    // m_handler; setting it afterwards would leave the connection busy for good.
    state.busy = true;
    const bool keepAlive = request->header("connection").toLower() != "close";
    QPointer<QTcpSocket> guard(socket);
    auto exchange = std::make_shared<HttpExchange>(socket, keepAlive, [this, guard] {
        if (!guard) {
            return;
        }
        const auto it = m_connections.find(guard.data());
        if (it != m_connections.end()) {
            it->second.busy = false;
            // Bytes of a following request may already be waiting; otherwise readyRead comes.
            if (it->second.reader->hasBufferedBytes() || guard->bytesAvailable() > 0) {
                // Queued instead of called directly, so that a run of waiting requests answered at
                // once does not nest respond, resumeReading and dispatch ever deeper on the stack.
                QMetaObject::invokeMethod(
                    this,
                    [this, guard] {
                        if (guard) {
                            resumeReading(guard.data());
                        }
                    },
                    Qt::QueuedConnection);
            }
        }
    });
    try {
        m_handler(*request, exchange);
    } catch (const std::exception& e) {
        // Nothing a request does may end the server; it gets an answer instead.
        std::fprintf(
            stderr, "velmora-standin: %s failed: %s\n", request->path.constData(), e.what());
        exchange->respond(HttpResponse::json(500, R"({"message":"Internal failure"})"));
    }
}

} // namespace velmora::standin
