/*
 * Supplies the signed-in user's handle and sends reports to the moderation repository. The handle
 * is derived from the current user id and that user's profile, while a report passes through
 * loading to idle or an error, and its outcome also goes back to the caller.
 */
#include "data/providers/community/community_moderation_providers.h"

#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_reports_provider.h"
#include "data/repositories/community/community_moderation_repository.h"

#include "core/state/ref.h"

namespace velmora {

const state::FutureProvider<std::optional<QString>> myHandleProvider { state::Lifetime::autoDispose,
    [](state::Ref ref) -> Task<std::optional<QString>> {
        // Watched, so signing in, signing out or switching user computes the handle again.
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        if (!userId)
            co_return std::nullopt;
        Task<std::optional<UserProfileData>> profile
            = ref.watchFuture(userProfileProvider(*userId));
        const std::optional<UserProfileData> found = co_await profile;
        co_return found ? found->handle : std::nullopt;
    } };

const state::NotifierProvider<ReportSubmitter> reportSubmitterProvider { state::Lifetime::kept };

Task<ReportOutcome> ReportSubmitter::submit(
    ReportCategory category, QString comment, ReportTarget target)
{
    const auto alive = keepAlive();
    setState(ReportSubmitState::loading());
    try {
        const auto repository = ref().read(communityModerationRepositoryProvider);
        if (!repository)
            throw StateError(QStringLiteral("No moderation repository"));
        Task<ReportOutcome> sending
            = repository->report(category, std::move(comment), std::move(target));
        const ReportOutcome outcome = co_await sending;
        if (mounted()) {
            // Only an accepted report changes the user's list. A refusal leaves the list alone,
            // yet the state still returns to idle because the call itself succeeded.
            if (std::holds_alternative<ReportSubmitted>(outcome))
                ref().invalidate(myReportsProvider);
            setState(ReportSubmitState::data({}));
        }
        co_return outcome;
    } catch (...) {
        // The caller gets the exception even when the holder is gone; only the state change
        // depends on it being mounted.
        if (mounted())
            setState(ReportSubmitState::failed(std::current_exception()));
        throw;
    }
}

} // namespace velmora
