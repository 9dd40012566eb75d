// Two devices of one account: the trusted one shows a QR code, the new one (signed in, its keys
// locked after a restart) reads it and asks; the trusted one approves with the password and the
// new one opens the account's plays. A second request is rejected.
#include "app_walk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>

namespace velmora::testing {
namespace {

class DeviceWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }
    // What the trusted device's QR code says, read from its shot as a camera would.
    static Json scannedCode(const QString& shotFile)
    {
        QProcess zbar;
        zbar.start(
            QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), shotFile });
        if (!zbar.waitForFinished(30000))
            return Json();
        return Json::parse(zbar.readAllStandardOutput().trimmed().toStdString(), nullptr, false);
    }
    // The new device's waiting page for the code's request, as the scanner screen would open it.
    static QString waitingFor(const Json& code)
    {
        const QString expires = QDateTime::fromMSecsSinceEpoch(code.value("e", qint64(0)), Qt::UTC)
                                    .toString(Qt::ISODateWithMs);
        const Json extra { { "tempPublicKey", code.value("k", "") },
            { "expiresAt", expires.toStdString() } };
        return QStringLiteral("push /devices/waiting/%1 %2")
            .arg(QString::fromStdString(code.value("r", "")), QString::fromStdString(extra.dump()));
    }
    // A's QR page and the code on it.
    Json showCode()
    {
        if (!send(QStringLiteral("push /devices/authorize")).startsWith(QStringLiteral("ok")))
            return Json();
        if (!waitFor(QStringLiteral("Scan this QR code with your new device"), 40))
            return Json();
        EXPECT_TRUE(waitFor(QStringLiteral("04:59"), 3)) << "the five minutes count down";
        return scannedCode(app().shot(QStringLiteral("device-walk-qr")));
    }
};

TEST_F(DeviceWalk, TheTrustedDeviceHandsTheKeysToANewOne)
{
    if (QProcess::execute(QStringLiteral("zbarimg"), { QStringLiteral("--version") }) != 0)
        GTEST_SKIP() << "zbarimg (zbar-tools) reads the QR code";
    const QString email
        = QStringLiteral("dee.devices%1@club.org").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("lantern harbor quietly 42");

    // A: a new account with a play of its own.
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Dee Devices"), email, password));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    // The copy goes up with the next sync; the settings page's "Sync" runs it now.
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /settings"), QStringLiteral("wait Sync Now 30"),
            QStringLiteral("click Sync") }));
    {
        QElapsedTimer clock;
        clock.start();
        Json rows;
        while (clock.elapsed() < kBackendSeconds * 1000) {
            rows = readAs(email, password, QStringLiteral("/rest/v1/strategies?select=id"));
            if (rows.is_array() && !rows.empty())
                break;
            app().settle(1);
        }
        ASSERT_TRUE(rows.is_array() && rows.size() == 1)
            << "A's play is on the server: " << rows.dump();
    }

    // B: the same account signed in from its settings page, restarted with its keys locked.
    std::unique_ptr<WalkedApp> other = secondApp(firstScreenText());
    ASSERT_TRUE(walkAsNewCoach(*other, QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("click Profile"), QStringLiteral("wait Sign In 20"),
            QStringLiteral("click Sign In") }));
    ASSERT_TRUE(signInOnTab(*other, email, password, false));
    other->stop();
    QString error;
    ASSERT_TRUE(other->start(QStringLiteral("Profile"), &error, 60)) << error.toStdString();
    ASSERT_TRUE(walkLines(
        *other, { QStringLiteral("click Profile"), QStringLiteral("wait Unlock to Sync 30") }));
    other->shot(QStringLiteral("device-walk-locked"));
    // Its QR way shows the notice of a desktop without a camera, and goes back.
    ASSERT_TRUE(walkLines(*other,
        { QStringLiteral("click Authorize via QR Code"),
            QStringLiteral("wait Camera-based QR scanning is not supported on Linux. 20") }));
    EXPECT_TRUE(walkToLocation(*other, QStringLiteral("/devices/scan")));
    other->shot(QStringLiteral("device-walk-scan-notice"));
    ASSERT_TRUE(walkLines(
        *other, { QStringLiteral("click Go Back"), QStringLiteral("wait Unlock to Sync 20") }));
    EXPECT_TRUE(walkToLocation(*other, QStringLiteral("/settings")));

    // A shows the code; B reads it and asks.
    const Json code = showCode();
    ASSERT_TRUE(code.is_object() && code.contains("r") && code.contains("k") && code.contains("e"))
        << code.dump();
    ASSERT_TRUE(walkLines(*other, { waitingFor(code) }));
    ASSERT_TRUE(waitFor(QStringLiteral("New Device Requesting Access")));
    EXPECT_TRUE(waitFor(QSysInfo::machineHostName(), 5));
    shot(QStringLiteral("device-walk-request"));

    // Approval asks for the password: a wrong one keeps the dialog.
    ASSERT_TRUE(click(QStringLiteral("Approve")));
    ASSERT_TRUE(waitFor(QStringLiteral("Enter your password to approve this device")));
    ASSERT_TRUE(click(QStringLiteral("Password")));
    ASSERT_TRUE(type(QStringLiteral("not the password 0")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor(QStringLiteral("Incorrect password")));
    shot(QStringLiteral("device-walk-wrong-password"));
    ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
    ASSERT_TRUE(type(password));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor(QStringLiteral("Device authorized successfully")));

    ASSERT_TRUE(walkLines(*other, { QStringLiteral("wait Device authorized successfully! 60") }));
    other->shot(QStringLiteral("device-walk-authorized"));
    ASSERT_TRUE(walkToLocation(*other, QStringLiteral("/coach"), 30));
    EXPECT_TRUE(walkLines(*other,
        { QStringLiteral("push /strategy-browser"),
            QStringLiteral("wait 2 v 1 Passing Drill 90") }))
        << "A's play reaches B's library";
    other->shot(QStringLiteral("device-walk-library"));

    const Json requests = readAs(email, password,
        QStringLiteral("/rest/v1/device_auth_requests?select=status&status=eq.approved"));
    EXPECT_TRUE(requests.is_array() && requests.size() == 1) << requests.dump();
    const Json sessions
        = readAs(email, password, QStringLiteral("/rest/v1/device_sessions?select=device_id"));
    EXPECT_TRUE(sessions.is_array() && sessions.size() == 2) << sessions.dump();

    // A second request is turned down.
    const Json again = showCode();
    ASSERT_TRUE(again.is_object() && again.contains("r")) << again.dump();
    ASSERT_TRUE(walkLines(*other, { waitingFor(again) }));
    ASSERT_TRUE(waitFor(QStringLiteral("New Device Requesting Access")));
    ASSERT_TRUE(click(QStringLiteral("Reject")));
    ASSERT_TRUE(walkLines(*other,
        { backendWait(QStringLiteral("Authorization was rejected by the trusted device")) }));
    other->shot(QStringLiteral("device-walk-rejected"));

    // A revokes B from its trusted devices: both carry this machine's name, A's row its badge.
    const QString name = QSysInfo::machineHostName();
    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("push /settings"), backendWait(QStringLiteral("Trusted Devices")),
            QStringLiteral("click Trusted Devices"),
            backendWait(QStringLiteral("2 active devices")) }));
    EXPECT_TRUE(waitFor(name + QStringLiteral(", This"), 5)) << "this device's row";
    shot(QStringLiteral("device-walk-trusted-devices"));
    ASSERT_TRUE(click(name));
    ASSERT_TRUE(waitFor(QStringLiteral("Revoke Device"))) << "B's details, not A's";
    ASSERT_TRUE(click(QStringLiteral("Revoke Device")));
    ASSERT_TRUE(waitFor(QStringLiteral("Revoke Device?"), 20));
    ASSERT_TRUE(click(QStringLiteral("Revoke")));
    ASSERT_TRUE(waitFor(QStringLiteral("\"%1\" has been revoked").arg(name), 40));
    EXPECT_TRUE(waitFor(QStringLiteral("1 revoked")));
    shot(QStringLiteral("device-walk-revoked"));
    const Json statuses
        = readAs(email, password, QStringLiteral("/rest/v1/device_sessions?select=status"));
    ASSERT_TRUE(statuses.is_array() && statuses.size() == 2) << statuses.dump();
    QStringList seen;
    for (const Json& each : statuses)
        seen << QString::fromStdString(each.value("status", ""));
    seen.sort();
    EXPECT_EQ(seen, (QStringList { QStringLiteral("active"), QStringLiteral("revoked") }));
}

} // namespace
} // namespace velmora::testing
