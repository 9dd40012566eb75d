/*
 * Loads one post for its screen, counts the view, toggles the user's fire reaction and carries
 * changed counts to the other holders that show the post. A build of the detail returns loading at
 * once and starts a load, which publishes from the cache or the backend; publishing also hands the
 * counts to existing reactions. A toggle shows its guess first, sends it, then spreads the
 * backend's counts. After an await, the detail and the reactions check that they are still mounted
 * before they set state.
 */
#include "data/providers/community/post_detail_providers.h"

#include "data/providers/auth_provider.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/community/remote_community_repository.h"

#include "core/errors/community_exceptions.h"
#include "core/state/future_provider.h"
#include "core/state/provider_container.h"
#include "core/state/ref.h"

#include <algorithm>

namespace velmora {

using state::Ref;

namespace {

// For work whose failure nobody needs to hear of: the error is read and dropped.
void quietly(Task<void> work)
{
    work.then([](const Task<void>& done) { (void)done.error(); });
}

// `apply` on the open cache, in the background. `At` is a holder's ref or the container.
template<typename At> void withOpenCache(At& at, std::function<void(LocalCommunityCache&)> apply)
{
    // `apply` can run after the caller has returned, so what it captures must be owned or guarded
    // by a weak pointer. If the cache cannot be opened or is null, `apply` is not called.
    Task<std::shared_ptr<LocalCommunityCache>> opening = at.readFuture(localCommunityCacheProvider);
    opening.then(
        [apply = std::move(apply)](const Task<std::shared_ptr<LocalCommunityCache>>& done) {
            if (done.hasValue() && done.result())
                apply(*done.result());
            else
                (void)done.error();
        });
}

ReactionCounts decremented(ReactionCounts counts, const QString& name)
{
    const int64_t* current = counts.find(name);
    // A missing count is taken as 1, so it ends at 0 and the name is erased, as with a real count
    // of 1; a count of 3 becomes 2.
    const int64_t next = (current ? *current : 1) - 1;
    if (next < 1)
        counts.erase(name);
    else
        counts.set(name, next);
    return counts;
}

bool hasAccount(const Ref& ref)
{
    const auto auth = ref.read(authProvider);
    if (!auth.value())
        return false;
    const AuthStatus status = auth.value()->status;
    return status == AuthStatus::authenticated || status == AuthStatus::unverified;
}

} // namespace

// ---- detail

CommunityPostDetail::CommunityPostDetail(QString postId)
    : m_postId(std::move(postId))
{
}

PostDetailState CommunityPostDetail::build()
{
    const std::optional<QString> userId = ref().watch(currentUserIdProvider);
    // A load started by an earlier build drops its result when the numbers differ. If the user
    // signs in while load 1 waits for the backend, load 2 starts and the post load 1 fetched for a
    // signed-out user is not published.
    const uint64_t generation = ++m_generation;
    quietly(load(generation, userId));
    return PostDetailState::loading();
}

Task<void> CommunityPostDetail::load(uint64_t generation, std::optional<QString> userId)
{
    // Holds the object's memory through the waits; whether it may still publish is a separate
    // question, answered by mounted() and the generation.
    const auto alive = keepAlive();
    // Let the build finish before publishing.
    co_await Task<void>::ready();
    try {
        Task<std::shared_ptr<LocalCommunityCache>> opening
            = ref().readFuture(localCommunityCacheProvider);
        const std::shared_ptr<LocalCommunityCache> cache = co_await opening;
        if (!mounted() || generation != m_generation)
            co_return;
        if (std::optional<CommunityPost> cached = cache->getCachedPost(m_postId)) {
            // Worked out before `cached` is moved from.
            const bool own = userId && cached->authorId() == userId;
            publish(PostDetailState::data(std::move(cached)));
            countView();
            if (own)
                quietly(refreshOwnPost());
            co_return;
        }
        const auto repository = ref().read(remoteCommunityRepositoryProvider);
        Task<std::optional<CommunityPost>> fetching
            = userId ? repository->fetchPost(m_postId) : repository->fetchPublicPost(m_postId);
        const std::optional<CommunityPost> post = co_await fetching;
        if (!mounted() || generation != m_generation)
            co_return;
        if (post) {
            Task<void> caching = cache->cachePost(*post);
            co_await caching;
            if (!mounted() || generation != m_generation)
                co_return;
        }
        // A post the backend does not have is published as data without a post, not as a failure,
        // and no view is counted.
        publish(PostDetailState::data(post));
        if (post)
            countView();
    } catch (...) {
        if (mounted() && generation == m_generation)
            publish(PostDetailState::failed(std::current_exception()).withPrevious(state()));
    }
}

void CommunityPostDetail::countView()
{
    if (m_viewCounted)
        return;
    // Set before the send and not taken back, so neither a rebuild for another user nor a failed
    // send makes this holder send a second view.
    m_viewCounted = true;
    // Weak, so a pending send does not keep the holder alive. The callback must lock it before
    // touching a member, since `this` may be gone by then.
    const std::weak_ptr<const void> weak = keepAlive();
    Task<void> counting = ref().read(remoteCommunityRepositoryProvider)->incrementViews(m_postId);
    counting.then([this, weak](const Task<void>& done) {
        (void)done.error();
        const auto alive = weak.lock();
        if (!alive || !mounted() || !state().value() || !*state().value())
            return;
        const CommunityPost& post = **state().value();
        publish(PostDetailState::data(post.copyWith({ .viewCount = post.viewCount() + 1 })));
        persist();
    });
}

Task<void> CommunityPostDetail::refreshOwnPost()
{
    const auto alive = keepAlive();
    Task<std::optional<CommunityPost>> fetching
        = ref().read(remoteCommunityRepositoryProvider)->fetchPost(m_postId);
    const std::optional<CommunityPost> fetched = co_await fetching;
    if (!mounted() || !fetched)
        co_return;
    CommunityPost next = *fetched;
    // The shown count may include the view just sent, which the fetched copy can lack: with 11
    // shown and 10 fetched, 11 stays, so the number does not drop on screen.
    if (state().value() && *state().value() && (*state().value())->viewCount() > next.viewCount())
        next = next.copyWith({ .viewCount = (*state().value())->viewCount() });
    publish(PostDetailState::data(std::move(next)));
    persist();
}

void CommunityPostDetail::publish(PostDetailState next)
{
    setState(next);
    // The post's reactions follow its counts when they are shown; they never make or keep this
    // holder (they live as long as the container, and a detail kept by them would hold its play
    // in memory and never count a later opening's view).
    const auto reactions = postReactionsProvider(m_postId);
    if (next.value() && *next.value() && ref().exists(reactions))
        ref().notifier(reactions)->followCounts((*next.value())->reactionCounts());
}

void CommunityPostDetail::persist()
{
    if (!state().value() || !*state().value())
        return;
    // A copy, because the cache may open after the state has moved on.
    const CommunityPost post = **state().value();
    withOpenCache(ref(), [post](LocalCommunityCache& cache) { quietly(cache.cachePost(post)); });
}

void CommunityPostDetail::incrementShareCount()
{
    if (!hasState() || !state().value() || !*state().value())
        return;
    const CommunityPost& post = **state().value();
    // Not persisted here, because bumpShareCountAt raises the cached post itself: after saving 8
    // here, it could read that 8 and store 9 for a single share.
    publish(PostDetailState::data(post.copyWith({ .shareCount = post.shareCount() + 1 })));
}

void CommunityPostDetail::updateReactionCounts(const ReactionCounts& counts)
{
    if (!hasState() || !state().value() || !*state().value())
        return;
    publish(PostDetailState::data((*state().value())->copyWith({ .reactionCounts = counts })));
}

// ---- reactions

PostReactions::PostReactions(QString postId)
    : m_postId(std::move(postId))
{
}

PostReactionsState PostReactions::build()
{
    PostReactionsState initial;
    // The feed and the post's detail are read only when they exist, and each tells this holder
    // of its counts itself (`followCounts`): reading or listening would make them or keep them
    // alive (a post opened from a link would fetch the whole feed's first page).
    bool seeded = false;
    if (ref().exists(communityFeedProvider)) {
        const auto feed = ref().read(communityFeedProvider);
        for (const CommunityPostMetadata& post :
            feed.value() ? *feed.value() : CommunityFeed::Posts {}) {
            if (post.id() == m_postId) {
                initial.counts = post.reactionCounts();
                seeded = true;
                break;
            }
        }
    }
    // The detail is asked only when the feed lacks the post. A feed post with empty counts still
    // counts as found, hence a flag instead of a test of the counts.
    if (!seeded && ref().exists(communityPostDetailProvider(m_postId))) {
        const PostDetailState detail = ref().read(communityPostDetailProvider(m_postId));
        if (detail.value() && *detail.value())
            initial.counts = (*detail.value())->reactionCounts();
    }
    const QString id = m_postId;
    const std::weak_ptr<const void> weak = keepAlive();
    // The user's reaction is filled in once the cache is open. By then a toggle or a batch may
    // have set one, which this older value must not replace.
    withOpenCache(ref(), [this, weak, id](LocalCommunityCache& cache) {
        const auto alive = weak.lock();
        if (!alive || !mounted() || state().userReaction || state().isToggling)
            return;
        if (const auto reaction = cache.getCachedUserReaction(id)) {
            PostReactionsState next = state();
            next.userReaction = reaction;
            setState(next);
        }
    });
    return initial;
}

void PostReactions::followCounts(const ReactionCounts& counts)
{
    patchCounts(counts);
}

void PostReactions::patchCounts(const ReactionCounts& counts)
{
    // Counts arriving during a toggle would overwrite the optimistic ones, so they are dropped.
    // Equal counts set no state, which ends the round trip when a finished toggle comes back
    // through the detail's publish.
    if (!hasState() || state().isToggling || state().counts == counts)
        return;
    PostReactionsState next = state();
    next.counts = counts;
    setState(next);
}

PostReactionsState PostReactions::toggled(const PostReactionsState& from)
{
    PostReactionsState next = from;
    const QString fire = enumName(ReactionType::fire);
    // With fire at 4, the user's own included, the result is fire 3 and no reaction.
    if (from.userReaction == ReactionType::fire) {
        next.counts = decremented(from.counts, fire);
        next.userReaction = std::nullopt;
    } else {
        ReactionCounts counts = from.counts;
        // The user holds one reaction at a time, so another one is taken off first: with that one
        // at 1 and fire at 4, it is erased and fire becomes 5.
        if (from.userReaction)
            counts = decremented(counts, enumName(*from.userReaction));
        const int64_t* current = counts.find(fire);
        counts.set(fire, (current ? *current : 0) + 1);
        next.counts = std::move(counts);
        next.userReaction = ReactionType::fire;
    }
    return next;
}

Task<ReactionToggleResult> PostReactions::toggleReaction()
{
    if (!hasAccount(ref()))
        co_return ReactionToggleResult::notAllowed;
    if (state().isToggling)
        co_return ReactionToggleResult::applied;
    const auto alive = keepAlive();
    // Kept whole for the rollback. Its isToggling is false, as the check above let no other state
    // through, so restoring it also allows the next toggle.
    const PostReactionsState before = state();
    PostReactionsState optimistic = toggled(before);
    optimistic.isToggling = true;
    setState(optimistic);
    const Ref held = ref();
    ReactionCounts counts;
    try {
        Task<ReactionCounts> sending
            = held.read(remoteCommunityRepositoryProvider)->upsertReaction(m_postId);
        counts = co_await sending;
    } catch (const CommunityReactionException& refused) {
        if (mounted())
            setState(before);
        co_return refused.code() == QStringLiteral("42501") ? ReactionToggleResult::refused
                                                            : ReactionToggleResult::applied;
    } catch (...) {
        if (mounted())
            setState(before);
        co_return ReactionToggleResult::applied;
    }
    if (!mounted())
        co_return ReactionToggleResult::applied;
    // The backend holds the toggle now: what follows only mirrors it, so its failures keep the
    // new state instead of showing a reaction the backend no longer has.
    PostReactionsState settled { counts, optimistic.userReaction, false };
    // The backend's counts replace the guess: if 5 was shown and it answers 8, 8 is taken. The
    // answer holds only counts, so the reaction stays the optimistic one. This comes before the
    // spreading, so patchCounts finds equal counts when the detail hands them back.
    setState(settled);
    try {
        propagatePostReactionCounts(held, m_postId, counts);
    } catch (...) {
    }
    const QString id = m_postId;
    const std::optional<ReactionType> reaction = settled.userReaction;
    // A removed reaction is passed on too, as an empty optional; skipping it would leave the old
    // one in the cache for a later build to read.
    withOpenCache(held, [id, reaction](LocalCommunityCache& cache) {
        quietly(cache.cacheUserReaction(id, reaction));
    });
    co_return ReactionToggleResult::applied;
}

void PostReactions::setUserReactionFromBatch(std::optional<ReactionType> reaction)
{
    PostReactionsState next { state().counts, reaction, false };
    setState(next);
    const QString id = m_postId;
    withOpenCache(ref(), [id, reaction](LocalCommunityCache& cache) {
        quietly(cache.cacheUserReaction(id, reaction));
    });
}

const state::NotifierProviderFamily<CommunityPostDetail, QString> communityPostDetailProvider {
    state::Lifetime::autoDispose
};
const state::NotifierProviderFamily<PostReactions, QString> postReactionsProvider {
    state::Lifetime::kept
};

// ---- propagation

namespace {

// Only holders that exist take the change: creating a detail holder here would fetch the post
// and count a view nobody made, and a profile's list would load for nothing.
template<typename At>
void updateEverywhere(At& at, const QString& postId,
    const std::function<void(CommunityFeed&)>& feed,
    const std::function<void(CommunityPostDetail&)>& detail,
    const std::function<void(UserPublishedPosts&)>& published,
    std::function<void(LocalCommunityCache&)> cached)
{
    // The first three callbacks run before this function returns and may capture by reference;
    // `cached` can run later and must own what it captures.
    if (at.exists(communityFeedProvider))
        feed(*at.notifier(communityFeedProvider));
    if (at.exists(communityPostDetailProvider(postId)))
        detail(*at.notifier(communityPostDetailProvider(postId)));
    if (const std::optional<QString> userId = at.read(currentUserIdProvider);
        userId && at.exists(userPublishedPostsProvider(*userId)))
        published(*at.notifier(userPublishedPostsProvider(*userId)));
    withOpenCache(at, std::move(cached));
}

template<typename At> void bumpShareCountAt(At& at, const QString& postId)
{
    updateEverywhere(
        at, postId, [&](CommunityFeed& feed) { feed.incrementShareCount(postId); },
        [](CommunityPostDetail& detail) { detail.incrementShareCount(); },
        [&](UserPublishedPosts& posts) { posts.incrementShareCount(postId); },
        [postId](LocalCommunityCache& cache) {
            // Raised from the cached number, not a shown one: 7 becomes 8. A post that is not
            // cached is not added.
            if (const auto post = cache.getCachedPost(postId))
                quietly(cache.cachePost(post->copyWith({ .shareCount = post->shareCount() + 1 })));
        });
}

} // namespace

void propagatePostReactionCounts(
    const state::Ref& ref, const QString& postId, const ReactionCounts& counts)
{
    // These counts are set, not added, so applying them twice gives the same result, unlike the
    // share bump.
    updateEverywhere(
        ref, postId, [&](CommunityFeed& feed) { feed.updateReactionCounts(postId, counts); },
        [&](CommunityPostDetail& detail) { detail.updateReactionCounts(counts); },
        [&](UserPublishedPosts& posts) { posts.updateReactionCounts(postId, counts); },
        [postId, counts](LocalCommunityCache& cache) {
            if (const auto post = cache.getCachedPost(postId))
                quietly(cache.cachePost(post->copyWith({ .reactionCounts = counts })));
        });
}

void bumpPostShareCount(const state::Ref& ref, const QString& postId)
{
    bumpShareCountAt(ref, postId);
}

void bumpPostShareCount(state::ProviderContainer& container, const QString& postId)
{
    bumpShareCountAt(container, postId);
}

Task<void> batchApplyUserReactions(
    std::function<std::shared_ptr<PostReactions>(const QString&)> holderOf, QStringList postIds,
    std::shared_ptr<RemoteCommunityRepository> repository)
{
    // The parameters are taken by value because `holderOf` is still used after the wait, when a
    // caller's reference could be gone.
    Task<OrderedMap<QString, ReactionType>> fetching
        = repository->batchGetUserReactions(std::move(postIds));
    const OrderedMap<QString, ReactionType> reactions = co_await fetching;
    // Only posts in the answer are touched; the others keep the reaction their holder has.
    // `holderOf` must not return null. If the fetch fails, no holder has been changed.
    for (const auto& [postId, reaction] : reactions)
        holderOf(postId)->setUserReactionFromBatch(reaction);
}

} // namespace velmora
