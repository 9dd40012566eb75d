/*
 * Sorts the exception being handled by rethrowing it and matching its type, so that callers' catch
 * blocks need a single call.
 */
#include "data/services/team/internal/sharing_failure.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/error_cause.h"

namespace velmora::team_internal {

void raiseSharingFailure(const char* prefix, const QString& teamId)
{
    try {
        // A bare throw needs an exception in flight; without one it ends the process through
        // std::terminate.
        throw;
    } catch (const TeamException&) {
        throw;
    } catch (...) {
        const ErrorCause cause = ErrorCause::of(std::current_exception());
        throw TeamSharingException(QLatin1String(prefix) + cause.text(),
            { .code = QStringLiteral("TEAM_SHARING_FAILED"),
                .cause = cause,
                .teamId = teamId,
                .teamOperation = QStringLiteral("sharing") });
    }
}

} // namespace velmora::team_internal
