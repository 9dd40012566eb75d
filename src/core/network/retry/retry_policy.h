#pragma once

#include "core/network/health/network_health.h"

#include <QString>

#include <chrono>
#include <exception>
#include <memory>
#include <random>
#include <vector>

namespace velmora {

// What a policy sees after a failed attempt.
struct RetryContext {
    int attempt = 1; // attempts made so far: 1 after the first failure
    std::exception_ptr error;
    NetworkHealth health;
};

// The answer of a policy: retry (after `delay`, on a fresh connection pool, or once the
// network is back), give up with `error`, or pass the question to the next policy.
class RetryDecision {
public:
    enum class Kind { retry, giveUp, pass };

    static RetryDecision retry(
        std::chrono::milliseconds delay, bool recyclePool, bool waitForOnline)
    {
        RetryDecision decision(Kind::retry);
        decision.m_delay = delay;
        decision.m_recyclePool = recyclePool;
        decision.m_waitForOnline = waitForOnline;
        return decision;
    }
    static RetryDecision giveUp(std::exception_ptr error)
    {
        RetryDecision decision(Kind::giveUp);
        decision.m_error = std::move(error);
        return decision;
    }
    static RetryDecision pass() { return RetryDecision(Kind::pass); }

    Kind kind() const { return m_kind; }
    bool isRetry() const { return m_kind == Kind::retry; }
    bool isGiveUp() const { return m_kind == Kind::giveUp; }
    bool isPass() const { return m_kind == Kind::pass; }
    // Of a retry.
    std::chrono::milliseconds delay() const { return m_delay; }
    bool recyclePool() const { return m_recyclePool; }
    bool waitForOnline() const { return m_waitForOnline; }
    // Of a give-up.
    const std::exception_ptr& error() const { return m_error; }

    // "Retry(delay=<ms>ms, recyclePool=<bool>, waitForOnline=<bool>)", "GiveUp(<error>)" or
    // "Pass()".
    QString toString() const;

private:
    explicit RetryDecision(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    std::chrono::milliseconds m_delay { 0 };
    bool m_recyclePool = false;
    bool m_waitForOnline = false;
    std::exception_ptr m_error;
};

// Decides what follows a failed attempt of a remote call. UI thread.
class RetryPolicy {
public:
    virtual ~RetryPolicy() = default;
    virtual RetryDecision decide(const RetryContext& context) = 0;
};

// The retryable test: a time-out or socket error, or an error text with a transport signature.
bool isRetryableError(const std::exception_ptr& error);

// Offline: wait for the network and retry at once, whatever the error; else pass.
class OfflineAwarePolicy final : public RetryPolicy {
public:
    RetryDecision decide(const RetryContext& context) override;
    static std::shared_ptr<OfflineAwarePolicy> instance();
};

// The first transport failure: retry at once on a recycled pool; else pass.
class FreshConnectionPolicy final : public RetryPolicy {
public:
    RetryDecision decide(const RetryContext& context) override;
    static std::shared_ptr<FreshConnectionPolicy> instance();
};

// Retryable errors wait baseDelay x 2^(attempt-1), at most maxDelay, plus 0 to 499 ms drawn at
// random; the attempt that reaches maxAttempts gives up. Never passes.
class ExponentialBackoffPolicy final : public RetryPolicy {
public:
    ExponentialBackoffPolicy(int maxAttempts, std::chrono::milliseconds baseDelay,
        std::chrono::milliseconds maxDelay, uint64_t seed = std::random_device()());
    RetryDecision decide(const RetryContext& context) override;

private:
    int m_maxAttempts;
    std::chrono::milliseconds m_baseDelay;
    std::chrono::milliseconds m_maxDelay;
    std::mt19937_64 m_random;
};

// The first answer of its policies that is not a pass; gives up with the context's error when
// all pass.
class CompositePolicy final : public RetryPolicy {
public:
    explicit CompositePolicy(std::vector<std::shared_ptr<RetryPolicy>> policies);
    RetryDecision decide(const RetryContext& context) override;

private:
    std::vector<std::shared_ptr<RetryPolicy>> m_policies;
};

// The default policy of backend calls: offline-aware, then a fresh connection, then backoff
// (3 attempts, 1 s, 8 s).
std::shared_ptr<RetryPolicy> makeSyncRetryPolicy();

} // namespace velmora
