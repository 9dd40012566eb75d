/*
 * Checks how version texts are parsed and ordered. Parsing yields an empty optional for text it
 * refuses, so the tests establish that a value is present before they read its parts or compare
 * it. The comparison returns exactly -1, 0 or 1.
 */
#include "core/semantic_version.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

namespace velmora {
namespace {

TEST(SemanticVersion, ParsesTrimmedVersionsAndRefusesOthers)
{
    // Spaces around the text are dropped, while a space inside it, as in "1. 4.0" below, makes it
    // invalid.
    const auto parsed = tryParseVersion(QStringLiteral(" 1.4.0-beta.1+12 "));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->major, 1);
    EXPECT_EQ(parsed->minor, 4);
    EXPECT_EQ(parsed->patch, 0);
    EXPECT_EQ(parsed->preRelease, (QStringList { "beta", "1" }));
    EXPECT_EQ(parsed->build, (QStringList { "12" }));
    // 9223372036854775808 is one more than a signed 64-bit integer can hold, so it must be refused
    // and not wrap round.
    for (const char* bad : { "", "1.4", "1.4.0.1", "1.4.x", "1.4.0-", "1.4.0+", "1.4.0-beta..1",
             "v1.4.0", "not a version", "9223372036854775808.0.0", "1.99999999999999999999.0",
             "-1.0.0", "+1.0.0", "1. 4.0" })
        EXPECT_FALSE(tryParseVersion(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(tryParseVersion(std::nullopt));
}

TEST(SemanticVersion, AcceptsLeadingZerosAndEveryNumberThatFits64Bits)
{
    const auto zeros = tryParseVersion(QStringLiteral("01.02.003"));
    ASSERT_TRUE(zeros);
    EXPECT_EQ(std::tuple(zeros->major, zeros->minor, zeros->patch), std::tuple(1, 2, 3));
    EXPECT_TRUE(isSameVersion(QStringLiteral("01.2.3"), QStringLiteral("1.2.3")));
    EXPECT_TRUE(isSameVersion(QStringLiteral("1.2.3-beta.02"), QStringLiteral("1.2.3-beta.2")));
    // Numeric identifiers compare by value: 010 is 10 and so newer than 9, though as text "010"
    // would sort before "9".
    EXPECT_TRUE(isNewer(*tryParseVersion(QStringLiteral("1.2.3-beta.010")),
        *tryParseVersion(QStringLiteral("1.2.3-beta.9"))));

    // Counting digits cannot decide whether a number fits: this major number and the refused one
    // above both have nineteen.
    const auto largest
        = tryParseVersion(QStringLiteral("9223372036854775807.1000000000000000000.0"));
    ASSERT_TRUE(largest) << "nineteen digits that fit";
    EXPECT_EQ(largest->major, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(largest->minor, 1000000000000000000);
    // Leading zeros do not count towards the limit, because the value is still 1.
    EXPECT_TRUE(tryParseVersion(QStringLiteral("0000000000000000000000001.0.0")));
}

TEST(SemanticVersion, ComparesByPrecedenceIgnoringBuild)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // A pre-release sorts before its release, a shorter identifier list before a longer one that
    // begins with it, and a number before a word.
    const Case cases[] = {
        { "1.4.0", "1.4.0+12", 0 },
        { "1.4.0-beta.1", "1.4.0", -1 },
        { "1.3.9", "1.4.0", -1 },
        { "2.0.0", "1.99.99", 1 },
        { "1.0.0-alpha", "1.0.0-alpha.1", -1 },
        { "1.0.0-alpha.1", "1.0.0-alpha.beta", -1 },
        { "1.0.0-beta.2", "1.0.0-beta.11", -1 },
        { "1.0.0-rc.1", "1.0.0-beta.11", 1 },
        { "1.10.0", "1.9.0", 1 },
    };
    for (const Case& c : cases) {
        const auto a = tryParseVersion(QString::fromLatin1(c.a));
        const auto b = tryParseVersion(QString::fromLatin1(c.b));
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(compareVersions(*a, *b), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, so each row also checks the opposite
        // direction.
        EXPECT_EQ(compareVersions(*b, *a), -c.expected) << c.b << " vs " << c.a;
    }
}

} // namespace
} // namespace velmora
