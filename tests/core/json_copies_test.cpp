/*
 * Checks a strict JSON comparison and two ways to get an object with spare room for keys, one by
 * copying and one by moving. The comparison is tested first, since the other test uses it to show
 * that keys, order and values came through.
 */
#include "core/json_copies.h"

#include <gtest/gtest.h>

#include "support/json_values.h"

#include <limits>

namespace velmora {

namespace {

using testing::parse;

} // namespace

// Stricter than numeric equality: key order counts at each depth, 1 differs from 1.0, and a signed
// 5 from an unsigned 5. Floating point goes against == in both directions: 0.0 and -0.0 differ,
// while NaN matches itself.
TEST(JsonCopies, IdenticalMeansTheSameValueAsHeld)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Json a;
        Json b;
        bool identical;
    } cases[] = {
        { parse(R"({"a":1,"b":[1,{"x":true,"y":null}]})"),
            parse(R"({"a":1,"b":[1,{"x":true,"y":null}]})"), true },
        { parse(R"({"a":1,"b":2})"), parse(R"({"b":2,"a":1})"), false },
        { parse(R"({"o":{"p":{"q":1,"r":2}}})"), parse(R"({"o":{"p":{"r":2,"q":1}}})"), false },
        { parse(R"({"a":1})"), parse(R"({"a":1,"b":2})"), false },
        { parse(R"({"a":1})"), parse(R"({"b":1})"), false },
        { parse("[1,2]"), parse("[1,2,3]"), false },
        { parse("[]"), parse("{}"), false },
        { parse("1"), parse("1.0"), false },
        { parse("0.0"), parse("-0.0"), false },
        { parse("0.5"), parse("0.5"), true },
        { Json(uint64_t(5)), Json(int64_t(5)), false },
        { Json(nan), Json(nan), true },
        { parse("\"x\""), parse("\"x\""), true },
        { parse("null"), parse("null"), true },
        { parse("true"), parse("false"), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identicalJson(c.a, c.b), c.identical) << c.a.dump() << " vs " << c.b.dump();
        // Swapped as well, so that an extra key or element is noticed on either side.
        EXPECT_EQ(identicalJson(c.b, c.a), c.identical) << c.b.dump() << " vs " << c.a.dump();
    }
}

TEST(JsonCopies, ACopyWithRoomTakesNewKeysWithoutMovingItsValues)
{
    const Json source = parse(R"({"z":{"deep":[1,2,{"k":"v"}]},"a":2.5,"m":null})");
    Json copy = copyObjectWithRoom(source, 2);
    EXPECT_TRUE(identicalJson(copy, source)) << "same keys, order and values";

    // Taken before the two inserts that the room was made for; a third one would be outside what
    // this test promises.
    const Json* deep = &copy["z"];
    copy["added"] = 1;
    copy["another"] = Json::array();
    EXPECT_EQ(&copy["z"], deep) << "the values stayed where they were";
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(source.size(), 3u) << "the source is left as it was";

    EXPECT_TRUE(identicalJson(copyObjectWithRoom(Json::object(), 0), Json::object()));

    // Moved: the same map, the source left null.
    Json taken = source;
    const Json* array = &taken["z"]["deep"];
    const std::size_t elements = array->size();
    Json moved = moveObjectWithRoom(std::move(taken), 2);
    EXPECT_TRUE(identicalJson(moved, source));
    EXPECT_TRUE(taken.is_null());
    // Taken after the move, so it shows that the inserts leave the value in place.
    const Json* deepMoved = &moved["z"];
    moved["added"] = 1;
    moved["another"] = 2;
    EXPECT_EQ(&moved["z"], deepMoved);
    EXPECT_EQ(moved["z"]["deep"].size(), elements);
}

} // namespace velmora
