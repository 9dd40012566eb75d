#include "platform/fprintd_local_authentication.h"

#include "core/platform/user_presence_prompt.h"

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

// What the window shows while the reader waits, recorded.
class RecordedPrompt final : public UserPresencePrompt {
public:
    void open(const QString& reason, std::function<void()> cancel) override
    {
        reasons.push_back(reason);
        dismiss = std::move(cancel);
        shown = true;
    }
    void close() override { shown = false; }

    std::vector<QString> reasons;
    std::function<void()> dismiss;
    bool shown = false;
};

// The daemon draws nothing: the reason shows while the reader waits, and its cancel stops the
// check, which answers false (a dismissed prompt is no error) and frees the reader.
TEST_F(FprintdTest, ThePromptShowsTheReasonAndItsCancelStopsTheCheck)
{
    serve();
    const auto prompt = std::make_shared<RecordedPrompt>();
    UserPresencePrompt::setInstance(prompt);
    FprintdLocalAuthentication facade = client();
    EXPECT_TRUE(value(facade.authenticate(QStringLiteral("Unlock your strategies"), {})));
    EXPECT_EQ(prompt->reasons, std::vector<QString> { "Unlock your strategies" });
    EXPECT_FALSE(prompt->shown) << "closed with the verdict";

    device.answers = false;
    Task<bool> waiting = facade.authenticate(QStringLiteral("Unlock your strategies"), {});
    ASSERT_TRUE(velmora::testing::pumpUntil([&] { return prompt->shown; }));
    EXPECT_TRUE(device.claimed);
    const int stopsBefore = device.stops;
    prompt->dismiss();
    EXPECT_FALSE(value(std::move(waiting)));
    EXPECT_FALSE(prompt->shown);
    EXPECT_FALSE(device.claimed) << "the reader is free again";
    EXPECT_EQ(device.stops, stopsBefore + 1);
    UserPresencePrompt::setInstance(nullptr);
}

} // namespace

} // namespace velmora
