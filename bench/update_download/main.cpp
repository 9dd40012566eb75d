// The package download against its floor: a 64 MiB package served by an HTTP server on
// 127.0.0.1 in this process (on a thread of its own).
//   measured: UpdateDownloader::download of the asset (size, SHA-256) into a packages folder
//             emptied before each round, to the returned path.
//   floor:    a QNetworkAccessManager GET of the same address written chunk by chunk to a file,
//             OpenSSL SHA-256 over the chunks, then the rename.
// Measured and floor alternate five times; prints the medians and
// "ratio update_download_vs_bare_get x" (target at most 1.15).

#include "../support/median_time.h"

#include "core/crypto/sha256.h"
#include "data/services/update/update_downloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

using namespace velmora;

namespace {

// Serves `body` to every GET, 256 KiB at a time as the socket drains.
class PackageServer final : public QObject {
public:
    explicit PackageServer(QByteArray body)
        : m_body(std::move(body))
    {
    }
    quint16 start()
    {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->serverPort();
    }

private:
    void serve(QTcpSocket* socket)
    {
        auto sent = std::make_shared<qint64>(-1);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, sent] {
            socket->readAll();
            if (*sent >= 0)
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size())
                + "\r\nConnection: keep-alive\r\n\r\n");
            *sent = 0;
            pump(socket, sent);
        });
        connect(socket, &QTcpSocket::bytesWritten, socket,
            [this, socket, sent] { pump(socket, sent); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
    void pump(QTcpSocket* socket, const std::shared_ptr<qint64>& sent)
    {
        while (*sent >= 0 && *sent < m_body.size() && socket->bytesToWrite() < (1 << 20)) {
            const qint64 piece = std::min<qint64>(256 * 1024, m_body.size() - *sent);
            socket->write(m_body.constData() + *sent, piece);
            *sent += piece;
        }
        if (*sent >= m_body.size())
            *sent = -1;
    }
    QByteArray m_body;
    QTcpServer* m_server = nullptr;
};

template<typename T> T wait(Task<T> task)
{
    if (!task.isReady()) {
        QEventLoop loop;
        task.then([&loop](const Task<T>&) { loop.quit(); });
        loop.exec();
    }
    return task.result();
}

QString bareGet(QNetworkAccessManager& network, const QUrl& url, const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("Velmora-2.0.0-full.nupkg"));
    const QString partial = target + QStringLiteral(".partial");
    QFile file(partial);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    EVP_DigestInit_ex(digest, EVP_sha256(), nullptr);
    QNetworkRequest request(url);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &file, digest] {
        const QByteArray chunk = reply->readAll();
        file.write(chunk);
        EVP_DigestUpdate(digest, chunk.constData(), static_cast<size_t>(chunk.size()));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray rest = reply->readAll();
    file.write(rest);
    EVP_DigestUpdate(digest, rest.constData(), static_cast<size_t>(rest.size()));
    unsigned char out[32];
    unsigned length = 0;
    EVP_DigestFinal_ex(digest, out, &length);
    EVP_MD_CTX_free(digest);
    reply->deleteLater();
    file.close();
    QFile::rename(partial, target);
    return target;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    QByteArray body(quick ? (4 << 20) : (64 << 20), Qt::Uninitialized);
    QRandomGenerator random(11);
    random.fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);

    QThread serverThread;
    auto* server = new PackageServer(body);
    server->moveToThread(&serverThread);
    serverThread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        server, [server, &port] { port = server->start(); }, Qt::BlockingQueuedConnection);
    const QUrl channel(QStringLiteral("http://127.0.0.1:%1/linux/").arg(port));

    UpdateAsset asset;
    asset.packageId = QStringLiteral("Velmora");
    asset.version = QStringLiteral("2.0.0");
    asset.fileName = QStringLiteral("Velmora-2.0.0-full.nupkg");
    asset.sha256 = sha256Hex(body);
    asset.size = body.size();

    QTemporaryDir dir;
    const QString packages = dir.filePath(QStringLiteral("packages"));
    UpdateDownloader downloader;
    QNetworkAccessManager network;
    std::vector<double> measured;
    std::vector<double> floor;
    for (int round = 0; round < 5; ++round) {
        QDir(packages).removeRecursively();
        QDir().mkpath(packages);
        measured.push_back(bench::milliseconds([&] {
            wait(downloader.download(
                asset, channel, [](double) {}, packages));
        }));
        QDir(packages).removeRecursively();
        QDir().mkpath(packages);
        floor.push_back(bench::milliseconds(
            [&] { bareGet(network, channel.resolved(QUrl(asset.fileName)), packages); }));
    }
    const double m = bench::median(measured);
    const double f = bench::median(floor);
    std::printf(
        "ms update_download %.2f\nms bare_get %.2f\nratio update_download_vs_bare_get %.3f\n", m, f,
        m / f);
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
