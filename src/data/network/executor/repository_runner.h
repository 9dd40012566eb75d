#pragma once

#include "core/async/with_timeout.h"
#include "core/errors/network_exceptions.h"
#include "core/platform_errors.h"
#include "core/utils/retry.h"
#include "data/network/executor/request_executor.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

struct RunOptions {
    // "upload" or "download"; only without an executor.
    QString direction = QStringLiteral("download");
    // Handed to the executor as the per-attempt time-out.
    std::optional<std::chrono::milliseconds> perAttemptTimeout {};
    // Only without an executor; the default's text contains "timed out", so a time-out retries.
    QString timeoutMessage = QStringLiteral("Request timed out");
    // Asked before every attempt: once false, the call ends with StateError "<operation> no
    // longer wanted" instead of sending again. A holder passes its disposal here, so that no
    // retry of a load it dropped reaches the backend client after the holder's container.
    std::function<bool()> wanted {};
};

// The road of every service's and remote repository's backend calls: through the container's
// executor (12 s per attempt, 60 s budget, the sync retry policy, waiting while offline), or,
// without one, 30 s per attempt and at most three attempts. Hosts derive from it or hold one.
class RepositoryRunner {
public:
    static constexpr std::chrono::milliseconds kFallbackAttemptTimeout { 30000 };

    explicit RepositoryRunner(std::shared_ptr<RequestExecutor> executor = {})
        : m_executor(std::move(executor))
    {
    }

    const std::shared_ptr<RequestExecutor>& executor() const { return m_executor; }

    template<typename T>
    Task<T> run(std::function<Task<T>()> call, QString operation, RunOptions options = {}) const
    {
        if (options.wanted) {
            call = [call = std::move(call), wanted = options.wanted, operation]() {
                if (!wanted())
                    return Task<T>::failed(
                        StateError(operation + QStringLiteral(" no longer wanted")));
                return call();
            };
        }
        if (m_executor) {
            return m_executor->run<T>(std::move(call), std::move(operation),
                RequestOptions { .perAttemptTimeout = options.perAttemptTimeout });
        }
        return withRetry<T>([call = std::move(call), options]() {
            return withTimeout(call(), kFallbackAttemptTimeout, [options] {
                return std::make_exception_ptr(
                    SyncException(options.timeoutMessage, { .direction = options.direction }));
            });
        });
    }

private:
    std::shared_ptr<RequestExecutor> m_executor;
};

} // namespace velmora
