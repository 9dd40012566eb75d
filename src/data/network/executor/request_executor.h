#pragma once

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/network/error_text.h"
#include "core/network/health/network_health_monitor.h"
#include "core/network/retry/retry_policy.h"
#include "core/stopwatch.h"

#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class ResilientHttpClient;

// The network was known offline and stayed so for the rest of the call's budget.
class RequestOfflineException : public std::exception {
public:
    explicit RequestOfflineException(QString operation);
    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& operation() const { return m_operation; }
    // "RequestOfflineException(<label>)".
    QString toString() const;

private:
    QString m_operation;
    std::string m_what;
};

// The call's overall budget ran out; `last` is the error of its last attempt.
class RequestBudgetExceeded : public std::exception {
public:
    RequestBudgetExceeded(
        QString operation, std::chrono::milliseconds overallBudget, std::exception_ptr last);
    const char* what() const noexcept override { return m_what.c_str(); }
    const QString& operation() const { return m_operation; }
    std::chrono::milliseconds overallBudget() const { return m_overallBudget; }
    const std::exception_ptr& last() const { return m_last; }
    // "RequestBudgetExceeded(<label>, <whole seconds>s, last=<last error>)".
    QString toString() const;

private:
    QString m_operation;
    std::chrono::milliseconds m_overallBudget;
    std::exception_ptr m_last;
    std::string m_what;
};

struct RequestOptions {
    std::optional<std::chrono::milliseconds> perAttemptTimeout {};
    std::optional<std::chrono::milliseconds> overallBudget {};
    std::shared_ptr<RetryPolicy> policy {};
    bool requireOnline = true;
};

// Runs remote calls: each attempt under a time-out, the whole call inside a budget, every
// outcome reported to the health monitor, failures handed to a retry policy (which may recycle
// the transport's pool or wait for the network). Keeps no state between calls; does not own
// the monitor, client or policy, which must outlive it. UI thread.
class RequestExecutor {
public:
    using Milliseconds = std::chrono::milliseconds;
    static constexpr Milliseconds kDefaultAttemptTimeout { 12000 };
    static constexpr Milliseconds kDefaultBudget { 60000 };

    RequestExecutor(std::shared_ptr<NetworkHealthMonitor> monitor, ResilientHttpClient* client,
        std::shared_ptr<RetryPolicy> defaultPolicy,
        Milliseconds defaultAttemptTimeout = kDefaultAttemptTimeout,
        Milliseconds defaultBudget = kDefaultBudget);

    // The value of the first successful attempt; `call` is invoked anew for each attempt. See
    // the failure table in the implementation for what else leaves it.
    template<typename T>
    Task<T> run(std::function<Task<T>()> call, QString operation, RequestOptions options = {});

    const std::shared_ptr<NetworkHealthMonitor>& monitor() const { return m_monitor; }

private:
    // What to do after a failed attempt: empty to try again, else the error that ends the call.
    Task<std::exception_ptr> afterFailure(std::exception_ptr error, int attempt,
        const QString& operation, Milliseconds budget, const Stopwatch& watch,
        const std::shared_ptr<RetryPolicy>& policy);
    // True once the network is not judged offline, false when `limit` ran out first.
    Task<bool> waitForOnline(std::chrono::microseconds limit);

    std::shared_ptr<NetworkHealthMonitor> m_monitor;
    ResilientHttpClient* m_client;
    std::shared_ptr<RetryPolicy> m_defaultPolicy;
    Milliseconds m_defaultAttemptTimeout;
    Milliseconds m_defaultBudget;
};

template<typename T>
Task<T> RequestExecutor::run(
    std::function<Task<T>()> call, QString operation, RequestOptions options)
{
    const std::shared_ptr<RetryPolicy> policy = options.policy ? options.policy : m_defaultPolicy;
    const Milliseconds budget = options.overallBudget.value_or(m_defaultBudget);
    const Milliseconds attemptTimeout = options.perAttemptTimeout.value_or(m_defaultAttemptTimeout);
    Stopwatch watch;
    watch.start();
    if (options.requireOnline && m_monitor->current().state == NetworkHealthState::offline) {
        // Two statements: GCC 12 miscompiles a co_await in the condition of an if.
        const bool online = co_await waitForOnline(budget - watch.elapsed());
        if (!online) {
            throw RequestOfflineException(operation);
        }
    }
    for (int attempt = 1;; ++attempt) {
        Stopwatch attemptWatch;
        attemptWatch.start();
        std::exception_ptr failure;
        try {
            Task<T> pending = call();
            Task<T> limited = withTimeout(std::move(pending), attemptTimeout, [] {
                return std::make_exception_ptr(
                    TimeoutError(QStringLiteral("Future not completed (timed out)")));
            });
            if constexpr (std::is_void_v<T>) {
                co_await limited;
                m_monitor->reportRequestSuccess(attemptWatch.elapsed());
                co_return;
            } else {
                T value = co_await std::move(limited);
                m_monitor->reportRequestSuccess(attemptWatch.elapsed());
                co_return value;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        const std::exception_ptr end
            = co_await afterFailure(failure, attempt, operation, budget, watch, policy);
        if (end) {
            std::rethrow_exception(end);
        }
    }
}

} // namespace velmora
