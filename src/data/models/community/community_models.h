#pragma once

#include "data/models/community/community_post_metadata.h"
#include "data/models/community/exercise_metadata.h"

#include "core/copy_arg.h"
#include "core/date_time.h"
#include "core/ordered_set.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Which page of community posts one request asks for. The remote repository turns it into a
// table query; only the post search reads searchText.
struct CommunityFeedQuery {
    OrderedSet<QString> activityFilter {}; // empty: all activities; equality ignores order
    std::optional<ContentType> contentTypeFilter {};
    std::optional<QString> eventTagFilter {};
    std::optional<QString> authorIdFilter {};
    std::optional<QString> authorHandleFilter {};
    std::optional<QString> searchText {};
    // Only posts created strictly before it: the creation time of the previous page's last post.
    std::optional<DateTime> cursor {};
    int64_t pageSize = 20;
    CommunityFeedSort sort = CommunityFeedSort::recent;

    struct Changes {
        std::optional<OrderedSet<QString>> activityFilter {};
        CopyArg<ContentType> contentTypeFilter {};
        CopyArg<QString> eventTagFilter {};
        CopyArg<QString> authorIdFilter {};
        CopyArg<QString> authorHandleFilter {};
        CopyArg<QString> searchText {};
        CopyArg<DateTime> cursor {};
        std::optional<int64_t> pageSize {};
        std::optional<CommunityFeedSort> sort {};
    };
    CommunityFeedQuery copyWith(const Changes& changes) const;

    friend bool operator==(const CommunityFeedQuery&, const CommunityFeedQuery&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// One author found by a search: the handle without "@", and how many of the found rows are theirs.
struct AuthorSearchResult {
    QString handle {};
    QString displayName {};
    int64_t postCount = 0;

    friend bool operator==(const AuthorSearchResult&, const AuthorSearchResult&) = default;
    std::size_t hash() const;
    QString toString() const;
};

struct TagSearchResult {
    QString tag {};
    int64_t usageCount = 0;

    friend bool operator==(const TagSearchResult&, const TagSearchResult&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// The result of one community search; hasMore when a further page of posts may exist.
struct CommunitySearchData {
    std::vector<CommunityPostMetadata> posts {};
    std::vector<AuthorSearchResult> authors {};
    std::vector<TagSearchResult> tags {};
    bool hasMore = false;

    struct Changes {
        std::optional<std::vector<CommunityPostMetadata>> posts {};
        std::optional<std::vector<AuthorSearchResult>> authors {};
        std::optional<std::vector<TagSearchResult>> tags {};
        std::optional<bool> hasMore {};
    };
    CommunitySearchData copyWith(const Changes& changes) const;

    friend bool operator==(const CommunitySearchData&, const CommunitySearchData&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// What the user chose when publishing a play (publish dialog or quick-reaction sheet).
struct PublishOptions {
    QString title {};
    std::optional<QString> tacticalContext {};
    QStringList tags {};
    ContentType contentType = ContentType::strategy;
    std::optional<ExerciseMetadata> exerciseMetadata {};
    std::optional<QString> eventTag {};
    bool isQuickReaction = false;
    std::optional<QString> videoUrl {};
    std::optional<int64_t> videoTrimStartMs {};
    std::optional<int64_t> videoTrimEndMs {};

    struct Changes {
        std::optional<QString> title {};
        CopyArg<QString> tacticalContext {};
        std::optional<QStringList> tags {};
        std::optional<ContentType> contentType {};
        CopyArg<ExerciseMetadata> exerciseMetadata {};
        CopyArg<QString> eventTag {};
        std::optional<bool> isQuickReaction {};
        CopyArg<QString> videoUrl {};
        CopyArg<int64_t> videoTrimStartMs {};
        CopyArg<int64_t> videoTrimEndMs {};
    };
    PublishOptions copyWith(const Changes& changes) const;

    // Ten keys in field order, null for absent values.
    Json toJson() const;

    friend bool operator==(const PublishOptions&, const PublishOptions&) = default;
    std::size_t hash() const;
    QString toString() const;
};

// A user's community profile.
struct UserProfileData {
    QString userId {};
    QString displayName = QStringLiteral("Coach");
    int64_t strategyCount = 0;
    int64_t templateCount = 0;
    DateTime createdAt {};
    std::optional<QString> handle {}; // without "@"

    struct Changes {
        std::optional<QString> userId {};
        std::optional<QString> displayName {};
        std::optional<int64_t> strategyCount {};
        std::optional<int64_t> templateCount {};
        std::optional<DateTime> createdAt {};
        CopyArg<QString> handle {};
    };
    UserProfileData copyWith(const Changes& changes) const;

    // A `user_profiles` row: user_id and created_at required; a null display name is "Coach",
    // null counts are 0. Fails with a FormatError on a missing or mistyped required value or a
    // count that is not an integer.
    static UserProfileData fromDatabase(const Json& row);

    friend bool operator==(const UserProfileData&, const UserProfileData&) = default;
    std::size_t hash() const;
    QString toString() const;
};

} // namespace velmora
