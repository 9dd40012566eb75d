/*
 * Checks how community posts are built from backend rows and how the query, search, publish and
 * profile records behave as values. The fixture installs a play reader shared by the whole
 * CommunityPost class before each of its tests and removes it afterwards, so a test that decodes
 * archives has to run inside it. Payload forms are tried on the decoder alone first, then through
 * whole rows, read both directly and asynchronously. The plain tests after that need no reader:
 * they cover defaults, copying, equality, JSON keys and rejected rows.
 */
#include "data/models/community/community_models.h"
#include "data/models/community/community_post.h"

#include "core/async/microtask_queue.h"
#include "core/compression.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include "model_test_support.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace velmora {
namespace {

using testing::at;
using testing::expectKeys;
using testing::parse;

// A stand-in for the archive reader the data layer registers: payloads that read "PLAY" decode
// to a fixed play, anything else is refused.
class PayloadDecoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader belongs to the class, not to a post, so it stays in force until TearDown
        // clears it. Its FormatError plays the part of an archive that cannot be read.
        CommunityPost::setCloudSyncPlayReader([](QByteArrayView bytes) {
            if (bytes != QByteArrayView("PLAY"))
                throw FormatError(QStringLiteral("not an archive"));
            return parse(R"({"id":"from-archive","frames":[]})");
        });
    }
    void TearDown() override { CommunityPost::setCloudSyncPlayReader(nullptr); }
    static std::string archived(const QByteArray& payload)
    {
        // Mirrors the column's archive form: the payload is compressed as a zlib stream and then
        // written as base64 text, so decoding has to undo base64 first, then zlib, and pass the
        // result to the reader.
        return deflateZlib(payload, 6).toBase64().toStdString();
    }
};

TEST_F(PayloadDecoding, EveryColumnFormGivesItsPlayMap)
{
    struct Case {
        const char* name;
        Json value;
        const char* expected; // the play map's JSON; null: the decoding fails
    };
    // Text that holds no usable play gives an empty map, while a value that is neither text nor an
    // object throws. So the text "42" decodes to {} but the number 5 fails. The base64 of a bare
    // "PLAY" gives {} too: the reader would accept those bytes, but they are not a zlib stream.
    // For "JUNK" the reader's own FormatError ends as {}.
    const Case cases[] = {
        { "object", parse(R"({"id":"obj","objects":{}})"), R"({"id":"obj","objects":{}})" },
        { "json text", Json(R"({"id":"txt"})"), R"({"id":"txt"})" },
        { "json text after a blank", Json(R"( {"id":"blank"})"), R"({"id":"blank"})" },
        { "array text", Json("[1,2]"), "{}" },
        { "archive", Json(archived("PLAY")), R"({"id":"from-archive","frames":[]})" },
        { "base64 that is no zlib stream", Json(QByteArray("PLAY").toBase64().toStdString()),
            "{}" },
        { "zlib of no archive", Json(archived("JUNK")), "{}" },
        { "neither base64 nor json", Json("not json at all!"), "{}" },
        { "empty text", Json(""), "{}" },
        { "number text", Json("42"), "{}" },
        { "absent", Json(), nullptr },
        { "number", Json(5), nullptr },
        { "list", parse("[]"), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.expected) {
            EXPECT_THROW(CommunityPost::decodeStrategyPayload(c.value), FormatError);
            continue;
        }
        EXPECT_EQ(CommunityPost::decodeStrategyPayload(c.value), JsonMap(parse(c.expected)));
    }
}

TEST_F(PayloadDecoding, PostRowsReadThePlayAndThePostOnlyColumns)
{
    // The play arrives as JSON text inside the JSON row, hence the escaped quotes. The exercise
    // leaves out its intensity and has a fractional player count, so the row also exercises a
    // default (medium) and truncation (12.9 becomes 12).
    const Json row = parse(R"({"id":"p1","author_id":"u1","content_type":"exercise","title":"T",
        "created_at":"2024-01-01T10:00:00Z","updated_at":"2024-01-02T10:00:00Z",
        "deleted_at":null,"exercise_metadata":{"targetSkill":"pass","playerCount":12.9},
        "strategy_data":"{\"id\":\"play\"}","moderation_state":"hidden"})");
    const CommunityPost post = CommunityPost::fromDatabase(row);
    EXPECT_EQ(post.strategyData(), JsonMap(parse(R"({"id":"play"})")));
    ASSERT_TRUE(post.exerciseMetadata());
    EXPECT_EQ(post.exerciseMetadata()->playerCount(), 12);
    EXPECT_EQ(post.exerciseMetadata()->intensity(), QStringLiteral("medium"));
    EXPECT_EQ(post.updatedAt(), at("2024-01-02T10:00:00.000Z"));
    EXPECT_FALSE(post.deletedAt());
    // The play came in as text, yet the post keeps only the decoded map and leaves the encoded
    // form unset.
    EXPECT_FALSE(post.encodedStrategyData());
    EXPECT_EQ(post.moderationState(), ModerationState::hidden);
    EXPECT_EQ(post.authorId(), QStringLiteral("u1"));

    // Changed values are given as JSON text, so "\"soon\"" is a string and "3" a number. The
    // exercise {"playerCount":1} fails because it has no target skill. The kind of exception is
    // left open here.
    for (const testing::KeyChange& change : std::initializer_list<testing::KeyChange> {
             { "strategy_data", nullptr }, { "strategy_data", "null" }, { "strategy_data", "3" },
             { "exercise_metadata", "{\"playerCount\":1}" }, { "exercise_metadata", "\"x\"" },
             { "updated_at", "\"soon\"" }, { "title", nullptr } }) {
        const Json broken = testing::changed(row, change);
        EXPECT_ANY_THROW(CommunityPost::fromDatabase(broken)) << broken.dump();
    }

    // The outcome is checked only after the microtask queue has been drained. The assertion on
    // hasValue comes first because result() is read right after it.
    auto later = CommunityPost::fromDatabaseAsync(row);
    drainMicrotasks();
    ASSERT_TRUE(later.hasValue());
    EXPECT_EQ(later.result(), post);
    // A bad row must not throw out of the call itself; the failure is carried by the returned
    // future.
    auto failing = CommunityPost::fromDatabaseAsync(testing::changed(row, { "id", nullptr }));
    drainMicrotasks();
    EXPECT_TRUE(failing.hasError());
}

TEST(CommunityQueryRecords, FeedQueryDefaultsCopiesAndSetEquality)
{
    const CommunityFeedQuery byAuthor { .authorIdFilter = QStringLiteral("u1") };
    EXPECT_EQ(byAuthor.activityFilter.size(), 0u);
    EXPECT_EQ(byAuthor.sort, CommunityFeedSort::recent);
    EXPECT_EQ(byAuthor.pageSize, 20);
    EXPECT_FALSE(byAuthor.cursor);

    // A field that is not named in copyWith keeps its value: the author filter survives while the
    // cursor is set.
    const CommunityFeedQuery paged = byAuthor.copyWith({ .cursor = at("2024-01-01T00:00:00Z") });
    EXPECT_EQ(paged.cursor, at("2024-01-01T00:00:00Z"));
    EXPECT_EQ(paged.authorIdFilter, QStringLiteral("u1"));
    // Naming the cursor with nullopt clears it, which differs from leaving it out. Clearing it
    // leads back to a query equal to the first one.
    EXPECT_EQ(paged.copyWith({ .cursor = std::nullopt }), byAuthor);

    // The activity filter is a set, so the order of insertion must affect neither equality nor the
    // hash.
    const CommunityFeedQuery ab { .activityFilter = { QStringLiteral("a"), QStringLiteral("b") } };
    const CommunityFeedQuery ba { .activityFilter = { QStringLiteral("b"), QStringLiteral("a") } };
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(ab.hash(), ba.hash());
    EXPECT_NE(ab, byAuthor);
    EXPECT_TRUE(ab.toString().startsWith(QStringLiteral("CommunityFeedQuery(activityFilter: ")));
}

TEST(CommunityQueryRecords, SearchDataPublishOptionsAndProfiles)
{
    const CommunityPostMetadata first({ .id = QStringLiteral("1"), .title = QStringLiteral("A") });
    const CommunityPostMetadata second({ .id = QStringLiteral("2"), .title = QStringLiteral("B") });
    const CommunitySearchData found { .posts = { first, second }, .hasMore = true };
    // Posts compare in order, unlike the filter above. The extra parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_NE(found, (CommunitySearchData { .posts = { second, first }, .hasMore = true }));
    EXPECT_EQ(
        found.copyWith({ .posts = std::vector { first }, .hasMore = false }).posts.size(), 1u);

    // Two fields are set; the JSON must still carry all ten keys, with null for unset optional
    // values and an empty list for the tags.
    const PublishOptions quick { .title = QStringLiteral("Now"), .isQuickReaction = true };
    const Json map = quick.toJson();
    expectKeys(map,
        { "title", "tacticalContext", "tags", "contentType", "exerciseMetadata", "eventTag",
            "isQuickReaction", "videoUrl", "videoTrimStartMs", "videoTrimEndMs" });
    EXPECT_EQ(map["contentType"], "strategy");
    EXPECT_EQ(map["isQuickReaction"], true);
    EXPECT_EQ(map["tags"], Json::array());
    for (const char* key : { "exerciseMetadata", "videoUrl", "videoTrimStartMs", "videoTrimEndMs" })
        EXPECT_TRUE(map[key].is_null()) << key;

    // Null columns fall back to the record's defaults: the name becomes "Coach", and the counts
    // equal those of a profile built without them.
    const UserProfileData profile = UserProfileData::fromDatabase(
        parse(R"({"user_id":"u1","display_name":null,"strategy_count":null,
            "template_count":null,"created_at":"2024-01-01T00:00:00Z","handle":null})"));
    EXPECT_EQ(profile,
        (UserProfileData { .userId = QStringLiteral("u1"),
            .displayName = QStringLiteral("Coach"),
            .createdAt = at("2024-01-01T00:00:00.000Z") }));
    EXPECT_EQ(profile.copyWith({ .strategyCount = 3 }).strategyCount, 3);
    // The user id and a readable creation time are required. A count given as the text "3" is
    // refused rather than parsed.
    for (const char* row : { R"({"created_at":"2024-01-01T00:00:00Z"})", R"({"user_id":"u1"})",
             R"({"user_id":"u1","created_at":"then"})",
             R"({"user_id":"u1","created_at":"2024-01-01T00:00:00Z","strategy_count":"3"})" })
        EXPECT_ANY_THROW(UserProfileData::fromDatabase(parse(row))) << row;
}

} // namespace
} // namespace velmora
