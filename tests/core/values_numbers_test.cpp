#include "core/numbers.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include "support/json_values.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace velmora {

namespace {

using testing::kInf;
using testing::kNaN;

} // namespace

TEST(ValuesFormatDouble, Table)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 1.0, "1.0" },
        { 0.1, "0.1" },
        { 100.0, "100.0" },
        { 1e21, "1e+21" },
        { 1e-7, "1e-7" },
        { 123456789012345680000.0, "123456789012345680000.0" },
        { -0.0, "-0.0" },
        { 0.0, "0.0" },
        { kNaN, "NaN" },
        { kInf, "Infinity" },
        { -kInf, "-Infinity" },
        { 1e-6, "0.000001" },
        { 1.5e-6, "0.0000015" },
        { 1.5e-7, "1.5e-7" },
        { -1e-7, "-1e-7" },
        { 1.5e21, "1.5e+21" },
        { 999999999999999900000.0, "999999999999999900000.0" },
        { 1e20, "100000000000000000000.0" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 123.456, "123.456" },
        { -2.5, "-2.5" },
        { 2.0, "2.0" },
        { 1e100, "1e+100" },
        { 5e-324, "5e-324" },
        { 1.7976931348623157e308, "1.7976931348623157e+308" },
        { -1.2345e-10, "-1.2345e-10" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDouble(c.value), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(formatDoubleUtf8(c.value), c.text);
    }
}

TEST(ValuesFormatDouble, ReadsBackAsTheSameDouble)
{
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (!std::isfinite(value))
            continue;
        const std::string text = formatDoubleUtf8(value);
        double back = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc()) << text;
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        ASSERT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(value)) << text;
    }
}

TEST(ValuesNumbers, TruncationTowardZero)
{
    const struct {
        double value;
        int64_t expected;
    } cases[] = {
        { 2.9, 2 },
        { -2.9, -2 },
        { 0.5, 0 },
        { -0.5, 0 },
        { -0.0, 0 },
        { 1e18, 1000000000000000000 },
        { -9223372036854775808.0, std::numeric_limits<int64_t>::min() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateToInt64(c.value), c.expected) << c.value;
    for (double bad : { kNaN, kInf, -kInf, 9223372036854775808.0, -1e19 })
        EXPECT_THROW(truncateToInt64(bad), RangeError) << bad;
}

TEST(ValuesNumbers, RoundingHalvesAwayFromZero)
{
    const struct {
        double value;
        double expected;
    } cases[] = {
        { 2.5, 3.0 },
        { -2.5, -3.0 },
        { 0.5, 1.0 },
        { -0.5, -1.0 },
        { 1.5, 2.0 },
        { 2.4, 2.0 },
        { -2.6, -3.0 },
        { 0.49999999999999994, 0.0 },
        { 4503599627370497.0, 4503599627370497.0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfAwayFromZero(c.value), c.expected) << c.value;
        EXPECT_EQ(roundToInt64(c.value), static_cast<int64_t>(c.expected)) << c.value;
    }
    EXPECT_THROW(roundToInt64(kNaN), RangeError);
    EXPECT_THROW(roundToInt64(9.3e18), RangeError);
}

TEST(ValuesNumbers, EuclideanModuloOfDoubles)
{
    const struct {
        double a;
        double m;
        double expected;
    } cases[] = {
        { 370, 360, 10 },
        { -10, 360, 350 },
        { -360, 360, 0 },
        { 720, 360, 0 },
        { 5, -3, 2 },
        { -5, -3, 1 },
        { 0.5, 1, 0.5 },
        { -0.0, 360, 0 },
        // A tiny negative angle would round to 360 itself.
        { -1e-20, 360, 0 },
    };
    for (const auto& c : cases) {
        const double r = euclideanMod(c.a, c.m);
        EXPECT_EQ(r, c.expected) << c.a << " mod " << c.m;
        EXPECT_FALSE(std::signbit(r)) << c.a << " mod " << c.m;
    }
    EXPECT_TRUE(std::isnan(euclideanMod(1.0, 0.0)));
    EXPECT_TRUE(std::isnan(euclideanMod(kInf, 360)));
    EXPECT_TRUE(std::isnan(euclideanMod(kNaN, 360)));
    EXPECT_TRUE(std::isnan(euclideanMod(1.0, kNaN)));
}

TEST(ValuesNumbers, EuclideanModuloOfIntegers)
{
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const struct {
        int64_t a;
        int64_t m;
        int64_t expected;
    } cases[] = {
        { 7, 3, 1 },
        { -7, 3, 2 },
        { 7, -3, 1 },
        { -7, -3, 2 },
        { -3, 3, 0 },
        { kMin, -1, 0 },
        { kMin, 1, 0 },
        { kMin, kMin, 0 },
        { -1, kMin, kMax },
        { kMin, kMax, kMax - 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(euclideanMod(c.a, c.m), c.expected) << c.a << " mod " << c.m;
    EXPECT_THROW(euclideanMod(int64_t(1), int64_t(0)), ArgumentError);
}

TEST(ValuesNumbers, FixedDecimals)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        { 1.5, 2, "1.50" },
        { 2.5, 0, "3" },
        { -2.5, 0, "-3" },
        { 0.125, 2, "0.13" },
        { -0.125, 2, "-0.13" },
        { 1.005, 2, "1.00" }, // 1.005 is below the half
        { 99.5, 0, "100" },
        { 9.96, 1, "10.0" },
        { 0.0, 1, "0.0" },
        { 123.456, 1, "123.5" },
        { 1e21, 2, "1e+21" },
        { kNaN, 2, "NaN" },
        { -kInf, 1, "-Infinity" },
        { 0.0000001, 3, "0.000" },
        { 1.0 / 3.0, 20, "0.33333333333333331483" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(toStringAsFixed(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " " << c.decimals;
    EXPECT_THROW(toStringAsFixed(1, -1), RangeError);
    EXPECT_THROW(toStringAsFixed(1, 21), RangeError);
}

} // namespace velmora
