#pragma once

#include "data/network/transport/resilient_http_client.h"
#include "data/repositories/remote/remote_row_parsing.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"

#include "core/errors/network_exceptions.h"
#include "core/errors/storage_exceptions.h"
#include "core/json.h"
#include "data/network/local_http_server.h"
#include "support/standin_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>
#include <QUuid>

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

// A failure and its causes as "Type(operation): message" joined by " <- ", down to the first
// cause that is not one of the system's own errors (a backend or transport error).
inline QString failureChain(std::exception_ptr failure)
{
    QStringList levels;
    for (int depth = 0; failure && depth < 8; ++depth) {
        try {
            std::rethrow_exception(failure);
        } catch (const AppException& e) {
            QString level = e.typeName();
            if (const auto* storage = dynamic_cast<const StorageException*>(&e);
                storage && storage->operation())
                level += u'(' + *storage->operation() + u')';
            levels << level + QStringLiteral(": ") + e.message();
            failure = e.cause() ? e.cause()->exception() : nullptr;
        } catch (...) {
            failure = nullptr;
        }
    }
    return levels.join(QStringLiteral(" <- "));
}

// A write's own wrapping of a failure it met (a conflict or a taken id passes as it is, a
// refusal of the write itself is the backend's): direction "upload", the record's id in the
// field of its kind, no code, severity error, category network, recoverable.
inline void expectWrappedByTheWrite(std::exception_ptr failure, const SyncItemIds& ids)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SyncConflictException&) {
    } catch (const SyncIdentityTakenException&) {
    } catch (const SyncException& e) {
        EXPECT_EQ(e.direction(), QStringLiteral("upload"));
        EXPECT_EQ(e.strategyId(), ids.strategyId);
        EXPECT_EQ(e.templateId(), ids.templateId);
        EXPECT_EQ(e.strategyGroupId(), ids.strategyGroupId);
        EXPECT_FALSE(e.code());
        EXPECT_EQ(e.severity(), ErrorSeverity::error);
        EXPECT_EQ(e.category(), ErrorCategory::network);
        EXPECT_TRUE(e.isRecoverable());
    } catch (...) {
    }
}

// A fault refusing the next `method` request to `table` with the backend's own error body.
inline Json restRefusalFault(const char* table, const char* method, const char* message)
{
    return { { "kind", "status" }, { "path_prefix", std::string("/rest/v1/") + table },
        { "method", method }, { "status", 400 },
        { "body", Json { { "code", "XX000" }, { "message", message } } }, { "count", 1 } };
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
        ASSERT_TRUE(databaseAnswers()) << "the stand-in's database is down";
        control("DELETE", "/faults");
        control("PUT", "/offline", Json { { "offline", false } });
        email = QStringLiteral("sync-%1-%2@example.test")
                    .arg(QCoreApplication::applicationPid())
                    .arg(++s_counter);
        device = newDevice(email, true);
        control("DELETE", "/journal");
    }

    // Waits up to 10 s for the stand-in's database to answer.
    bool databaseAnswers()
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const Json health = control("GET", "/healthz");
            if (health.is_object() && health.value("database", "") == "up")
                return true;
            if (waited.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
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
    // As the database owner: rows no client of the account could write.
    void ownerSql(const QString& statement)
    {
        control("POST", "/sql", Json { { "sql", statement.toStdString() } });
    }
    // Whether `condition` holds as the database owner sees the rows.
    bool ownerHolds(const QString& condition)
    {
        const Json answer = control("POST", "/sql",
            Json { { "sql",
                QStringLiteral("DO $$ BEGIN IF NOT (%1) THEN RAISE EXCEPTION 'no'; END IF; END $$")
                    .arg(condition)
                    .toStdString() } });
        return !(answer.is_object() && answer.contains("message"));
    }
    // A bare play row of `userId`; its id.
    QString newPlayRow(const QString& userId)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ownerSql(QStringLiteral("INSERT INTO public.strategies (id, user_id, encrypted_data, "
                                "data_nonce, checksum, last_modified_by_device, data_size_bytes) "
                                "VALUES ('%1', '%2', '\\x00', '\\x00', 'c', 'device_a', 1)")
                     .arg(id, userId));
        return id;
    }
    // A live link of the play, as the sharing services make it; its public id.
    QString newShareLink(const QString& userId, const QString& playId)
    {
        const QString shareId = QUuid::createUuid().toString(QUuid::Id128).left(12);
        ownerSql(QStringLiteral("INSERT INTO public.strategy_shares (share_id, strategy_id, "
                                "owner_id, encrypted_ssk_share, ssk_share_nonce, "
                                "encrypted_strategy, strategy_nonce) VALUES ('%1', '%2', '%3', "
                                "'a', 'b', 'c', 'd')")
                     .arg(shareId, playId, userId));
        return shareId;
    }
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
