#pragma once

#include "data/models/community/community_post_metadata.h"
#include "data/models/community/exercise_metadata.h"
#include "data/models/json_map.h"

namespace velmora {

// A published play (or drill) of the community feed, with the play as its JSON map.
class CommunityPost {
public:
    struct Fields {
        QString id {};
        std::optional<QString> authorId {};
        QString authorDisplayName {};
        ContentType contentType = ContentType::strategy;
        QString title {};
        QString tacticalContext {};
        QString activityId = QStringLiteral("rugby");
        JsonMap strategyData {}; // the play's JSON map; may lack any content
        std::optional<ExerciseMetadata> exerciseMetadata {};
        QStringList tags {};
        ReactionCounts reactionCounts {};
        int64_t viewCount = 0;
        int64_t shareCount = 0;
        bool isQuickReaction = false;
        std::optional<QString> eventTag {};
        std::optional<QString> thumbnailUrl {};
        DateTime createdAt {};
        std::optional<DateTime> updatedAt {};
        std::optional<DateTime> deletedAt {};
        // The column text prepared at publishing; absent in posts read from rows.
        std::optional<QString> encodedStrategyData {};
        std::optional<QString> authorHandle {};
        std::optional<QString> videoUrl {};
        std::optional<int64_t> videoTrimStartMs {};
        std::optional<int64_t> videoTrimEndMs {};
        ModerationState moderationState = ModerationState::visible;
        std::optional<QString> moderationReason {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        CopyArg<QString> authorId {};
        std::optional<QString> authorDisplayName {};
        std::optional<ContentType> contentType {};
        std::optional<QString> title {};
        std::optional<QString> tacticalContext {};
        std::optional<QString> activityId {};
        std::optional<JsonMap> strategyData {};
        CopyArg<ExerciseMetadata> exerciseMetadata {};
        std::optional<QStringList> tags {};
        std::optional<ReactionCounts> reactionCounts {};
        std::optional<int64_t> viewCount {};
        std::optional<int64_t> shareCount {};
        std::optional<bool> isQuickReaction {};
        CopyArg<QString> eventTag {};
        CopyArg<QString> thumbnailUrl {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> updatedAt {};
        CopyArg<DateTime> deletedAt {};
        CopyArg<QString> encodedStrategyData {};
        CopyArg<QString> authorHandle {};
        CopyArg<QString> videoUrl {};
        CopyArg<int64_t> videoTrimStartMs {};
        CopyArg<int64_t> videoTrimEndMs {};
        std::optional<ModerationState> moderationState {};
        CopyArg<QString> moderationReason {};
    };

    CommunityPost() = default;
    explicit CommunityPost(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const std::optional<QString>& authorId() const { return m.authorId; }
    const QString& authorDisplayName() const { return m.authorDisplayName; }
    ContentType contentType() const { return m.contentType; }
    const QString& title() const { return m.title; }
    const QString& tacticalContext() const { return m.tacticalContext; }
    const QString& activityId() const { return m.activityId; }
    const JsonMap& strategyData() const { return m.strategyData; }
    const std::optional<ExerciseMetadata>& exerciseMetadata() const { return m.exerciseMetadata; }
    const QStringList& tags() const { return m.tags; }
    const ReactionCounts& reactionCounts() const { return m.reactionCounts; }
    int64_t viewCount() const { return m.viewCount; }
    int64_t shareCount() const { return m.shareCount; }
    bool isQuickReaction() const { return m.isQuickReaction; }
    const std::optional<QString>& eventTag() const { return m.eventTag; }
    const std::optional<QString>& thumbnailUrl() const { return m.thumbnailUrl; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& updatedAt() const { return m.updatedAt; }
    const std::optional<DateTime>& deletedAt() const { return m.deletedAt; }
    const std::optional<QString>& encodedStrategyData() const { return m.encodedStrategyData; }
    const std::optional<QString>& authorHandle() const { return m.authorHandle; }
    const std::optional<QString>& videoUrl() const { return m.videoUrl; }
    const std::optional<int64_t>& videoTrimStartMs() const { return m.videoTrimStartMs; }
    const std::optional<int64_t>& videoTrimEndMs() const { return m.videoTrimEndMs; }
    ModerationState moderationState() const { return m.moderationState; }
    const std::optional<QString>& moderationReason() const { return m.moderationReason; }

    CommunityPost copyWith(const Changes& changes) const;

    // 26 keys in field order, null for absent values. The map has no reader.
    Json toJson() const;

    friend bool operator==(const CommunityPost&, const CommunityPost&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
