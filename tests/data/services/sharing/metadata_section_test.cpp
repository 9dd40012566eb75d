/*
 * Checks the smaller blocks of the strategy payload: view metadata, the video reference, the
 * archive trailer and the test for an authored viewer frame. The first two are written and read
 * with a version number, which decides which fields exist, and both sides must be given the same
 * one. A leading 00 means that the block is absent. What is read back often differs from what was
 * written, because defaults are added and some keys are left out, so the cases list both.
 */
#include "sharing_test_support.h"

#include "data/services/sharing/internal/strategy_binary.h"

#include <gtest/gtest.h>

namespace velmora::sharing {
namespace {

using testing::hexBytes;
using testing::hexOf;

TEST(StrategyMetadataBlock, WritingAndReadingBack)
{
    // After the leading 01 come seven optional values, a flag byte and four more optional values,
    // each one a 00 when absent. That makes the twelve zeros of the coach case. Scale 1.5 becomes
    // 01 DC 05, and rotation -0.5 becomes 01 0C FE, which is -500 as a signed 16-bit number. Pan
    // and view size do not count, so alone they give no block.
    const struct {
        const char* metadata;
        int version;
        const char* hex;
        // Any block that is present reads back with a role, coach unless flag 08 is set. The
        // writer drops isImported, so that key does not return.
        const char* readBack;
    } cases[] = {
        { "{}", 12, "00", "{}" },
        { "null", 16, "00", "{}" },
        { R"({"userRole":"coach"})", 12, "01 00 00 00 00 00 00 00 00 00 00 00 00",
            R"({"userRole":"coach"})" },
        { R"({"userRole":"player","isImported":true})", 12,
            "01 00 00 00 00 00 00 00 08 00 00 00 00", R"({"userRole":"player"})" },
        // A key counts when present, even null.
        { R"({"viewport_zoom":null})", 12, "01 00 00 00 00 00 00 00 00 00 00 00 00",
            R"({"userRole":"coach"})" },
        { R"({"viewport_pan_x":3.0,"viewport_view_width":2.0})", 12, "00", "{}" },
        { R"({"global_object_scale":1.5,"viewport_pan_x":3.0,"viewport_rotation":-0.5,
              "community_view_width":0.25})",
            12, "01 01 DC 05 00 00 00 00 00 01 0C FE 00 00 00 01 FA 00 00",
            R"({"global_object_scale":1.5,"viewport_rotation":-0.5,"userRole":"coach",
                "community_view_width":0.25})" },
        // An authored viewer frame alone, in a version 16 link payload.
        { R"({"viewer_frame_center_x":0.5,"viewer_frame_center_y":0.5,"viewer_frame_width":1.0,
              "viewer_frame_height":0.75,"viewer_frame_rotation":0.0})",
            16, "01 00 00 00 00 00 00 00 00 00 00 00 00 01 F4 01 F4 01 E8 03 EE 02 00 00",
            R"({"userRole":"coach","viewer_frame_center_x":0.5,"viewer_frame_center_y":0.5,
                "viewer_frame_width":1.0,"viewer_frame_height":0.75,"viewer_frame_rotation":0.0})" },
        // The same in version 15: no viewer frame field at all.
        { R"({"viewer_frame_center_x":0.5,"viewer_frame_center_y":0.5,"viewer_frame_width":1.0,
              "viewer_frame_height":0.75,"viewer_frame_rotation":0.0})",
            15, "00", "{}" },
        { R"({"userRole":"coach","viewer_frame_width":40.0})", 16,
            "01 00 00 00 00 00 00 00 00 00 00 00 00 00", R"({"userRole":"coach"})" },
    };
    for (const auto& c : cases) {
        ByteWriter out;
        encodeMetadata(out, parseJson(c.metadata), c.version);
        EXPECT_EQ(hexOf(out.bytes()), c.hex) << c.metadata;
        const QByteArray bytes = out.toByteArray();
        ByteReader in(bytes);
        EXPECT_TRUE(testing::sameJson(parseJson(c.readBack), decodeMetadata(in, c.version)))
            << c.metadata;
        // A version 16 block has one more byte than a version 12 block, for the viewer frame.
        // Reaching the end shows that the reader takes it exactly when the writer put it there.
        EXPECT_TRUE(in.atEnd()) << c.metadata;
    }
    ByteWriter out;
    EXPECT_ANY_THROW(encodeMetadata(out, parseJson(R"({"viewport_zoom":"2x"})"), 12));
}

TEST(StrategyMetadataBlock, ReaderFlagBits)
{
    // Flag byte 0F sets all four low bits. It is built by hand because the writer, as the
    // isImported case above shows, does not pass on everything the reader understands.
    const QByteArray bytes = hexBytes("01 00 00 00 00 00 00 00 0F 00 00 00 00");
    ByteReader in(bytes);
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"isImported":true,"isReceivedShare":true,
        "isStaticCopy":true,"userRole":"player"})"),
        decodeMetadata(in, 8)));
}

TEST(StrategyVideoReferenceBlock, WritingAndReadingBack)
{
    // In the second case -5 becomes 00 and the empty label is stored as absent, so it is missing
    // when read back. Pace syncing has a byte in version 17 but none in version 12, so there it is
    // lost. When false it is stored as 00 and reads back as no key.
    const struct {
        const char* video;
        int version;
        const char* hex;
        const char* readBack;
    } cases[] = {
        { "null", 12, "00", nullptr },
        { R"({"url":"u","videoId":"v","trimStartMs":300,"timestamps":[
              {"videoPositionMs":-5,"frameIndex":2,"label":"","branchId":"b"}],"syncPace":true})",
            12, "01 01 75 01 76 01 AC 02 00 01 00 02 00 01 01 62",
            R"({"url":"u","videoId":"v","trimStartMs":300,"timestamps":[
              {"videoPositionMs":0,"frameIndex":2,"branchId":"b"}]})" },
        { R"({"syncPace":true,"timestamps":[{"label":"Kick"}]})", 17,
            "01 00 00 00 00 01 00 00 01 04 4B 69 63 6B 00 01",
            R"({"url":"","videoId":"","timestamps":[{"videoPositionMs":0,"frameIndex":0,
                "label":"Kick"}],"syncPace":true})" },
        { R"({"syncPace":false})", 17, "01 00 00 00 00 00 00",
            R"({"url":"","videoId":"","timestamps":[]})" },
    };
    for (const auto& c : cases) {
        ByteWriter out;
        encodeVideoReference(out, parseJson(c.video), c.version);
        EXPECT_EQ(hexOf(out.bytes()), c.hex) << c.video;
        const QByteArray bytes = out.toByteArray();
        ByteReader in(bytes);
        const auto read = decodeVideoReference(in, c.version);
        // A null text stands for "no block", which has to come back as an empty result and not as
        // an empty JSON object.
        if (c.readBack)
            EXPECT_TRUE(read && testing::sameJson(parseJson(c.readBack), *read)) << c.video;
        else
            EXPECT_FALSE(read);
    }
    // Wrong types are refused and not replaced by defaults: a number as url, a fractional time, a
    // timestamp that is no object, a text as frame index and a text as the whole reference. Each
    // gets a new writer, so bytes written before a failure do not carry over.
    for (const char* bad : { R"({"url":5})", R"({"trimEndMs":1.5})", R"({"timestamps":[3]})",
             R"({"timestamps":[{"frameIndex":"x"}]})", R"("video")" }) {
        ByteWriter out;
        EXPECT_ANY_THROW(encodeVideoReference(out, parseJson(bad), 12)) << bad;
    }
    // At the end of the payload there is no block to read.
    const QByteArray none;
    ByteReader end(none);
    EXPECT_FALSE(decodeVideoReference(end, 17));
}

// GoogleTest skips names that start with DISABLED_ unless told to run them, so a normal run does
// not check these expectations.
TEST(StrategyArchiveTrailer, DISABLED_WrittenOnlyWithContent)
{
    // Every key is present but holds nothing worth keeping: empty, null, visible or unknown. The
    // expected output has no bytes at all, not even the marker.
    ByteWriter empty;
    writeArchiveTrailer(empty, parseJson(R"({"description":"","tags":[],"visibilityPresets":{},
        "activePresetId":null,"objects":{"a":{"isGloballyVisible":true}},"metadata":{"x":1},
        "videoReference":{"syncPace":false}})"));
    EXPECT_TRUE(empty.bytes().empty());

    ByteWriter out;
    // Only hidden objects are listed, so b, which has no visibility key, is expected to be left
    // out. View width keeps all its digits here instead of being rounded to thousandths, and zoom
    // is not among the keys that the trailer carries.
    writeArchiveTrailer(out, parseJson(R"({"description":"D","tags":["t"],"activePresetId":"p",
        "objects":{"a":{"isGloballyVisible":false},"b":{},"c":{"isGloballyVisible":false}},
        "metadata":{"viewport_view_width":1.23456789,"viewer_frame_rotation":2,"viewport_zoom":3},
        "videoReference":{"syncPace":true}})"));
    const std::string text
        = R"({"description":"D","tags":["t"],"activePresetId":"p",)"
          R"("hiddenObjects":["a","c"],"metadata":{"viewport_view_width":1.23456789,)"
          R"("viewer_frame_rotation":2},"videoSyncPace":true})";
    EXPECT_EQ(out.bytes().substr(0, 4), "VLX1");
    EXPECT_EQ(static_cast<unsigned char>(out.bytes()[4]), text.size());
    EXPECT_EQ(out.bytes().substr(5), text);
}

TEST(StrategyArchiveTrailer, DISABLED_DamagedTrailersAreIgnored)
{
    const auto trailer = [](const std::string& json) {
        return QByteArray("VLX1") + char(json.size()) + QByteArray::fromStdString(json);
    };
    // Covers each stage at which reading can stop: marker, length, text encoding, JSON syntax and
    // the type of the top value.
    const QByteArray cases[] = {
        QByteArray("VLX"), // too short
        QByteArray("VLX2") + char(2) + "{}",
        QByteArray("VLX1") + char(40) + "{}", // length past the end
        QByteArray("VLX1") + char(4) + "{\"\xC3(", // not UTF-8
        trailer("[1,2]"), // not an object
        trailer("{\"description\":"), // not JSON
    };
    // Damage is expected to give an empty result and no exception, so a strategy could still load
    // without its trailer.
    for (const QByteArray& bytes : cases)
        EXPECT_FALSE(readArchiveTrailer(bytes, 0)) << bytes.toStdString();
    // Bytes beyond the stated length do not matter, and an empty object counts as a valid trailer.
    EXPECT_TRUE(readArchiveTrailer(trailer("{}") + "trailing", 0));

    // Metadata is deliberately a string, to show that it is replaced by an object, while the url
    // in the video reference has to survive the merge.
    Json strategy = parseJson(R"({"description":"","objects":{"a":{"isGloballyVisible":true}},
        "metadata":"odd","videoReference":{"url":"u"}})");
    // The unknown id "zz" must not create an object, and the number 3 in the id list is skipped.
    // Zoom is not an accepted key, and the view height is dropped because it is not a number.
    applyArchiveTrailer(strategy, trailer(R"({"description":"Long","hiddenObjects":["zz","a",3],
        "metadata":{"viewer_frame_width":1.5,"viewport_zoom":2,"viewport_view_height":"x"},
        "videoSyncPace":true})"),
        0);
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"description":"Long","objects":{"a":{
        "isGloballyVisible":false}},"metadata":{"viewer_frame_width":1.5},
        "videoReference":{"url":"u","syncPace":true}})"),
        strategy));
}

// The metadata writer stores a viewer frame whole or not at all, which is why a lone width of 40
// gave only a 00 above.
TEST(StrategyViewerFrame, AuthoredCheck)
{
    // All five values must be present and be numbers. Centres of -32 and 32 pass and 33 does not;
    // sizes must be above 0, with 32 accepted and 32.5 refused. Rotation may be negative. Metadata
    // that is not an object gives false and does not throw.
    const struct {
        const char* metadata;
        bool authored;
    } cases[] = {
        { R"({"viewer_frame_center_x":0,"viewer_frame_center_y":0,"viewer_frame_width":32,
              "viewer_frame_height":0.1,"viewer_frame_rotation":-7})",
            true },
        { R"({"viewer_frame_center_x":-32,"viewer_frame_center_y":32,"viewer_frame_width":1,
              "viewer_frame_height":1,"viewer_frame_rotation":0})",
            true },
        { R"({"viewer_frame_center_x":0,"viewer_frame_center_y":0,"viewer_frame_width":0,
              "viewer_frame_height":1,"viewer_frame_rotation":0})",
            false },
        { R"({"viewer_frame_center_x":0,"viewer_frame_center_y":0,"viewer_frame_width":1,
              "viewer_frame_height":32.5,"viewer_frame_rotation":0})",
            false },
        { R"({"viewer_frame_center_x":33,"viewer_frame_center_y":0,"viewer_frame_width":1,
              "viewer_frame_height":1,"viewer_frame_rotation":0})",
            false },
        { R"({"viewer_frame_center_x":0,"viewer_frame_center_y":0,"viewer_frame_width":1,
              "viewer_frame_height":1,"viewer_frame_rotation":"0"})",
            false },
        { R"({"viewer_frame_center_x":0,"viewer_frame_center_y":0,"viewer_frame_width":1,
              "viewer_frame_height":1})",
            false },
        { "[]", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasAuthoredViewerFrame(parseJson(c.metadata)), c.authored) << c.metadata;
}

} // namespace
} // namespace velmora::sharing
