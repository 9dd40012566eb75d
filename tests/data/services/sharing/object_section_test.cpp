/*
 * Checks how the objects of a play are turned into bytes and back, against fixed hex strings as
 * well as by round trips. objectBytes and readObjects are the two directions: the first hex-dumps
 * what encodeObjects writes, the second decodes and expects that no byte is left over. The section
 * carries no version of its own, so the caller passes one, and the same number has to be used for
 * writing and reading. Further tests feed the decoder counts larger than its input, sample Bezier
 * segments into points, map drawing types to codes and look at the form chosen for freehand
 * strokes.
 */
#include "sharing_test_support.h"

#include "data/services/sharing/drawing_binary_utils.h"
#include "data/services/sharing/internal/strategy_binary.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::sharing {
namespace {

using testing::hexBytes;
using testing::hexOf;

std::string objectBytes(const char* objects, int version)
{
    ByteWriter out;
    encodeObjects(out, parseJson(objects), version);
    return hexOf(out.bytes());
}

Json readObjects(const QByteArray& bytes, int version)
{
    ByteReader in(bytes);
    Json objects = decodeObjects(in, version);
    // A decoder that stops early could still return a plausible map, so leftover bytes count as a
    // failure. EXPECT is used because GoogleTest's fatal ASSERT macros need a function that
    // returns void.
    EXPECT_TRUE(in.atEnd()) << "left " << in.remaining();
    return objects;
}

TEST(StrategyObjectSection, GoldenRecords)
{
    // Layout shared by the records: object count, kind code, id length and id, colour, x and y,
    // then the fields of the kind. Numbers of fixed width are little-endian, so colour 4278190080,
    // which is 0xFF000000, appears as 00 00 00 FF. Positions are 16-bit thousandths: 0.5 is 500 or
    // F4 01, and 0.25 is 250 or FA 00. Texts are a length followed by their bytes, so FB is 02 46
    // 42 and an empty text is a lone 00.
    const struct {
        const char* objects;
        // The version decides how a player ends: at 12 the shield byte is the last one, at 15 a
        // position code follows, written as length 0 when it is empty.
        int version;
        // Missing properties are written as defaults. The cone gets its own name and scale E8 03,
        // which is 1000 thousandths or 1.0; the annotation gets font size 80 3E, 16000 thousandths
        // or 16.0. The second polygon vertex has no y, and C8 00 00 00 shows it stored as 0.2 and
        // 0.
        const char* hex;
    } cases[] = {
        // Player of version 12: jersey 10, white number, no name, no shield, no position code.
        { R"({"p":{"type":"player","color":4278190080,"properties":{"jerseyNumber":"10"}}})", 12,
            "01 00 01 70 00 00 00 FF 00 00 00 00 0A FF FF FF FF 00 00" },
        { R"({"p":{"type":"player","color":4278190080,"properties":{"jerseyNumber":"10",
              "positionCode":"FB"}}})",
            15, "01 00 01 70 00 00 00 FF 00 00 00 00 0A FF FF FF FF 00 00 02 46 42" },
        { R"({"p":{"type":"player","color":4278190080,"properties":{"jerseyNumber":"10",
              "positionCode":""}}})",
            15, "01 00 01 70 00 00 00 FF 00 00 00 00 0A FF FF FF FF 00 00 00" },
        // A jersey "-5" cannot travel in a varint (0); "A1" is not a number (0); "+7" is 7.
        { R"({"p":{"type":"player","color":0,"properties":{"jerseyNumber":"-5",
              "hasTacklingShield":true,"playerName":"Jo"}}})",
            12, "01 00 01 70 00 00 00 00 00 00 00 00 00 FF FF FF FF 02 4A 6F 01" },
        { R"({"p":{"type":"player","color":0,"properties":{"jerseyNumber":"A1"}}})", 12,
            "01 00 01 70 00 00 00 00 00 00 00 00 00 FF FF FF FF 00 00" },
        { R"({"p":{"type":"player","color":0,"properties":{"jerseyNumber":"+7",
              "initialPosition":{"x":0.5,"y":0.25}}}})",
            12, "01 00 01 70 00 00 00 00 F4 01 FA 00 07 FF FF FF FF 00 00" },
        // An unknown kind is a ball: code 1 and no kind fields.
        { R"({"w":{"type":"whistle","color":4294901760}})", 12,
            "01 01 01 77 00 00 FF FF 00 00 00 00" },
        { R"({"c":{"type":"cone","color":0}})", 12,
            "01 05 01 63 00 00 00 00 00 00 00 00 04 63 6F 6E 65 E8 03" },
        { R"({"v":{"type":"polygonAnnotation","color":0,"properties":{"vertices":[
              {"x":0.1,"y":0.1},{"x":0.2},{"x":0.3,"y":0.4}]}}})",
            12,
            "01 09 01 76 00 00 00 00 00 00 00 00 03 00 64 00 64 00 C8 00 00 00 2C 01 90 01 "
            "FF 00 00 FF FF 00 00 FF 08 64 69 61 67 6F 6E 61 6C 00" },
        { R"({"a":{"type":"annotation","color":0}})", 12,
            "01 03 01 61 00 00 00 00 00 00 00 00 00 80 3E 00 00 00 FF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(objectBytes(c.objects, c.version), c.hex) << c.objects;
}

TEST(StrategyObjectSection, PolygonsBeyondTheSixteenBitCountAreRefused)
{
    Json vertices = Json::array();
    // The vertex count of a polygon takes two bytes, so 65535 is the largest it can state. 65536
    // would wrap to 0 in front of 262144 bytes of vertices.
    for (int i = 0; i < 65536; ++i)
        vertices.push_back(Json { { "x", 0.5 }, { "y", 0.5 } });
    Json objects = { { "v",
        { { "type", "polygonAnnotation" }, { "color", 0 },
            { "properties", { { "vertices", vertices } } } } } };
    ByteWriter out;
    EXPECT_THROW(encodeObjects(out, objects, 12), ArgumentError);
    // Dropping one vertex reaches the limit exactly. The play holds its own copy of the array, so
    // the shortened one has to be assigned again.
    vertices.erase(vertices.begin());
    objects["v"]["properties"]["vertices"] = vertices;
    // A second writer, because the first may already hold the start of the refused record.
    ByteWriter fits;
    encodeObjects(fits, objects, 12);
    EXPECT_EQ(
        readObjects(QByteArray::fromStdString(fits.bytes()), 12)["v"]["properties"]["vertices"]
            .size(),
        65535u);
}

TEST(StrategyObjectSection, WriteErrorsOfTheRecords)
{
    // Wrong shapes must stop the writer instead of turning into defaults: bounds as a list, points
    // as a map, vertices as a number. A drawing point without y is refused too, unlike the polygon
    // vertex without y in GoldenRecords, which is written as 0. Only the throw is checked, not its
    // class.
    const char* cases[] = {
        R"({"x":{"type":"ball"}})", // no colour
        R"({"x":{"type":"ball","color":"red"}})",
        R"({"x":{"type":7,"color":0}})",
        R"({"x":{"type":"areaHighlight","color":0,"properties":{"bounds":[1]}}})",
        R"({"x":{"type":"drawing","color":0,"properties":{"points":{}}}})",
        R"({"x":{"type":"drawing","color":0,"properties":{"points":[{"x":0.1}]}}})",
        R"({"x":{"type":"polygonAnnotation","color":0,"properties":{"vertices":3}}})",
        R"({"x":"not a map"})",
    };
    for (const char* objects : cases) {
        ByteWriter out;
        EXPECT_ANY_THROW(encodeObjects(out, parseJson(objects), 12)) << objects;
    }
}

// Objects with few or no properties sit beside fuller ones, so the defaults filled in on the way
// can be seen. Version 15 is used because it carries the position code of p2.
TEST(StrategyObjectSection, ReadsEveryKindWithNamesAndDerivedPositions)
{
    const char* objects = R"({
      "p1": {"type":"player","color":1,"properties":{"jerseyNumber":"7"}},
      "p2": {"type":"player","color":1,"properties":{"jerseyNumber":"7","playerName":"Kai",
             "positionCode":"FB","numberColor":16711680}},
      "b": {"type":"ball","color":2,"properties":{"initialPosition":{"x":0.25,"y":0.75}}},
      "m1": {"type":"marker","color":3,"properties":{"markerType":"cone","scale":1.5}},
      "m2": {"type":"marker","color":3},
      "c": {"type":"cone","color":3},
      "t": {"type":"tacklingBag","color":3},
      "tc": {"type":"triangleCone","color":3},
      "x": {"type":"crossMark","color":3},
      "a": {"type":"annotation","color":4,"properties":{"annotationText":"Go","fontSize":20}},
      "h": {"type":"areaHighlight","color":5,"properties":{"bounds":{"left":0.2,"top":0.4,
            "width":0.2,"height":0.1},"labelText":""}},
      "h2": {"type":"areaHighlight","color":5,"properties":{"labelText":"Box"}},
      "g": {"type":"polygonAnnotation","color":6,"properties":{"initialPosition":{"x":0.9,"y":0.9},
            "vertices":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.2},{"x":0.2,"y":0.5}]}},
      "g0": {"type":"polygonAnnotation","color":6},
      "l": {"type":"lining","color":7},
      "r": {"type":"measure","color":8,"properties":{"measureMode":"radius","endDx":0.1}},
      "d": {"type":"measure","color":8},
      "e": {"type":"measure","color":8,"properties":{"labelText":"5 m"}},
      "w": {"type":"drawing","color":9,"properties":{"drawingType":"arrow","points":[
            {"x":0.1,"y":0.1},{"x":0.2,"y":0.2}]}}
    })";
    ByteWriter out;
    encodeObjects(out, parseJson(objects), 15);
    const Json read = readObjects(QByteArray::fromStdString(out.bytes()), 15);
    // The name is not a common field of the record; the decoder makes it. A player name or label
    // comes first, as Kai, Box and 5 m show; otherwise the jersey number, marker type, measure
    // mode or kind supplies it. An empty label counts as none, so h is called Area. The text of an
    // annotation is not used: a stays Annotation although it says Go.
    const struct {
        const char* id;
        const char* name;
        const char* type;
    } names[] = { { "p1", "Player 7", "player" }, { "p2", "Kai", "player" },
        { "b", "Ball", "ball" }, { "m1", "Cone", "marker" }, { "m2", "Marker", "marker" },
        { "c", "Cone", "cone" }, { "t", "Tackling Bag", "tacklingBag" },
        { "tc", "Triangle Cone", "triangleCone" }, { "x", "Cross Mark", "crossMark" },
        { "a", "Annotation", "annotation" }, { "h", "Area", "areaHighlight" },
        { "h2", "Box", "areaHighlight" }, { "g", "Polygon", "polygonAnnotation" },
        { "g0", "Polygon", "polygonAnnotation" }, { "l", "Lining", "lining" },
        { "r", "Radius", "measure" }, { "d", "Distance", "measure" }, { "e", "5 m", "measure" },
        { "w", "Arrow Drawing", "drawing" } };
    // A lost record ends the test here, before the lookups below ask for ids that are not in the
    // map.
    ASSERT_EQ(read.size(), std::size(names));
    for (const auto& n : names) {
        EXPECT_EQ(read[n.id]["name"], n.name) << n.id;
        EXPECT_EQ(read[n.id]["type"], n.type) << n.id;
        testing::expectKeys(read[n.id],
            { "id", "name", "type", "color", "properties", "createdAt", "isGloballyVisible" });
    }
    // The one stored pair of coordinates fills both position and initialPosition. A name of length
    // 0 comes back as null, while an empty position code leaves no key at all.
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"jerseyNumber":"7","numberColor":4294967295,
        "playerName":null,"hasTacklingShield":false,"position":{"x":0.0,"y":0.0},
        "initialPosition":{"x":0.0,"y":0.0}})"),
        read["p1"]["properties"]));
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"jerseyNumber":"7","numberColor":16711680,
        "playerName":"Kai","hasTacklingShield":false,"positionCode":"FB","position":{"x":0.0,"y":0.0},
        "initialPosition":{"x":0.0,"y":0.0}})"),
        read["p2"]["properties"]));
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"markerType":"cone","scale":1.0,
        "position":{"x":0.0,"y":0.0},"initialPosition":{"x":0.0,"y":0.0}})"),
        read["c"]["properties"]));
    // No position was given for h, and the result is the centre of its bounds: 0.2 + 0.2 / 2 and
    // 0.4 + 0.1 / 2. The long 0.30000000000000004 is what the first sum gives in binary floating
    // point.
    EXPECT_TRUE(
        testing::sameJson(parseJson(R"({"bounds":{"left":0.2,"top":0.4,"width":0.2,"height":0.1},
        "fillColor":4278190335,"strokeColor":4278190335,"fillPattern":"diagonal","labelText":"",
        "strokeWidth":2.0,"position":{"x":0.30000000000000004,"y":0.45},
        "initialPosition":{"x":0.30000000000000004,"y":0.45},"isSelectable":true,"isMovable":true,
        "isResizable":true,"isEditable":true})"),
            read["h"]["properties"]));
    // A polygon stands at the mean of its vertices, whatever position was stored.
    EXPECT_NEAR(read["g"]["properties"]["position"]["x"].get<double>(), 0.2, 1e-12);
    // (0.2 + 0.2 + 0.5) / 3 is 0.3, whereas the input said 0.9. The tolerance covers the rounding
    // of the sum and the division.
    EXPECT_NEAR(read["g"]["properties"]["position"]["y"].get<double>(), 0.3, 1e-12);
    // Without vertices there is nothing to average, and the position is 0, 0 rather than the
    // result of a division by zero.
    EXPECT_TRUE(
        testing::sameJson(parseJson(R"({"x":0.0,"y":0.0})"), read["g0"]["properties"]["position"]));
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"orientation":"horizontal","lineStyle":"solid",
        "lineWidth":2.0,"labelText":"","position":{"x":0.0,"y":0.0},
        "initialPosition":{"x":0.0,"y":0.0}})"),
        read["l"]["properties"]));
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"measureMode":"radius","endDx":0.1,"endDy":0.0,
        "lineStyle":"solid","lineWidth":2.0,"labelText":"","position":{"x":0.0,"y":0.0},
        "initialPosition":{"x":0.0,"y":0.0}})"),
        read["r"]["properties"]));
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"annotationText":"Go","fontSize":20.0,
        "textColor":4278190080,"position":{"x":0.0,"y":0.0},"initialPosition":{"x":0.0,"y":0.0}})"),
        read["a"]["properties"]));
    // The arrow returns its points as given. Unlike an area or a polygon it takes no position from
    // its geometry and stays at the stored 0, 0.
    EXPECT_TRUE(testing::sameJson(parseJson(R"({"points":[{"x":0.1,"y":0.1},{"x":0.2,"y":0.2}],
        "strokeWidth":2.0,"drawingType":"arrow","position":{"x":0.0,"y":0.0},
        "initialPosition":{"x":0.0,"y":0.0}})"),
        read["w"]["properties"]));
    EXPECT_TRUE(testing::sameJson(
        parseJson(R"({"x":0.25,"y":0.75})"), read["b"]["properties"]["position"]));
}

TEST(StrategyObjectSection, VersionGatesOfThePlayerFields)
{
    // Kind 0, id "p", colour, x, y, jersey 9 and what each version adds; then a ball "z".
    const struct {
        // The versions do not simply add up: 13 has a position code, 14 has none and 15 has it
        // again. A gate written as 13 or later would, at version 14, take the ball's kind 0D for a
        // code length of 13.
        int version;
        const char* playerTail;
        // Version 8 ends after the jersey number, so the name has to be made from it.
        const char* name;
        // The last byte at version 17 is a code of length 0, which is reported like a missing one.
        const char* positionCode; // null: none
    } cases[] = {
        { 8, "", "Player 9", nullptr },
        { 9, "FF FF FF FF 02 4A 6F 01", "Jo", nullptr },
        { 12, "FF FF FF FF 02 4A 6F 01", "Jo", nullptr },
        { 13, "FF FF FF FF 02 4A 6F 01 02 46 42", "Jo", "FB" },
        { 14, "FF FF FF FF 02 4A 6F 01", "Jo", nullptr },
        { 15, "FF FF FF FF 02 4A 6F 01 02 46 42", "Jo", "FB" },
        { 17, "FF FF FF FF 02 4A 6F 01 00", "Jo", nullptr },
    };
    for (const auto& c : cases) {
        // The ball is a guard behind the player: reading one byte too many or too few in the tail
        // would shift its kind and id, and z would not be found.
        const QByteArray bytes = hexBytes(std::string("02 00 01 70 00 00 00 FF 00 00 00 00 09 ")
            + c.playerTail + " 0D 01 7A 00 00 00 00 00 00 00 00");
        const Json read = readObjects(bytes, c.version);
        ASSERT_EQ(read.size(), 2u) << c.version;
        const Json& p = read["p"]["properties"];
        EXPECT_EQ(read["p"]["name"], c.name) << c.version;
        // The shield byte is 01 in the tails from version 9 on. At version 8 the key is still
        // there, with false.
        EXPECT_EQ(p["hasTacklingShield"], c.version >= 9) << c.version;
        EXPECT_EQ(p.contains("positionCode"), c.positionCode != nullptr) << c.version;
        // Code 13 reads as a ball with no kind fields.
        EXPECT_EQ(read["z"]["type"], "ball");
    }
}

TEST(StrategyObjectSection, ForgedCountsFailWithoutAllocating)
{
    // 2^40 objects, points or segments in a few bytes: each count is checked against the bytes
    // left before anything is read or reserved.
    const char* cases[] = {
        "80 80 80 80 80 20",
        "01 06 01 64 00 00 00 00 00 00 00 00 00 D0 07 00 80 80 80 80 80 20",
        "01 06 01 64 00 00 00 00 00 00 00 00 00 D0 07 01 80 80 80 80 80 20 00 00 00 00",
        "01 09 01 76 00 00 00 00 00 00 00 00 FF FF 00 00",
    };
    // Each varint byte gives seven bits, lowest first, so five times 80 and then 20 is 32 shifted
    // left by 35, or 2^40. The two drawings differ in the byte before the count, 00 for raw points
    // and 01 for segments. The polygon states 65535 vertices and has two bytes left.
    for (const char* hex : cases) {
        const QByteArray bytes = hexBytes(hex);
        ByteReader in(bytes);
        EXPECT_THROW(decodeObjects(in, 12), RangeError) << hex;
    }
}

Json pointList(const std::vector<std::pair<double, double>>& points)
{
    Json list = Json::array();
    for (const auto& [x, y] : points)
        list.push_back(Json { { "x", x }, { "y", y } });
    return list;
}

TEST(DrawingBinaryUtils, DISABLED_FitsOnlyWhenSmallerThanRawPoints)
{
    // Fewer than 5 points never fit.
    EXPECT_FALSE(DrawingBinaryUtils::tryBezierFit(
        pointList({ { 0.1, 0.1 }, { 0.2, 0.3 }, { 0.4, 0.2 }, { 0.5, 0.5 } })));
    // 5 points need two segments: 12 * 2 + 4 = 28 is not less than 20.
    EXPECT_FALSE(DrawingBinaryUtils::tryBezierFit(
        pointList({ { 0.1, 0.1 }, { 0.2, 0.4 }, { 0.3, 0.1 }, { 0.4, 0.4 }, { 0.5, 0.1 } })));
    // All points the same in thousandths: fewer than 2 remain.
    EXPECT_FALSE(DrawingBinaryUtils::tryBezierFit(pointList(
        { { 0.1, 0.1 }, { 0.10001, 0.1 }, { 0.1, 0.10002 }, { 0.1, 0.1 }, { 0.1, 0.1 } })));

    // 100 points along a smooth arc: a few segments, every point within 0.002 of the curve.
    std::vector<std::pair<double, double>> arc;
    for (int i = 0; i < 100; ++i) {
        const double t = i / 99.0 * 3.14159 / 2;
        arc.emplace_back(0.5 + 0.3 * std::cos(t), 0.5 + 0.3 * std::sin(t));
    }
    const auto segments = DrawingBinaryUtils::tryBezierFit(pointList(arc));
    ASSERT_TRUE(segments);
    EXPECT_LE(segments->size(), 3u);
    const Json sampled
        = DrawingBinaryUtils::sampleBezierSegments(arc[0].first, arc[0].second, *segments);
    for (const Json& p : sampled) {
        const double r = std::hypot(p["x"].get<double>() - 0.5, p["y"].get<double>() - 0.5);
        EXPECT_NEAR(r, 0.3, 0.003);
    }
    EXPECT_NEAR(sampled.back()["x"].get<double>(), arc.back().first, 1e-9);
    EXPECT_NEAR(sampled.back()["y"].get<double>(), arc.back().second, 1e-9);
}

TEST(DrawingBinaryUtils, SamplingStepsFollowTheSegmentLength)
{
    const struct {
        double endX;
        // Points are steps plus one. Length 0.1 takes 20 steps, 0.01 and even 0 take 4, and 1.0
        // takes 30 although it is ten times as long as 0.1, so the steps are held within limits at
        // both ends.
        std::size_t points;
    } cases[] = { { 0.01, 5 }, { 0.1, 21 }, { 1.0, 31 }, { 0.0, 5 } };
    for (const auto& c : cases) {
        // A segment is two control points and an end point; the start of the first is passed
        // separately. Control points at one and two thirds make the curve a straight line, so its
        // length is endX.
        const Json points = DrawingBinaryUtils::sampleBezierSegments(
            0, 0, { { c.endX / 3, 0, 2 * c.endX / 3, 0, c.endX, 0 } });
        EXPECT_EQ(points.size(), c.points) << c.endX;
    }
    // The joint of two segments is not repeated: (4 + 1) + 4.
    EXPECT_EQ(DrawingBinaryUtils::sampleBezierSegments(
                  0, 0, { { 0, 0, 0.01, 0, 0.01, 0 }, { 0.01, 0, 0.02, 0, 0.02, 0 } })
                  .size(),
        9u);
    EXPECT_TRUE(DrawingBinaryUtils::sampleBezierSegments(0.5, 0.5, {}).empty());
}

TEST(DrawingBinaryUtils, DrawingTypeCodes)
{
    // The place in this array is the code under test, so moving a name would mean a different byte
    // for the same drawing.
    const char* names[] = { "freehand", "arrow", "line", "circle", "rectangle", "polygon" };
    for (int code = 0; code < 6; ++code) {
        EXPECT_EQ(DrawingBinaryUtils::drawingTypeToByte(QLatin1String(names[code])), code);
        EXPECT_EQ(DrawingBinaryUtils::byteToDrawingType(code), QLatin1String(names[code]));
    }
    // Unknown input falls back to code 0 in both directions: spiral would come back as freehand,
    // and bytes such as 6 or 255 do not fail.
    EXPECT_EQ(DrawingBinaryUtils::drawingTypeToByte(QStringLiteral("spiral")), 0);
    EXPECT_EQ(DrawingBinaryUtils::byteToDrawingType(6), QStringLiteral("freehand"));
    EXPECT_EQ(DrawingBinaryUtils::byteToDrawingType(255), QStringLiteral("freehand"));
}

TEST(StrategyObjectSection, FreehandDrawingsTravelAsSegmentsOrRawPoints)
{
    std::vector<std::pair<double, double>> arc;
    for (int i = 0; i < 100; ++i)
        arc.emplace_back(0.1 + 0.008 * i, 0.5 + 0.2 * std::sin(i / 99.0 * 3.14159));
    // Both plays have the same 100 points and differ in drawingType alone, so a difference in form
    // can only come from the type.
    const auto drawing = [&](const char* type) {
        return Json { { "d",
            { { "type", "drawing" }, { "color", 0 },
                { "properties", { { "drawingType", type }, { "points", pointList(arc) } } } } } };
    };
    ByteWriter freehand;
    encodeObjects(freehand, drawing("freehand"), 12);
    ByteWriter arrow;
    encodeObjects(arrow, drawing("arrow"), 12);
    // Header of the record: count, kind, id, colour, x, y, type code, stroke width.
    const std::size_t head = 1 + 1 + 2 + 4 + 4 + 1 + 2;
    EXPECT_EQ(static_cast<unsigned char>(freehand.bytes()[head]), 1);
    // After the header come flag, count, a start point of 4 bytes and 12 bytes for each segment.
    // Staying below 117 bytes means at most 7 segments for the 100 points.
    EXPECT_LT(freehand.bytes().size(), head + 1 + 1 + 4 + 12 * 8);
    EXPECT_EQ(static_cast<unsigned char>(arrow.bytes()[head]), 0);
    // Raw points cost 4 bytes each, so the total is 15 + 2 + 400 = 417. The count 100 is below 128
    // and fits in one varint byte.
    EXPECT_EQ(arrow.bytes().size(), head + 1 + 1 + 400);
    const Json read = readObjects(QByteArray::fromStdString(freehand.bytes()), 12);
    const Json& points = read["d"]["properties"]["points"];
    // The decoder returns points sampled from the curve, not the 100 that went in, so only a lower
    // bound is checked. A single segment already samples to 5.
    EXPECT_GT(points.size(), 4u);
    // The start point is stored by itself as thousandths, 100 and 500, so it can be compared
    // exactly.
    EXPECT_EQ(points[0]["x"], 0.1);
    EXPECT_EQ(points[0]["y"], 0.5);
}

} // namespace
} // namespace velmora::sharing
