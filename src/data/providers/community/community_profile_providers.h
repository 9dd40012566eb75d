#pragma once

#include "data/models/community/community_models.h"
#include "data/models/community/community_post_metadata.h"
#include "data/models/json_map.h"

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "core/state/async_value.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The community profile of a key: the signed-in user's id (the own profile, its play count
// replaced by the number of live community posts) or another author's handle. Disposed when
// unused; rebuilt when the signed-in user changes.
extern const state::FutureProviderFamily<std::optional<UserProfileData>, QString>
    userProfileProvider;

using PublishedPostsState = state::AsyncValue<std::vector<CommunityPostMetadata>>;

// The posts one person published, newest first, twenty at a time: by author id for the own key
// (hidden and removed posts included), by handle otherwise. Disposed when unused.
class UserPublishedPosts : public state::Notifier<PublishedPostsState> {
public:
    explicit UserPublishedPosts(QString key);
    PublishedPostsState build() override;
    // Appends the next page; nothing for an empty list; a failure reaches the caller.
    Task<void> loadMore();
    void incrementShareCount(const QString& postId);
    void updateReactionCounts(const QString& postId, const ReactionCounts& counts);

private:
    Task<std::vector<CommunityPostMetadata>> fetchPage(std::optional<DateTime> cursor);
    Task<void> loadFirst(uint64_t generation);
    void replace(const QString& postId,
        const std::function<CommunityPostMetadata(const CommunityPostMetadata&)>& change);

    QString m_key;
    bool m_isOwn = false;
    uint64_t m_generation = 0;
};

extern const state::NotifierProviderFamily<UserPublishedPosts, QString> userPublishedPostsProvider;

using ThumbnailPlays = OrderedMap<QString, JsonMap>;

// Plays of posts by id, filled in batches; nothing removes entries. Kept.
class ThumbnailStrategyCache : public state::Notifier<ThumbnailPlays> {
public:
    ThumbnailPlays build() override { return {}; }
    void addAll(const ThumbnailPlays& plays);
};

extern const state::NotifierProvider<ThumbnailStrategyCache> thumbnailStrategyCacheProvider;
// The play of one post: from memory, then the local posts cache, then the backend; none when
// nothing gives one. Disposed when unused.
extern const state::FutureProviderFamily<std::optional<JsonMap>, QString> thumbnailStrategyProvider;
// One batch load of the plays the memory lacks, keyed by the list object itself; never fails.
extern const state::FutureProviderFamily<bool, std::shared_ptr<const QStringList>>
    loadThumbnailStrategiesProvider;

} // namespace velmora
