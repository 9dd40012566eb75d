/*
 * Checks that the set keeps insertion order while still refusing duplicates and finding elements
 * after erasures. Results are compared with plain vectors, since equality between two sets ignores
 * order and would hide a wrong sequence.
 */
#include "core/ordered_set.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>

namespace velmora {
namespace {

std::vector<QString> ids(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromLatin1(t));
    return out;
}

TEST(OrderedSet, KeepsInsertionOrderAcrossReinsertAndErase)
{
    OrderedSet<QString> set;
    EXPECT_TRUE(set.insert("b"));
    EXPECT_TRUE(set.insert("a"));
    EXPECT_TRUE(set.insert("c"));
    EXPECT_FALSE(set.insert("b")); // keeps its place
    EXPECT_EQ(set.elements(), ids({ "b", "a", "c" }));

    // Only the first erase finds the element; the second reports false and changes nothing.
    EXPECT_TRUE(set.erase("b"));
    EXPECT_FALSE(set.erase("b"));
    // Positions after the erased one still resolve: erasing "c" must not touch "a".
    EXPECT_TRUE(set.erase("c"));
    EXPECT_TRUE(set.contains("a"));
    // An erased element has lost its old place, so inserting it again puts it last: "a", "b".
    EXPECT_TRUE(set.insert("b"));
    EXPECT_EQ(set.elements(), ids({ "a", "b" }));
}

TEST(OrderedSet, EqualityIgnoresOrderAndClearEmpties)
{
    OrderedSet<QString> a { "x", "y" };
    OrderedSet<QString> b { "y", "x" };
    EXPECT_EQ(a, b);
    b.insert("z");
    EXPECT_NE(a, b);
    b.clear();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(b.contains("x"));
    EXPECT_TRUE(b.insert("x"));
    EXPECT_EQ(b.elements(), ids({ "x" }));
}

// A plain vector goes through the same changes as the reference. Of 300 elements every third is
// erased, which leaves 200 in their original order.
TEST(OrderedSet, GrowsErasesAndRefillsWithoutLosingElements)
{
    OrderedSet<QString> set;
    std::vector<QString> expected;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(set.insert(QString::number(i)));
        expected.push_back(QString::number(i));
    }
    for (int i = 0; i < 300; i += 3) {
        ASSERT_TRUE(set.erase(QString::number(i)));
        expected.erase(std::find(expected.begin(), expected.end(), QString::number(i)));
    }
    EXPECT_EQ(set.elements(), expected);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(set.contains(QString::number(i)), i % 3 != 0) << i;

    // Cleared and refilled, as the spatial index's result set is on every query.
    for (int round = 0; round < 3; ++round) {
        set.clear();
        EXPECT_FALSE(set.contains("1"));
        // Each round starts one number later, so the sizes are 50, 49 and 48, and an element left
        // over from the round before would show up in the count.
        for (int i = round; i < 50; ++i)
            ASSERT_TRUE(set.insert(QString::number(i)));
        // The refused duplicate must not change the size checked next.
        EXPECT_FALSE(set.insert(QString::number(round)));
        EXPECT_EQ(set.size(), static_cast<std::size_t>(50 - round));
    }
}

} // namespace
} // namespace velmora
