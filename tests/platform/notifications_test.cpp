/*
 * Checks desktop notifications over a real but private D-Bus session bus. The client side shows
 * notifications through one connection; a fake server on another records them and sends back the
 * signals a desktop would send on a click or a close. Signals arrive only while the event loop
 * runs, so a test sends them and then pumps until their effect can be seen. The bus has to be up
 * before either connection is made, and the connections are dropped before it stops.
 */
#include "platform/dbus_notifications.h"

#include "fake_notification_server.h"
#include "private_session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace velmora {

using velmora::testing::PrivateSessionBus;
using velmora::testing::pumpUntil;

// A private session bus (ended by its process id) with the fake server on its own connection.
class DbusNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateSessionBus::daemonInstalled())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(m_bus.start());
        m_server = std::make_unique<QDBusConnection>(
            m_bus.connect(QStringLiteral("notifications-server")));
        ASSERT_TRUE(m_server->isConnected());
        // The object is exported before the name is claimed, so whoever finds the name also finds
        // something that answers.
        ASSERT_TRUE(m_server->registerObject(QStringLiteral("/org/freedesktop/Notifications"),
            &m_fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_server->registerService(QStringLiteral("org.freedesktop.Notifications")));
        m_client = std::make_unique<QDBusConnection>(
            m_bus.connect(QStringLiteral("notifications-client")));
        ASSERT_TRUE(m_client->isConnected());
    }
    void TearDown() override
    {
        // This also runs after a skipped SetUp, when both pointers are still null and the resets
        // do nothing.
        m_client.reset();
        m_server.reset();
        m_bus.stop();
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
        // A non-fatal check, since this function returns a value and ASSERT_TRUE needs a void one.
        EXPECT_TRUE(pumpUntil([&] { return task.isReady(); }));
        return task.result();
    }

    PrivateSessionBus m_bus;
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
    // Fatal, because the lines below index into the list.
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
    // The one valid signal goes last. Signals from one connection arrive in order, so once its
    // payload is in, the two before it have been handled and opened nothing.
    emitSignal("ActionInvoked", { QVariant::fromValue(uint(second)), QStringLiteral("default") });
    ASSERT_TRUE(pumpUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList { QStringLiteral(R"({"b":"2"})") });

    // A closed notification is forgotten: opening it later does nothing.
    emitSignal(
        "NotificationClosed", { QVariant::fromValue(uint(first)), QVariant::fromValue(uint(2)) });
    // Two were shown and only the first was closed, so an empty list also shows that opening the
    // second had already removed it.
    ASSERT_TRUE(pumpUntil([&] { return facility.shown().isEmpty(); }));
    emitSignal("ActionInvoked", { QVariant::fromValue(uint(first)), QStringLiteral("default") });
    // The condition is never true, so this pumps for the full time and gives a wrongly handled
    // signal the chance to arrive before the count is checked.
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(DbusNotifications, ABusWithoutTheServerFailsTheShowing)
{
    // Only the name goes away; the bus and both connections stay up, so the call fails for want of
    // a receiver and not of a bus.
    m_server->unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    DbusNotificationFacility facility(*m_client);
    awaitTask(facility.initialize());
    // The task is kept rather than passed to awaitTask, which would throw before the expectation
    // could catch the error.
    const Task<uint32_t> shown
        = facility.show(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("{}"));
    ASSERT_TRUE(pumpUntil([&] { return shown.isReady(); }));
    EXPECT_THROW(shown.result(), std::exception);
    // A showing that failed must leave no entry behind, as no signal would ever come to remove it.
    EXPECT_TRUE(facility.shown().isEmpty());
}

} // namespace velmora
