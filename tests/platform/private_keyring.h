#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>

namespace velmora::testing {

// A Secret Service of the test process's own: a `dbus-daemon --session` and a
// `gnome-keyring-daemon` on it whose login keyring is unlocked with a test password, in a
// temporary home. The process's session bus is pointed at it, once, before anything asks for a
// keyring (the bus connection is kept for the life of the process), so one keyring serves the
// whole test executable. The daemons end with the test process.
class PrivateKeyring {
public:
    static constexpr const char* password = "velmora-test-keyring";

    static bool installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
    }

    // The one keyring of this process, started at the first call; null when it could not start.
    static PrivateKeyring* shared()
    {
        static PrivateKeyring* keyring = [] {
            auto* started = new PrivateKeyring();
            if (!started->start()) {
                delete started;
                return static_cast<PrivateKeyring*>(nullptr);
            }
            return started;
        }();
        return keyring;
    }

    // Locks the login keyring, as a screen lock or the user does.
    bool lock()
    {
        QProcess call;
        call.setProcessEnvironment(environment());
        call.start(QStringLiteral("dbus-send"),
            { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.secrets"),
                QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login") });
        return call.waitForFinished(10000) && call.exitCode() == 0;
    }

    // Unlocks the login keyring with its password, as the login screen does; through the
    // daemon's own unlock call, so that the clients' sessions stay valid.
    bool unlock()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("unlock"));
        const QString service = QStringLiteral("org.freedesktop.secrets");
        QDBusMessage open
            = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
        open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const QDBusMessage opened = bus.call(open, QDBus::Block, 10000);
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
            return false;
        const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
        QDBusMessage unlock
            = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                QStringLiteral("UnlockWithMasterPassword"));
        QDBusArgument secret;
        secret.beginStructure();
        secret << session << QByteArray() << QByteArray(password) << QStringLiteral("text/plain");
        secret.endStructure();
        unlock << QVariant::fromValue(
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login")))
               << QVariant::fromValue(secret);
        const QDBusMessage done = bus.call(unlock, QDBus::Block, 10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("unlock"));
        return done.type() == QDBusMessage::ReplyMessage;
    }

private:
    PrivateKeyring() = default;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.remove(QStringLiteral("DISPLAY"));
        return env;
    }

    // Ends the child with the test process, whatever way the test process ends.
    static void endWithParent(QProcess& process)
    {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }

    bool start()
    {
        if (!installed() || !m_home.isValid())
            return false;
        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_home.path() + QStringLiteral("/run"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        endWithParent(m_bus);
        m_bus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        if (!m_bus.waitForStarted(10000) || !m_bus.waitForReadyRead(10000))
            return false;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty())
            return false;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
        return startKeyring();
    }

    // The daemon forks away once its login keyring is unlocked, and ends when the bus does.
    bool startKeyring()
    {
        QProcess daemon;
        daemon.setProcessEnvironment(environment());
        daemon.start(QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")),
            { QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                QStringLiteral("--daemonize") });
        if (!daemon.waitForStarted(10000))
            return false;
        daemon.write(password);
        daemon.closeWriteChannel();
        if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0)
            return false;
        for (int i = 0; i < 200; ++i) {
            QProcess ask;
            ask.setProcessEnvironment(environment());
            ask.start(QStringLiteral("dbus-send"),
                { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                    QStringLiteral("string:org.freedesktop.secrets") });
            if (ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("true"))
                return true;
        }
        return false;
    }

    QTemporaryDir m_home;
    QProcess m_bus;
    QString m_address;
};

} // namespace velmora::testing
