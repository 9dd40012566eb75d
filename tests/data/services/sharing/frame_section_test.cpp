/*
 * Checks the frame and branch sections of the binary strategy format, both byte by byte and by
 * reading back. JSON goes through encodeFrames or encodeBranches into a ByteWriter, and bytes go
 * through a ByteReader into decodeFrames or decodeBranches. Coordinates, rotation and scale travel
 * as 16-bit little-endian thousandths, while counts, frame numbers and durations are varints, so
 * 1000 is E8 03 in the first form and E8 07 in the second. Frames must be read in order, because a
 * frame stores only the object states that changed and takes the rest from those before it.
 */
#include "sharing_test_support.h"

#include "data/services/sharing/internal/strategy_binary.h"

#include "core/numbers.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace velmora::sharing {
namespace {

using testing::hexBytes;
using testing::hexOf;

// Runs the writer alone, so a golden string pins the bytes themselves. A round trip could not do
// that: the same mistake in writer and reader would cancel out.
std::string framesHex(const char* frames)
{
    ByteWriter out;
    encodeFrames(out, parseJson(frames));
    return hexOf(out.bytes());
}

// The version steers only the reader, as encodeFrames takes none. Leftover bytes are reported by
// an EXPECT, which does not stop the function, so the caller still gets the frames for its own
// checks.
Json roundTripFrames(const char* frames, int version = 17)
{
    ByteWriter out;
    encodeFrames(out, parseJson(frames));
    const QByteArray bytes = out.toByteArray();
    ByteReader in(bytes);
    Json read = decodeFrames(in, version);
    EXPECT_TRUE(in.atEnd());
    return read;
}

// Positions of each frame read back, as "id:x,y" joined by spaces, frames by " | ".
std::string positions(const Json& frames)
{
    std::string text;
    for (const Json& frame : frames) {
        // Looks at the text so far and not at the frame index, so frames without states at the
        // very start leave no separator behind.
        if (!text.empty())
            text += " | ";
        std::string states;
        for (const auto& [id, state] : frame["objectStates"].items()) {
            if (!states.empty())
                states += ' ';
            states += id + ":" + formatDoubleUtf8(state["position"]["x"].get<double>()) + ","
                + formatDoubleUtf8(state["position"]["y"].get<double>());
        }
        text += states;
    }
    return text;
}

TEST(StrategyFrameSection, GoldenFrames)
{
    // No duration: 1000; no branch: "main"; an empty frame is a state count 0 and an empty
    // trajectory block.
    EXPECT_EQ(framesHex(R"([{"frameNumber":3}])"), "01 03 E8 07 04 6D 61 69 6E 00 00");
    // Field by field: frame number 2.9 is cut to 02, duration 250 is FA 01, 01 62 is the branch,
    // then one state with id 01 6F. Its x 0.5 is 500 (F4 01), y 0.25 is 250 (FA 00), rotation 1.5
    // is DC 05, scale 2 is D0 07 and hidden is 00. One motion byte holds both properties, and
    // inAir wins over onGround with 01. The last 00 is the empty trajectory block.
    EXPECT_EQ(framesHex(R"([{"frameNumber":2.9,"duration":250,"branchId":"b",
        "objectStates":{"o":{"position":{"x":0.5,"y":0.25},"rotation":1.5,"scale":2,
        "isVisible":false,"customProperties":{"inAir":true,"onGround":true}}}}])"),
        "01 02 FA 01 01 62 01 01 6F F4 01 FA 00 DC 05 D0 07 00 01 00");
    // Negative numbers cannot travel in a varint: 0.
    EXPECT_EQ(framesHex(R"([{"frameNumber":-1,"duration":-20,"branchId":null}])"),
        "01 00 00 04 6D 61 69 6E 00 00");
}

TEST(StrategyFrameSection, DeltaRuleAndRunningRecordAcrossBranches)
{
    // An object missing from a frame is not a removal: frame 1 leaves out b and still reads back
    // with it. The record of last known states also runs through the list regardless of branch, so
    // c, first set on "alt", shows up in the last frame, which is on "main".
    const Json read = roundTripFrames(R"([
      {"frameNumber":0,"objectStates":{"a":{"position":{"x":0.1,"y":0.1}},
                                      "b":{"position":{"x":0.2,"y":0.2}}}},
      {"frameNumber":1,"objectStates":{"a":{"position":{"x":0.1,"y":0.1}}}},
      {"frameNumber":0,"branchId":"alt","objectStates":{"b":{"position":{"x":0.2,"y":0.2}},
                                      "c":{"position":{"x":0.3,"y":0.3}}}},
      {"frameNumber":2,"objectStates":{"a":{"position":{"x":0.5,"y":0.5}}}}
    ])");
    EXPECT_EQ(positions(read),
        "a:0.1,0.1 b:0.2,0.2 | a:0.1,0.1 b:0.2,0.2 | a:0.1,0.1 b:0.2,0.2 c:0.3,0.3 | "
        "a:0.5,0.5 b:0.2,0.2 c:0.3,0.3");
    // Only changed states are written: 2, 0, 1 (c), 1 (a).
    ByteWriter out;
    // The first two states are equal once defaults are filled in (y 0, rotation 0, scale 1,
    // visible), so the second frame has state count 00. The comparison must therefore work on
    // completed states and not on the JSON as given.
    encodeFrames(out, parseJson(R"([
      {"objectStates":{"a":{"position":{"x":0.1}}}},
      {"objectStates":{"a":{"position":{"x":0.1},"rotation":0,"scale":1,"isVisible":true}}},
      {"objectStates":{"a":{"position":{"x":0.1},"scale":1.00001}}}
    ])"));
    // The third state differs before rounding, so it is written although it reads the same.
    EXPECT_EQ(hexOf(out.bytes()),
        "03 00 E8 07 04 6D 61 69 6E 01 01 61 64 00 00 00 00 00 E8 03 01 00 00 "
        "00 E8 07 04 6D 61 69 6E 00 00 "
        "00 E8 07 04 6D 61 69 6E 01 01 61 64 00 00 00 00 00 E8 03 01 00 00");
    // The stored bytes hold no undo stacks, times or magnetism links, yet the decoded frame has to
    // carry these keys as well.
    const Json first = read[0];
    testing::expectKeys(first,
        { "frameNumber", "duration", "branchId", "objectStates", "undoStack", "redoStack",
            "createdAt", "modifiedAt", "magnetismLinks" });
    testing::expectKeys(first["objectStates"]["a"],
        { "position", "rotation", "scale", "isVisible", "customProperties" });
    EXPECT_EQ(read[2]["branchId"], "alt");
}

TEST(StrategyFrameSection, OlderVersionsGiveTheDefaults)
{
    // Version 1: id, x, y; version 2 to 8 add rotation, scale, visible; 9 the motion flag;
    // 12 the trajectory block.
    const struct {
        // Picks the layout that decodeFrames assumes. The bytes do not name their version here, so
        // a wrong number would shift every later field.
        int version;
        const char* state;
        // The whole decoded state. The visible byte counts as true only for 1, so the 02 in
        // version 8 gives false. Motion byte 02 is onGround, and 07 in version 12 matches no known
        // motion and leaves customProperties empty.
        const char* expected;
    } cases[] = {
        { 1, "01 6F 64 00 C8 00",
            R"({"position":{"x":0.1,"y":0.2},"rotation":0.0,"scale":1.0,"isVisible":true,"customProperties":{}})" },
        { 8, "01 6F 64 00 C8 00 E8 03 D0 07 02",
            R"({"position":{"x":0.1,"y":0.2},"rotation":1.0,"scale":2.0,"isVisible":false,"customProperties":{}})" },
        { 11, "01 6F 64 00 C8 00 00 00 E8 03 01 02",
            R"({"position":{"x":0.1,"y":0.2},"rotation":0.0,"scale":1.0,"isVisible":true,"customProperties":{"onGround":true}})" },
        { 12, "01 6F 64 00 C8 00 00 00 E8 03 01 07 00",
            R"({"position":{"x":0.1,"y":0.2},"rotation":0.0,"scale":1.0,"isVisible":true,"customProperties":{}})" },
    };
    for (const auto& c : cases) {
        // The shared start is one frame, number 5, duration 1000 (E8 07), a branch id of length 0
        // and one state. Each case adds that state in the layout of its version.
        const QByteArray bytes = hexBytes(std::string("01 05 E8 07 00 01 ") + c.state);
        ByteReader in(bytes);
        const Json frames = decodeFrames(in, c.version);
        // Proves that the reader neither expects a field its version lacks nor leaves one behind;
        // version 11, for instance, must stop without looking for a trajectory block.
        EXPECT_TRUE(in.atEnd()) << c.version;
        EXPECT_EQ(frames[0]["frameNumber"], 5);
        EXPECT_EQ(frames[0]["branchId"], nullptr); // a stored empty branch id
        EXPECT_TRUE(testing::sameJson(parseJson(c.expected), frames[0]["objectStates"]["o"]))
            << c.version;
    }
}

TEST(StrategyFrameSection, TrajectoryBlocks)
{
    // 600 numbers make 300 x,y pairs, above the limit of 256. The remainder keeps each value
    // between 0 and 0.099.
    Json knots300 = Json::array();
    for (int i = 0; i < 600; ++i)
        knots300.push_back(0.001 * (i % 100));
    // Knots may come as a flat number list or as x/y objects, and a missing coordinate becomes 0.
    // An unknown kind falls back to "polyline". Fewer than two whole knots are not worth a block:
    // three numbers hold one pair and a half, so nothing is written.
    const struct {
        Json trajectory;
        const char* expected; // null: not written
    } cases[] = {
        { parseJson(R"({"knots":[0.1,0.2,0.3,0.4],"kind":"catmullRom"})"),
            R"({"knots":[0.1,0.2,0.3,0.4],"kind":"catmullRom"})" },
        { parseJson(R"({"knots":[{"x":0.1,"y":0.2},{"y":0.4}],"kind":"spline"})"),
            R"({"knots":[0.1,0.2,0.0,0.4],"kind":"polyline"})" },
        { parseJson(R"({"knots":[0.1,0.2]})"), nullptr },
        { parseJson(R"({"knots":[0.1,0.2,0.3]})"), nullptr },
        { parseJson(R"({"knots":[{"x":0.1}]})"), nullptr },
        { parseJson(R"({"knots":"none"})"), nullptr },
        { parseJson(R"({"knots":[true,false]})"), nullptr },
    };
    for (const auto& c : cases) {
        Json frames = parseJson(R"([{"objectStates":{"o":{"position":{"x":0.5}}}}])");
        frames[0]["objectStates"]["o"]["trajectoryIn"] = c.trajectory;
        ByteWriter out;
        encodeFrames(out, frames);
        const QByteArray bytes = out.toByteArray();
        ByteReader in(bytes);
        const Json state = decodeFrames(in, 12)[0]["objectStates"]["o"];
        // Without this choice a null expected text would reach parseJson. A dropped trajectory has
        // to leave no key at all, not an empty one.
        if (c.expected)
            EXPECT_TRUE(testing::sameJson(parseJson(c.expected), state["trajectoryIn"]));
        else
            EXPECT_FALSE(state.contains("trajectoryIn")) << c.trajectory.dump();
    }
    Json frames = parseJson(R"([{"objectStates":{"o":{}}},{"objectStates":{"o":{}}}])");
    frames[0]["objectStates"]["o"]["trajectoryIn"] = Json { { "knots", knots300 } };
    const Json read = [&] {
        ByteWriter out;
        encodeFrames(out, frames);
        const QByteArray bytes = out.toByteArray();
        ByteReader in(bytes);
        return decodeFrames(in, 12);
    }();
    // The size counts numbers and not pairs: the 256 knots kept are 512 numbers. The writer does
    // the cutting here; the next test feeds 300 stored knots to the reader.
    EXPECT_EQ(read[0]["objectStates"]["o"]["trajectoryIn"]["knots"].size(), 512u);
    // A trajectory belongs to its own frame: the next frame's carried state has none.
    EXPECT_FALSE(read[1]["objectStates"]["o"].contains("trajectoryIn"));

    ByteWriter bad;
    // A list that begins with a number is taken as a flat list, so the later string is an error.
    // That differs from the list of booleans above, which is dropped without an error.
    frames[0]["objectStates"]["o"]["trajectoryIn"] = parseJson(R"({"knots":[0.1,"y"]})");
    EXPECT_THROW(encodeFrames(bad, frames), FormatError);
}

TEST(StrategyFrameSection, TrajectoryReaderKeeps256KnotsAndDropsUnknownObjects)
{
    // Each knot is four bytes, x 0.001 and y 0.002. The count of 300 appears below as AC 02, so
    // the loop bound and that varint must change together.
    std::string knots;
    for (int i = 0; i < 300; ++i)
        knots += " 01 00 02 00";
    // Frame 0 has a state for "o"; its block names "o" (300 knots) and "x" (no state: dropped).
    const QByteArray bytes = hexBytes("01 00 E8 07 00 01 01 6F 00 00 00 00 00 00 E8 03 01 00 "
                                      "02 01 6F 00 AC 02"
        + knots + " 01 78 01 02 01 00 01 00 02 00 02 00");
    ByteReader in(bytes);
    const Json frame = decodeFrames(in, 12)[0];
    // The reader has to step over the 44 knots it does not keep. If it stopped after 256, the
    // entry for "x" would be read from the middle of the knot data.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(frame["objectStates"]["o"]["trajectoryIn"]["knots"].size(), 512u);
    EXPECT_EQ(frame["objectStates"].size(), 1u);
}

TEST(StrategyFrameSection, DecodedStatesAreCapped)
{
    // 1000 objects in frame 0 and 250 empty frames: 251,000 states from about 16 kB.
    std::string hex = "FB 01"; // 251 frames
    hex += " 00 00 00 E8 07"; // frame 0: number, duration, "" branch, 1000 states
    for (int i = 0; i < 1000; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "%04d", i);
        hex += " 04";
        // Ids are four digits long, from "0000" to "0999", which fits the length byte 04 written
        // before them and keeps all 1000 distinct. Equal ids would merge and the total would stay
        // under the cap.
        for (int k = 0; k < 4; ++k) {
            char b[4];
            std::snprintf(b, sizeof b, " %02X", id[k]);
            hex += b;
        }
        hex += " 00 00 00 00 00 00 E8 03 01 00";
    }
    // Closes frame 0 with an empty trajectory block, which comes after all of its states.
    hex += " 00";
    // An empty frame takes five bytes: number, duration, branch length, state count and trajectory
    // count. Each one still decodes to the 1000 carried states, which is how a small payload grows
    // so large.
    for (int f = 1; f < 251; ++f)
        hex += " 00 00 00 00 00";
    const QByteArray bytes = hexBytes(hex);
    EXPECT_LT(bytes.size(), 20000);
    ByteReader in(bytes);
    try {
        decodeFrames(in, 12);
        ADD_FAILURE() << "no cap";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.toString(),
            QStringLiteral("FormatException: Decoded frames exceed 250000 object states"));
    }
    // 249 empty frames stay within the cap.
    QByteArray fits = bytes;
    // Turns the frame count FB 01 (251) into FA 01 (250). The count and the five bytes of the last
    // frame have to go together, or the reader would run past the end. The result is 250 times
    // 1000 states, exactly the cap, which is still allowed.
    fits[0] = static_cast<char>(0xFA);
    fits.chop(5);
    ByteReader ok(fits);
    EXPECT_EQ(decodeFrames(ok, 12).size(), 250u);
}

TEST(StrategyBranchSection, WritingAndReading)
{
    const auto branchesHex = [](const char* branches) {
        ByteWriter out;
        encodeBranches(out, parseJson(branches));
        return hexOf(out.bytes());
    };
    EXPECT_EQ(branchesHex("null"), "00");
    // The writer leaves out "main" whatever it holds, so the count is 00 here and 01 in the next
    // case, where "b" stands beside it.
    EXPECT_EQ(branchesHex(R"({"main":{"name":"Main"}})"), "00");
    // After id, name and parent come branch point 02 and the colour 0xFFFF9800 as four
    // little-endian bytes, 00 98 FF FF. The flag byte is 01 for active alone, since a missing
    // isVisible is written as not visible. Two frame indices follow, 3 and 300 (AC 02).
    EXPECT_EQ(branchesHex(R"({"main":{},"b":{"name":"B","parentBranchId":"main","branchPoint":2,
        "color":4294940672,"isActive":true,"frameIndices":[3,300]}})"),
        "01 01 62 01 42 04 6D 61 69 6E 02 00 98 FF FF 01 02 03 AC 02");
    // Only a real boolean sets a flag: isActive 1 is ignored and isVisible gives bit value 2.
    EXPECT_EQ(branchesHex(R"({"b":{"isActive":1,"isVisible":true}})"),
        "01 01 62 00 00 00 00 00 00 00 02 00");
    ByteWriter out;
    EXPECT_THROW(encodeBranches(out, parseJson(R"({"b":{"frameIndices":[1.5]}})")), FormatError);

    // Unlike the writer, the reader accepts a stored "main". Its flag byte FE has bit 0 clear and
    // bit 1 set, so it reads as inactive and visible, and the higher bits are ignored. An empty
    // parent id becomes null.
    const QByteArray bytes = hexBytes("02 01 62 01 42 00 02 00 98 FF FF 01 02 03 AC 02 "
                                      "04 6D 61 69 6E 01 4D 00 00 00 00 00 00 FE 00");
    ByteReader in(bytes);
    const Json read = decodeBranches(in);
    EXPECT_TRUE(in.atEnd());
    testing::expectKeys(read, { "main", "b" }); // a stored "main" replaces the default in place
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"id":"b","name":"B","parentBranchId":null,
        "branchPoint":2,"color":4294940672,"isActive":true,"isVisible":false,"frameIndices":[3,300],
        "createdAt":"<time>"})"),
        testing::maskedTimes(read["b"])));
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"id":"main","name":"M","parentBranchId":null,
        "branchPoint":0,"color":0,"isActive":false,"isVisible":true,"frameIndices":[],
        "createdAt":"<time>"})"),
        testing::maskedTimes(read["main"])));

    // A count of 0 still yields a complete main branch. Its createdAt is not in the bytes, so the
    // times are masked before comparing.
    const QByteArray none = hexBytes("00");
    ByteReader empty(none);
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"main":{"id":"main","name":"Main Timeline",
        "parentBranchId":null,"branchPoint":0,"color":4280391411,"isActive":true,"isVisible":true,
        "frameIndices":[],"createdAt":"<time>"}})"),
        testing::maskedTimes(decodeBranches(empty))));
}

} // namespace
} // namespace velmora::sharing
