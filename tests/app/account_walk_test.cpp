// A new coach's account from the settings page: sign-up with a handle and the terms, the mailed
// link, sign-in, the recovery codes copied, and back on the settings page. The real application
// runs against a stand-in that mails instead of confirming by itself, driven line by line.
#include "answered_library.h"
#include "app/app_walk.h"
#include "support/standin_process.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace velmora;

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
        velmora::testing::WalkedApp::Options options;
        options.backendUrl = s_standin->baseUrl();
        options.anonKey = s_standin->anonKey();
        options.environment = QStringList { QStringLiteral("VELMORA_BREACH_RANGE_URL=")
            + s_standin->baseUrl() + QStringLiteral("/breach") };
        m_app = std::make_unique<velmora::testing::WalkedApp>(std::move(options));
        velmora::testing::prepareAnsweredLibrary(m_app->profile());
        QString error;
        ASSERT_TRUE(m_app->start(QStringLiteral("Profile"), &error, 60)) << error.toStdString();
    }
    void TearDown() override { m_app.reset(); }

    QString send(const QString& line, int limitMs = 30000) { return m_app->send(line, limitMs); }
    void step(const QString& line, int limitMs = 30000)
    {
        const QString answer = send(line, limitMs);
        ASSERT_TRUE(answer.startsWith(QStringLiteral("ok")))
            << line.toStdString() << " -> " << answer.toStdString();
    }

    // The stand-in's newest mail to `email`, its link requested as a browser would.
    bool openNewestLink(const QString& email)
    {
        QNetworkAccessManager http;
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
    static QByteArray fetch(QNetworkAccessManager& http, const QNetworkRequest& request)
    {
        QNetworkReply* reply = http.get(request);
        QElapsedTimer timer;
        timer.start();
        while (!reply->isFinished() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    static std::unique_ptr<test::StandinProcess> s_standin;
    std::unique_ptr<velmora::testing::WalkedApp> m_app;
};

std::unique_ptr<test::StandinProcess> AccountWalk::s_standin;

TEST_F(AccountWalk, ANewCoachSignsUpConfirmsSignsInAndSavesTheCodes)
{
    const QString email
        = QStringLiteral("ann.walk%1@club.org").arg(QCoreApplication::applicationPid());
    step(QStringLiteral("wait Profile 60"), 70000);
    step(QStringLiteral("click Profile"));
    step(QStringLiteral("wait Sign In 20"));
    step(QStringLiteral("click Sign In"));
    step(QStringLiteral("wait Sign Up 20"));
    step(QStringLiteral("click Sign Up"));
    step(QStringLiteral("wait Display Name (optional) 10"));
    step(QStringLiteral("click Display Name (optional)"));
    step(QStringLiteral("type Ann Walker"));
    step(QStringLiteral("wait Available! 20"));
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
    step(QStringLiteral("wait Check Your Email 30"), 40000);
    EXPECT_TRUE(send(QStringLiteral("location")).contains(QStringLiteral("/auth/verify-email")));

    ASSERT_TRUE(openNewestLink(email));
    // The page asks every 5 s; once confirmed it goes on to the sign-in tab.
    step(QStringLiteral("wait Welcome Back 30"), 40000);
    EXPECT_EQ(
        send(QStringLiteral("location")), QStringLiteral("ok /auth?tab=signin&return=%2Fsettings"));
    step(QStringLiteral("click Email"));
    step(QStringLiteral("type ") + email);
    step(QStringLiteral("click Password"));
    step(QStringLiteral("type lantern harbor quietly 42"));
    // The password's Return signs in (the tab bar reads "Sign In" too).
    step(QStringLiteral("key Return"));
    step(QStringLiteral("wait Save Your Recovery Codes 90"), 100000);
    step(QStringLiteral("click Copy All Codes"));
    const QString copied = send(QStringLiteral("clipboard"));
    EXPECT_TRUE(copied.contains(QStringLiteral("1. "))) << copied.toStdString();
    EXPECT_EQ(copied.count(QStringLiteral("\\n")), 2) << "three numbered lines";
    step(QStringLiteral("click I've Saved My Codes"));
    QString at;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && (at = send(QStringLiteral("location"))) != "ok /settings")
        m_app->settle(0.2);
    EXPECT_EQ(at, QStringLiteral("ok /settings"));
}

} // namespace
