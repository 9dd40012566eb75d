/*
 * Measures whether the backend answers by running one small query under a time-out and handing the
 * outcome to the health monitor. A refusal counts as success, because it proves that the service
 * was reached. Every other error, a time-out or an uninitialised client included, becomes a failed
 * probe instead of leaving the task.
 */
#include "data/network/adapters/probe_adapter.h"

#include "core/async/scheduler.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/errors/backend_query_error.h"
#include "core/network/health/network_health_monitor.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_errors.h"

namespace velmora {

namespace {

// Takes the source by value, so the coroutine frame holds its own copy across the suspension.
Task<RestResult> probeQuery(ProbeAdapter::ClientSource client)
{
    Task<RestResult> query
        = client().from(QStringLiteral("strategies")).select("id").limit(1).execute();
    co_return co_await query;
}

} // namespace

ProbeAdapter::ProbeAdapter(std::shared_ptr<NetworkHealthMonitor> monitor, ClientSource client)
    : m_monitor(std::move(monitor))
    , m_client(std::move(client))
{
}

Task<bool> ProbeAdapter::probe()
{
    const Scheduler::Microseconds started = Scheduler::current().now();
    const auto elapsed = [started] {
        return std::chrono::duration_cast<NetworkHealthMonitor::Microseconds>(
            Scheduler::current().now() - started);
    };
    std::exception_ptr failure;
    try {
        // The client source may throw, so the query is also built inside the try and such a throw
        // ends as a failed probe.
        Task<RestResult> answer = withTimeout(probeQuery(m_client), kTimeout, [] {
            return std::make_exception_ptr(TimeoutError(QStringLiteral("Probe timed out")));
        });
        co_await answer;
    } catch (const BackendQueryError&) {
        // The REST service refused: it answered.
    } catch (const AuthApiException&) {
        // The authentication service refused: it answered.
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_monitor->reportProbeResult(false, std::nullopt, failure);
        co_return false;
    }
    // Reached by a normal answer and by both refusals, so a query refused after 120 ms is reported
    // as a success taking 120 ms.
    m_monitor->reportProbeResult(true, elapsed());
    co_return true;
}

} // namespace velmora
