/*
 * Pins down how the JSON helpers compare, hash, read, write and parse values. Equality and hashing
 * are tested on the same pairs, because values that compare equal must also hash alike. Readers
 * take a value or an object along with a name or key, and the writer is checked both against
 * literal text and by parsing its output again. Values of the wrong kind and malformed text are
 * expected to surface as FormatError.
 */
#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include "support/json_values.h"

#include <cmath>
#include <limits>

namespace velmora {

namespace {

using testing::kInf;
using testing::kNaN;
using testing::parse;

} // namespace

TEST(ValuesJson, DeepEqualityIgnoresKeyOrder)
{
    // Numbers compare by exact value whatever their storage, so 1 equals 1.0, while true does not
    // equal 1. 18446744073709551615 and -1 have the same 64 bits and must still differ. NaN equals
    // NaN here, unlike with the double operator.
    const struct {
        Json a;
        Json b;
        bool equal;
    } cases[] = {
        { parse(R"({"a":1,"b":[1,{"x":true,"y":null}]})"),
            parse(R"({"b":[1,{"y":null,"x":true}],"a":1})"), true },
        { parse(R"({"o":{"p":{"q":1,"r":2}}})"), parse(R"({"o":{"p":{"r":2,"q":1}}})"), true },
        { parse(R"({"a":1})"), parse(R"({"a":1,"b":2})"), false },
        { parse(R"({"a":null})"), parse(R"({})"), false },
        { parse(R"({"a":1})"), parse(R"({"b":1})"), false },
        { parse("[1,2]"), parse("[2,1]"), false },
        { parse("[]"), parse("{}"), false },
        { parse("1"), parse("1.0"), true },
        { parse("-3"), parse("-3.0"), true },
        { parse("1"), parse("1.5"), false },
        { parse("1"), parse("\"1\""), false },
        { parse("true"), parse("1"), false },
        { parse("0"), parse("-0.0"), true },
        { parse("18446744073709551615"), parse("-1"), false },
        // The double nearest 2^53 + 1 is 2^53: not the integer.
        { Json(int64_t(9007199254740993)), Json(9007199254740992.0), false },
        { Json(int64_t(9007199254740992)), Json(9007199254740992.0), true },
        { Json(uint64_t(5)), Json(int64_t(5)), true },
        { Json(kNaN), Json(kNaN), true },
        { Json(kNaN), Json(0.0), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deepEquals(c.a, c.b), c.equal) << c.a.dump() << " vs " << c.b.dump();
        // Run both ways round, since a comparison that walks only the left object's keys would
        // take {"a":1} as equal to {"a":1,"b":2}.
        EXPECT_EQ(deepEquals(c.b, c.a), c.equal) << c.b.dump() << " vs " << c.a.dump();
        // Unequal values may share a hash, so only equal pairs are held to this. It also forces 1
        // and 1.0, and 0 and -0.0, to hash alike.
        if (c.equal) {
            EXPECT_EQ(deepHash(c.a), deepHash(c.b)) << c.a.dump() << " vs " << c.b.dump();
        }
    }
    // The library's own == is order-sensitive, which is why these helpers exist.
    EXPECT_NE(parse(R"({"a":1,"b":2})"), parse(R"({"b":2,"a":1})"));
}

// The first pair has the same keys and the same values, only matched up differently, so a hash
// that mixed keys and values separately would collide. The others differ in element order or in
// kind alone.
TEST(ValuesJson, HashTellsApartWhatDiffers)
{
    // Not guaranteed by a hash, but these must not collide in a sound one.
    EXPECT_NE(deepHash(parse(R"({"a":1,"b":2})")), deepHash(parse(R"({"a":2,"b":1})")));
    EXPECT_NE(deepHash(parse("[1,2]")), deepHash(parse("[2,1]")));
    EXPECT_NE(deepHash(parse("[]")), deepHash(parse("{}")));
    EXPECT_NE(deepHash(parse("\"1\"")), deepHash(parse("1")));
}

TEST(ValuesJson, IntegerReadingTruncatesTowardZero)
{
    // 2^62 is stored unsigned but fits int64_t, so it passes. 0xFF4CAF50 is above the int32_t
    // range and must not come back negative.
    const struct {
        Json value;
        int64_t expected;
    } cases[] = {
        { Json(2.9), 2 },
        { Json(-2.9), -2 },
        { Json(7), 7 },
        { Json(-0.0), 0 },
        { Json(uint64_t(1) << 62), int64_t(1) << 62 },
        { Json(0xFF4CAF50), 0xFF4CAF50 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readInt(c.value, "n"), c.expected) << c.value.dump();
    // 1e19 is finite but above the int64_t limit of about 9.22e18, and the largest uint64_t is
    // refused instead of wrapping to -1. Text, booleans and null are not converted, even when they
    // look numeric.
    for (const Json& bad : { Json(kNaN), Json(kInf), Json(-kInf), Json(1e19),
             Json(std::numeric_limits<uint64_t>::max()), Json("5"), Json(nullptr), Json(true),
             parse("[1]") })
        EXPECT_THROW(readInt(bad, "n"), FormatError) << bad.dump();
}

TEST(ValuesJson, OtherReaders)
{
    EXPECT_EQ(readDouble(Json(3), "x"), 3.0);
    EXPECT_EQ(readDouble(Json(2.5), "x"), 2.5);
    EXPECT_THROW(readDouble(Json("2.5"), "x"), FormatError);
    EXPECT_TRUE(readBool(Json(true), "b"));
    EXPECT_THROW(readBool(Json(1), "b"), FormatError);
    // C3 A9 is the UTF-8 form of the single character U+00E9, so the bytes must be decoded
    // together and not widened one by one.
    EXPECT_EQ(readString(Json("h\xC3\xA9"), "s"), QStringLiteral("h\u00E9"));
    EXPECT_THROW(readString(Json(1), "s"), FormatError);

    // Caught by hand because the message has to be inspected: it must quote the name passed to the
    // reader. FAIL ends the test if nothing is thrown.
    try {
        readString(Json(1), "name");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"name\""))) << e.what();
    }

    // The optional readers give nullopt for a missing key and for null alike. A value of the wrong
    // kind still throws, and so does looking up a key in something that is not an object.
    const Json object = parse(R"({"i":2.9,"d":1,"b":false,"s":"x","n":null})");
    EXPECT_EQ(readOptionalInt(object, "i"), 2);
    EXPECT_EQ(readOptionalDouble(object, "d"), 1.0);
    EXPECT_EQ(readOptionalBool(object, "b"), false);
    EXPECT_EQ(readOptionalString(object, "s"), QStringLiteral("x"));
    EXPECT_EQ(readOptionalInt(object, "n"), std::nullopt);
    EXPECT_EQ(readOptionalString(object, "missing"), std::nullopt);
    EXPECT_THROW(readOptionalInt(object, "s"), FormatError);
    EXPECT_THROW(readOptionalInt(parse("[1]"), "i"), FormatError);
}

TEST(ValuesJson, DumpWritesDoublesThroughFormatDouble)
{
    Json value;
    // The written .0 is what lets the parser tell this double from the integer 2 under "n"; both
    // are read back below.
    value["x"] = 2.0;
    value["n"] = 2;
    value["big"] = 1e21;
    value["small"] = 1e-7;
    // About 1.2e20, still written out in full with .0, while 1e21 takes an exponent.
    value["long"] = 123456789012345680000.0;
    value["negZero"] = -0.0;
    value["nan"] = kNaN;
    value["inf"] = -kInf;
    value["list"] = Json::array({ 0.5, 1, "t\"x\n", nullptr, false });
    value["text"] = "h\xC3\xA9";
    EXPECT_EQ(dumpJson(value),
        R"({"x":2.0,"n":2,"big":1e+21,"small":1e-7,"long":123456789012345680000.0,)"
        R"("negZero":-0.0,"nan":null,"inf":null,"list":[0.5,1,"t\"x\n",null,false],)"
        "\"text\":\"h\xC3\xA9\"}");

    // Read back, everything but the non-finite values is the same, int and double apart.
    Json back = parseJson(dumpJson(value));
    EXPECT_TRUE(back["x"].is_number_float());
    EXPECT_TRUE(back["n"].is_number_integer());
    EXPECT_TRUE(std::signbit(back["negZero"].get<double>()));
    // JSON has no NaN or infinity, so both were written as null; the source value is changed to
    // match before the comparison.
    value["nan"] = nullptr;
    value["inf"] = nullptr;
    EXPECT_TRUE(deepEquals(back, value));
    // deepEquals ignores key order and the difference between 2 and 2.0, so the texts are compared
    // as well.
    EXPECT_EQ(dumpJson(back), dumpJson(value));
}

TEST(ValuesJson, DumpKeepsStoredKeyOrderAndSurvivesBadUtf8)
{
    const Json value = parse(R"({"z":1,"a":{"y":[],"b":{}}})");
    EXPECT_EQ(dumpJson(value), R"({"z":1,"a":{"y":[],"b":{}}})");
    // FF cannot occur in UTF-8. It becomes the replacement character U+FFFD, which is EF BF BD,
    // and the dump does not throw.
    EXPECT_EQ(dumpJson(Json("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

TEST(ValuesJson, DumpEscapesStringsExactlyAsTheLibrary)
{
    // Plain text is copied as is; everything else is the library's escaping.
    for (const char* text : { "", "plain id-42", "say \"hi\"", "back\\slash", "tab\tnew\nline",
             "\x01\x1F", "del\x7F", " ~", "caf\xC3\xA9", "\xE4\xB8\xAD", "mixed \" \xC3\xA9\n" }) {
        const std::string s(text);
        // The arguments ask the library for compact output (-1), non-ASCII text left unescaped
        // (false) and bad UTF-8 replaced.
        EXPECT_EQ(dumpJson(Json(s)), Json(s).dump(-1, ' ', false, Json::error_handler_t::replace))
            << text;
    }
    EXPECT_EQ(dumpJson(Json::array({ "a", "b\"" })), R"(["a","b\""])");
}

TEST(ValuesJson, ParseFailuresAreFormatErrors)
{
    // 1e400 overflows a double and is refused, not read as infinity. Text left over after a
    // complete value fails too.
    for (const char* bad :
        { "", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1}x", "NaN", "[1e400]", "\"\xFF\"" })
        EXPECT_THROW(parseJson(bad), FormatError) << bad;

    // Nesting deep enough to exhaust the stack of a recursive reader is refused up front...
    EXPECT_THROW(parseJson(std::string(100000, '[') + std::string(100000, ']')), FormatError);
    // ... but brackets inside strings do not count.
    const std::string brackets = "[\"" + std::string(2000, '[') + "\\\"\"]";
    // The string holds 2000 brackets and one escaped quote, hence 2001.
    EXPECT_EQ(parseJson(brackets)[0].get<std::string>().size(), 2001u);
    // Depth 500 must still parse, so the limit may not be lowered below that.
    EXPECT_NO_THROW(parseJson(std::string(500, '[') + std::string(500, ']')));
}

TEST(ValuesJson, QStringConversions)
{
    // U+1F600 takes two 16-bit units in a QString but one four-byte sequence in UTF-8, so
    // converting unit by unit would break it.
    const QString text = QStringLiteral("\u00E9\u4E2D") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(toQString(toJson(text).get<std::string>()), text);
    EXPECT_EQ(toJson(text).get<std::string>(), "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

} // namespace velmora
