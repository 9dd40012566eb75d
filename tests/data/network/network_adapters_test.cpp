/*
 * Checks the parts that tell the health monitor about the network and recycle the HTTP connection
 * pool. Connectivity, realtime and lifecycle events are fed in by hand, and the tests compare the
 * reports the monitor heard and the reasons given for recycling. Probes go through a real client
 * to a local server, so those tests need the Qt event loop for socket traffic as well as the
 * virtual clock for timeouts. The recovery prober runs against the default monitor and virtual
 * time alone, which makes its schedule exact to the second.
 */
#include "core/network/health/network_health_monitor.h"
#include "core/platform_errors.h"
#include "data/network/adapters/connectivity.h"
#include "data/network/adapters/connectivity_plus_adapter.h"
#include "data/network/adapters/probe_adapter.h"
#include "data/network/adapters/realtime_health_adapter.h"
#include "data/network/lifecycle/network_lifecycle_observer.h"
#include "data/network/lifecycle/offline_recovery_prober.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/services/backend/backend_client.h"

#include "core/async_test_support.h"
#include "data/network/local_http_server.h"

#include <QUrl>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Turns every report into a line, so a test compares the sequence the monitor heard.
class RecordingMonitor final : public NetworkHealthMonitor {
public:
    std::vector<std::string> reports;
    NetworkHealth health;
    StreamController<NetworkHealth> controller;

    NetworkHealth current() const override { return health; }
    Stream<NetworkHealth> changes() const override { return controller.stream(); }
    // The measured duration is ignored, so the expected lines do not depend on how fast a request
    // was.
    void reportRequestSuccess(Microseconds) override { reports.push_back("request ok"); }
    void reportRequestFailure(const std::exception_ptr&) override
    {
        reports.push_back("request failed");
    }
    void reportProbeResult(
        bool ok, std::optional<Microseconds>, const std::exception_ptr& error) override
    {
        // The error is described just for a failed probe; a successful one gives the bare line
        // "probe ok".
        reports.push_back(ok ? "probe ok" : "probe failed: " + describe(error));
    }
    void reportRealtimeStatus(bool connected, std::optional<QString> detail) override
    {
        // A detail is added in brackets, so a lost connection with the detail "initial" reads
        // "realtime down (initial)".
        reports.push_back(std::string(connected ? "realtime up" : "realtime down")
            + (detail ? " (" + detail->toStdString() + ")" : ""));
    }
    void reportInterfaceUp() override { reports.push_back("interface up"); }
    void reportInterfaceDown() override { reports.push_back("interface down"); }
    Task<void> dispose() override { return Task<void>::ready(); }
};

// Stands in for the platform's list of interfaces. kinds answers current() and the controller
// drives changes(); adding to the controller does not update kinds, so a test sets the two
// separately.
class FakeConnectivity final : public Connectivity {
public:
    QStringList kinds;
    StreamController<QStringList> controller;
    QStringList current() const override { return kinds; }
    Stream<QStringList> changes() const override { return controller.stream(); }
};

// Members are built in the order they are declared: http and recycles must exist before poolEvents
// subscribes, because the listener appends to recycles. Pool events of other kinds are left out,
// so the tests see recycling alone.
class NetworkAdaptersTest : public VirtualTimeTest {
protected:
    std::shared_ptr<RecordingMonitor> monitor = std::make_shared<RecordingMonitor>();
    ResilientHttpClient http;
    std::vector<std::string> recycles;
    Subscription poolEvents = http.poolEvents().listen([this](const PoolEvent& event) {
        if (event.kind == PoolEventKind::recycled) {
            recycles.push_back(event.reason.toStdString());
        }
    });
};

// Runs each list of interfaces through a new adapter and compares two sequences: what the monitor
// heard and why the pool was recycled.
TEST_F(NetworkAdaptersTest, InterfaceReportsRecycleOnlyOnAChangeOfInterface)
{
    struct Case {
        const char* name;
        std::vector<QStringList> lists; // the first is the current list at start
        std::vector<std::string> reports;
        std::vector<std::string> recycles;
    };
    // The first entry of a list decides whether the interface changed. From wifi to wifi, vpn the
    // list differs, so a second "interface up" is reported, but wifi still leads and nothing is
    // recycled. Losing the network does not recycle by itself; the return does, with "down" as the
    // old side even when the same wifi comes back. An exact repeat of a list is not reported
    // again.
    const Case cases[] = {
        { "wifi then ethernet", { { "wifi" }, { "ethernet" } }, { "interface up", "interface up" },
            { "interface changed (wifi -> ethernet)" } },
        { "wifi, none, wifi", { { "wifi" }, { "none" }, { "wifi" } },
            { "interface up", "interface down", "interface up" },
            { "interface changed (down -> wifi)" } },
        { "down at start", { { "none" }, { "vpn", "wifi" } }, { "interface down", "interface up" },
            { "interface changed (down -> vpn)" } },
        { "repeated list dropped", { { "wifi" }, { "ethernet" }, { "ethernet" } },
            { "interface up", "interface up" }, { "interface changed (wifi -> ethernet)" } },
        { "same first interface", { { "wifi" }, { "wifi", "vpn" } },
            { "interface up", "interface up" }, {} },
        { "empty list counts as down", { {}, { "mobile" } }, { "interface down", "interface up" },
            { "interface changed (down -> mobile)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor->reports.clear();
        recycles.clear();
        auto connectivity = std::make_shared<FakeConnectivity>();
        connectivity->kinds = c.lists.front();
        // start() is called twice below, yet each case expects one initial report and no doubled
        // changes. The second call must therefore not subscribe again.
        ConnectivityPlusAdapter adapter(monitor, connectivity, &http);
        (void)adapter.start();
        (void)adapter.start();
        // Begins at 1 because the first list was already read through current() when the adapter
        // started.
        for (size_t i = 1; i < c.lists.size(); ++i) {
            connectivity->controller.add(c.lists[i]);
        }
        EXPECT_EQ(monitor->reports, c.reports);
        EXPECT_EQ(recycles, c.recycles);
        (void)adapter.dispose();
        // The stream is still open, so silence here shows that dispose() ended the subscription
        // and not that the source had stopped.
        connectivity->controller.add({ QStringLiteral("bluetooth") });
        EXPECT_EQ(monitor->reports.size(), c.reports.size()) << "nothing heard after dispose";
    }
}

TEST_F(NetworkAdaptersTest, HeartbeatFlagRecyclesOnlyOnAFall)
{
    StreamController<bool> online;
    // The lambda gives the state at start, which is reported as "initial" and does not recycle. Of
    // the four flags that follow, the first false recycles, the second is only reported, true
    // brings the channel up, and the last false recycles again: five reports, two recycles.
    RealtimeHealthAdapter adapter(
        monitor, [] { return false; }, online.stream(), &http);
    (void)adapter.start();
    online.add(false);
    online.add(false);
    online.add(true);
    online.add(false);
    EXPECT_EQ(monitor->reports,
        (std::vector<std::string> { "realtime down (initial)", "realtime down (channel down)",
            "realtime down (channel down)", "realtime up", "realtime down (channel down)" }));
    EXPECT_EQ(
        recycles, (std::vector<std::string> { "realtime channel down", "realtime channel down" }))
        << "the second false in a row does not recycle";
}

TEST_F(NetworkAdaptersTest, ProbeCountsAnyAnswerOfTheBackend)
{
    struct Case {
        const char* name;
        QByteArray answer; // empty: the request hangs
        bool answered;
        const char* report;
    };
    // The probe asks whether the backend can be reached, not whether it is content: 401 and 503
    // count as success like 200. Just the request that is left hanging fails, and it does so by
    // timeout.
    const Case cases[] = {
        { "rows", LocalHttpServer::answer(200, "[]"), true, "probe ok" },
        { "REST refusal",
            LocalHttpServer::answer(401, R"({"code":"PGRST301","message":"JWT expired"})"), true,
            "probe ok" },
        { "server error", LocalHttpServer::answer(503, "busy"), true, "probe ok" },
        { "no answer", {}, false, "probe failed: TimeoutException: Probe timed out" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor->reports.clear();
        std::vector<QByteArray> targets;
        // The responder keeps references to targets and c, so both have to outlive the server.
        // They do, as they are declared before it in the same or an outer scope.
        LocalHttpServer server([&](const LocalHttpServer::Request& request) {
            targets.push_back(request.target());
            return c.answer;
        });
        BackendClient client(QUrl(server.url()), QStringLiteral("key"), http);
        ProbeAdapter adapter(monitor, [&]() -> BackendClient& { return client; });
        Task<bool> probe = adapter.probe();
        // The socket works in real time but the probe's timeout runs on the virtual clock. The
        // loop waits until the server has seen the request, and only then is the clock moved
        // forward. Advancing earlier could end the probe before it was sent, and targets would be
        // empty below.
        if (c.answer.isEmpty()) {
            QElapsedTimer waited;
            waited.start();
            while (targets.empty() && waited.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                drainMicrotasks();
            }
            scheduler().advance(ProbeAdapter::kTimeout);
        }
        ASSERT_TRUE(pumpUntilReady(probe));
        EXPECT_EQ(probe.result(), c.answered);
        EXPECT_EQ(monitor->reports, (std::vector<std::string> { c.report }));
        // Exactly one request per probe, also after a 503 or a timeout: the probe does not retry.
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0], "/rest/v1/strategies?select=id&limit=1");
    }
}

TEST_F(NetworkAdaptersTest, ProbeWithoutAClientOrServerFails)
{
    // The client is fetched through a function that may throw. The probe turns that exception into
    // a false result and a failure report, so the caller has nothing to catch.
    ProbeAdapter uninitialised(
        monitor, []() -> BackendClient& { throw StateError(QStringLiteral("not initialized")); });
    Task<bool> first = uninitialised.probe();
    ASSERT_TRUE(pumpUntilReady(first));
    EXPECT_FALSE(first.result());

    // Listening for a moment yields a port number the system had free. When the scope ends the
    // server closes, so a connection to that port finds no listener and is refused.
    quint16 closedPort = 0;
    {
        QTcpServer probeFree;
        probeFree.listen(QHostAddress::LocalHost);
        closedPort = probeFree.serverPort();
    }
    BackendClient client(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)), QStringLiteral("key"), http);
    ProbeAdapter refused(monitor, [&]() -> BackendClient& { return client; });
    Task<bool> second = refused.probe();
    ASSERT_TRUE(pumpUntilReady(second));
    EXPECT_FALSE(second.result());
    ASSERT_EQ(monitor->reports.size(), 2u);
    EXPECT_EQ(monitor->reports[0], "probe failed: Bad state: not initialized");
    // The wording around the system's message is not fixed here, so the test looks for the part
    // that names the cause and prints the whole report if it is absent.
    EXPECT_NE(monitor->reports[1].find("Connection refused"), std::string::npos)
        << monitor->reports[1];
}

TEST_F(NetworkAdaptersTest, LifecycleRecyclesAndProbesOnResume)
{
    LocalHttpServer server(
        [](const LocalHttpServer::Request&) { return LocalHttpServer::answer(200, "[]"); });
    BackendClient client(QUrl(server.url()), QStringLiteral("key"), http);
    // The observer and the test share the probe adapter, and its lambda refers to client, which
    // therefore must live as long as probes can run.
    auto probe
        = std::make_shared<ProbeAdapter>(monitor, [&]() -> BackendClient& { return client; });
    NetworkLifecycleObserver observer(&http, probe);
    observer.start();
    // inactive leaves the pool alone. paused and hidden each recycle it with the reason "app
    // paused", and resumed recycles it once more and starts a probe. That makes three recycles and
    // a single "probe ok".
    AppLifecycle::instance().notify(AppLifecycleState::inactive);
    AppLifecycle::instance().notify(AppLifecycleState::paused);
    AppLifecycle::instance().notify(AppLifecycleState::hidden);
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    QElapsedTimer waited;
    waited.start();
    // The observer starts the probe itself and the test holds no task to wait for. It watches for
    // the report instead, for at most five seconds of real time.
    while (monitor->reports.empty() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        drainMicrotasks();
    }
    EXPECT_EQ(recycles, (std::vector<std::string> { "app paused", "app paused", "app resumed" }));
    EXPECT_EQ(monitor->reports, (std::vector<std::string> { "probe ok" }));
    observer.dispose();
    AppLifecycle::instance().notify(AppLifecycleState::paused);
    EXPECT_EQ(recycles.size(), 3u) << "no longer observing";
}

// Uses the default monitor in place of the recording one, because the prober reacts to the state
// that probe results and other reports produce there.
class OfflineRecoveryProberTest : public VirtualTimeTest {
protected:
    std::shared_ptr<DefaultNetworkHealthMonitor> monitor
        = std::make_shared<DefaultNetworkHealthMonitor>();
    std::vector<int64_t> probeSeconds;
    // The probe succeeds from this attempt on (1-based); never when 0.
    size_t succeedAt = 0;
    // Notes the virtual time of each attempt, then reports the result to the monitor before
    // returning it. The cast to seconds drops the fraction, so an attempt at 125.5 s is listed as
    // 125. The lambda reads probeSeconds, succeedAt and monitor, which are declared above it.
    std::shared_ptr<OfflineRecoveryProber> prober
        = std::make_shared<OfflineRecoveryProber>(monitor, [this] {
              probeSeconds.push_back(
                  std::chrono::duration_cast<std::chrono::seconds>(scheduler().now()).count());
              const bool ok = succeedAt != 0 && probeSeconds.size() >= succeedAt;
              monitor->reportProbeResult(ok);
              return Task<bool>::ready(ok);
          });

    // AppLifecycle is one shared instance, so a test that ends in the paused state would affect
    // the next one. The prober is disposed first; otherwise the resumed notice could make it
    // schedule another probe.
    void TearDown() override
    {
        prober->dispose();
        AppLifecycle::instance().notify(AppLifecycleState::resumed);
        VirtualTimeTest::TearDown();
    }
};

TEST_F(OfflineRecoveryProberTest, PausesDoubleUpToThirtySecondsUntilTheNetworkIsBack)
{
    monitor->reportInterfaceDown();
    prober->start();
    scheduler().advance(200s);
    // The gaps are 3, 6, 12 and 24 seconds, then 30 instead of 48, and 30 from there on. The next
    // attempt would fall at 225 s, after the 200 s that have passed.
    EXPECT_EQ(probeSeconds, (std::vector<int64_t> { 3, 9, 21, 45, 75, 105, 135, 165, 195 }));

    // The list has to be emptied because succeedAt is compared with its length. With 3, the third
    // attempt of the new series succeeds.
    probeSeconds.clear();
    succeedAt = 3;
    monitor->reportRequestSuccess(1ms);
    EXPECT_FALSE(prober->hasPendingProbe()) << "back online: the series stops";
    // The clock stands at 200 s. Going down again starts the pauses from the beginning, so
    // attempts follow at 203, 209 and 221 s, and the last one puts the monitor online.
    monitor->reportInterfaceDown();
    scheduler().advance(100s);
    EXPECT_EQ(probeSeconds, (std::vector<int64_t> { 203, 209, 221 }))
        << "a new series starts at 3 s and ends with the successful probe";
    EXPECT_EQ(monitor->current().state, NetworkHealthState::online);
}

TEST_F(OfflineRecoveryProberTest, NoProbeInTheBackgroundAndAQuickOneOnReturn)
{
    monitor->reportInterfaceDown();
    prober->start();
    scheduler().advance(5s); // probe at 3 s, next due at 9 s
    AppLifecycle::instance().notify(AppLifecycleState::paused);
    // The probe due at 9 s must not run while the app is paused. The clock reaches 65 s here and
    // 125 s after the second wait, still with one attempt in the list.
    scheduler().advance(60s);
    EXPECT_EQ(probeSeconds, (std::vector<int64_t> { 3 }));
    AppLifecycle::instance().notify(AppLifecycleState::inactive);
    scheduler().advance(60s);
    EXPECT_EQ(probeSeconds.size(), 1u) << "inactive changes nothing";
    AppLifecycle::instance().notify(AppLifecycleState::resumed); // at 125 s
    scheduler().advance(10s);
    // The attempts really fall at 125.5 and 131.5 s and are listed without the fraction. The
    // pauses start over on return, so the next one, 12 s later, lies beyond the 135 s reached
    // here.
    EXPECT_EQ(probeSeconds, (std::vector<int64_t> { 3, 125, 131 }))
        << "500 ms after the return, then 6 s";
}

TEST_F(OfflineRecoveryProberTest, OnlineAtStartSchedulesNothing)
{
    // The success report comes before start() so that the prober finds the monitor online. Neither
    // starting nor resuming may schedule a probe in that state.
    monitor->reportRequestSuccess(1ms);
    prober->start();
    AppLifecycle::instance().notify(AppLifecycleState::resumed);
    scheduler().advance(60s);
    EXPECT_TRUE(probeSeconds.empty());
    // Going offline would normally begin a series, so an empty list shows that the prober no
    // longer listens. TearDown() disposes it a second time, which dispose() has to allow.
    prober->dispose();
    monitor->reportInterfaceDown();
    scheduler().advance(60s);
    EXPECT_TRUE(probeSeconds.empty()) << "disposed";
}

} // namespace
} // namespace velmora::testing
