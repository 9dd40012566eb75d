/*
 * Answers what to do after a failed attempt by asking policies in order until one does not pass.
 * In the chain built at the end, an offline state waits for the network, a first transport failure
 * retries on a recycled pool, and backoff settles the rest. The first two policies hold no state
 * and are shared; each chain gets its own backoff policy, whose random generator advances with its
 * retries.
 */
#include "core/network/retry/retry_policy.h"

#include "core/network/error_text.h"

#include <algorithm>

namespace velmora {

QString RetryDecision::toString() const
{
    if (isRetry()) {
        const auto flag
            = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
        return QStringLiteral("Retry(delay=%1ms, recyclePool=%2, waitForOnline=%3)")
            .arg(m_delay.count())
            .arg(flag(m_recyclePool), flag(m_waitForOnline));
    }
    if (isGiveUp()) {
        return QStringLiteral("GiveUp(") + errorText(m_error) + QLatin1Char(')');
    }
    return QStringLiteral("Pass()");
}

bool isRetryableError(const std::exception_ptr& error)
{
    return isTransportError(error);
}

RetryDecision OfflineAwarePolicy::decide(const RetryContext& context)
{
    // Neither the attempt number nor the error is looked at, so at the head of a chain this
    // prevents a give-up for as long as the state is offline.
    if (context.health.state == NetworkHealthState::offline) {
        return RetryDecision::retry(std::chrono::milliseconds(0), false, true);
    }
    return RetryDecision::pass();
}

std::shared_ptr<OfflineAwarePolicy> OfflineAwarePolicy::instance()
{
    static const auto policy = std::make_shared<OfflineAwarePolicy>();
    return policy;
}

RetryDecision FreshConnectionPolicy::decide(const RetryContext& context)
{
    // Limited to attempt 1, so a transport failure on the recycled pool passes on to the next
    // policy instead of retrying at once again.
    if (context.attempt == 1 && isTransportError(context.error)) {
        return RetryDecision::retry(std::chrono::milliseconds(0), true, false);
    }
    return RetryDecision::pass();
}

std::shared_ptr<FreshConnectionPolicy> FreshConnectionPolicy::instance()
{
    static const auto policy = std::make_shared<FreshConnectionPolicy>();
    return policy;
}

ExponentialBackoffPolicy::ExponentialBackoffPolicy(int maxAttempts,
    std::chrono::milliseconds baseDelay, std::chrono::milliseconds maxDelay, uint64_t seed)
    : m_maxAttempts(maxAttempts)
    , m_baseDelay(baseDelay)
    , m_maxDelay(maxDelay)
    , m_random(seed)
{
}

RetryDecision ExponentialBackoffPolicy::decide(const RetryContext& context)
{
    // With maxAttempts 3, attempts 1 and 2 may retry and the third gives up. An error that is not
    // a transport failure gives up at the first.
    if (context.attempt >= m_maxAttempts || !isRetryableError(context.error)) {
        return RetryDecision::giveUp(context.error);
    }
    // The shift is bounded so that a long run of attempts cannot overflow before the cap.
    const int shift = std::clamp(context.attempt - 1, 0, 30);
    // With a base of 1000 ms and a cap of 8000 ms, attempt 2 shifts by 1 and gives 2000 ms;
    // attempt 5 would give 16000 ms and is cut to 8000 ms.
    const int64_t grown = m_baseDelay.count() * (int64_t { 1 } << shift);
    const int64_t capped = std::min<int64_t>(grown, m_maxDelay.count());
    // Added after the cap, so the longest wait is maxDelay plus 499 ms. The spread keeps callers
    // that failed together from retrying at the same moment.
    std::uniform_int_distribution<int64_t> jitter(0, 499);
    return RetryDecision::retry(std::chrono::milliseconds(capped + jitter(m_random)), false, false);
}

CompositePolicy::CompositePolicy(std::vector<std::shared_ptr<RetryPolicy>> policies)
    : m_policies(std::move(policies))
{
}

RetryDecision CompositePolicy::decide(const RetryContext& context)
{
    for (const auto& policy : m_policies) {
        RetryDecision decision = policy->decide(context);
        if (!decision.isPass()) {
            return decision;
        }
    }
    // An empty list of policies ends here too.
    return RetryDecision::giveUp(context.error);
}

std::shared_ptr<RetryPolicy> makeSyncRetryPolicy()
{
    using std::chrono::milliseconds;
    // The order matters: backoff does not pass, so a policy placed after it would not be asked.
    // While not offline, a transport failure at attempt 1 retries at once, at attempt 2 waits 2000
    // to 2499 ms, and at attempt 3 gives up.
    return std::make_shared<CompositePolicy>(std::vector<std::shared_ptr<RetryPolicy>> {
        OfflineAwarePolicy::instance(), FreshConnectionPolicy::instance(),
        std::make_shared<ExponentialBackoffPolicy>(3, milliseconds(1000), milliseconds(8000)) });
}

} // namespace velmora
