/*
 * Feeds a health monitor with reports of requests, interfaces, realtime status and probes, and
 * checks the state it settles on and the values it publishes. Its clock is a number that the tests
 * set, so the ten-second failure window can be tested to the second without waiting. The last two
 * tests cover the text forms of health and the rules that tell transport errors from others.
 */
#include "core/async/timeout_error.h"
#include "core/network/error_text.h"
#include "core/network/health/network_health_monitor.h"
#include "core/network/socket_exception.h"

#include "async_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// The monitor reads the time through a lambda over clockUs, so a change shows at its next report.
// The listener holds its own share of the published list.
class NetworkHealthTest : public VirtualTimeTest {
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        published = std::make_shared<std::vector<NetworkHealth>>();
        subscription = monitor.changes().listen(
            [list = published](const NetworkHealth& health) { list->push_back(health); });
    }
    // Sets an absolute time, not a step forward: at(9) means second 9, whatever the clock read
    // before.
    void at(int64_t seconds) { clockUs = seconds * 1'000'000; }
    void fail() { monitor.reportRequestFailure(std::make_exception_ptr(SocketException("x"))); }

    int64_t clockUs = 1'000'000'000;
    DefaultNetworkHealthMonitor monitor { [this] { return DateTime { clockUs, false }; } };
    std::shared_ptr<std::vector<NetworkHealth>> published;
    Subscription subscription;
};

// Failures at 0, 3, 6 and 9 s all lie in one window. Each report publishes, even while the state
// stays degraded, because the failure count is part of the value.
TEST_F(NetworkHealthTest, FourFailuresWithinTenSecondsGoOffline)
{
    for (int i = 0; i < 3; ++i) {
        at(i * 3);
        fail();
    }
    EXPECT_EQ(monitor.current().state, NetworkHealthState::degraded);
    EXPECT_EQ(monitor.current().failures, 3);
    at(9);
    fail();
    EXPECT_EQ(monitor.current().state, NetworkHealthState::offline);
    EXPECT_EQ(monitor.current().failures, 4);
    EXPECT_EQ(monitor.current().reason, QStringLiteral("request: SocketException"));
    EXPECT_EQ(published->size(), 4u);
}

// With failures at 0, 1, 2 and 10 s the first is exactly ten seconds old and still counts, which
// makes four. At 11 s it has dropped out, and three are not enough for offline.
TEST_F(NetworkHealthTest, AnEntryExactlyTenSecondsOldStaysInTheWindow)
{
    struct Case {
        const char* name;
        int64_t lastAt;
        NetworkHealthState expected;
    };
    const Case cases[] = {
        { "fourth at exactly 10 s", 10, NetworkHealthState::offline },
        { "fourth after 10 s", 11, NetworkHealthState::degraded },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new monitor for each case, or the failures of the first would count in the second.
        DefaultNetworkHealthMonitor fresh { [this] { return DateTime { clockUs, false }; } };
        for (int64_t second : { int64_t { 0 }, int64_t { 1 }, int64_t { 2 }, c.lastAt }) {
            at(second);
            fresh.reportRequestFailure(std::make_exception_ptr(SocketException("x")));
        }
        EXPECT_EQ(fresh.current().state, c.expected);
    }
}

// At 11 s apart each failure finds the one before it already out of the window, so the count never
// passes one.
TEST_F(NetworkHealthTest, SpreadFailuresStayDegraded)
{
    for (int i = 0; i < 4; ++i) {
        at(i * 11);
        fail();
    }
    EXPECT_EQ(monitor.current().state, NetworkHealthState::degraded);
    EXPECT_EQ(monitor.failureWindowSize(), 1);
}

TEST_F(NetworkHealthTest, SuccessAfterOfflineGoesOnlineAndKeepsTheReason)
{
    // The clock isn't moved, so all four failures carry the same time.
    for (int i = 0; i < 4; ++i) {
        fail();
    }
    at(50);
    monitor.reportRequestSuccess(20ms);
    const NetworkHealth health = monitor.current();
    EXPECT_EQ(health.state, NetworkHealthState::online);
    EXPECT_EQ(health.failures, 0);
    // The success empties the window at once; the old failures don't have to age out.
    EXPECT_EQ(monitor.failureWindowSize(), 0);
    EXPECT_EQ(health.changedAt, (DateTime { 50'000'000, false }));
    // The reason outlives the recovery and still tells what the last trouble was.
    EXPECT_EQ(health.reason, QStringLiteral("request: SocketException"));
    EXPECT_EQ(health.latency, std::chrono::microseconds(20ms));
    EXPECT_EQ(health.toString(), "NetworkHealth(online, reason=request: SocketException)");
}

// The steps build on each other, as each report is judged against the state left by the one
// before. An interface that comes back lifts offline to degraded, and it takes the realtime
// connection to reach online.
TEST_F(NetworkHealthTest, ReportsThatLiftOrKeepTheJudgement)
{
    monitor.reportInterfaceDown();
    EXPECT_EQ(monitor.current().state, NetworkHealthState::offline);
    EXPECT_EQ(monitor.current().reason, QStringLiteral("no network interface"));
    monitor.reportInterfaceUp();
    EXPECT_EQ(monitor.current().state, NetworkHealthState::degraded) << "never online at once";
    EXPECT_EQ(monitor.current().failures, 2);

    // Sizes are compared with an earlier reading, so the checks don't depend on how many values
    // came before.
    const size_t before = published->size();
    monitor.reportRealtimeStatus(false);
    EXPECT_EQ(published->size(), before) << "a lost heartbeat while degraded changes nothing";

    monitor.reportRealtimeStatus(true);
    EXPECT_EQ(monitor.current().state, NetworkHealthState::online);
    const size_t online = published->size();
    monitor.reportInterfaceUp();
    EXPECT_EQ(published->size(), online) << "equal health is not published";
    monitor.reportRequestSuccess(5ms);
    monitor.reportRequestSuccess(6ms);
    EXPECT_EQ(published->size(), online + 2) << "a new latency is a new value";
    monitor.reportRealtimeStatus(false, QStringLiteral("CLOSED"));
    EXPECT_EQ(monitor.current().reason, QStringLiteral("realtime: CLOSED"));
    // The reason joins the source of the report with the error's type name, without its namespace.
    monitor.reportProbeResult(false, {}, std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(monitor.current().reason, QStringLiteral("probe: runtime_error"));
}

// A second dispose() does no harm. The last health stays readable afterwards, but the stream is
// closed and later reports change nothing.
TEST_F(NetworkHealthTest, DisposedMonitorIgnoresReports)
{
    monitor.reportRequestSuccess(1ms);
    monitor.dispose();
    monitor.dispose();
    const size_t before = published->size();
    monitor.reportInterfaceDown();
    EXPECT_EQ(published->size(), before);
    EXPECT_EQ(monitor.current().state, NetworkHealthState::online);
    EXPECT_TRUE(monitor.changes().isClosed());
}

// The text form leaves out what has nothing to tell: no failure count at zero, and no reason when
// none is set.
TEST(NetworkHealthForms, TextForms)
{
    EXPECT_EQ(NetworkHealth::initial().toString(), "NetworkHealth(unknown)");
    EXPECT_EQ(toString(NetworkHealthState::degraded), "NetworkHealthState.degraded");
    NetworkHealth health;
    health.state = NetworkHealthState::offline;
    health.failures = 4;
    EXPECT_EQ(health.toString(), "NetworkHealth(offline, failures=4)");
    EXPECT_NE(health.hash(), NetworkHealth::initial().hash());
}

// A socket or timeout error counts by its kind, even with a message like "x". A plain
// runtime_error counts by its wording: "Connection reset by peer" matches, the shorter lower-case
// "connection reset" doesn't.
TEST(ErrorTextRules, TransportSignatures)
{
    struct Case {
        std::exception_ptr error;
        bool transport;
    };
    const Case cases[] = {
        { std::make_exception_ptr(SocketException("host lookup failed")), true },
        { std::make_exception_ptr(TimeoutError("x")), true },
        { std::make_exception_ptr(std::runtime_error("Connection reset by peer")), true },
        { std::make_exception_ptr(std::runtime_error("the call timed out")), true },
        { std::make_exception_ptr(std::runtime_error("connection reset")), false },
        { std::make_exception_ptr(std::runtime_error("row refused")), false },
        { nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(errorText(c.error).toStdString());
        EXPECT_EQ(isTransportError(c.error), c.transport);
    }
    EXPECT_EQ(errorTypeName(std::make_exception_ptr(TimeoutError("x"))), "TimeoutException");
    // A thrown value that is no exception class, here an int, still gets a name.
    EXPECT_EQ(errorTypeName(std::make_exception_ptr(42)), "Object");
}

} // namespace
} // namespace velmora::testing
