#include "platform/fprintd_local_authentication.h"

#include "fake_fprintd.h"
#include "private_session_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaObject>
#include <QObject>

#include <gtest/gtest.h>

#include <optional>

namespace velmora {
using velmora::testing::FakeDevice;
using velmora::testing::FakeManager;

namespace {

template<typename T> bool pump(const Task<T>& task)
{
    return velmora::testing::pumpUntil([&task] { return task.isReady(); });
}

// A private message bus with a scripted daemon on it.
class FprintdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.start());
        daemon.emplace(bus.connect(QStringLiteral("fake-fprintd")));
        ASSERT_TRUE(daemon->isConnected());
    }
    void TearDown() override
    {
        daemon.reset();
        bus.stop();
    }
    void serve()
    {
        ASSERT_TRUE(daemon->registerObject(
            "/net/reactivated/Fprint/Manager", &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(daemon->registerObject("/net/reactivated/Fprint/Device/0", &device,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(daemon->registerService(QStringLiteral("net.reactivated.Fprint")));
    }
    FprintdLocalAuthentication client()
    {
        return FprintdLocalAuthentication(bus.connect(QStringLiteral("fprintd-client")));
    }
    template<typename T> T value(Task<T> task)
    {
        EXPECT_TRUE(pump(task));
        return task.result();
    }
    QString errorCode(Task<bool> task)
    {
        EXPECT_TRUE(pump(task));
        try {
            task.result();
        } catch (const LocalAuthError& e) {
            return e.code();
        }
        return QStringLiteral("no error");
    }

    velmora::testing::PrivateSessionBus bus;
    std::optional<QDBusConnection> daemon;
    FakeManager manager;
    FakeDevice device;
};

TEST_F(FprintdTest, WithoutTheDaemonNothingIsAvailable)
{
    FprintdLocalAuthentication facade = client();
    EXPECT_FALSE(value(facade.isDeviceSupported()));
    EXPECT_FALSE(value(facade.canCheckBiometrics()));
    EXPECT_TRUE(value(facade.getAvailableBiometrics()).empty());
    EXPECT_EQ(errorCode(facade.authenticate("r", {})), "notAvailable");

    FprintdLocalAuthentication noBus(QDBusConnection(QStringLiteral("never-connected")));
    EXPECT_FALSE(value(noBus.isDeviceSupported()));
    EXPECT_EQ(errorCode(noBus.authenticate("r", {})), "notAvailable");
}

TEST_F(FprintdTest, TheReadersAnswersBecomeTheChecksAnswers)
{
    serve();
    FprintdLocalAuthentication facade = client();
    EXPECT_TRUE(value(facade.isDeviceSupported()));
    EXPECT_TRUE(value(facade.canCheckBiometrics()));
    EXPECT_EQ(value(facade.getAvailableBiometrics()), std::vector<QString> { "fingerprint" });
    EXPECT_TRUE(value(facade.authenticate("r", {})));
    EXPECT_FALSE(device.claimed) << "released after the check";

    device.verdict = QStringLiteral("verify-no-match");
    EXPECT_FALSE(value(facade.authenticate("r", {}))) << "a refused finger is no error";
    device.verdict = QStringLiteral("verify-disconnected");
    EXPECT_EQ(errorCode(facade.authenticate("r", {})), "notAvailable");
    EXPECT_FALSE(device.claimed);

    device.claimError = QStringLiteral("AlreadyInUse");
    EXPECT_EQ(errorCode(facade.authenticate("r", {})), "notAvailable") << "busy reader";
    device.claimError = QStringLiteral("PermissionDenied");
    EXPECT_EQ(errorCode(facade.authenticate("r", {})), "PermissionDenied");
    device.claimError.clear();

    device.enrolled.clear();
    EXPECT_TRUE(value(facade.getAvailableBiometrics()).empty());
    EXPECT_EQ(errorCode(facade.authenticate("r", {})), "notEnrolled");

    manager.hasDevice = false;
    EXPECT_TRUE(value(facade.isDeviceSupported())) << "the daemon runs";
    EXPECT_FALSE(value(facade.canCheckBiometrics())) << "but has no reader";
}

} // namespace

} // namespace velmora
