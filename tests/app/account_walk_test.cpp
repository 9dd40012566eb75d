// A new coach's account from the settings page: sign-up with a handle and the terms, the mailed
// link, sign-in, the recovery codes copied, and back on the settings page. The real application
// runs against a stand-in that mails instead of confirming by itself, driven line by line.
#include "answered_library.h"
#include "support/standin_process.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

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
        for (const char* sub : { "home/Documents", "data", "config", "runtime" })
            QDir().mkpath(m_dir.path() + QLatin1Char('/') + QString::fromLatin1(sub));
        QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        velmora::testing::prepareAnsweredLibrary(m_dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path() + QStringLiteral("/runtime"));
        if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SUPABASE_URL"), s_standin->baseUrl());
        env.insert(QStringLiteral("SUPABASE_ANON_KEY"), s_standin->anonKey());
        env.insert(QStringLiteral("VELMORA_BREACH_RANGE_URL"), s_standin->baseUrl() + "/breach");
        env.insert(QStringLiteral("VELMORA_WALK"), QStringLiteral("1"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        m_app.start(QStringLiteral(VELMORA_EXE), {});
        ASSERT_TRUE(m_app.waitForStarted(5000));
    }
    void TearDown() override
    {
        m_app.kill();
        m_app.waitForFinished(5000);
    }

    // Sends one line and returns the driver's answer ("ok ..." or "fail ...").
    QString send(const QString& line, int limitMs = 30000)
    {
        m_app.write(line.toUtf8() + '\n');
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < limitMs) {
            while (m_app.canReadLine()) {
                const QString answer = QString::fromUtf8(m_app.readLine()).trimmed();
                if (answer == QStringLiteral("ok") || answer.startsWith(QStringLiteral("ok "))
                    || answer.startsWith(QStringLiteral("fail")))
                    return answer;
            }
            m_app.waitForReadyRead(50);
        }
        return QStringLiteral("timeout ") + line;
    }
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
    QTemporaryDir m_dir;
    QProcess m_app;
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
        m_app.waitForReadyRead(200);
    EXPECT_EQ(at, QStringLiteral("ok /settings"));
}

} // namespace
