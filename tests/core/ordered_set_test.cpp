#include "core/ordered_set.h"

#include <gtest/gtest.h>

#include <QString>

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

    EXPECT_TRUE(set.erase("b"));
    EXPECT_FALSE(set.erase("b"));
    // Positions after the erased one still resolve: erasing "c" must not touch "a".
    EXPECT_TRUE(set.erase("c"));
    EXPECT_TRUE(set.contains("a"));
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

} // namespace
} // namespace velmora
