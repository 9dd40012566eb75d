#include "platform/local_single_instance.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWindow>

#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {
bool samePeerUser(const QLocalSocket& socket)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}
} // namespace

LocalSingleInstance::LocalSingleInstance(QString runtimeFolder, QObject* parent)
    : QObject(parent)
    , m_runtimeFolder(std::move(runtimeFolder))
{
}

LocalSingleInstance::~LocalSingleInstance() = default;

bool LocalSingleInstance::connectToInstance()
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(m_path);
    if (!socket->waitForConnected(1000))
        return false;
    m_client = std::move(socket);
    return true;
}

SingleInstance::Claim LocalSingleInstance::claim(const QString& name)
{
    const QString folder
        = m_runtimeFolder.isEmpty() ? qEnvironmentVariable("XDG_RUNTIME_DIR") : m_runtimeFolder;
    if (folder.isEmpty() || !QDir(folder).exists())
        return Claim::unavailable;
    m_path = QDir(folder).filePath(name);
    if (connectToInstance())
        return Claim::secondary;
    // Nobody answers: whatever lies at the path is a leftover of an instance that is gone.
    QLocalServer::removeServer(m_path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        m_server.reset();
        // Another start took the name between our connect and our listen.
        if (connectToInstance())
            return Claim::secondary;
        // The platform cannot hold the name here (an overlong path, a folder it may not write):
        // start-up goes on as the only instance rather than ending unseen.
        return Claim::unavailable;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &LocalSingleInstance::accept);
    return Claim::primary;
}

bool LocalSingleInstance::send(const QByteArray& message)
{
    if (!m_client || message.size() > kMaxMessageBytes)
        return false;
    if (m_client->write(message) != message.size())
        return false;
    if (!m_client->waitForBytesWritten(2000) && m_client->bytesToWrite() > 0)
        return false;
    m_client->disconnectFromServer();
    if (m_client->state() != QLocalSocket::UnconnectedState)
        m_client->waitForDisconnected(2000);
    return true;
}

void LocalSingleInstance::onMessage(std::function<void(const QByteArray&)> handler)
{
    m_handler = std::move(handler);
}

void LocalSingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!samePeerUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto buffer = std::make_shared<QByteArray>();
        auto dropped = std::make_shared<bool>(false);
        const TimerHandle silence
            = Scheduler::current().singleShot(kSilenceLimit, [socket, dropped] {
                  *dropped = true;
                  socket->abort();
              });
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer, dropped] {
            buffer->append(socket->readAll());
            if (buffer->size() > kMaxMessageBytes) {
                *dropped = true;
                buffer->clear();
                socket->abort();
            }
        });
        connect(
            socket, &QLocalSocket::disconnected, this, [this, socket, buffer, dropped, silence] {
                silence.cancel();
                if (!*dropped) {
                    buffer->append(socket->readAll());
                    if (buffer->size() <= kMaxMessageBytes && m_handler)
                        m_handler(*buffer);
                }
                socket->deleteLater();
            });
        if (socket->bytesAvailable() > 0)
            Q_EMIT socket->readyRead();
    }
}

void LocalSingleInstance::raiseWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        if (window->windowState() & Qt::WindowMinimized)
            window->showNormal();
        window->raise();
        window->requestActivate();
    }
}

} // namespace velmora
