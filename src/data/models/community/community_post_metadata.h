#pragma once

#include "data/models/community/community_enums.h"
#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"
#include "core/ordered_map.h"
#include "data/models/shared_value.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// Count per reaction name ("fire", ...); equality ignores the order of the names.
using ReactionCounts = OrderedMap<QString, int64_t>;

// The accessors of the fields a post shares with its metadata record; F is the record's Fields.
template<typename F> class CommunityPostAccessors {
public:
    const QString& id() const { return m->id; }
    const std::optional<QString>& authorId() const { return m->authorId; }
    const QString& authorDisplayName() const { return m->authorDisplayName; }
    ContentType contentType() const { return m->contentType; }
    const QString& title() const { return m->title; }
    const QString& tacticalContext() const { return m->tacticalContext; }
    const QString& activityId() const { return m->activityId; }
    const QStringList& tags() const { return m->tags; }
    const ReactionCounts& reactionCounts() const { return m->reactionCounts; }
    int64_t viewCount() const { return m->viewCount; }
    int64_t shareCount() const { return m->shareCount; }
    bool isQuickReaction() const { return m->isQuickReaction; }
    const std::optional<QString>& eventTag() const { return m->eventTag; }
    const std::optional<QString>& thumbnailUrl() const { return m->thumbnailUrl; }
    const DateTime& createdAt() const { return m->createdAt; }
    const std::optional<QString>& authorHandle() const { return m->authorHandle; }
    const std::optional<QString>& videoUrl() const { return m->videoUrl; }
    const std::optional<int64_t>& videoTrimStartMs() const { return m->videoTrimStartMs; }
    const std::optional<int64_t>& videoTrimEndMs() const { return m->videoTrimEndMs; }
    ModerationState moderationState() const { return m->moderationState; }
    const std::optional<QString>& moderationReason() const { return m->moderationReason; }

    friend bool operator==(const CommunityPostAccessors&, const CommunityPostAccessors&) = default;

protected:
    CommunityPostAccessors() = default;
    explicit CommunityPostAccessors(F fields)
        : m(std::move(fields))
    {
    }

    // Shared by the copies: a feed hands its whole list on with every page it adds.
    Shared<F> m;
};

// The fields of a metadata record, in their order.
struct CommunityPostMetadataFields {
    QString id {};
    std::optional<QString> authorId {};
    QString authorDisplayName {};
    ContentType contentType = ContentType::strategy;
    QString title {};
    QString tacticalContext {};
    QString activityId = QStringLiteral("rugby");
    QStringList tags {};
    ReactionCounts reactionCounts {};
    int64_t viewCount = 0;
    int64_t shareCount = 0;
    bool isQuickReaction = false;
    std::optional<QString> eventTag {};
    std::optional<QString> thumbnailUrl {};
    DateTime createdAt {};
    std::optional<QString> authorHandle {};
    std::optional<QString> videoUrl {};
    std::optional<int64_t> videoTrimStartMs {};
    std::optional<int64_t> videoTrimEndMs {};
    ModerationState moderationState = ModerationState::visible;
    std::optional<QString> moderationReason {};

    friend bool operator==(const CommunityPostMetadataFields&, const CommunityPostMetadataFields&)
        = default;
};

// A community post without its play: what feed pages, search results, profiles and the local
// feed cache carry.
class CommunityPostMetadata : public CommunityPostAccessors<CommunityPostMetadataFields> {
public:
    using Fields = CommunityPostMetadataFields;
    struct Changes {
        std::optional<QString> id {};
        CopyArg<QString> authorId {};
        std::optional<QString> authorDisplayName {};
        std::optional<ContentType> contentType {};
        std::optional<QString> title {};
        std::optional<QString> tacticalContext {};
        std::optional<QString> activityId {};
        std::optional<QStringList> tags {};
        std::optional<ReactionCounts> reactionCounts {};
        std::optional<int64_t> viewCount {};
        std::optional<int64_t> shareCount {};
        std::optional<bool> isQuickReaction {};
        CopyArg<QString> eventTag {};
        CopyArg<QString> thumbnailUrl {};
        std::optional<DateTime> createdAt {};
        CopyArg<QString> authorHandle {};
        CopyArg<QString> videoUrl {};
        CopyArg<int64_t> videoTrimStartMs {};
        CopyArg<int64_t> videoTrimEndMs {};
        std::optional<ModerationState> moderationState {};
        CopyArg<QString> moderationReason {};
    };

    CommunityPostMetadata() = default;
    explicit CommunityPostMetadata(Fields fields)
        : CommunityPostAccessors(std::move(fields))
    {
    }

    // One row of the backend table `community_posts` (a map of column names); fails on a
    // missing id, content_type, title or created_at, an unknown content type, a date that does
    // not parse and any value of the wrong kind. Columns the metadata lacks are ignored.
    static CommunityPostMetadata fromDatabase(const Json& row);

    // The view count plus three times all reactions, whatever their names; the trending feed
    // orders by it.
    int64_t trendingScore() const;

    CommunityPostMetadata copyWith(const Changes& changes) const;

    // 21 keys in field order, null for absent values. The map has no reader.
    Json toJson() const;

    friend bool operator==(const CommunityPostMetadata&, const CommunityPostMetadata&) = default;
    std::size_t hash() const;
    QString toString() const;
};

} // namespace velmora
