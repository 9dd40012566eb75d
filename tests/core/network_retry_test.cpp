/*
 * Checks what the retry policies decide about one failed attempt, and how the retry loop acts on
 * such decisions over time. The decision tests hand a policy a ready-made context, so nothing in
 * them waits. The loop tests run on a virtual clock: a failed task is tried again only when the
 * test advances the scheduler, which makes the number of calls at a given moment exact.
 */
#include "core/async/timeout_error.h"
#include "core/network/retry/retry_policy.h"
#include "core/network/socket_exception.h"
#include "core/utils/retry.h"

#include "async_test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

std::exception_ptr socketError()
{
    return std::make_exception_ptr(SocketException("Connection refused"));
}

std::exception_ptr refused()
{
    return std::make_exception_ptr(std::runtime_error("new row violates row-level security"));
}

// Attempts count from 1, and the health state is online unless a test passes another.
RetryContext context(
    int attempt, std::exception_ptr error, NetworkHealthState state = NetworkHealthState::online)
{
    NetworkHealth health;
    health.state = state;
    return { attempt, std::move(error), health };
}

TEST(RetryPolicies, Decisions)
{
    ExponentialBackoffPolicy single(1, 1s, 8s);
    EXPECT_TRUE(single.decide(context(1, socketError())).isGiveUp());

    ExponentialBackoffPolicy backoff(3, 1s, 8s, 7);
    // The wait doubles from 1 s with each attempt, so attempt 2 waits 2 s plus a jitter of less
    // than 500 ms.
    const RetryDecision second = backoff.decide(context(2, socketError()));
    ASSERT_TRUE(second.isRetry());
    EXPECT_GE(second.delay(), 2000ms);
    EXPECT_LE(second.delay(), 2499ms);
    EXPECT_FALSE(second.recyclePool());
    EXPECT_FALSE(second.waitForOnline());
    // Two attempts are still left here; it is the kind of error that ends the retries.
    EXPECT_TRUE(backoff.decide(context(1, refused())).isGiveUp());
    // Doubling alone would give 2048 s at attempt 12; the 8 s cap holds it down, with at most 499
    // ms of jitter on top.
    ExponentialBackoffPolicy many(20, 1s, 8s, 7);
    EXPECT_LE(many.decide(context(12, socketError())).delay(), 8499ms);

    EXPECT_TRUE(FreshConnectionPolicy().decide(context(2, socketError())).isPass());
    // A plain runtime_error is recognised as a connection failure by its message, not by its type.
    const RetryDecision fresh = FreshConnectionPolicy().decide(
        context(1, std::make_exception_ptr(std::runtime_error("Connection reset by peer"))));
    EXPECT_EQ(fresh.toString(), "Retry(delay=0ms, recyclePool=true, waitForOnline=false)");

    // Being offline outranks both the high attempt number and an error that is not retryable
    // online.
    const RetryDecision offline
        = OfflineAwarePolicy().decide(context(9, refused(), NetworkHealthState::offline));
    ASSERT_TRUE(offline.isRetry());
    EXPECT_TRUE(offline.waitForOnline());
    EXPECT_TRUE(OfflineAwarePolicy().decide(context(1, socketError())).isPass());

    const std::exception_ptr error = refused();
    // With no member policies, or when both members pass, the composite gives up and hands back
    // the very same exception pointer.
    for (CompositePolicy composite : { CompositePolicy({}),
             CompositePolicy(
                 { FreshConnectionPolicy::instance(), OfflineAwarePolicy::instance() }) }) {
        const RetryDecision decision = composite.decide(context(1, error));
        ASSERT_TRUE(decision.isGiveUp());
        EXPECT_EQ(decision.error(), error);
    }
    EXPECT_EQ(RetryDecision::pass().toString(), "Pass()");
    EXPECT_EQ(RetryDecision::giveUp(socketError()).toString(),
        "GiveUp(SocketException: Connection refused)");
}

// Attempt 1 retries at once on a recycled pool, attempt 2 backs off for at least 2 s, and attempt
// 3 gives up. While offline, even attempt 7 retries.
TEST(RetryPolicies, SyncPolicySequenceForAPersistentTransportFailure)
{
    const auto policy = makeSyncRetryPolicy();
    const RetryDecision first = policy->decide(context(1, socketError()));
    ASSERT_TRUE(first.isRetry());
    EXPECT_TRUE(first.recyclePool());
    EXPECT_EQ(first.delay(), 0ms);
    const RetryDecision second = policy->decide(context(2, socketError()));
    ASSERT_TRUE(second.isRetry());
    EXPECT_GE(second.delay(), 2000ms);
    EXPECT_TRUE(policy->decide(context(3, socketError())).isGiveUp());
    EXPECT_TRUE(policy->decide(context(7, refused(), NetworkHealthState::offline)).isRetry());
}

using WithRetryTest = VirtualTimeTest;

TEST_F(WithRetryTest, AttemptsByErrorKind)
{
    struct Case {
        const char* name;
        std::function<std::exception_ptr()> error;
        int attempts;
    };
    const Case cases[] = {
        { "not retryable", refused, 1 },
        { "always timing out",
            [] { return std::make_exception_ptr(TimeoutError("Future not completed")); }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        Task<int> result = withRetry<int>([&]() -> Task<int> {
            ++calls;
            return Task<int>::failed(c.error());
        });
        // The first wait is over by 1499 ms, but the second lasts at least 2 s, so no more than
        // two calls can have happened yet. The next 10 s leave ample room for a third and would
        // expose a fourth.
        scheduler().advance(1499ms);
        EXPECT_EQ(calls, std::min(c.attempts, 2)) << "the first wait is 1 s to 1.5 s";
        scheduler().advance(10s);
        EXPECT_EQ(calls, c.attempts);
        ASSERT_TRUE(result.hasError());
    }
}

TEST_F(WithRetryTest, SuccessAfterARetry)
{
    int calls = 0;
    Task<int> result = withRetry<int>([&]() -> Task<int> {
        if (++calls == 1) {
            return Task<int>::failed(socketError());
        }
        return Task<int>::ready(7);
    });
    scheduler().advance(2s);
    ASSERT_TRUE(result.isReady());
    EXPECT_EQ(result.result(), 7);
}

} // namespace
} // namespace velmora::testing
