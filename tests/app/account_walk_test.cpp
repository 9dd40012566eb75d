// A new coach's account from the settings page: sign-up with a handle and the terms, the mailed
// link, sign-in, quick unlock over the device's fingerprint reader, the recovery codes copied,
// and back on the settings page. The real application runs against a stand-in that mails
// instead of confirming by itself, driven line by line.
#include "answered_library.h"
#include "app/app_walk.h"
#include "platform/fake_fprintd.h"
#include "platform/private_session_bus.h"
#include "support/standin_process.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace velmora {

namespace {

class AccountWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_standin = std::make_unique<test::StandinProcess>(
            test::StandinProcess::Options { .autoconfirm = false,
                .bcryptCost = 4,
                .accessTokenLifetimeSeconds = 3600,
                .emailIntervalSeconds = 60 });
        QString error;
        ASSERT_TRUE(s_standin->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_standin.reset(); }

    void SetUp() override
    {
        m_app = newApp();
        ASSERT_TRUE(m_app);
    }
    // A profile that chose soccer and the coach role, started on the coach's home; when not
    // `answered`, a new one started at the activity choice that walks the first screens. With a
    // `systemBus` its fingerprint daemon is the one on that bus.
    static std::unique_ptr<velmora::testing::WalkedApp> newApp(
        const QString& systemBus = {}, bool answered = true)
    {
        velmora::testing::WalkedApp::Options options;
        options.backendUrl = s_standin->baseUrl();
        options.anonKey = s_standin->anonKey();
        options.environment = QStringList { QStringLiteral("VELMORA_BREACH_RANGE_URL=")
            + s_standin->baseUrl() + QStringLiteral("/breach") };
        if (!systemBus.isEmpty())
            options.environment.append(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + systemBus);
        auto app = std::make_unique<velmora::testing::WalkedApp>(std::move(options));
        if (answered)
            velmora::testing::prepareAnsweredLibrary(app->profile());
        QString error;
        if (!app->start(
                answered ? QStringLiteral("Profile") : QStringLiteral("Choose your activity"),
                &error, 60)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        if (!answered) {
            if (auto walked = velmora::testing::walkAsNewCoach(*app, QStringLiteral("Soccer"));
                !walked) {
                ADD_FAILURE() << walked.message();
                return nullptr;
            }
        }
        return app;
    }
    static QString uniqueEmail(const char* name)
    {
        return QStringLiteral("%1%2@club.org")
            .arg(QString::fromLatin1(name))
            .arg(QCoreApplication::applicationPid());
    }
    void TearDown() override { m_app.reset(); }

    QString send(const QString& line, int limitMs = 30000) { return m_app->send(line, limitMs); }
    void step(const QString& line, int limitMs = 30000)
    {
        const QString answer = send(line, limitMs);
        ASSERT_TRUE(answer.startsWith(QStringLiteral("ok")))
            << line.toStdString() << " -> " << answer.toStdString();
    }

    static QString followNewestLink(const QString& email, const QString& kind)
    {
        return velmora::testing::followMailLink(*s_standin, email, kind);
    }
    // The stand-in's newest mail to `email`, its link requested as a browser would.
    bool openNewestLink(const QString& email)
    {
        QNetworkAccessManager http;
        velmora::testing::patientManager(http);
        QNetworkRequest ask(QUrl(s_standin->controlUrl() + QStringLiteral("/outbox?email=")
            + QString::fromLatin1(QUrl::toPercentEncoding(email))));
        ask.setRawHeader("Authorization", "Bearer " + s_standin->controlToken().toUtf8());
        const QByteArray mails = fetch(http, ask);
        const auto parsed = nlohmann::json::parse(mails.toStdString(), nullptr, false);
        if (!parsed.is_array() || parsed.empty())
            return false;
        QNetworkRequest open(QUrl(QString::fromStdString(parsed.back().value("link", ""))));
        open.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        fetch(http, open);
        return true;
    }
    // A new account from the settings page, confirmed through its mailed link; ends on the
    // sign-in tab.
    static ::testing::AssertionResult signedUpAndConfirmed(velmora::testing::WalkedApp& app,
        const QString& name, const QString& email, const QString& password)
    {
        if (auto done = velmora::testing::signUpFromSettings(app, name, email, password); !done)
            return done;
        if (followNewestLink(email, QStringLiteral("signup")).isEmpty())
            return ::testing::AssertionFailure()
                << "no confirmation mail for " << email.toStdString();
        return velmora::testing::walkLines(app, { QStringLiteral("wait Welcome Back 30") });
    }
    static QByteArray fetch(QNetworkAccessManager& http, const QNetworkRequest& request)
    {
        return velmora::testing::awaitReply(http.get(request));
    }

    // A fingerprint daemon with one enrolled finger on a bus of the test's own, served from
    // this process while the walk waits for answers; its address, or empty when none started.
    QString startFingerprintReader()
    {
        if (!velmora::testing::PrivateSessionBus::daemonInstalled() || !m_bus.start())
            return {};
        QDBusConnection daemon = m_bus.connect(QStringLiteral("fake-fprintd"));
        if (!daemon.registerObject(QStringLiteral("/net/reactivated/Fprint/Manager"), &m_manager,
                QDBusConnection::ExportAllSlots)
            || !daemon.registerObject(QStringLiteral("/net/reactivated/Fprint/Device/0"), &m_device,
                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            || !daemon.registerService(QStringLiteral("net.reactivated.Fprint")))
            return {};
        return m_bus.address();
    }

    static std::unique_ptr<test::StandinProcess> s_standin;
    velmora::testing::PrivateSessionBus m_bus;
    velmora::testing::FakeManager m_manager;
    velmora::testing::FakeDevice m_device;
    std::unique_ptr<velmora::testing::WalkedApp> m_app;
};

std::unique_ptr<test::StandinProcess> AccountWalk::s_standin;

TEST_F(AccountWalk, ANewCoachSignsUpConfirmsSignsInAndSavesTheCodes)
{
    const QString email
        = QStringLiteral("ann.walk%1@club.org").arg(QCoreApplication::applicationPid());
    // This device has a fingerprint reader: the first sign-in offers quick unlock.
    const QString reader = startFingerprintReader();
    ASSERT_FALSE(reader.isEmpty()) << "no private message bus";
    m_app.reset();
    m_app = newApp(reader, false);
    ASSERT_TRUE(m_app);
    step(QStringLiteral("click Profile"));
    step(QStringLiteral("wait Sign In 20"));
    step(QStringLiteral("click Sign In"));
    step(QStringLiteral("wait Sign Up 20"));
    step(QStringLiteral("click Sign Up"));
    step(QStringLiteral("wait Display Name (optional) 10"));
    step(QStringLiteral("click Display Name (optional)"));
    step(QStringLiteral("type Ann Walker"));
    step(velmora::testing::backendWait(QStringLiteral("Available!")));
    step(QStringLiteral("click Email"));
    step(QStringLiteral("type ") + email);
    step(QStringLiteral("click Password"));
    step(QStringLiteral("type lantern harbor quietly 42"));
    step(QStringLiteral("click Confirm Password"));
    step(QStringLiteral("type lantern harbor quietly 42"));
    step(QStringLiteral("click Terms of Service"));
    step(QStringLiteral("wait OK 10"));
    step(QStringLiteral("click OK"));
    step(QStringLiteral("click I agree to the"));
    step(QStringLiteral("click Create Account"));
    step(velmora::testing::backendWait(QStringLiteral("Check Your Email")));
    EXPECT_TRUE(send(QStringLiteral("location")).contains(QStringLiteral("/auth/verify-email")));

    ASSERT_TRUE(openNewestLink(email));
    // The page asks every 5 s; once confirmed it says so and goes on to the sign-in tab.
    step(velmora::testing::backendWait(
        QStringLiteral("Email verified! Please sign in to continue.")));
    step(QStringLiteral("wait Welcome Back 10"));
    EXPECT_EQ(
        send(QStringLiteral("location")), QStringLiteral("ok /auth?tab=signin&return=%2Fsettings"));
    step(QStringLiteral("click Email"));
    step(QStringLiteral("type ") + email);
    // A wrong password first: the banner says so and the form stays.
    step(QStringLiteral("click Password"));
    step(QStringLiteral("type harbor lantern loudly 24"));
    step(QStringLiteral("key Return"));
    step(velmora::testing::backendWait(
        QStringLiteral("Invalid email or password. Please try again.")));
    m_app->shot(QStringLiteral("account-walk-wrong-password"));
    step(QStringLiteral("click Password"));
    step(QStringLiteral("key Ctrl+A"));
    step(QStringLiteral("type lantern harbor quietly 42"));
    // The password's Return signs in (the tab bar reads "Sign In" too).
    step(QStringLiteral("key Return"));
    step(QStringLiteral("wait Enable Quick Unlock? 60"), 70000);
    EXPECT_TRUE(send(QStringLiteral("location"))
                    .startsWith(QStringLiteral("ok /auth/biometric-setup?return=")));
    m_app->shot(QStringLiteral("account-quick-unlock-offer"));
    step(QStringLiteral("click Turn on Quick Unlock"));
    step(QStringLiteral("wait Confirm Your Password 10"));
    step(QStringLiteral("click Password"));
    step(QStringLiteral("type lantern harbor quietly 42"));
    step(QStringLiteral("click Confirm"));
    step(QStringLiteral("wait Quick Unlock is on! 60"), 70000);
    m_app->shot(QStringLiteral("account-quick-unlock-on"));
    // Then on to where it came from, where the codes wait first.
    step(QStringLiteral("wait Save Your Recovery Codes 90"), 100000);
    step(QStringLiteral("click Copy All Codes"));
    const QString copied = send(QStringLiteral("clipboard"));
    ASSERT_TRUE(copied.startsWith(QStringLiteral("ok "))) << copied.toStdString();
    const auto text = nlohmann::json::parse(copied.mid(3).toStdString(), nullptr, false);
    ASSERT_TRUE(text.is_string()) << copied.toStdString();
    const QStringList lines
        = QString::fromStdString(text.get<std::string>()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << "three numbered lines: " << copied.toStdString();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("%1. ").arg(i + 1)));
        EXPECT_EQ(lines[i].section(QLatin1Char(' '), 1).split(QLatin1Char(' ')).size(), 8)
            << "eight words";
    }
    step(QStringLiteral("click I've Saved My Codes"));
    QString at;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && (at = send(QStringLiteral("location"))) != "ok /settings")
        m_app->settle(0.2);
    EXPECT_EQ(at, QStringLiteral("ok /settings"));
}

// A handle chosen at sign-up is claimed at the first sign-in: a second account that chose the
// same one before that meets the username page at its own sign-in and picks another.
TEST_F(AccountWalk, AHandleTakenMeanwhileIsChosenAgainAtSignIn)
{
    const QString name = QStringLiteral("Hana Taken %1").arg(QCoreApplication::applicationPid());
    const QString first = uniqueEmail("hana.first");
    const QString second = uniqueEmail("hana.second");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(signedUpAndConfirmed(*m_app, name, first, password));
    auto other = newApp();
    ASSERT_TRUE(other);
    // The same name suggests the same handle, still free.
    ASSERT_TRUE(signedUpAndConfirmed(*other, name, second, password));

    ASSERT_TRUE(velmora::testing::signInOnTab(*m_app, first, password, true));
    ASSERT_TRUE(velmora::testing::signInOnTab(
        *other, second, password, true, QStringLiteral("/auth/handle-setup")));
    ASSERT_TRUE(velmora::testing::walkLines(*other,
        { velmora::testing::backendWait(QStringLiteral("Choose Username")),
            velmora::testing::backendWait(QStringLiteral("This username is unavailable")) }));
    other->shot(QStringLiteral("account-walk-handle-taken"));
    ASSERT_TRUE(velmora::testing::walkLines(*other,
        { QStringLiteral("click Username"), QStringLiteral("key Ctrl+A"),
            QStringLiteral("type hana_second_%1").arg(QCoreApplication::applicationPid()),
            velmora::testing::backendWait(QStringLiteral("Available!")) }));
    other->shot(QStringLiteral("account-walk-handle-available"));
    ASSERT_TRUE(velmora::testing::walkLines(*other, { QStringLiteral("click Set Username") }));
    EXPECT_TRUE(velmora::testing::walkToLocation(*other, QStringLiteral("/settings"), 30));
}

// A fresh device of an existing account resets the password through the mailed link and a
// recovery code, gets a replacement for the used code, and lands on the coach's home; the key
// row is wrapped anew.
TEST_F(AccountWalk, AFreshDeviceResetsThePasswordWithARecoveryCode)
{
    const QString email = uniqueEmail("rita.reset");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(signedUpAndConfirmed(*m_app, QStringLiteral("Rita Reset"), email, password));
    ASSERT_TRUE(velmora::testing::walkLines(*m_app,
        { QStringLiteral("click Email"), QStringLiteral("type ") + email,
            QStringLiteral("click Password"), QStringLiteral("type ") + password,
            QStringLiteral("key Return"), QStringLiteral("wait Save Your Recovery Codes 90"),
            QStringLiteral("click Copy All Codes") }));
    const QString copied = send(QStringLiteral("clipboard"));
    ASSERT_TRUE(copied.startsWith(QStringLiteral("ok "))) << copied.toStdString();
    const auto codes = nlohmann::json::parse(copied.mid(3).toStdString(), nullptr, false);
    ASSERT_TRUE(codes.is_string());
    // "1. word word ..." on the first line.
    QString code
        = QString::fromStdString(codes.get<std::string>()).section(QLatin1Char('\n'), 0, 0);
    code = code.mid(code.indexOf(QLatin1Char(' ')) + 1).trimmed();
    ASSERT_EQ(code.split(QLatin1Char(' ')).size(), 8) << code.toStdString();
    ASSERT_TRUE(
        velmora::testing::walkLines(*m_app, { QStringLiteral("click I've Saved My Codes") }));
    const QString keyRow = QStringLiteral("/rest/v1/user_encryption?select=kdf_salt");
    const auto before = velmora::testing::readAsUser(
        s_standin->baseUrl(), s_standin->anonKey(), email, password, keyRow);
    ASSERT_TRUE(before.is_array() && before.size() == 1) << before.dump();

    auto fresh = newApp();
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(velmora::testing::walkLines(*fresh,
        { QStringLiteral("click Profile"), QStringLiteral("wait Sign In 20"),
            QStringLiteral("click Sign In"), QStringLiteral("wait Welcome Back 20"),
            QStringLiteral("click Email"), QStringLiteral("type ") + email,
            QStringLiteral("click Forgot Password?"), QStringLiteral("wait Send Reset Link 20"),
            QStringLiteral("click Send Reset Link"),
            velmora::testing::backendWait(QStringLiteral("Check Your Email")) }));
    fresh->shot(QStringLiteral("account-walk-reset-sent"));
    const QString target = followNewestLink(email, QStringLiteral("recovery"));
    ASSERT_TRUE(target.startsWith(QStringLiteral("velmora://"))) << target.toStdString();
    QString error;
    ASSERT_TRUE(fresh->openLink(target, &error)) << error.toStdString();
    ASSERT_TRUE(velmora::testing::walkToLocation(*fresh, QStringLiteral("/auth/new-password"), 30))
        << target.toStdString() << "\n"
        << fresh->errors().toStdString();
    ASSERT_TRUE(velmora::testing::walkLines(*fresh,
        { QStringLiteral("wait Recovery Code (8 words) 30"),
            QStringLiteral("click Enter your 8-word recovery phrase"),
            QStringLiteral("type ") + code }));
    const QString renewed = QStringLiteral("copper meadow slowly 77");
    ASSERT_TRUE(velmora::testing::walkLines(*fresh,
        { QStringLiteral("click New Password"), QStringLiteral("type ") + renewed,
            QStringLiteral("click Confirm Password"), QStringLiteral("type ") + renewed }));
    fresh->shot(QStringLiteral("account-walk-new-password-code"));
    ASSERT_TRUE(velmora::testing::walkLines(*fresh,
        { QStringLiteral("click Set New Password"), QStringLiteral("wait New Recovery Code 90") }));
    fresh->shot(QStringLiteral("account-walk-replacement-code"));
    ASSERT_TRUE(velmora::testing::walkLines(*fresh, { QStringLiteral("click I've Saved It") }));
    EXPECT_TRUE(velmora::testing::walkToLocation(*fresh, QStringLiteral("/coach"), 30));
    const auto after = velmora::testing::readAsUser(
        s_standin->baseUrl(), s_standin->anonKey(), email, renewed, keyRow);
    ASSERT_TRUE(after.is_array() && after.size() == 1) << after.dump();
    EXPECT_NE(after[0].value("kdf_salt", ""), before[0].value("kdf_salt", ""));
}

} // namespace

} // namespace velmora
