/*
 * Accepts local connections, cuts the incoming bytes into requests and writes back whatever the
 * test's responder returns. The server has no thread of its own: its sockets work through Qt
 * signals, so nothing is answered until the event loop runs. pumpUntilReady() runs that loop while
 * a test waits for a task.
 */
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <memory>

namespace velmora::testing {

// A small HTTP/1.1 server on 127.0.0.1 for transport tests: each complete request (head and
// Content-Length body, however the reads split them) goes to `respond`, which returns the raw
// answer, or an empty array to leave the request hanging.
class LocalHttpServer {
public:
    struct Request {
        QByteArray head;
        QByteArray body;
        QByteArray method() const { return head.left(head.indexOf(' ')); }
        // Takes the text between the first two spaces. In "GET /a?b=1 HTTP/1.1" start is 4 and the
        // next space is at 10, which gives the 6 characters "/a?b=1", query included.
        QByteArray target() const
        {
            const qsizetype start = head.indexOf(' ') + 1;
            return head.mid(start, head.indexOf(' ', start) - start);
        }
    };
    using Responder = std::function<QByteArray(const Request&)>;

    explicit LocalHttpServer(Responder respond)
        : m_respond(std::move(respond))
    {
        // No port is given, so the system picks a free one; url() asks the server for it.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each connection has its own buffer, so half a request on one socket cannot mix
                // with another. The lambda's copy of the shared pointer keeps it alive between
                // reads.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    serve(socket, *buffer);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requests() const { return m_requests; }

    // Content-Length is taken from the body, so the two agree. Each line in extraHeaders must end
    // in \r\n, because the blank line that closes the head is added directly after it.
    static QByteArray answer(
        int status, const QByteArray& body, const QByteArray& extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status)
            + " X\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nContent-Type: application/json\r\n" + extraHeaders + "\r\n" + body;
    }

private:
    void serve(QTcpSocket* socket, QByteArray& buffer)
    {
        // One read may bring several requests, so the loop goes on until what is left is
        // incomplete. Those bytes stay in the buffer for the next read.
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            // Splitting at \n leaves a \r at the end of a line, which trimmed() removes. The
            // number starts at index 15, the length of "content-length:". Without that header the
            // body counts as empty.
            for (const QByteArray& line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:")) {
                    length = line.mid(15).trimmed().toLongLong();
                }
            }
            // The 4 stands for the blank line's \r\n\r\n. A head of 100 bytes with a body of 20
            // needs 124 bytes before it is served.
            if (buffer.size() < end + 4 + length) {
                return;
            }
            Request request { head, buffer.mid(end + 4, length) };
            buffer.remove(0, end + 4 + length);
            ++m_requests;
            const QByteArray reply = m_respond(request);
            if (!reply.isEmpty()) {
                socket->write(reply);
            }
        }
    }

    QTcpServer m_server;
    Responder m_respond;
    int m_requests = 0;
};

// Runs the event loop until `task` is ready (or the limit passes) (at most 10 s).
template<typename TaskType> bool pumpUntilReady(const TaskType& task, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    // The limit is measured in real time, independent of a test's virtual clock. Past it the
    // function returns false and leaves the task unfinished.
    while (!task.isReady() && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return task.isReady();
}

} // namespace velmora::testing
