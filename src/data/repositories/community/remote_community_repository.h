#pragma once

#include <functional>

#include "data/models/community/community_models.h"
#include "data/models/community/community_post.h"
#include "data/network/executor/repository_runner.h"
#include "data/repositories/remote/remote_row_parsing.h"

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "core/ordered_set.h"
#include "core/state/provider.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// Makes CommunityPost read archive payloads (Base64 of deflated cloud-sync bytes) with the
// strategy encoder; idempotent.
void installCommunityPlayReader();

// The one gateway of the community to the backend: the table community_posts, the profile table,
// the counter, reaction and tag functions and the bucket of thumbnails. Gated operations fail with
// the CommunityFetchException "Network unavailable" (code "OFFLINE") while offline, before any
// request, even those that otherwise swallow every failure. Backend query errors become the
// community exceptions with the operation's prefix and the backend's code; other failures
// (time-outs, exhausted retries, unreadable rows) pass unchanged. Stateless; UI thread. The reads
// and writes the community screens drive are virtual, so that a screen's test can stand a
// scripted backend in for them.
class RemoteCommunityRepository {
public:
    static constexpr int64_t kPageSize = 20;
    static constexpr const char* kThumbnailBucket = "community-thumbnails";

    RemoteCommunityRepository(RemoteBackend backend, std::shared_ptr<RequestExecutor> executor);
    virtual ~RemoteCommunityRepository() = default;

    // 20 live posts, newest first (by trending score for a trending query), strictly before the
    // cursor. With an author id filter the author's hidden and removed posts come too; otherwise
    // a signed-in reader gets visible posts only. pageSize and searchText are not read.
    virtual Task<std::vector<CommunityPostMetadata>> fetchFeedMetadata(CommunityFeedQuery query);
    // One post by id, withdrawn or not; none without a row. fetchPost adds the author id and the
    // moderation columns.
    Task<std::optional<CommunityPost>> fetchPublicPost(QString postId);
    Task<std::optional<CommunityPost>> fetchPost(QString postId);
    // Counters; never fail, and do nothing while offline.
    Task<void> incrementViews(QString postId);
    Task<void> incrementShares(QString postId);
    // Adds the user's fire, or withdraws it when present; the post's counts afterwards.
    virtual Task<ReactionCounts> upsertReaction(QString postId);
    // The user's reaction per post, for the posts reacted to; empty offline, signed out, for no
    // ids and on any failure.
    virtual Task<OrderedMap<QString, ReactionType>> batchGetUserReactions(QStringList postIds);
    virtual Task<std::vector<TagSearchResult>> searchTags(QString text);
    // Asked before each further page a search reads; false stops it with what it found so far
    // (a search superseded by a newer one).
    using StillWanted = std::function<bool()>;
    // At most 5 authors whose handle contains the text ("@" and wildcards taken literally), most
    // rows first among the newest 100 live rows.
    virtual Task<std::vector<AuthorSearchResult>> searchAuthors(
        QString text, StillWanted stillWanted = {});
    // 20 live posts whose title, context or handle contain the search text, literally.
    virtual Task<std::vector<CommunityPostMetadata>> searchPosts(
        CommunityFeedQuery query, StillWanted stillWanted = {});
    // 20 live posts carrying any of the tags; empty for no tags and on a backend error.
    virtual Task<std::vector<CommunityPostMetadata>> fetchPostsByTags(
        QStringList tags, OrderedSet<QString> activityIds, std::optional<ContentType> contentType);
    Task<std::optional<UserProfileData>> fetchUserProfile(QString userId);
    // The author's live posts, counted by the backend; 0 on any failure after the gate.
    Task<int64_t> fetchCommunityPostCount(QString userId);
    // The profile a handle's live posts make: none without any, or on any failure.
    Task<std::optional<UserProfileData>> fetchOtherUserProfile(QString handle);
    // The decoded play of a post; none without a row or on any failure.
    Task<std::optional<JsonMap>> fetchThumbnailStrategy(QString postId);
    // The decoded plays of the posts that have one; empty on any failure.
    virtual Task<OrderedMap<QString, JsonMap>> fetchBatchThumbnailStrategies(QStringList postIds);
    // Inserts the post row; counters and moderation are the backend's.
    Task<void> uploadPost(CommunityPost post);
    // Stores the PNG at the signed-in user's path of the post; its public address.
    Task<QString> uploadCommunityThumbnail(QString localPath, QString postId);
    // Writes the address into the row; a backend refusal is swallowed.
    Task<void> updatePostThumbnail(QString postId, QString url);
    // Removes the stored thumbnail; every failure after the gate is swallowed.
    Task<void> deleteCommunityThumbnail(QString postId, QString authorId);
    // Marks the row withdrawn; the row stays for reads by id.
    Task<void> softDeletePost(QString postId);
    // Without exercise metadata the stored one is left as it is.
    virtual Task<void> updatePostMetadata(QString postId, QString title, QString tacticalContext,
        QStringList tags, std::optional<ExerciseMetadata> exerciseMetadata = {});

    // The object path of a post's thumbnail: "<account>/<post>/thumbnail.png". Throws
    // ArgumentError unless both ids are one plain path segment.
    static QString thumbnailPath(const QString& accountId, const QString& postId);

private:
    void ensureOnline() const;
    bool signedIn() const;

    RemoteBackend m_backend;
    RepositoryRunner m_runner;
};

// Kept for the container's life; rebuilt when the backend service or the executor changes.
extern const state::Provider<std::shared_ptr<RemoteCommunityRepository>>
    remoteCommunityRepositoryProvider;

} // namespace velmora
