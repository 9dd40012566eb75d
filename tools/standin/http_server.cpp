#include "standin/http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <cstdio>

namespace velmora::standin {

namespace {

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;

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
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Parses the head of a request; false when it is malformed.
bool parseHead(const QByteArray& head, HttpRequest& request)
{
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) {
        return false;
    }
    const QList<QByteArray> parts = lines[0].trimmed().split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1.")) {
        return false;
    }
    request.method = parts[0];
    request.target = parts[1];
    if (!request.target.startsWith('/')) {
        return false;
    }
    const qsizetype q = request.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
    request.path = QByteArray::fromPercentEncoding(rawPath);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return false;
        }
        request.headers.emplace_back(
            line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return true;
}

void writeSimple(QTcpSocket* socket, int status, const QByteArray& body)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    socket->write(out);
    socket->disconnectFromHost();
}

} // namespace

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
    const bool noBody = response.status == 204 || response.status == 304;
    if (!noBody) {
        if (!hasType && !response.body.isEmpty()) {
            out += "Content-Type: application/json; charset=utf-8\r\n";
        }
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    out += m_keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!noBody && response.sendBody) {
        out += response.body;
    }
    m_socket->write(out);
    m_socket->flush(); // send now rather than on the next turn of the event loop
    if (!m_keepAlive) {
        m_socket->disconnectFromHost();
        return;
    }
    if (m_onAnswered) {
        m_onAnswered();
    }
}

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
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        if (m_acceptFilter && !m_acceptFilter()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections[socket] = ConnectionState {};
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.erase(socket); });
    }
}

void HttpServer::onReadyRead(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end() || found->second.busy) {
        return;
    }
    ConnectionState* state = &found->second;
    if (!state->anyRequest && m_upgrade) {
        // Look at the handshake without taking it, so the upgrade handler can read it itself.
        const QByteArray peeked = socket->peek(kMaxHeaderBytes);
        const qsizetype end = peeked.indexOf("\r\n\r\n");
        if (end >= 0) {
            HttpRequest head;
            if (parseHead(peeked.left(end), head)
                && head.header("upgrade").toLower() == "websocket") {
                m_connections.erase(found);
                disconnect(socket, nullptr, this, nullptr);
                m_upgrade(socket);
                return;
            }
        } else if (peeked.size() < kMaxHeaderBytes) {
            return; // wait for the rest of the head
        }
    }
    state->buffer += socket->readAll();
    const qsizetype end = state->buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (state->buffer.size() > kMaxHeaderBytes) {
            writeSimple(socket, 413, R"({"message":"Request header too large"})");
        }
        return;
    }
    auto request = std::make_shared<HttpRequest>();
    if (!parseHead(state->buffer.left(end), *request)) {
        writeSimple(socket, 400, R"({"message":"Malformed request"})");
        return;
    }
    if (request->header("transfer-encoding").toLower().contains("chunked")) {
        writeSimple(socket, 411, R"({"message":"Chunked request bodies are not supported"})");
        return;
    }
    bool lengthOk = true;
    const QByteArray lengthText = request->header("content-length");
    const qlonglong length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
    if (!lengthOk || length < 0 || length > kMaxBodyBytes) {
        writeSimple(socket, 413, R"({"message":"Request body too large"})");
        return;
    }
    const qsizetype bodyStart = end + 4;
    if (state->buffer.size() - bodyStart < length) {
        return; // wait for the rest of the body
    }
    request->body = state->buffer.mid(bodyStart, length);
    state->buffer.remove(0, bodyStart + length);
    request->peerAddress = socket->peerAddress().toString().toUtf8();
    state->anyRequest = true;
    state->busy = true;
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
            if (!it->second.buffer.isEmpty() || guard->bytesAvailable() > 0) {
                QMetaObject::invokeMethod(
                    this,
                    [this, guard] {
                        if (guard) {
                            onReadyRead(guard.data());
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
