/*
 * Checks the JSON form, the derived seconds and the copies of a video reference and its
 * timestamps. One builder supplies a reference with a bare and a fully labelled timestamp, which
 * the tests send through JSON or vary with copyWith(). Positions are held in milliseconds, and
 * startSeconds() and endSeconds() are worked out from the trim values when asked.
 */
#include "data/models/video_reference.h"

#include "model_test_support.h"

namespace velmora {
using namespace velmora::testing;

namespace {

// trimEndMs stays unset while trimStartMs has a value, so mixing up the two would break the round
// trip. The first timestamp has no label or branch, the second has both.
VideoReference reference()
{
    return VideoReference({ .url = QStringLiteral("https://youtu.be/dQw4w9WgXcQ?t=3"),
        .videoId = QStringLiteral("dQw4w9WgXcQ"),
        .trimStartMs = 1500,
        .timestamps = { VideoTimestamp({ .videoPositionMs = 2000, .frameIndex = 0 }),
            VideoTimestamp({ .videoPositionMs = 4500,
                .frameIndex = 2,
                .label = QStringLiteral("Kick"),
                .branchId = QStringLiteral("b_1") }) },
        .syncPace = true });
}

} // namespace

TEST(VideoReference, JsonForm)
{
    const VideoReference plain({ .url = QStringLiteral("u"), .videoId = QStringLiteral("v") });
    const Json json = plain.toJson();
    expectKeys(json, { "url", "videoId", "trimStartMs", "trimEndMs", "timestamps", "syncPace" });
    EXPECT_TRUE(json["trimStartMs"].is_null());
    EXPECT_TRUE(json["trimEndMs"].is_null());
    expectRoundTrip(plain);
    expectRoundTrip(reference());
    expectKeys(reference().toJson()["timestamps"][0],
        { "videoPositionMs", "frameIndex", "label", "branchId" });
    EXPECT_TRUE(reference().toJson()["timestamps"][0]["label"].is_null());

    // As url and videoId are the required keys, the rest may be missing. The fraction of 1500.9 is
    // dropped, not rounded up.
    const VideoReference minimal
        = VideoReference::fromJson(parse(R"({"url":"u","videoId":"v","trimStartMs":1500.9})"));
    EXPECT_EQ(minimal.trimStartMs(), 1500);
    EXPECT_TRUE(minimal.timestamps().empty());
    EXPECT_FALSE(minimal.syncPace());

    // A faulty timestamp fails the whole reference, be it a plain number or an object without
    // videoPositionMs. The text "true" is not taken as a boolean.
    for (const char* bad : { R"({"videoId":"v"})", R"({"url":1,"videoId":"v"})",
             R"({"url":"u","videoId":"v","trimEndMs":"9"})",
             R"({"url":"u","videoId":"v","timestamps":[1]})",
             R"({"url":"u","videoId":"v","timestamps":[{"frameIndex":1}]})",
             R"({"url":"u","videoId":"v","syncPace":"true"})" })
        expectReadFails<VideoReference>(parse(bad));
}

TEST(VideoReference, DerivedSecondsCopyWithAndOrder)
{
    // Seconds are rounded to the nearest whole number, with halves going away from zero: 1500
    // gives 2, 1499 gives 1, 500 gives 1 and -1500 gives -2. No trim value gives no seconds, which
    // differs from 0.
    struct Case {
        std::optional<int64_t> ms;
        std::optional<int64_t> seconds;
    } cases[] = { { 1500, 2 }, { 1499, 1 }, { 500, 1 }, { 0, 0 }, { -1500, -2 },
        { std::nullopt, std::nullopt } };
    for (const Case& c : cases) {
        // Both arms of the conditional need one common type, so clearing is spelled
        // CopyArg<int64_t>::clear() here instead of std::nullopt.
        const VideoReference r = reference().copyWith(
            { .trimStartMs = c.ms ? CopyArg<int64_t>(*c.ms) : CopyArg<int64_t>::clear(),
                .trimEndMs = c.ms ? CopyArg<int64_t>(*c.ms) : CopyArg<int64_t>::clear() });
        EXPECT_EQ(r.startSeconds(), c.seconds);
        EXPECT_EQ(r.endSeconds(), c.seconds);
    }
    const VideoReference r = reference();
    EXPECT_EQ(r.copyWith({}), r);
    EXPECT_FALSE(r.copyWith({ .trimStartMs = std::nullopt }).trimStartMs());
    // The same timestamps in reverse order make a different reference, so order is part of
    // equality.
    std::vector<VideoTimestamp> reversed(r.timestamps().rbegin(), r.timestamps().rend());
    EXPECT_NE(r.copyWith({ .timestamps = reversed }), r);

    const VideoTimestamp anchor = r.timestamps()[1];
    EXPECT_FALSE(anchor.copyWith({ .branchId = std::nullopt }).branchId());
    EXPECT_EQ(anchor.copyWith({ .frameIndex = 7 }).frameIndex(), 7);
    EXPECT_EQ(anchor.toString(),
        QStringLiteral("VideoTimestamp(videoPositionMs: 4500, "
                       "frameIndex: 2, label: Kick, branchId: b_1)"));
}

} // namespace velmora
