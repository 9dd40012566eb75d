#include "data/providers/community/my_blocks_provider.h"

#include "core/platform_errors.h"
#include "data/providers/auth_provider.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "data/repositories/community/community_moderation_repository.h"
#include "data/repositories/community/local_community_cache.h"

#include <algorithm>

namespace velmora {

const state::AsyncNotifierProvider<MyBlocks> myBlocksProvider { state::Lifetime::kept };

namespace {

std::shared_ptr<CommunityModerationRepository> repositoryOf(const state::Ref& ref)
{
    auto repository = ref.read(communityModerationRepositoryProvider);
    if (!repository)
        throw StateError(QStringLiteral("No moderation repository"));
    return repository;
}

} // namespace

Task<std::vector<BlockedUser>> MyBlocks::build()
{
    if (!ref().watch(currentUserIdProvider))
        co_return std::vector<BlockedUser> {};
    // Watched: a repository made again (another session) lists again.
    const auto repository = ref().watch(communityModerationRepositoryProvider);
    if (!repository)
        throw StateError(QStringLiteral("No moderation repository"));
    Task<std::vector<BlockedUser>> listing = repository->listMyBlocks();
    co_return co_await listing;
}

Task<BlockOutcome> MyBlocks::block(QString handle)
{
    const auto alive = keepAlive();
    const auto repository = repositoryOf(ref());
    Task<BlockOutcome> blocking = repository->blockByHandle(std::move(handle));
    const BlockOutcome outcome = co_await blocking;
    if (std::holds_alternative<BlockApplied>(outcome) && mounted()) {
        Task<void> after = afterChange();
        co_await after;
    }
    co_return outcome;
}

Task<void> MyBlocks::afterChange()
{
    const auto alive = keepAlive();
    const state::Ref held = ref();
    held.invalidate(communityFeedProvider);
    held.invalidate(communitySearchResultsProvider);
    try {
        Task<std::shared_ptr<LocalCommunityCache>> opening
            = held.readFuture(localCommunityCacheProvider);
        const std::shared_ptr<LocalCommunityCache> cache = co_await opening;
        if (cache) {
            Task<void> clearing = cache->clearAll();
            co_await clearing;
        }
    } catch (...) {
        // A cache that cannot be had or emptied keeps its rows: the reloads still hide the
        // member's posts.
    }
    // Last: the list's own reload starts a new build of this holder.
    if (mounted())
        ref().invalidateSelf();
}

Task<bool> MyBlocks::unblock(BlockedUser user)
{
    const auto alive = keepAlive();
    const state::AsyncValue<std::vector<BlockedUser>> before = state();
    if (before.hasValue()) {
        std::vector<BlockedUser> rest = *before.value();
        std::erase_if(
            rest, [&](const BlockedUser& each) { return each.blockedId == user.blockedId; });
        setState(state::AsyncValue<std::vector<BlockedUser>>::data(std::move(rest)));
    }
    std::exception_ptr failure;
    bool removed = false;
    try {
        const auto repository = repositoryOf(ref());
        Task<bool> removing = repository->unblock(user.blockedId);
        // No row removed means the block was already gone (lifted on another device): the list
        // is reloaded all the same, so it shows what the backend holds.
        removed = co_await removing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (mounted())
            setState(before);
        std::rethrow_exception(failure);
    }
    if (mounted()) {
        Task<void> after = afterChange();
        co_await after;
    }
    co_return removed;
}

} // namespace velmora
