/*
 * Checks the link value type, from its equality and presets to its two JSON forms, and then two
 * small numeric helpers, the clamped lerp and the position bounds.
 */
#include "domain/magnetism/magnetism_link.h"
#include "domain/utils/math_utils.h"
#include "domain/utils/position_bounds.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

// Since type, offset and strength play no part in equality, comparing two links proves only that
// the ids match. Tests that care about the other values must compare them one by one. Equal links
// must also hash alike.
TEST(MagnetismLinkTest, LinksAreEqualByBallAndPlayerOnly)
{
    const auto link = MagnetismLink::possession("b1", "p1", { 0.04, 0.0 });
    EXPECT_EQ(link,
        link.copyWith({ .linkType = MagnetismLinkType::tracking,
            .linkOffset = LinkOffset { 0.3, 0.3 },
            .linkStrength = 0.1 }));
    EXPECT_EQ(link.hash(), link.copyWith({ .linkStrength = 0.2 }).hash());
    EXPECT_NE(link, link.copyWith({ .playerId = QStringLiteral("p2") }));
    EXPECT_EQ(link.toString(), "MagnetismLink(b1 -> p1, possession)");
    EXPECT_EQ(enumText(MagnetismLinkType::custom), "MagnetismLinkType.custom");
}

TEST(MagnetismLinkTest, PresetsFillStrengthPriorityAndMarks)
{
    struct Case {
        MagnetismLinkType type;
        double strength;
        int64_t priority;
        const char* mark;
    };
    // Custom is the one type without a mark, so its properties stay empty.
    for (Case c : { Case { MagnetismLinkType::possession, 1.0, 100, "possession" },
             Case { MagnetismLinkType::support, 0.8, 50, "support" },
             Case { MagnetismLinkType::tracking, 0.5, 10, "tracking" },
             Case { MagnetismLinkType::custom, 0.8, 25, nullptr } }) {
        const auto link = MagnetismLink::ofType(c.type, "b", "p", {});
        EXPECT_EQ(link.linkStrength(), c.strength);
        EXPECT_EQ(link.priority(), c.priority);
        EXPECT_TRUE(link.isActive());
        EXPECT_EQ(link.properties().size(), c.mark ? 1u : 0u);
        if (c.mark) {
            // The fallback is false, so a missing mark fails here as well as a wrong one.
            EXPECT_EQ(link.properties().json().value(c.mark, false), true);
        }
    }
    // An explicit strength replaces the preset, here 0.3 instead of 0.8.
    EXPECT_EQ(
        MagnetismLink::ofType(MagnetismLinkType::custom, "b", "p", {}, 7, 0.3).linkStrength(), 0.3);
}

TEST(MagnetismLinkTest, JsonFormsAndReadingBoth)
{
    const auto link = MagnetismLink::tracking("b1", "p1", { 0.05, -0.05 });
    const Json json = link.toJson();
    EXPECT_EQ(json["linkType"], 2);
    EXPECT_EQ(json["strength"], 0.5);
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items())
        keys.push_back(k);
    // The expected keys are not in alphabetical order, so the JSON object has to keep the order in
    // which they were written.
    EXPECT_EQ(keys,
        (std::vector<std::string> { "ballId", "playerId", "linkType", "offsetX", "offsetY",
            "strength", "priority", "isActive", "createdAt", "properties" }));

    // The keyframe form nests the offset, names the strength differently and leaves out createdAt
    // and properties.
    const Json stored = link.toKeyframeJson();
    EXPECT_EQ(dumpJson(stored),
        R"({"ballId":"b1","playerId":"p1","linkType":2,"linkOffset":{"dx":0.05,"dy":-0.05},)"
        R"("linkStrength":0.5,"priority":10,"isActive":true})");

    // One reader takes both forms. The link comparison covers only the ids, hence the separate
    // checks on the rest.
    for (const Json& form : { json, stored }) {
        const auto back = MagnetismLink::fromJson(form);
        EXPECT_EQ(back, link);
        EXPECT_EQ(back.linkType(), MagnetismLinkType::tracking);
        EXPECT_EQ(back.linkOffset(), link.linkOffset());
        EXPECT_EQ(back.linkStrength(), 0.5);
        EXPECT_EQ(back.priority(), 10);
    }
    // Input that is not an object, or that lacks one of the ids, is refused. An unknown type
    // number such as 9 is not: it falls back to possession, and the other fields may be absent.
    EXPECT_THROW(MagnetismLink::fromJson(Json::array()), FormatError);
    EXPECT_THROW(MagnetismLink::fromJson(Json { { "ballId", "b" } }), FormatError);
    EXPECT_EQ(
        MagnetismLink::fromJson(Json { { "ballId", "b" }, { "playerId", "p" }, { "linkType", 9 } })
            .linkType(),
        MagnetismLinkType::possession);
}

// A parameter of 1.5 is held at 1 and -0.5 at 0, while 0.25 gives 10 + 0.25 * 10 = 12.5. NaN has
// to act like 0 and return the start value rather than spread into the result.
TEST(MathUtilsTest, LerpClampsItsParameter)
{
    struct Case {
        double t;
        double expected;
    };
    for (Case c : { Case { 1.5, 20.0 }, Case { -0.5, 10.0 }, Case { 0.25, 12.5 },
             Case { std::numeric_limits<double>::quiet_NaN(), 10.0 } })
        EXPECT_EQ(MathUtils::lerp(10.0, 20.0, c.t), c.expected) << c.t;
}

TEST(PositionBoundsTest, ClampsEachAxis)
{
    // The arguments are the lower x and y, then the upper x and y. All four differ, so a swapped
    // axis or limit would show.
    const PositionBounds bounds(-0.1, -0.2, 1.1, 1.2);
    EXPECT_EQ(bounds.clampX(-1.0), -0.1);
    EXPECT_EQ(bounds.clampX(2.0), 1.1);
    EXPECT_EQ(bounds.clampX(0.5), 0.5);
    EXPECT_EQ(bounds.clampY(-1.0), -0.2);
    EXPECT_EQ(bounds.clampY(3.0), 1.2);
    EXPECT_EQ(PositionBounds::fromRect(bounds.toRect()), bounds);
}

} // namespace
} // namespace velmora
