/*
 * Tests four kinds of value helpers: OrderedMap, CopyArg, Color and the platform error types.
 * OrderedMap gets the most attention, because its key order, lookups and equality must stay in
 * step while entries shift, copies share keys and the size crosses into indexed lookup. CopyArg is
 * checked by applying it to a current value, Color by packing and unpacking its channels, and the
 * errors by their text and stored details. No test depends on another.
 */
#include "core/color.h"
#include "core/copy_arg.h"
#include "core/ordered_map.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include <string>

namespace velmora {

TEST(ValuesOrderedMap, KeepsInsertionOrder)
{
    OrderedMap<std::string, int> map { { "c", 1 }, { "a", 2 }, { "b", 3 } };
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(map.keys(), (std::vector<std::string> { "c", "a", "b" }));

    map.set("a", 20); // re-assigning keeps the place
    EXPECT_EQ(map.keys(), (std::vector<std::string> { "c", "a", "b" }));
    EXPECT_EQ(map.values(), (std::vector<int> { 1, 20, 3 }));

    // erase reports whether the key was present, so repeating it returns false and changes
    // nothing.
    EXPECT_TRUE(map.erase("c"));
    EXPECT_FALSE(map.erase("c"));
    map.set("c", 4); // erased and set again: now last
    EXPECT_EQ(map.keys(), (std::vector<std::string> { "a", "b", "c" }));
    // The index still points at the right entries after the erase shifted them.
    EXPECT_EQ(*map.find("a"), 20);
    EXPECT_EQ(*map.find("b"), 3);
    EXPECT_EQ(*map.find("c"), 4);
    // A missing key is a null pointer from find, nullopt from value and the caller's fallback from
    // valueOr.
    EXPECT_EQ(map.find("zz"), nullptr);
    EXPECT_EQ(map.value("b"), 3);
    EXPECT_EQ(map.value("zz"), std::nullopt);
    EXPECT_EQ(map.valueOr("zz", -1), -1);
    EXPECT_EQ(map.size(), 3u);
}

TEST(ValuesOrderedMap, EqualityIgnoresOrderAndCopiesAreDeep)
{
    const OrderedMap<std::string, int> a { { "x", 1 }, { "y", 2 } };
    const OrderedMap<std::string, int> b { { "y", 2 }, { "x", 1 } };
    EXPECT_EQ(a, b);
    // Each of these differs from a in one respect: a value, then the size, then a key that holds
    // the same value.
    EXPECT_NE(a, (OrderedMap<std::string, int> { { "x", 1 }, { "y", 3 } }));
    EXPECT_NE(a, (OrderedMap<std::string, int> { { "x", 1 } }));
    EXPECT_NE(a, (OrderedMap<std::string, int> { { "x", 1 }, { "z", 2 } }));

    // Everything done to the copy must leave a untouched, which is why a is read again after the
    // set and the erase.
    OrderedMap<std::string, int> copy = a;
    copy.set("x", 9);
    copy.erase("y");
    EXPECT_EQ(*a.find("x"), 1);
    EXPECT_TRUE(a.contains("y"));
    copy.clear();
    EXPECT_TRUE(copy.isEmpty());
}

// Small maps are searched in place and larger ones through their index: growing past that size,
// erasing back below it and copying in between must keep every key at its entry.
TEST(ValuesOrderedMap, LookupsHoldAcrossTheIndexedSize)
{
    using Map = OrderedMap<std::string, int>;
    // A count of 1 empties the map before k0 returns. A count of 9 leaves k1, k3, k5 and k7, then
    // adds k0, for five entries.
    for (const int count : { 1, 7, 8, 9, 10, 40 }) {
        Map map;
        for (int i = 0; i < count; ++i)
            map.set("k" + std::to_string(i), i);
        // Taken before the erases, so it must keep every key at its first value whatever happens
        // to map.
        const Map before = map;
        for (int i = 0; i < count; i += 2)
            EXPECT_TRUE(map.erase("k" + std::to_string(i))) << count;
        map.set("k0", 100); // erased, then set again: last
        for (int i = 0; i < count; ++i) {
            // The checks below put -1 in place of a null pointer, so a lost key fails a comparison
            // instead of crashing the test. No stored value is negative, so the two cannot be
            // confused.
            const int* found = map.find("k" + std::to_string(i));
            if (i == 0)
                EXPECT_EQ(found ? *found : -1, 100) << count;
            else if (i % 2 == 0)
                EXPECT_EQ(found, nullptr) << count << " k" << i;
            else
                EXPECT_EQ(found ? *found : -1, i) << count << " k" << i;
            EXPECT_EQ(*before.find("k" + std::to_string(i)), i) << count;
        }
        EXPECT_EQ(map.keys().back(), "k0");
        EXPECT_EQ(before.size(), static_cast<size_t>(count));
        // Equal to the same keys made in another order; never equal to the copy taken before.
        Map reversed;
        for (auto it = map.entries().rbegin(); it != map.entries().rend(); ++it)
            reversed.set(it->first, it->second);
        EXPECT_EQ(map, reversed) << count;
        // The earlier copy still has k0 at 0 while map has it at 100, so they differ even for a
        // count of 1, where the keys are the same.
        EXPECT_EQ(map == before, false) << count;
        // withKeysOf pairs an existing map's keys with a list of values by position, so a map's
        // own values must rebuild an equal map.
        EXPECT_EQ(Map::withKeysOf(before, before.values()), before) << count;
    }
}

// Equality reads in place where both maps hold a key at the same place: the result must not
// depend on how far the two orders agree, nor on whether the maps share their keys.
TEST(ValuesOrderedMap, EqualityAcrossPartlySharedOrders)
{
    using Map = OrderedMap<std::string, int>;
    const Map base { { "w", 1 }, { "x", 2 }, { "y", 3 }, { "z", 4 } };
    // The row with v in place of z has the same size and the same values as base, so only
    // comparing the keys can tell them apart. The shared-key rows take their keys from base itself
    // and differ from it at most in a value.
    const struct {
        const char* what;
        Map other;
        bool equal;
    } cases[] = {
        { "same order", { { "w", 1 }, { "x", 2 }, { "y", 3 }, { "z", 4 } }, true },
        { "orders part in the middle", { { "w", 1 }, { "y", 3 }, { "x", 2 }, { "z", 4 } }, true },
        { "reversed", { { "z", 4 }, { "y", 3 }, { "x", 2 }, { "w", 1 } }, true },
        { "last value differs", { { "w", 1 }, { "x", 2 }, { "y", 3 }, { "z", 5 } }, false },
        { "value differs after the orders part", { { "w", 1 }, { "y", 3 }, { "x", 7 }, { "z", 4 } },
            false },
        { "a key in place of another", { { "w", 1 }, { "x", 2 }, { "y", 3 }, { "v", 4 } }, false },
        { "shared keys", Map::withKeysOf(base, { 1, 2, 3, 4 }), true },
        { "shared keys, one value differs", Map::withKeysOf(base, { 1, 2, 0, 4 }), false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base == c.other, c.equal) << c.what;
        EXPECT_EQ(c.other == base, c.equal) << c.what;
    }
    Map copy = base;
    copy.set("y", 30);
    EXPECT_NE(copy, base);
    // Putting the old value back must restore equality: the result depends on what the maps hold,
    // not on whether one was ever changed.
    copy.set("y", 3);
    EXPECT_EQ(copy, base);
}

// Copies share their key index until one of them adds or removes a key: each side must then
// still find exactly its own entries.
TEST(ValuesOrderedMap, SharedKeysSplitWhenEitherSideChangesThem)
{
    OrderedMap<std::string, int> a { { "x", 1 }, { "y", 2 }, { "z", 3 } };
    OrderedMap<std::string, int> b = a;
    // One side drops a key and the other then adds one. If the index were still shared, a could
    // lose x or b could find w.
    b.erase("x");
    a.set("w", 4);
    EXPECT_EQ(a.keys(), (std::vector<std::string> { "x", "y", "z", "w" }));
    EXPECT_EQ(b.keys(), (std::vector<std::string> { "y", "z" }));
    EXPECT_EQ(*a.find("x"), 1);
    EXPECT_EQ(*a.find("z"), 3);
    EXPECT_EQ(*a.find("w"), 4);
    EXPECT_EQ(b.find("x"), nullptr);
    EXPECT_EQ(*b.find("y"), 2);
    EXPECT_EQ(*b.find("z"), 3);
    EXPECT_EQ(b.find("w"), nullptr);

    // The keys come from b in its order y, z, so 20 goes to y and 30 to z.
    const auto c = OrderedMap<std::string, int>::withKeysOf(b, { 20, 30 });
    b.set("y", 99); // a value change leaves the shared keys alone
    // Adding a key must part b from c: c keeps its two keys and does not find v.
    b.set("v", 5);
    EXPECT_EQ(c.keys(), (std::vector<std::string> { "y", "z" }));
    EXPECT_EQ(*c.find("y"), 20);
    EXPECT_EQ(c.find("v"), nullptr);
    EXPECT_EQ(*b.find("y"), 99);
    // One value for two keys: the counts must match or the call throws.
    EXPECT_THROW((OrderedMap<std::string, int>::withKeysOf(b, { 1 })), std::invalid_argument);

    // From here on only the map that was moved into is read.
    OrderedMap<std::string, int> moved = std::move(a);
    EXPECT_EQ(*moved.find("w"), 4);
    // A map that has never held a key must still answer lookups and erases, and must accept its
    // first key after reserve.
    OrderedMap<std::string, int> empty;
    EXPECT_FALSE(empty.contains("x"));
    EXPECT_FALSE(empty.erase("x"));
    empty.reserve(4);
    empty.set("x", 1);
    EXPECT_EQ(*empty.find("x"), 1);
}

TEST(ValuesCopyArg, KeepClearSet)
{
    const std::optional<QString> current = QStringLiteral("old");
    const std::optional<QString> none;

    // Built without an argument it means keep: the current value passes through, and an unset
    // field stays unset.
    const CopyArg<QString> keep;
    EXPECT_TRUE(keep.isKeep());
    EXPECT_EQ(keep.apply(current), current);
    EXPECT_EQ(keep.apply(none), none);

    // nullopt is a request to clear, the same as clear(), and is not taken for keep.
    for (const CopyArg<QString>& clear :
        { CopyArg<QString>::clear(), CopyArg<QString>(std::nullopt) }) {
        EXPECT_TRUE(clear.isClear());
        EXPECT_EQ(clear.apply(current), std::nullopt);
    }

    const CopyArg<QString> set = QStringLiteral("new");
    EXPECT_TRUE(set.isSet());
    EXPECT_EQ(set.apply(current), QStringLiteral("new"));
    EXPECT_EQ(set.apply(none), QStringLiteral("new"));

    // A value convertible to the field's type sets it too, an empty text included.
    const CopyArg<QString> fromLiteral = "lit";
    EXPECT_EQ(fromLiteral.apply(none), QStringLiteral("lit"));
    const CopyArg<QString> empty = QString();
    EXPECT_TRUE(empty.isSet());
    EXPECT_EQ(empty.apply(current), QString());

    // Zero is a value like any other: it replaces the 5 and is not mistaken for keep or clear.
    const CopyArg<int> zero = 0;
    EXPECT_TRUE(zero.isSet());
    EXPECT_EQ(zero.apply(5), 0);
}

TEST(ValuesColor, ArgbRoundTrip)
{
    // The casts give the list one element type; bare, 0x00000000 would be an int and 0xFFFFFFFF an
    // unsigned int, and the loop would not compile.
    for (int64_t argb : { int64_t(0xFF4CAF50), int64_t(0x00000000), int64_t(0xFFFFFFFF),
             int64_t(0x80FF0001), int64_t(0x01020304) })
        EXPECT_EQ(Color::fromArgb(argb).toArgb(), argb) << std::hex << argb;
    for (int v = 0; v < 256; ++v) {
        // Each 8-bit level becomes a fraction of 255 and must round back to itself. Red runs
        // against alpha and blue at half the pace, so mixing up either of them with another
        // channel shows.
        const Color c = Color::fromArgbChannels(v, 255 - v, v, v / 2);
        ASSERT_EQ(c.alpha8(), v);
        ASSERT_EQ(c.red8(), 255 - v);
        ASSERT_EQ(c.green8(), v);
        ASSERT_EQ(c.blue8(), v / 2);
        ASSERT_EQ(Color::fromArgb(c.toArgb()), c);
    }

    const Color green = Color::fromArgb(0xFF4CAF50);
    EXPECT_EQ(green.colorSpace, ColorSpace::sRGB);
    EXPECT_DOUBLE_EQ(green.r, 0x4C / 255.0);
    // Only the low 32 bits are the colour.
    EXPECT_EQ(Color::fromArgb(0x1FF4CAF50LL), green);
    // With all 32 bits set, a signed 32-bit result would be -1; the wider type keeps it at
    // 4294967295.
    EXPECT_GE(Color::fromArgb(0xFFFFFFFF).toArgb(), 0);
}

TEST(ValuesColor, ChannelsRoundHalvesUpAndClamp)
{
    // The channels are given as alpha, red, green, blue. Values outside 0 to 1 are clamped when
    // read as 8 bits, so 1.2 gives 255 and -0.1 gives 0.
    const Color c { 0.5, 1.2, -0.1, 2.0 / 255.0, ColorSpace::extendedSRGB };
    EXPECT_EQ(c.alpha8(), 128); // 127.5
    EXPECT_EQ(c.red8(), 255);
    EXPECT_EQ(c.green8(), 0);
    EXPECT_EQ(c.blue8(), 2);
    EXPECT_EQ(c.toArgb(), 0x80FF0002);

    const Color faded = Color::fromArgb(0xFF4CAF50).withOpacity(0.5);
    // Opacity 0.5 gives 127.5, which rounds up to 128 or 0x80, and the other three channels stay
    // as they were.
    EXPECT_EQ(faded.toArgb(), 0x804CAF50);
    EXPECT_NE(faded, Color::fromArgb(0xFF4CAF50));
    EXPECT_NE(Color(), (Color { 1.0, 0.0, 0.0, 0.0, ColorSpace::displayP3 }));
    // Channels print as fractions with four decimals, not as bytes: 0x4C is 76, and 76 / 255 =
    // 0.29804 prints as 0.2980.
    EXPECT_EQ(Color::fromArgb(0xFF4CAF50).toString(),
        QStringLiteral("Color(alpha: 1.0000, red: 0.2980, green: 0.6863, blue: 0.3137, "
                       "colorSpace: ColorSpace.sRGB)"));
}

TEST(ValuesPlatformErrors, TextForms)
{
    // Built directly, an ArgumentError prints "argument(s)" and no value. Made through value(), it
    // prints "argument" and ends with the refused value, in quotes when that is text.
    const ArgumentError plain(QStringLiteral("must be positive"));
    const ArgumentError named(QStringLiteral("must be positive"), QStringLiteral("count"));
    const ArgumentError refused
        = ArgumentError::value(-1, QStringLiteral("count"), QStringLiteral("must be positive"));
    const ArgumentError refusedText = ArgumentError::value(
        QStringLiteral("x"), QStringLiteral("id"), QStringLiteral("not an id"));
    const StateError state(QStringLiteral("closed"));
    const FormatError format(QStringLiteral("Invalid date format"));
    const FormatError withSource(
        QStringLiteral("Invalid date format"), QStringLiteral("2024-02-30"));
    const RangeError range(QStringLiteral("5 is not in 0..3"));
    const struct {
        // A reference to the base type lets one table hold every kind of error without slicing.
        // The errors are locals declared above, so they outlive the table.
        const PlatformError& error;
        const char* text;
    } cases[] = {
        { plain, "Invalid argument(s): must be positive" },
        { named, "Invalid argument(s) (count): must be positive" },
        { refused, "Invalid argument (count): must be positive: -1" },
        { refusedText, "Invalid argument (id): not an id: \"x\"" },
        { state, "Bad state: closed" },
        { format, "FormatException: Invalid date format" },
        { withSource, "FormatException: Invalid date format\n2024-02-30" },
        { range, "RangeError: 5 is not in 0..3" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.toString(), QString::fromLatin1(c.text));
        EXPECT_STREQ(c.error.what(), c.text);
    }
    EXPECT_EQ(named.name(), QStringLiteral("count"));
    // Naming the argument does not make an invalid value present; of these two, only the error
    // made through value() reports one.
    EXPECT_FALSE(named.hasInvalidValue());
    EXPECT_TRUE(refused.hasInvalidValue());
    EXPECT_EQ(refused.invalidValue(), QVariant(-1));
    // Source and message stay separate here, although toString joins them with a line break.
    EXPECT_EQ(withSource.source(), QStringLiteral("2024-02-30"));
    EXPECT_EQ(withSource.message(), QStringLiteral("Invalid date format"));
}

} // namespace velmora
