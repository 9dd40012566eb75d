/*
 * Checks a field configuration's derived canvas size, its JSON form with defaults, the inputs it
 * refuses, and its equality and text form. Most tests start from one soccer pitch of 100 by 70 and
 * vary a single setting, through sport-specific JSON, copyWith or a changed key. The pitch leaves
 * the remaining fields at their defaults, so it also serves as the expected value when a read
 * fills in missing or null keys.
 */
#include "data/models/field_configuration.h"

#include "model_test_support.h"

#include <limits>

namespace velmora {
using namespace velmora::testing;

namespace {

// The settings are given as JSON text, which must be an object. Fields not named here keep their
// defaults, and the default tests below rely on that; setting another one here would break them.
FieldConfiguration pitch(const char* sportSettings = "{}")
{
    return FieldConfiguration({ .fieldType = FieldType::soccer,
        .length = 100,
        .width = 70,
        .sportSpecificProperties = JsonMap(parse(sportSettings)) });
}

} // namespace

TEST(FieldConfiguration, BaseCanvasWidthAndHalfFieldMode)
{
    // Only a JSON true switches half-field mode on; the text "true" and the number 1 do not. The
    // full width is 100 × 20 = 2000 and half mode gives 1000.
    struct Case {
        const char* settings;
        bool half;
        double width;
    } cases[] = {
        { "{}", false, 2000 },
        { R"({"halfFieldMode":null})", false, 2000 },
        { R"({"halfFieldMode":false})", false, 2000 },
        { R"({"halfFieldMode":true})", true, 1000 },
        { R"({"halfFieldMode":"true"})", false, 2000 },
        { R"({"halfFieldMode":1})", false, 2000 },
    };
    for (const Case& c : cases) {
        const FieldConfiguration field = pitch(c.settings);
        EXPECT_EQ(field.isHalfFieldMode(), c.half) << c.settings;
        EXPECT_EQ(field.baseCanvasWidth(), c.width) << c.settings;
        // The other side stays 70 × 20 = 1400 in both modes, so half mode cuts the canvas in one
        // direction only.
        EXPECT_EQ(field.width() * field.pixelsPerMeter(), 1400);
    }
}

TEST(FieldConfiguration, JsonDefaultsAndKeyOrder)
{
    // Only the type and the two sizes are given; the rest must come from defaults.
    const FieldConfiguration read
        = FieldConfiguration::fromJson(parse(R"({"fieldType":"soccer","length":100,"width":70})"));
    EXPECT_EQ(read, pitch());
    EXPECT_EQ(read.pixelsPerMeter(), 20.0);
    EXPECT_EQ(read.fieldColor(), 0xFF228B22);
    EXPECT_EQ(read.markingColor(), 0xFFFFFFFF);
    EXPECT_EQ(read.canvasBackgroundColor(), 0xFF000000);
    EXPECT_TRUE(read.showGridLines());
    EXPECT_EQ(read.gridSpacing(), 5.0);
    EXPECT_TRUE(read.sportSpecificProperties().isEmpty());

    const Json json = read.toJson();
    expectKeys(json,
        { "fieldType", "length", "width", "pixelsPerMeter", "fieldColor", "markingColor",
            "canvasBackgroundColor", "showGridLines", "gridSpacing", "sportSpecificProperties" });
    // Whole sizes keep their decimal part, so 100 is written as 100.0, and colours are written as
    // unsigned decimals: 0xFF228B22 becomes 4280453922.
    EXPECT_EQ(dumpJson(json),
        R"({"fieldType":"soccer","length":100.0,"width":70.0,"pixelsPerMeter":20.0,)"
        R"("fieldColor":4280453922,"markingColor":4294967295,"canvasBackgroundColor":4278190080,)"
        R"("showGridLines":true,"gridSpacing":5.0,"sportSpecificProperties":{}})");
    // The colour 4294901760 does not fit a signed 32-bit integer, and 12.5 has a fraction, so
    // narrowing either on the way would break the round trip.
    expectRoundTrip(pitch(R"({"halfFieldMode":true,"tryLine":5.0,"goalAreaColor":4294901760})")
                        .copyWith({ .fieldType = FieldType::synchronizedSwimming,
                            .pixelsPerMeter = 12.5,
                            .showGridLines = false }));
}

TEST(FieldConfiguration, ReadFailures)
{
    const Json good = pitch().toJson();
    // The second member is JSON text, so escaped quotes make a string and a bare 1 a number. Names
    // are matched exactly, and a number is not accepted as a boolean or the other way round.
    const KeyChange cases[] = {
        { "fieldType", nullptr },
        { "fieldType", "null" },
        { "fieldType", "\"synchronized_swimming\"" },
        { "fieldType", "\"Soccer\"" },
        { "fieldType", "1" },
        { "length", nullptr },
        { "width", "\"70\"" },
        { "pixelsPerMeter", "true" },
        { "fieldColor", "\"white\"" },
        { "showGridLines", "0" },
        { "gridSpacing", "[]" },
        { "sportSpecificProperties", "[]" },
    };
    for (const KeyChange& c : cases)
        expectReadFails<FieldConfiguration>(changed(good, c));
    // Optional keys given as null take their defaults.
    Json nulls = good;
    // The type and both sizes are not in this list because they have no default to fall back to.
    for (const char* key : { "pixelsPerMeter", "fieldColor", "markingColor",
             "canvasBackgroundColor", "showGridLines", "gridSpacing", "sportSpecificProperties" })
        nulls[key] = nullptr;
    EXPECT_EQ(FieldConfiguration::fromJson(nulls), pitch());
}

TEST(FieldConfiguration, EqualityIgnoresSettingOrderOnly)
{
    // The settings are compared as a map, so key order is ignored, and equal values must give
    // equal hashes.
    EXPECT_EQ(pitch(R"({"a":1,"b":true})"), pitch(R"({"b":true,"a":1})"));
    EXPECT_EQ(pitch(R"({"a":1,"b":true})").hash(), pitch(R"({"b":true,"a":1})").hash());
    const FieldConfiguration base = pitch();
    // Doubles are compared exactly, without a tolerance: a difference of 0.0000000001 makes two
    // configurations unequal.
    EXPECT_NE(base.copyWith({ .gridSpacing = 5.0000000001 }), base);
    EXPECT_NE(base.copyWith({ .fieldColor = 0xFF228B23 }), base);
    EXPECT_EQ(base.copyWith({}), base);
    EXPECT_TRUE(base.hasPositiveDimensions());
    EXPECT_FALSE(base.copyWith({ .width = 0 }).hasPositiveDimensions());
    // Every ordered comparison with NaN is false, so a check that only looks for values at or
    // below zero would let it pass. It has to count as not positive.
    EXPECT_FALSE(base.copyWith({ .gridSpacing = std::numeric_limits<double>::quiet_NaN() })
                     .hasPositiveDimensions());
    // Here colours print as hexadecimal, whereas the JSON form writes them as decimals.
    EXPECT_EQ(base.toString(),
        QStringLiteral("FieldConfiguration(fieldType: FieldType.soccer, length: 100.0, "
                       "width: 70.0, pixelsPerMeter: 20.0, fieldColor: 0xFF228B22, "
                       "markingColor: 0xFFFFFFFF, canvasBackgroundColor: 0xFF000000, "
                       "showGridLines: true, gridSpacing: 5.0, sportSpecificProperties: {})"));
}

} // namespace velmora
