/*
 * Checks the flat row form of a training plan, where headers, steps and end markers lie in one
 * list, against the block outline it is built from and turned back into. Many expectations are
 * short texts: rowsFrom parses one into rows, the call under test runs, and describe turns the
 * result back into text. The later tests cover the index arithmetic for finding, moving and
 * dropping whole sections.
 */
#include "domain/planning/plan_rows.h"

#include "plan_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace plan_testing;
using Item = TrainingPlanItem;

TEST(PlanRows, RowsOfAndOutlineOfFollowTheBlockRules)
{
    struct Case {
        const char* rows;
        const char* outline;
    };
    // Steps before any header fall into a block called lead, and steps after an end row into one
    // named after the block just closed, so c in the second case lands in B~after. An end row with
    // nothing open is ignored, which is why "eB a" gives plain lead. A header keeps its block even
    // without steps.
    const Case cases[] = {
        { "a b c", "lead: a b c" },
        { "a hB b eB c", "lead: a | B: b | B~after: c" },
        { "hB eB", "B:" },
        { "eB a", "lead: a" },
        { "hA a hB b", "A: a | B: b" },
        { "", "lead:" },
        { "hA a eA", "A: a" },
        { "hA a eA hB eB", "A: a | B:" },
        { "hA a eA eA b", "A: a | A~after: b" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(describe(outlineOf(rowsFrom(QString::fromLatin1(c.rows)))),
            QString::fromLatin1(c.outline));
    }
}

TEST(PlanRows, AnOutlineGivesKeyedRowsAndComesBack)
{
    TrainingOutline outline;
    outline.blocks.push_back(
        { PlanBlock({ .id = "lead" }), { OutlineStep<Item>::strategy(item("a", 0), "a") } });
    outline.blocks.push_back({ PlanBlock({ .id = "B", .title = "Main" }),
        { OutlineStep<Item>::strategy(item("b", 1), "b"),
            OutlineStep<Item>::free(freeStep("f")) } });
    outline.blocks.push_back({ PlanBlock({ .id = "empty" }), {} });
    // The title earns a block its header and end rows, so the untitled lead block gives just s:a.
    // Plays and free steps share the s: prefix.
    const auto rows = rowsOf(outline);
    QStringList keys;
    for (const auto& r : rows)
        keys.push_back(r.key());
    EXPECT_EQ(keys, QStringList({ "s:a", "h:B", "s:b", "s:f", "e:B" }));
    // The empty plain block leaves no row and so does not come back.
    auto expected = outline;
    expected.blocks.pop_back();
    EXPECT_EQ(outlineOf(rows), expected);
}

TEST(PlanRowsX, FindsSectionEnds)
{
    // A has no end row here, so the next header closes it and its last row is 1.
    const auto open = rowsFrom("hA a hB");
    EXPECT_EQ(PlanRowsX::endIndexOf(open, 0), 1);
    EXPECT_EQ(PlanRowsX::endIndexOf(rowsFrom("hA a"), 0), 1);
    EXPECT_EQ(PlanRowsX::endIndexOf(rowsFrom("hA a eA"), 0), 2);
    // The tail is what travels with the header: a, b and the end row make 3.
    EXPECT_EQ(PlanRowsX::sectionTailLength(rowsFrom("hA a b eA"), 0), 3);
    EXPECT_EQ(PlanRowsX::headerIndexOf(open, "B"), 2);
    EXPECT_EQ(PlanRowsX::headerIndexOf(open, "C"), -1);

    const auto closed = rowsFrom("hA a eA hB b");
    // A step inserted at the result still belongs to the block: on the end row for A (2), one past
    // the list for the unclosed B (5).
    EXPECT_EQ(PlanRowsX::endOfBlock(closed, QString("A")), 2);
    EXPECT_EQ(PlanRowsX::endOfBlock(closed, QString("B")), 5);
    // Without an id, or with one that is not found, the last block is used, here the index of eA.
    EXPECT_EQ(PlanRowsX::endOfBlock(rowsFrom("a hA b eA"), std::nullopt), 3);
    EXPECT_EQ(PlanRowsX::endOfBlock(rowsFrom("a hA b eA"), QString("gone")), 3);
    EXPECT_EQ(PlanRowsX::endOfBlock(PlanRows<Item> {}, std::nullopt), 0);
    EXPECT_EQ(PlanRowsX::endOfBlock(rowsFrom("a b"), std::nullopt), 2);
}

TEST(PlanRowsX, MovesRowsAndWholeSectionsNeverIntoAnother)
{
    struct Case {
        const char* rows;
        int from;
        // Counted with just the row at from taken out, even when a whole section follows that
        // header.
        int to;
        const char* expected;
    };
    // A section aimed inside another one passes it in the direction of travel. For 0 to 4, taking
    // header A out leaves "a eA hB b eB", and 4 is between b and eB, so A goes after B; for 3 to
    // 1, B goes before A. A target within its own section changes nothing, an end row cannot be
    // moved, and a single step may enter another block.
    const Case cases[] = {
        { "a b c", 0, 2, "b c a" },
        { "hA a eA", 2, 0, "hA a eA" },
        { "hA a eA hB b eB", 0, 5, "hB b eB hA a eA" },
        { "hA a eA hB b eB", 0, 4, "hB b eB hA a eA" },
        { "hA a eA hB b eB", 3, 1, "hB b eB hA a eA" },
        { "hA a eA hB b eB", 0, 1, "hA a eA hB b eB" },
        { "hA a eA hB b eB", 0, 2, "hA a eA hB b eB" },
        { "hA a eA hB b eB", 1, 4, "hA eA hB b a eB" },
        { "x hA a eA y", 1, 4, "x y hA a eA" },
        { "x hA a eA y", 1, 2, "x hA a eA y" },
        { "x y hA a eA", 2, 0, "hA a eA x y" },
        { "hA a eA c hB b eB", 0, 3, "c hA a eA hB b eB" },
        { "hA a hB b", 0, 2, "hB b hA a" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " " << c.from << "->" << c.to);
        const auto rows = rowsFrom(QString::fromLatin1(c.rows));
        EXPECT_EQ(describe(PlanRowsX::moved(rows, c.from, c.to)), QString::fromLatin1(c.expected));
        EXPECT_EQ(describe(rows), QString::fromLatin1(c.rows)); // the given list is kept
    }
}

TEST(PlanRowsX, DropBesideAFoldedBlockGoesAfterTheBlockItLandsIn)
{
    struct Case {
        const char* rows;
        int from;
        int to;
        int expected;
    };
    // Unlike moved, a drop inside a block resolves to the place after it whichever way the row
    // travels. For 3 to 1, taking header B out leaves "hA a eA b eB", and the place after eA is 3.
    const Case cases[] = {
        { "hA a eA hB b eB", 0, 4, 5 }, // inside B: after end B once header A is out
        { "hA a eA hB b eB", 3, 1, 3 }, // inside A: after end A
        { "hA a eA hB b eB", 0, 1, 1 }, // within its own section
        { "hA a eA x y hB b eB", 5, 4, 4 }, // among loose steps
        { "hA a eA hB b eB", 3, 3, 3 },
        { "x hA a eA", 1, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " " << c.from << "->" << c.to);
        EXPECT_EQ(PlanRowsX::dropBesideFolded(rowsFrom(QString::fromLatin1(c.rows)), c.from, c.to),
            c.expected);
    }
}

} // namespace
} // namespace velmora
