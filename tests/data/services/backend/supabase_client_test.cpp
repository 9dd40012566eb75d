#include "core/platform_errors.h"
#include "data/network/adapters/connectivity.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/backend/supabase_client.h"

#include "core/async_test_support.h"
#include "data/network/local_http_server.h"
#include "data/services/startup_test_support.h"

#include <QWebSocket>
#include <QWebSocketServer>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

class FakeConnectivity final : public Connectivity {
public:
    QStringList kinds { QStringLiteral("wifi") };
    StreamController<QStringList> controller;
    QStringList current() const override { return kinds; }
    Stream<QStringList> changes() const override { return controller.stream(); }
    void report(QStringList next)
    {
        kinds = next;
        controller.add(next);
    }
};

// A realtime endpoint that answers joins (or leaves them unanswered) and counts them.
class FakeRealtime {
public:
    bool answerJoins = true;
    int joins = 0;

    FakeRealtime()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            while (QWebSocket* socket = m_server.nextPendingConnection()) {
                m_sockets.push_back(socket);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                    [this, socket](const QString& text) {
                        const Json message = Json::parse(text.toStdString());
                        if (message["event"] == "phx_join") {
                            ++joins;
                            if (answerJoins) {
                                const Json reply { { "topic", message["topic"] },
                                    { "event", "phx_reply" },
                                    { "payload",
                                        { { "status", "ok" }, { "response", Json::object() } } },
                                    { "ref", message["ref"] },
                                    { "join_ref", message["join_ref"] } };
                                socket->sendTextMessage(QString::fromStdString(reply.dump()));
                            }
                        }
                    });
            }
        });
    }
    // The server hands its accepted sockets over to us.
    ~FakeRealtime() { qDeleteAll(m_sockets); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QWebSocketServer m_server { QStringLiteral("fake"), QWebSocketServer::NonSecureMode };
    std::vector<QWebSocket*> m_sockets;
};

class SupabaseClientServiceTest : public VirtualTimeTest {
protected:
    void TearDown() override
    {
        SupabaseClientService::shutdown();
        qunsetenv("SUPABASE_URL");
        qunsetenv("SUPABASE_ANON_KEY");
        VirtualTimeTest::TearDown();
    }
    SupabaseClientService& start(const QString& url, Task<void> trackingStart = {})
    {
        qputenv("SUPABASE_URL", url.toUtf8());
        qputenv("SUPABASE_ANON_KEY", "sb_publishable_test");
        Task<SupabaseClientService*> init = SupabaseClientService::initialize({
            .connectivity = connectivity,
            .storage = std::make_shared<MemorySecureStorage>(),
            .trackingStart = std::move(trackingStart),
        });
        drainMicrotasks();
        EXPECT_TRUE(init.isReady());
        return *init.result();
    }
    void pump(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            drainMicrotasks();
        }
    }
    template<typename F> bool pumpUntil(F done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            drainMicrotasks();
        }
        return done();
    }

    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
};

TEST_F(SupabaseClientServiceTest, InstanceBeforeInitialiseIsAStateError)
{
    try {
        SupabaseClientService::instance();
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
            "SupabaseClientService not initialized. Call SupabaseClientService.initialize() "
            "first.");
    }
}

TEST_F(SupabaseClientServiceTest, UnconfiguredBuildRunsOffline)
{
    SupabaseClientService& service = start(QStringLiteral("http://192.168.7.7:54321"));
    EXPECT_FALSE(service.isConfigured()) << "plain http off loopback counts as unconfigured";
    EXPECT_EQ(service.client().baseUrl().host(), "unconfigured.invalid");
    EXPECT_EQ(service.realtime(), nullptr);
    EXPECT_FALSE(service.isOnline());
    Task<SupabaseClientService*> again = SupabaseClientService::initialize();
    drainMicrotasks();
    EXPECT_EQ(again.result(), &service);
}

TEST_F(SupabaseClientServiceTest, HeartbeatDrivesTheOnlineFlag)
{
    FakeRealtime realtime;
    SupabaseClientService& service = start(realtime.url());
    std::vector<bool> published;
    Subscription listening
        = service.onlineStream().listen([&](const bool& v) { published.push_back(v); });
    ASSERT_TRUE(pumpUntil([&] { return service.isOnline(); }));

    connectivity->report({ QStringLiteral("none") });
    EXPECT_FALSE(service.isOnline()) << "false at once, without waiting for the channel";
    connectivity->report({ QStringLiteral("none") });
    const int joins = realtime.joins;
    connectivity->report({ QStringLiteral("ethernet") });
    ASSERT_TRUE(pumpUntil([&] { return service.isOnline(); }));
    EXPECT_GT(realtime.joins, joins);
    EXPECT_EQ(published, (std::vector<bool> { true, false, true }));
}

TEST_F(SupabaseClientServiceTest, AJoinThatTimesOutIsRetriedFiveSecondsLater)
{
    FakeRealtime realtime;
    realtime.answerJoins = false;
    SupabaseClientService& service = start(realtime.url());
    ASSERT_TRUE(pumpUntil([&] { return realtime.joins == 1; }));
    scheduler().advance(10s); // the join times out
    pump(50);
    const int afterTimeout = realtime.joins;
    realtime.answerJoins = true;
    scheduler().advance(5s);
    ASSERT_TRUE(pumpUntil([&] { return service.isOnline(); }));
    EXPECT_GT(realtime.joins, afterTimeout);
}

// Start-up holds the heartbeat back until its first frame: nothing joins before the signal, the
// client itself is ready at once.
TEST_F(SupabaseClientServiceTest, TrackingWaitsForItsStartSignal)
{
    FakeRealtime realtime;
    Completer<void> shown;
    SupabaseClientService& service = start(realtime.url(), shown.task());
    EXPECT_TRUE(SupabaseClientService::isInitialized());
    pump(200);
    EXPECT_EQ(realtime.joins, 0);
    EXPECT_FALSE(service.isOnline());
    shown.complete();
    ASSERT_TRUE(pumpUntil([&] { return service.isOnline(); }));
    EXPECT_EQ(realtime.joins, 1);
    EXPECT_EQ(service.connectivity(), connectivity);
}

// A signal that fails (its window went) starts nothing; whoever asks for the connectivity
// source first starts the tracking.
TEST_F(SupabaseClientServiceTest, AFailedStartSignalLeavesTheStartToTheFirstReader)
{
    FakeRealtime realtime;
    SupabaseClientService* service = nullptr;
    {
        Completer<void> dropped;
        service = &start(realtime.url(), dropped.task());
    }
    pump(200);
    EXPECT_EQ(realtime.joins, 0);
    EXPECT_EQ(service->connectivity(), connectivity);
    ASSERT_TRUE(pumpUntil([&] { return service->isOnline(); }));
    EXPECT_EQ(realtime.joins, 1);
}

// The stored session is read only once its start signal completes (start-up hands in its first
// frame, so the keyring is not asked before it); a dropped signal reads none.
TEST_F(SupabaseClientServiceTest, SessionRestoreWaitsForItsStartSignal)
{
    qputenv("SUPABASE_URL", "http://127.0.0.1:9");
    qputenv("SUPABASE_ANON_KEY", "sb_publishable_test");
    for (const bool completes : { true, false }) {
        SCOPED_TRACE(completes ? "completed" : "dropped");
        const auto storage = std::make_shared<MemorySecureStorage>();
        Task<SupabaseClientService*> init;
        {
            Completer<void> firstFrame;
            init = SupabaseClientService::initialize({ .connectivity = connectivity,
                .storage = storage,
                .restoreStart = firstFrame.task() });
            drainMicrotasks();
            EXPECT_TRUE(SupabaseClientService::isInitialized());
            EXPECT_FALSE(init.isReady());
            EXPECT_EQ(storage->calls, 0);
            if (completes)
                firstFrame.complete();
        }
        drainMicrotasks();
        ASSERT_TRUE(init.isReady());
        EXPECT_FALSE(init.error());
        EXPECT_EQ(storage->calls > 0, completes);
        SupabaseClientService::shutdown();
    }
}

} // namespace
} // namespace velmora::testing
