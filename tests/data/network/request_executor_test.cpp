/*
 * Puts the request executor, and the repository runner that may sit on top of it, on a virtual
 * clock and counts how often they start a call. Each call is a closure returning a finished,
 * failed or never-finishing task, so the HTTP client sends nothing and serves only for its recycle
 * events and generation. The executor reports outcomes to the health monitor and also reads it to
 * decide whether to start, wait or retry. A test therefore sets the network state, advances the
 * scheduler, then looks at the call count, the result and the monitor.
 */
#include "core/async/timeout_error.h"
#include "core/network/socket_exception.h"
#include "data/network/executor/repository_runner.h"
#include "data/network/executor/request_executor.h"
#include "data/network/transport/resilient_http_client.h"

#include "core/async_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

class RequestExecutorTest : public VirtualTimeTest {
protected:
    // Shared with the executor: tests change the network state through it and read back what the
    // executor reported. It and the client are declared before the executor because members are
    // initialised in declaration order and the executor's initialiser uses both.
    std::shared_ptr<DefaultNetworkHealthMonitor> monitor
        = std::make_shared<DefaultNetworkHealthMonitor>();
    ResilientHttpClient client;
    RequestExecutor executor { monitor, &client, makeSyncRetryPolicy() };

    void goOffline() { monitor->reportInterfaceDown(); }
};

std::exception_ptr socketError()
{
    return std::make_exception_ptr(SocketException("Connection refused"));
}

// The first attempt succeeds, so the monitor goes online with a latency sample, and generation 0
// shows that the connection pool was not recycled.
TEST_F(RequestExecutorTest, ImmediateSuccessGoesOnlineWithoutAskingThePolicy)
{
    Task<int> result = executor.run<int>([] { return Task<int>::ready(5); }, "session.checkStatus");
    drainMicrotasks();
    ASSERT_TRUE(result.isReady());
    EXPECT_EQ(result.result(), 5);
    EXPECT_EQ(monitor->current().state, NetworkHealthState::online);
    EXPECT_EQ(monitor->current().failures, 0);
    EXPECT_TRUE(monitor->current().latency.has_value());
    EXPECT_EQ(client.generation(), 0);
}

// Three attempts in all: one at once, one straight after the first failure, one after a delay. The
// caller then gets the last socket error itself, not a wrapper, and the monitor has counted each
// of the three failures.
TEST_F(RequestExecutorTest, TransportFailuresFollowTheSyncPolicy)
{
    std::vector<QString> reasons;
    Subscription events
        = client.poolEvents().listen([&](const PoolEvent& e) { reasons.push_back(e.reason); });
    int calls = 0;
    Task<int> result = executor.run<int>(
        [&] {
            ++calls;
            return Task<int>::failed(socketError());
        },
        "session.touchDevice");
    drainMicrotasks();
    EXPECT_EQ(calls, 2) << "the first failure retries at once";
    // One recycle for the immediate retry; the reason carries the label passed to run.
    EXPECT_EQ(reasons, (std::vector<QString> { "retry policy [session.touchDevice]" }));
    // The delay lies between 2000 and 2499 ms. At 1999 ms nothing may have started; 1999 + 501 =
    // 2500 ms is past the longest possible delay.
    scheduler().advance(1999ms);
    EXPECT_EQ(calls, 2);
    scheduler().advance(501ms);
    EXPECT_EQ(calls, 3) << "then after 2 s plus up to 499 ms";
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(describe(result.error()), "SocketException: Connection refused");
    EXPECT_EQ(monitor->current().failures, 3);
}

// A plain runtime_error is not a transport failure. The monitor stays unknown rather than
// degraded, and 10 s is well past the sync policy's longest delay, so a retry would have shown up
// as a second call.
TEST_F(RequestExecutorTest, ARefusedRowIsNeitherReportedNorRetried)
{
    int calls = 0;
    Task<int> result = executor.run<int>(
        [&] {
            ++calls;
            return Task<int>::failed(
                std::runtime_error("new row violates row-level security policy"));
        },
        "rows.insert");
    scheduler().advance(10s);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result.hasError());
    EXPECT_EQ(monitor->current().state, NetworkHealthState::unknown);
}

TEST_F(RequestExecutorTest, OfflineStartWaitsForTheNetworkOrGivesUp)
{
    goOffline();
    int calls = 0;
    const auto call = [&] {
        ++calls;
        return Task<int>::ready(1);
    };
    // With the interface down the callback is not started at all; the task stays pending for the
    // 30 s and runs once the interface is reported up.
    Task<int> waiting = executor.run<int>(call, "session.getDevices");
    scheduler().advance(30s);
    EXPECT_EQ(calls, 0);
    monitor->reportInterfaceUp();
    drainMicrotasks();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(waiting.isReady());

    // The successful call above moved the monitor on, so it is driven down again and the offline
    // state asserted before the second half relies on it.
    goOffline();
    goOffline();
    monitor->reportInterfaceDown();
    ASSERT_EQ(monitor->current().state, NetworkHealthState::offline);
    Task<int> never = executor.run<int>(call, "session.getDevices");
    // This time nobody reports the network back. By 61 s the wait has ended with an offline error
    // naming the call, and the count is still 1 because the callback did not run.
    scheduler().advance(61s);
    ASSERT_TRUE(never.hasError());
    EXPECT_EQ(describe(never.error()), "RequestOfflineException(session.getDevices)");
    EXPECT_EQ(calls, 1);

    // The monitor is still offline here, so the call can only have started because requireOnline
    // is off.
    Task<int> anyway = executor.run<int>(call, "analytics.ingest", { .requireOnline = false });
    drainMicrotasks();
    EXPECT_EQ(calls, 2) << "no start guard";
}

// The same kind of error that is not retried while the network is usable is retried when the
// monitor is offline at the moment of failure.
TEST_F(RequestExecutorTest, OfflinePolicyWaitsThenRetriesEvenARefusal)
{
    int calls = 0;
    Task<int> result = executor.run<int>(
        [&]() -> Task<int> {
            if (++calls == 1) {
                // Going offline inside the attempt makes the failure get judged under the offline
                // policy, while the start guard has already been passed.
                goOffline();
                return Task<int>::failed(std::runtime_error("function missing"));
            }
            return Task<int>::ready(2);
        },
        "rpc.call");
    scheduler().advance(5s);
    EXPECT_EQ(calls, 1);
    // A success reported for some other request is enough to end the wait; no interface-up report
    // is needed.
    monitor->reportRequestSuccess(1ms);
    drainMicrotasks();
    ASSERT_TRUE(result.isReady());
    EXPECT_EQ(result.result(), 2);
}

TEST_F(RequestExecutorTest, ADelayBeyondTheBudgetEndsWithBudgetExceeded)
{
    // The policy asks for a longer delay than the 5 s budget. Attempt 1 fails at 0 s, the wait is
    // cut to the 5 s left, attempt 2 fails at 5 s, and the run ends with an error that names the
    // budget and the last failure.
    auto slow = std::make_shared<ExponentialBackoffPolicy>(5, 8s, 8s);
    int calls = 0;
    Task<int> result = executor.run<int>(
        [&] {
            ++calls;
            return Task<int>::failed(socketError());
        },
        "session.checkStatus", { .overallBudget = 5s, .policy = slow });
    scheduler().advance(5s);
    EXPECT_EQ(calls, 2) << "the wait is cut to the remaining budget and the attempt still runs";
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(describe(result.error()),
        "RequestBudgetExceeded(session.checkStatus, 5s, last=SocketException: Connection refused)");
}

TEST_F(RequestExecutorTest, AnAttemptThatOverrunsTimesOutAndCountsAsTransport)
{
    // A completer that is not completed stands for a hanging request, so the 12 s limit is what
    // ends the attempt. The policy grants no second attempt, and the monitor ends up degraded as
    // after a socket failure.
    Completer<int> never;
    Task<int> result = executor.run<int>([&] { return never.task(); }, "session.checkStatus",
        { .perAttemptTimeout = 12s,
            .policy = std::make_shared<ExponentialBackoffPolicy>(1, 1s, 8s) });
    scheduler().advance(12s);
    ASSERT_TRUE(result.hasError());
    EXPECT_NE(describe(result.error()).find("timed out"), std::string::npos);
    EXPECT_EQ(monitor->current().state, NetworkHealthState::degraded);
    // Built by hand to fix the wording alone: a TimeoutError prints as TimeoutException inside the
    // budget text.
    const RequestBudgetExceeded text("session.checkStatus", 60s,
        std::make_exception_ptr(TimeoutError("Future not completed (timed out)")));
    EXPECT_EQ(text.toString(),
        "RequestBudgetExceeded(session.checkStatus, 60s, last=TimeoutException: Future not "
        "completed (timed out))");
}

using RepositoryRunnerTest = VirtualTimeTest;

// Attempt 1 runs from 0 to 30 s and attempt 2 has started by 31.5 s. It expires by 61.5 s, attempt
// 3 has started by 64 s, and the last advance to 94 s lets that one expire too. The caller sees a
// SyncException with the given direction and no code.
TEST_F(RepositoryRunnerTest, WithoutAnExecutorThreeAttemptsOfThirtySeconds)
{
    const RepositoryRunner runner;
    int calls = 0;
    Completer<int> never;
    Task<int> result = runner.run<int>(
        [&] {
            ++calls;
            return never.task();
        },
        "fetchStrategyMetadata", { .direction = QStringLiteral("upload") });
    scheduler().advance(30s);
    // The first attempt has just expired, but the pause before the next one has not passed.
    EXPECT_EQ(calls, 1);
    scheduler().advance(1500ms);
    EXPECT_EQ(calls, 2);
    scheduler().advance(30s + 2500ms);
    EXPECT_EQ(calls, 3);
    scheduler().advance(30s);
    ASSERT_TRUE(result.hasError());
    try {
        std::rethrow_exception(result.error());
    } catch (const SyncException& e) {
        EXPECT_EQ(e.message(), "Request timed out");
        EXPECT_EQ(e.direction(), QStringLiteral("upload"));
        EXPECT_FALSE(e.code().has_value());
    }
}

// A caller that dropped the call (its holder disposed) stops it before the next attempt, on
// both roads: the retry never reaches the backend client.
TEST_F(RepositoryRunnerTest, ACallNoLongerWantedSendsNoFurtherAttempt)
{
    const auto monitor = std::make_shared<DefaultNetworkHealthMonitor>();
    ResilientHttpClient client;
    const auto executor
        = std::make_shared<RequestExecutor>(monitor, &client, makeSyncRetryPolicy());
    // The first runner has no executor and the second delegates to one; both must give the same
    // outcome.
    for (const RepositoryRunner& runner : { RepositoryRunner(), RepositoryRunner(executor) }) {
        bool wanted = true;
        int calls = 0;
        Task<int> result = runner.run<int>(
            [&] {
                ++calls;
                // Withdrawn while the attempt is under way. The socket error would normally be
                // retried, so a count of 1 proves that wanted is asked again before the next
                // attempt.
                wanted = false;
                return Task<int>::failed(socketError());
            },
            "teamInvite.getActiveInvitations", { .wanted = [&] { return wanted; } });
        scheduler().advance(70s);
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(result.hasError());
        EXPECT_EQ(describe(result.error()),
            "Bad state: teamInvite.getActiveInvitations no longer wanted");
    }
}

} // namespace
} // namespace velmora::testing
