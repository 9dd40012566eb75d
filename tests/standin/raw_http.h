#pragma once

#include <QByteArray>
#include <QTcpSocket>

namespace velmora::test {

// One HTTP/1.1 connection written byte for byte as the test chooses, for what a client library
// would never send: heads and bodies split anywhere, trickled bodies, oversized heads.
class RawConnection {
public:
    struct Answer {
        int status = 0; // 0: the connection closed or nothing came in time
        QByteArray head;
        QByteArray body;
    };

    explicit RawConnection(quint16 port)
    {
        m_socket.connectToHost("127.0.0.1", port);
        m_socket.waitForConnected(5000);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    void write(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(5000)) { }
    }

    // The next answer (a "100 Continue" is passed over), waiting up to timeoutMs for it.
    Answer read(int timeoutMs = 10000)
    {
        while (true) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                Answer a;
                a.head = m_buffer.left(end);
                a.status = a.head.mid(9, 3).toInt();
                qsizetype length = 0;
                for (const QByteArray& line : a.head.split('\n')) {
                    if (line.toLower().startsWith("content-length:")) {
                        length = line.mid(15).trimmed().toLongLong();
                    }
                }
                if (a.status == 100) {
                    m_buffer.remove(0, end + 4);
                    continue;
                }
                if (m_buffer.size() >= end + 4 + length) {
                    a.body = m_buffer.mid(end + 4, length);
                    m_buffer.remove(0, end + 4 + length);
                    return a;
                }
            }
            if (!m_socket.waitForReadyRead(timeoutMs)) {
                return {};
            }
            m_buffer += m_socket.readAll();
        }
    }

    // A request as bytes: the publishable key, a bearer token, and a body when one is given.
    static QByteArray request(const QByteArray& method, const QByteArray& target,
        const QByteArray& apiKey, const QByteArray& token, const QByteArray& body = {},
        const QByteArray& extraHeaders = {})
    {
        QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!apiKey.isEmpty()) {
            out += "apikey: " + apiKey + "\r\nAuthorization: Bearer "
                + (token.isEmpty() ? apiKey : token) + "\r\n";
        }
        if (!body.isEmpty()) {
            out += "Content-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n";
        }
        return out + extraHeaders + "\r\n" + body;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

} // namespace velmora::test
