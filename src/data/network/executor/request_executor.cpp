/*
 * Decides what follows a failed remote call and builds the errors that end one. The run() template
 * makes the attempts and passes each failure to afterFailure(), which answers with null to try
 * again or with the error to throw. In between it may recycle the pool, wait for the network and
 * sleep, all measured against the stopwatch that run() started for the whole call.
 */
#include "data/network/executor/request_executor.h"

#include "data/network/transport/resilient_http_client.h"

namespace velmora {

namespace {
// A remainder below this, zero and negative ones included, counts as used up.
constexpr std::chrono::microseconds kNoTimeLeft { 1 };
} // namespace

// m_what is declared after m_operation, so toString() already finds the operation set. The member
// order in the class has to stay that way.
RequestOfflineException::RequestOfflineException(QString operation)
    : m_operation(std::move(operation))
    , m_what(toString().toStdString())
{
}

QString RequestOfflineException::toString() const
{
    return QStringLiteral("RequestOfflineException(") + m_operation + QLatin1Char(')');
}

RequestBudgetExceeded::RequestBudgetExceeded(
    QString operation, std::chrono::milliseconds overallBudget, std::exception_ptr last)
    : m_operation(std::move(operation))
    , m_overallBudget(overallBudget)
    , m_last(std::move(last))
    , m_what(toString().toStdString())
{
}

QString RequestBudgetExceeded::toString() const
{
    // The cast drops fractions: a budget of 1500 ms prints as 1s.
    return QStringLiteral("RequestBudgetExceeded(%1, %2s, last=%3)")
        .arg(m_operation)
        .arg(std::chrono::duration_cast<std::chrono::seconds>(m_overallBudget).count())
        .arg(errorText(m_last));
}

RequestExecutor::RequestExecutor(std::shared_ptr<NetworkHealthMonitor> monitor,
    ResilientHttpClient* client, std::shared_ptr<RetryPolicy> defaultPolicy,
    Milliseconds defaultAttemptTimeout, Milliseconds defaultBudget)
    : m_monitor(std::move(monitor))
    , m_client(client)
    , m_defaultPolicy(defaultPolicy ? std::move(defaultPolicy) : makeSyncRetryPolicy())
    , m_defaultAttemptTimeout(defaultAttemptTimeout)
    , m_defaultBudget(defaultBudget)
{
}

Task<std::exception_ptr> RequestExecutor::afterFailure(std::exception_ptr error, int attempt,
    const QString& operation, Milliseconds budget, const Stopwatch& watch,
    const std::shared_ptr<RetryPolicy>& policy)
{
    const QString label = operation; // the reference dies at the first suspension
    // Reported before the policy is asked, so the health it receives from current() can already
    // reflect this failure.
    if (isTransportError(error)) {
        m_monitor->reportRequestFailure(error);
    }
    const auto budgetExceeded
        = [&] { return std::make_exception_ptr(RequestBudgetExceeded(label, budget, error)); };
    // Checked before the policy, so a spent budget ends the call whatever the policy would decide.
    if (watch.elapsed() >= budget) {
        co_return budgetExceeded();
    }
    const RetryDecision decision = policy->decide({ attempt, error, m_monitor->current() });
    // Giving up may replace the error with one of the policy's own; passing hands on the original
    // unchanged.
    if (decision.isGiveUp()) {
        co_return decision.error() ? decision.error() : error;
    }
    if (decision.isPass()) {
        co_return error;
    }
    if (decision.recyclePool() && m_client) {
        co_await m_client->recyclePool(QStringLiteral("retry policy [") + label + QLatin1Char(']'));
    }
    if (decision.waitForOnline()) {
        // Measured anew, since recycling the pool may have taken time. A budget spent before the
        // wait ends as RequestBudgetExceeded, one that runs out during it as
        // RequestOfflineException.
        const auto remaining = budget - watch.elapsed();
        if (remaining < kNoTimeLeft) {
            co_return budgetExceeded();
        }
        // Two statements: GCC 12 miscompiles a co_await in the condition of an if.
        const bool online = co_await waitForOnline(remaining);
        if (!online) {
            co_return std::make_exception_ptr(RequestOfflineException(label));
        }
    }
    if (decision.delay().count() > 0) {
        const auto remaining = budget - watch.elapsed();
        // The delay is cut to what is left: with a 60 s budget, 58 s elapsed and a 5 s delay, it
        // sleeps 2 s and then allows another attempt. If that one fails, the check at the top ends
        // the call.
        const auto wait = std::min<std::chrono::microseconds>(remaining, decision.delay());
        if (wait < kNoTimeLeft) {
            co_return budgetExceeded();
        }
        co_await Scheduler::current().delayMicroseconds(wait);
    }
    co_return nullptr;
}

Task<bool> RequestExecutor::waitForOnline(std::chrono::microseconds limit)
{
    if (limit < kNoTimeLeft) {
        co_return false;
    }
    // Only the offline state blocks; any other judgement lets the call go on. There is no
    // suspension between this check and the subscription below, so on the UI thread no change
    // slips through between them.
    if (m_monitor->current().state != NetworkHealthState::offline) {
        co_return true;
    }
    Task<NetworkHealth> back = m_monitor->changes().firstWhere(
        [](const NetworkHealth& health) { return health.state != NetworkHealthState::offline; });
    struct OutOfTime { };
    try {
        // Rounds the limit up to whole milliseconds, as a plain cast would turn 1 µs into no wait
        // at all: 1 µs becomes 1 ms, 1500 µs becomes 2 ms and 2000 µs stays 2 ms.
        co_await withTimeout(std::move(back),
            std::chrono::duration_cast<Milliseconds>(
                limit + Milliseconds(1) - std::chrono::microseconds(1)),
            [] {
                return std::make_exception_ptr(
                    TimeoutError(QStringLiteral("waiting for the network")));
            });
        co_return true;
    } catch (const TimeoutError&) {
        co_return false;
    }
}

} // namespace velmora
