#pragma once

#include "data/network/transport/resilient_http_client.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"

#include "core/json.h"
#include "data/network/local_http_server.h"
#include "support/standin_process.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::testing {

// A call to the stand-in's control port; its JSON answer (discarded when not JSON).
inline Json standinControl(const test::StandinProcess& standin, ResilientHttpClient& http,
    const QByteArray& method, const char* path, const Json& body = nullptr)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(standin.controlUrl() + QString::fromLatin1(path));
    request.setHeader("Authorization", "Bearer " + standin.controlToken().toUtf8());
    if (!body.is_null()) {
        request.setHeader("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(body.dump());
    }
    auto sent = http.send(request);
    EXPECT_TRUE(pumpUntilReady(sent));
    const HttpResponse response = sent.result();
    return Json::parse(response.body.toStdString(), nullptr, false);
}

// One stand-in per test suite and a signed-in device of a fresh account per test; more devices
// of the same or another account on demand. Faults and the journal through the control port.
class StandinBackendTest : public ::testing::Test {
protected:
    struct Device {
        ResilientHttpClient http;
        std::unique_ptr<BackendClient> client;
        bool online = true;
        QString userId;

        RemoteBackend backend()
        {
            return { client.get(), [this] { return online; }, &http };
        }
    };

    static void SetUpTestSuite()
    {
        s_standin = std::make_unique<test::StandinProcess>();
        QString error;
        ASSERT_TRUE(s_standin->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_standin.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_standin && s_standin->isRunning());
        control("DELETE", "/faults");
        control("PUT", "/offline", Json { { "offline", false } });
        email = QStringLiteral("sync-%1-%2@example.test")
                    .arg(QCoreApplication::applicationPid())
                    .arg(++s_counter);
        device = newDevice(email, true);
        control("DELETE", "/journal");
    }

    // Signs up (`fresh`) or signs in to `address`.
    std::unique_ptr<Device> newDevice(const QString& address, bool fresh)
    {
        auto d = std::make_unique<Device>();
        d->client = std::make_unique<BackendClient>(
            QUrl(s_standin->baseUrl()), s_standin->anonKey(), d->http);
        auto signIn = fresh
            ? d->client->auth().signUp(address, QStringLiteral("correct-horse-9"))
            : d->client->auth().signInWithPassword(address, QStringLiteral("correct-horse-9"));
        EXPECT_TRUE(pumpUntilReady(signIn));
        (void)signIn.result();
        d->userId = d->client->auth().currentSession()->userId();
        return d;
    }
    std::unique_ptr<Device> otherAccount()
    {
        return newDevice(QStringLiteral("other-%1-%2@example.test")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++s_counter),
            true);
    }

    Json control(const QByteArray& method, const char* path, const Json& body = nullptr)
    {
        return standinControl(*s_standin, m_controlHttp, method, path, body);
    }
    void fault(Json rule) { control("POST", "/faults", rule); }
    // Journal entries of requests whose target starts with `prefix` (and of `method`).
    std::vector<Json> journal(const char* prefix, const char* method = nullptr)
    {
        std::vector<Json> out;
        const Json all = control("GET", "/journal");
        const Json& entries = all.is_object() && all.contains("entries") ? all["entries"] : all;
        for (const Json& e : entries) {
            const std::string target = e.value("target", "");
            if (target.rfind(prefix, 0) != 0)
                continue;
            if (method && e.value("method", "") != method)
                continue;
            out.push_back(e);
        }
        return out;
    }

    template<typename T> T await(Task<T> task, int limitMs = 20000)
    {
        EXPECT_TRUE(pumpUntilReady(task, limitMs));
        return task.result();
    }
    template<typename T> std::exception_ptr failureOf(Task<T> task, int limitMs = 20000)
    {
        EXPECT_TRUE(pumpUntilReady(task, limitMs));
        if (!task.hasError()) {
            ADD_FAILURE() << "the task succeeded";
            return nullptr;
        }
        return task.error();
    }

    static inline std::unique_ptr<test::StandinProcess> s_standin;
    static inline int s_counter = 0;
    QString email;
    std::unique_ptr<Device> device;

private:
    ResilientHttpClient m_controlHttp;
};

} // namespace velmora::testing
