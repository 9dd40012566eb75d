#include "domain/document/live_document.h"
#include "domain/neighbours/video_anchors.h"

#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

VideoTimestamp anchor(int64_t ms, int64_t frame, std::optional<QString> branch = std::nullopt)
{
    return VideoTimestamp({ .videoPositionMs = ms, .frameIndex = frame, .branchId = branch });
}

const char* const referenceJson = R"({"url": "https://youtu.be/abcdefghijk",
    "videoId": "abcdefghijk", "trimStartMs": 1000, "syncPace": true,
    "timestamps": [{"videoPositionMs": 500, "frameIndex": 0}]})";

class VideoReferenceHolderTest : public ::testing::Test {
protected:
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        return container.notifier(currentStrategyProvider);
    }
    VideoReferenceNotifier holder() { return VideoReferenceNotifier(doc()); }
    void open(Json map) { doc()->updateStrategy(std::move(map), true); }
    Json document() { return *doc()->document(); }

    state::ProviderContainer container;
};

TEST_F(VideoReferenceHolderTest, RestorePutsBackOrRemovesTheWholeReference)
{
    holder().restore(JsonMap(parseJson(referenceJson)));
    EXPECT_FALSE(doc()->document()) << "no play open: nothing written";

    open(parseJson(R"({"id": "s", "name": "Drill"})"));
    holder().restore(JsonMap(parseJson(referenceJson)));
    EXPECT_TRUE(deepEquals(document()["videoReference"], parseJson(referenceJson)));
    ASSERT_TRUE(holder().reference());
    EXPECT_EQ(holder().reference()->trimStartMs(), 1000);
    EXPECT_EQ(document()["name"], "Drill") << "the rest of the play stays";

    holder().restore(std::nullopt);
    EXPECT_FALSE(document().contains("videoReference"));
    EXPECT_FALSE(holder().timestampsIfVideo());
}

TEST_F(VideoReferenceHolderTest, ReplacingAnchorsKeepsTheRestOfTheReference)
{
    open(parseJson(R"({"id": "s"})"));
    holder().replaceTimestamps({ anchor(1, 1) });
    EXPECT_FALSE(document().contains("videoReference")) << "no reference: nothing to change";

    Json map = parseJson(R"({"id": "s"})");
    map["videoReference"] = parseJson(referenceJson);
    open(map);
    const std::vector<VideoTimestamp> anchors { anchor(0, 0), anchor(2500, 3, "b_1") };
    holder().replaceTimestamps(anchors);
    EXPECT_EQ(holder().timestampsIfVideo(), anchors);
    const auto reference = holder().reference();
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->url(), QStringLiteral("https://youtu.be/abcdefghijk"));
    EXPECT_EQ(reference->trimStartMs(), 1000);
    EXPECT_TRUE(reference->syncPace());

    holder().replaceTimestamps({});
    EXPECT_EQ(holder().timestampsIfVideo(), std::vector<VideoTimestamp>());

    // A reference that does not read is left as it is.
    map["videoReference"] = parseJson(R"({"url": 7})");
    open(map);
    holder().replaceTimestamps(anchors);
    EXPECT_TRUE(deepEquals(document()["videoReference"], parseJson(R"({"url": 7})")));
    EXPECT_FALSE(holder().reference());
}

TEST(VideoReferenceAnchorsJson, RoundTripAndUnreadableEntries)
{
    const std::vector<VideoTimestamp> anchors { anchor(0, 0), anchor(2500, 3, "b_1") };
    const Json list = VideoReferenceNotifier::timestampsToJson(anchors);
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(VideoReferenceNotifier::timestampsFromJson(list), anchors);
    EXPECT_EQ(VideoReferenceNotifier::timestampsToJson({}), Json::array());

    struct Case {
        const char* json;
        std::optional<std::size_t> count; // none: not a list
    };
    const Case cases[] = {
        { "null", std::nullopt },
        { R"({"videoPositionMs": 1, "frameIndex": 0})", std::nullopt },
        { "[]", 0 },
        { R"([1, "x", {"frameIndex": 2}, {"videoPositionMs": 1, "frameIndex": 2}])", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto read = VideoReferenceNotifier::timestampsFromJson(parseJson(c.json));
        ASSERT_EQ(read.has_value(), c.count.has_value());
        if (read) {
            EXPECT_EQ(read->size(), *c.count);
        }
    }
}

} // namespace
} // namespace velmora
