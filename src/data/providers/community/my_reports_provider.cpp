/*
 * Lists the signed-in user's own reports through the moderation repository, and lists them again
 * when the user or the repository changes, since both are watched.
 */
#include "data/providers/community/my_reports_provider.h"

#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/repositories/community/community_moderation_repository.h"

namespace velmora {

const state::FutureProvider<std::vector<CommunityReport>> myReportsProvider {
    state::Lifetime::autoDispose,
    [](state::Ref ref) -> Task<std::vector<CommunityReport>> {
        // Signed out, nobody's reports can be listed: the empty list, not the refusal.
        if (!ref.watch(currentUserIdProvider))
            co_return std::vector<CommunityReport> {};
        const auto repository = ref.watch(communityModerationRepositoryProvider);
        // Signed in without a repository, the future fails, so this is not mistaken for having no
        // reports.
        if (!repository)
            throw StateError(QStringLiteral("No moderation repository"));
        co_return co_await repository->listMyReports();
    }
};

} // namespace velmora
