#include "platform/dbus_notifications.h"

#include "fake_notification_server.h"

#include "core/async/microtask_queue.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

template<typename F> bool pump(F done, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        drainMicrotasks();
    }
    return done();
}

} // namespace

// A private session bus (ended by its process id) with the fake server on its own connection.
class DbusNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        m_daemon.start(daemon,
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        ASSERT_TRUE(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
        m_server = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("notifications-server")));
        ASSERT_TRUE(m_server->isConnected());
        ASSERT_TRUE(m_server->registerObject(QStringLiteral("/org/freedesktop/Notifications"),
            &m_fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_server->registerService(QStringLiteral("org.freedesktop.Notifications")));
        m_client = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_address, QStringLiteral("notifications-client")));
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        m_client.reset();
        m_server.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("notifications-server"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    void emitSignal(const char* name, const QVariantList& arguments)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                QStringLiteral("org.freedesktop.Notifications"), QString::fromLatin1(name));
        signal.setArguments(arguments);
        ASSERT_TRUE(m_server->send(signal));
    }
    template<typename T> T awaitTask(const Task<T>& task)
    {
        EXPECT_TRUE(pump([&] { return task.isReady(); }));
        return task.result();
    }

    QProcess m_daemon;
    QString m_address;
    FakeNotificationServer m_fake;
    std::unique_ptr<QDBusConnection> m_server;
    std::unique_ptr<QDBusConnection> m_client;
};

TEST_F(DbusNotifications, EachNotificationGetsItsOwnIdAndAnOpenedOneHandsBackItsPayload)
{
    DbusNotificationFacility facility(*m_client);
    QStringList opened;
    facility.onOpened([&opened](const QString& payload) { opened.append(payload); });
    awaitTask(facility.initialize());

    const uint32_t first = awaitTask(facility.show(QStringLiteral("Plan published"),
        QStringLiteral("Tuesday"), QStringLiteral(R"({"a":"1"})")));
    const uint32_t second = awaitTask(
        facility.show(QStringLiteral("Play shared"), QString(), QStringLiteral(R"({"b":"2"})")));
    EXPECT_NE(first, second);
    ASSERT_EQ(m_fake.shown.size(), 2u);
    EXPECT_EQ(m_fake.shown[0].app, QStringLiteral("Velmora"));
    EXPECT_EQ(m_fake.shown[0].summary, QStringLiteral("Plan published"));
    EXPECT_EQ(m_fake.shown[0].body, QStringLiteral("Tuesday"));
    EXPECT_EQ(m_fake.shown[0].replaces, 0u) << "never replaces an earlier one";
    EXPECT_EQ(m_fake.shown[0].actions.value(0), QStringLiteral("default"));
    EXPECT_EQ(facility.shown().size(), 2);

    // Another action, or an id the client never showed, opens nothing.
    emitSignal("ActionInvoked", { QVariant::fromValue(uint(first)), QStringLiteral("other") });
    emitSignal("ActionInvoked", { QVariant::fromValue(uint(7)), QStringLiteral("default") });
    emitSignal("ActionInvoked", { QVariant::fromValue(uint(second)), QStringLiteral("default") });
    ASSERT_TRUE(pump([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList { QStringLiteral(R"({"b":"2"})") });

    // A closed notification is forgotten: opening it later does nothing.
    emitSignal(
        "NotificationClosed", { QVariant::fromValue(uint(first)), QVariant::fromValue(uint(2)) });
    ASSERT_TRUE(pump([&] { return facility.shown().isEmpty(); }));
    emitSignal("ActionInvoked", { QVariant::fromValue(uint(first)), QStringLiteral("default") });
    pump([] { return false; }, 300);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(DbusNotifications, ABusWithoutTheServerFailsTheShowing)
{
    m_server->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    DbusNotificationFacility facility(*m_client);
    awaitTask(facility.initialize());
    const Task<uint32_t> shown
        = facility.show(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("{}"));
    ASSERT_TRUE(pump([&] { return shown.isReady(); }));
    EXPECT_THROW(shown.result(), std::exception);
    EXPECT_TRUE(facility.shown().isEmpty());
}
