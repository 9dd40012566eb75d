#pragma once

#include "data/models/community/community_post_metadata.h"
#include "data/models/community/exercise_metadata.h"
#include "data/models/json_map.h"

#include "core/async/task.h"

#include <QByteArrayView>

#include <functional>

namespace velmora {

// The fields of a community post, in their order.
struct CommunityPostFields {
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

    friend bool operator==(const CommunityPostFields&, const CommunityPostFields&) = default;
};

// A published play (or drill) of the community feed, with the play as its JSON map.
class CommunityPost : public CommunityPostAccessors<CommunityPostFields> {
public:
    using Fields = CommunityPostFields;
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
        : CommunityPostAccessors(std::move(fields))
    {
    }

    const JsonMap& strategyData() const { return m->strategyData; }
    const std::optional<ExerciseMetadata>& exerciseMetadata() const { return m->exerciseMetadata; }
    const std::optional<DateTime>& updatedAt() const { return m->updatedAt; }
    const std::optional<DateTime>& deletedAt() const { return m->deletedAt; }
    const std::optional<QString>& encodedStrategyData() const { return m->encodedStrategyData; }

    // Turns a cloud-sync archive payload into its play's JSON map; throws when the bytes are no
    // such payload. The data layer registers the one reader that knows the format.
    using CloudSyncPlayReader = std::function<Json(QByteArrayView payload)>;
    static void setCloudSyncPlayReader(CloudSyncPlayReader reader);
    static bool hasCloudSyncPlayReader();

    // One `community_posts` row: `strategy_data` is decoded first (decodeStrategyPayload), then
    // the other columns are read as CommunityPostMetadata::fromDatabase reads them, with
    // exercise_metadata, updated_at and deleted_at. Fails as that reader does, and with a
    // FormatError when strategy_data is absent. encodedStrategyData stays absent.
    static CommunityPost fromDatabase(const Json& row);
    // The same, delivered asynchronously (the decoding runs on the caller's thread).
    static Task<CommunityPost> fromDatabaseAsync(Json row);

    // The play map of a raw `strategy_data` value: a JSON object as it is; a text not starting
    // with "{" or "[" as Base64 of a zlib-deflated archive payload; failing that, or for such a
    // text, as JSON text, whose non-object or broken forms give an empty map. An absent value
    // or one of another kind fails with a FormatError.
    static JsonMap decodeStrategyPayload(const Json& value);
    static Task<JsonMap> decodeStrategyPayloadAsync(Json value);

    CommunityPost copyWith(const Changes& changes) const;

    // 26 keys in field order, null for absent values. The map has no reader.
    Json toJson() const;

    friend bool operator==(const CommunityPost&, const CommunityPost&) = default;
    std::size_t hash() const;
    QString toString() const;
};

} // namespace velmora
