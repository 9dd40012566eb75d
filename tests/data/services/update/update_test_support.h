/*
 * Gives the update tests a scripted HTTP server, builders for signed feed files, and helpers that
 * turn asynchronous tasks into plain results. A channel is made in a fixed order: the manifest
 * takes its digest and size from the release list, is turned into bytes once, is signed as exactly
 * those bytes, and is then published on the server. The client is given a trust that holds the
 * matching public key. Server and tasks make progress only while the event loop runs, so a test
 * has to pump it before it looks at a result.
 */
#pragma once

#include "core/crypto/sha256.h"
#include "core/json.h"
#include "data/services/update/update_failure.h"
#include "data/services/update/update_feed.h"
#include "data/services/update/update_trust.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::testing {

// A feed server on 127.0.0.1 for the update tests: each path has an answer that may be chunked,
// streamed slowly, declare a false length or none, or redirect. Counts the requests per path.
class UpdateFeedServer {
public:
    struct Answer {
        Answer(int status_ = 200, QByteArray body_ = {}, qint64 declared = -1)
            : status(status_)
            , body(std::move(body_))
            , declaredLength(declared)
        {
        }
        int status = 200;
        QByteArray body;
        // -1: the true length; -2: no Content-Length (the connection closes after the body).
        qint64 declaredLength = -1;
        bool chunked = false;
        // Body pieces of this size, `pieceDelayMs` apart (0: all at once).
        int pieceSize = 0;
        int pieceDelayMs = 0;
        // Complete header lines, each with its own CRLF; they go into the head unchanged.
        QByteArray extraHeaders;
    };

    UpdateFeedServer()
    {
        // With no port given the system picks a free one, so several servers can run at once. The
        // address must be taken from url().
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // One buffer per connection, because a request head may arrive in several reads;
                // nothing is served before its blank line is there.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    buffer->remove(0, end + 4);
                    // For "GET /linux/manifest.json HTTP/1.1" the first space is at 3, so start is
                    // 4; the next space is at 24, which gives the 20 characters of the target.
                    const qsizetype start = head.indexOf(' ') + 1;
                    const QByteArray target = head.mid(start, head.indexOf(' ', start) - start);
                    serve(socket, QString::fromLatin1(target));
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path = {}) const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()) + path;
    }
    void set(const QString& path, Answer answer) { m_answers[path] = std::move(answer); }
    void remove(const QString& path) { m_answers.remove(path); }
    // A path that was never asked for counts as 0 and is not added to the map.
    int requests(const QString& path) const { return m_requests.value(path); }
    int totalRequests() const
    {
        int total = 0;
        for (int count : m_requests)
            total += count;
        return total;
    }
    QStringList requested() const { return m_log; }

private:
    void serve(QTcpSocket* socket, const QString& target)
    {
        // Answers are stored without a leading slash, as in "linux/manifest.json".
        const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : target;
        m_requests[path] += 1;
        m_log.append(path);
        // Works on a copy, so a later set() does not alter an answer already on its way.
        Answer answer = m_answers.value(path, Answer(404, "missing"));
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        // Chunked takes precedence over any declared length. With -2 no branch applies, and the
        // head says nothing about where the body ends.
        if (answer.chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (answer.declaredLength == -1)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        else if (answer.declaredLength >= 0)
            head += "Content-Length: " + QByteArray::number(answer.declaredLength) + "\r\n";
        head += "Connection: close\r\n" + answer.extraHeaders + "\r\n";
        socket->write(head);
        std::vector<QByteArray> pieces;
        // At least 1, so that the loop below always advances; an empty body then simply gives no
        // pieces.
        const int size = answer.pieceSize > 0 ? answer.pieceSize
                                              : int(std::max<qsizetype>(1, answer.body.size()));
        for (qsizetype at = 0; at < answer.body.size(); at += size)
            pieces.push_back(answer.body.mid(at, size));
        if (answer.chunked) {
            // A chunk is its length in hex, a line end, the data and another line end, so 16 bytes
            // are announced as "10". The chunk of length 0 added afterwards ends the body.
            for (QByteArray& piece : pieces)
                piece = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            pieces.push_back("0\r\n\r\n");
        }
        // Closes only where the client may not find the end by itself: ten bytes declared as 1025
        // would leave it waiting, and with -2 there is no length at all.
        const bool closeAfter = !answer.chunked && answer.declaredLength != -1;
        // Turns null when the socket is deleted, so a delayed piece is not written to a connection
        // that has gone.
        QPointer<QTcpSocket> guard(socket);
        auto send = std::make_shared<std::function<void(std::size_t)>>();
        // The function needs itself for the next piece. Holding itself by a shared pointer would
        // be a cycle that is never freed, so it captures a weak one.
        std::weak_ptr<std::function<void(std::size_t)>> weak = send;
        *send = [guard, pieces, delay = answer.pieceDelayMs, closeAfter, weak](std::size_t i) {
            if (!guard)
                return;
            if (i >= pieces.size()) {
                guard->flush();
                if (closeAfter)
                    guard->disconnectFromHost();
                return;
            }
            guard->write(pieces[i]);
            guard->flush();
            // Without a delay the pieces are sent by direct recursion, one call deeper for each
            // piece.
            if (delay <= 0) {
                if (auto next = weak.lock())
                    (*next)(i + 1);
                return;
            }
            auto keep = weak.lock();
            // The timer holds the function until it fires. With the socket as its context, it is
            // dropped if the socket is deleted first.
            QTimer::singleShot(delay, guard, [keep, i] { (*keep)(i + 1); });
        };
        // Keeps the function alive for as long as the server exists; the list grows by one with
        // each request.
        m_keep.push_back(send);
        (*send)(0);
    }

    QTcpServer m_server;
    QMap<QString, Answer> m_answers;
    QMap<QString, int> m_requests;
    QStringList m_log;
    std::vector<std::shared_ptr<std::function<void(std::size_t)>>> m_keep;
};

// What a failed task reports: the update failure's own text, or any other error's message.
inline QString failureText(const std::exception_ptr& error)
{
    try {
        // Needs a non-null error. The update failure is caught first so that its own text is used,
        // and an exception of neither kind passes on to the caller.
        std::rethrow_exception(error);
    } catch (const UpdateFailure& failure) {
        return failure.toString();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    }
}

// Runs the event loop until `task` is ready (at most `limitMs`).
template<typename TaskType> bool pumpUntil(const TaskType& task, int limitMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    // Each round handles events for at most 10 ms and then looks at the task and the clock again.
    // The return value is false if time ran out.
    while (!task.isReady() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return task.isReady();
}

// A signed channel: the three feed files for `assets`, signed with `pair` under `keyId`.
struct SignedChannel {
    // Base64 text, not raw bytes, made over exactly the manifest bytes stored beside it.
    QByteArray signature;
    QByteArray manifest;
    QByteArray releases;
};

// The defaults make a manifest that the feed client accepts for a matching channel and key. The
// fixed time lets the replay tests compare against a known instant.
inline Json manifestJson(const QString& channel, const QByteArray& releases, const QString& keyId,
    const QString& generatedAt = QStringLiteral("2026-12-01T10:00:00Z"),
    const QString& minimum = QStringLiteral("0.1.0"))
{
    Json manifest = Json::object();
    manifest["schema"] = 1;
    manifest["channel"] = toJson(channel);
    manifest["packId"] = "Velmora";
    manifest["generatedAt"] = toJson(generatedAt);
    manifest["keyId"] = toJson(keyId);
    manifest["latestVersion"] = "2.0.0";
    manifest["minimumSupportedVersion"] = toJson(minimum);
    // Digest and size are tied to these release bytes; publishing other bytes with this manifest
    // is how a test provokes a mismatch.
    manifest["feedSha256"] = toJson(sha256Hex(releases));
    manifest["feedSize"] = releases.size();
    manifest["signingState"] = "signed";
    return manifest;
}

inline SignedChannel signChannel(
    const Ed25519KeyPair& pair, const QByteArray& manifest, const QByteArray& releases)
{
    // Signs the bytes as given, so the caller must not serialise the manifest again afterwards.
    // The newline after the base64 text is part of the served file.
    return { signEd25519(pair.privateKey, manifest).toBase64() + "\n", manifest, releases };
}

inline QByteArray bytesOf(const Json& json)
{
    return QByteArray::fromStdString(dumpJson(json));
}

inline void publish(
    UpdateFeedServer& server, const QString& channel, const SignedChannel& signedChannel)
{
    server.set(channel + QStringLiteral("/manifest.json.sig"), { 200, signedChannel.signature });
    server.set(channel + QStringLiteral("/manifest.json"), { 200, signedChannel.manifest });
    // The channel occurs twice in this path, as in "linux/releases.linux.json".
    server.set(channel + QStringLiteral("/releases.") + channel + QStringLiteral(".json"),
        { 200, signedChannel.releases });
}

inline UpdateTrust trustOf(const QString& keyId, const Ed25519KeyPair& pair)
{
    OrderedMap<QString, QString> keys;
    keys.set(keyId, QString::fromLatin1(pair.publicKey.toBase64()));
    return UpdateTrust(std::move(keys));
}

// A package: "Velmora.nuspec" naming `version` and the application's files under "lib/app/".
QByteArray makePackage(const QString& version, const QMap<QString, QByteArray>& files,
    const QStringList& removed = {}, bool delta = false);
// Any ZIP of the given entries (names as given; a mode of 0120777 makes a link entry).
QByteArray makeZip(const std::vector<std::tuple<QString, QByteArray, unsigned>>& entries);
// Every entry name and its bytes of a ZIP file.
QMap<QString, QByteArray> zipEntries(const QString& path);

// Digest and size are taken from the bytes, so the asset describes them correctly; version, type
// and name are used as passed.
inline UpdateAsset assetOf(
    const QString& version, UpdateAssetType type, const QString& fileName, const QByteArray& bytes)
{
    UpdateAsset asset;
    asset.packageId = QStringLiteral("Velmora");
    asset.version = version;
    asset.type = type;
    asset.fileName = fileName;
    asset.sha256 = sha256Hex(bytes);
    asset.size = bytes.size();
    return asset;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // False if the file cannot be opened or is written only in part. The parent folder must
    // already exist.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace velmora::testing
