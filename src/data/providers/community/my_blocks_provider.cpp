#include "data/providers/community/my_blocks_provider.h"

#include "core/platform_errors.h"
#include "data/repositories/community/community_moderation_repository.h"

#include <algorithm>

namespace velmora {

const state::AsyncNotifierProvider<MyBlocks> myBlocksProvider { state::Lifetime::autoDispose };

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
    const auto repository = repositoryOf(ref());
    co_return co_await repository->listMyBlocks();
}

Task<void> MyBlocks::unblock(BlockedUser user)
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
    try {
        const auto repository = repositoryOf(ref());
        if (!co_await repository->unblock(user.blockedId))
            throw StateError(QStringLiteral("The block was not removed"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (mounted())
            setState(before);
        std::rethrow_exception(failure);
    }
}

} // namespace velmora
