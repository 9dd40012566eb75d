/*
 * Tests a quadtree of rectangles by comparing its answers with plain scans and by looking at its
 * shape through snapshots. The root covers -0.25 to 1.25 on both axes; a leaf splits at its 17th
 * entry, down to depth 8 at most, and children merge again once they hold 16. An entry is stored
 * in each leaf it overlaps, so there can be more stored entries than ids, yet a query reports an
 * id once. The random tests use fixed seeds.
 */
#include "domain/editor/spatial_index.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <functional>

namespace velmora {
namespace {

QString id(int i)
{
    return QStringLiteral("o%1").arg(i);
}

// Copies the ids out of the set, which the next query on the same index reuses. The order is that
// of text, so o10 comes before o2, which does no harm while both sides are sorted alike.
std::vector<QString> sorted(const OrderedSet<QString>& set)
{
    std::vector<QString> out = set.elements();
    std::sort(out.begin(), out.end());
    return out;
}

QRectF small(double x, double y)
{
    return QRectF(x, y, 0.01, 0.01);
}

// The i-th of small rectangles dealt round the root's four quadrants, so that after one split
// every child stays a leaf.
QRectF spread(int i)
{
    // For i = 6, q is 2, so x = 0.1 + 0.02 * 1 = 0.12 and y = 0.8. Each round of four moves on by
    // 0.02, more than the 0.01 width, so the rectangles do not overlap.
    const int q = i % 4;
    return small((q % 2 ? 0.8 : 0.1) + 0.02 * (i / 4), q / 2 ? 0.8 : 0.1);
}

TEST(SpatialIndex, EmptyAndEdgeTouchingRectanglesAreNeverFound)
{
    SpatialIndex index;
    EXPECT_TRUE(index.query(QRectF(-1, -1, 3, 3)).isEmpty());

    // Touching the root's right edge, wholly outside it, and inside.
    index.insert("edge", QRectF(QPointF(1.25, 0.2), QPointF(1.5, 0.4)));
    index.insert("outside", QRectF(QPointF(2, 2), QPointF(3, 3)));
    index.insert("inside", QRectF(QPointF(0.2, 0.2), QPointF(0.4, 0.4)));
    // length counts each id handed in, including those the tree does not store because they do not
    // overlap the root.
    EXPECT_EQ(index.length(), 3u);
    EXPECT_EQ(index.storedEntryCount(), 1u); // only "inside" is in the tree
    EXPECT_EQ(sorted(index.query(QRectF(-1, -1, 5, 5))), std::vector<QString> { "inside" });

    // Overlap is strict: a shared edge or corner, as at 0.4, is no hit. A query without area still
    // hits when it lies inside an entry, which QRectF::intersects would not report.
    struct Case {
        const char* name;
        QRectF query;
        bool found;
    } cases[] = {
        { "touches the right edge", QRectF(QPointF(0.4, 0.2), QPointF(0.6, 0.4)), false },
        { "touches the bottom edge", QRectF(QPointF(0.2, 0.4), QPointF(0.4, 0.6)), false },
        { "touches a corner", QRectF(QPointF(0.4, 0.4), QPointF(0.5, 0.5)), false },
        { "overlaps by a hair", QRectF(QPointF(0.3999, 0.3999), QPointF(0.5, 0.5)), true },
        { "zero-sized inside", QRectF(QPointF(0.3, 0.3), QPointF(0.3, 0.3)), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.query(c.query).contains("inside"), c.found) << c.name;
}

TEST(SpatialIndex, TheSeventeenthEntrySplitsTheRoot)
{
    SpatialIndex index;
    for (int i = 0; i < 16; ++i)
        index.insert(id(i), spread(i));
    EXPECT_TRUE(index.snapshot().children.empty());
    EXPECT_EQ(index.snapshot().entryIds.size(), 16u);

    // This 17th entry covers the root exactly, so the split gives it to all four children, each of
    // which also takes 4 of the 16 small ones.
    index.insert("whole", QRectF(QPointF(-0.25, -0.25), QPointF(1.25, 1.25)));
    const SpatialIndex::NodeView root = index.snapshot();
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_TRUE(root.entryIds.empty());
    for (const auto& child : root.children) {
        EXPECT_EQ(child.depth, 1);
        EXPECT_TRUE(std::count(child.entryIds.begin(), child.entryIds.end(), "whole") == 1);
    }
    // The root is halved at 0.5, midway between -0.25 and 1.25. Child 0 has the low x and low y
    // halves, child 3 the high ones.
    EXPECT_EQ(root.children[0].bounds, QRectF(QPointF(-0.25, -0.25), QPointF(0.5, 0.5)));
    EXPECT_EQ(root.children[3].bounds, QRectF(QPointF(0.5, 0.5), QPointF(1.25, 1.25)));
    // Found once although stored in four leaves.
    EXPECT_EQ(index.query(QRectF(0, 0, 1, 1)).size(), 17u);
}

TEST(SpatialIndex, IdenticalRectanglesSplitDownToDepthEight)
{
    SpatialIndex index;
    for (int i = 0; i < 20; ++i)
        index.insert(id(i), small(0.1, 0.1));
    // std::function rather than auto, because the lambda calls itself through the captured
    // variable.
    std::function<int(const SpatialIndex::NodeView&)> deepest
        = [&](const SpatialIndex::NodeView& n) {
              int d = n.depth;
              for (const auto& c : n.children)
                  d = std::max(d, deepest(c));
              return d;
          };
    std::function<std::size_t(const SpatialIndex::NodeView&)> largestLeaf
        = [&](const SpatialIndex::NodeView& n) {
              std::size_t m = n.entryIds.size();
              for (const auto& c : n.children)
                  m = std::max(m, largestLeaf(c));
              return m;
          };
    // Splitting cannot separate equal rectangles, so without a depth limit it would not end. A
    // cell at depth 8 is 1.5 / 256 wide, about 0.006, and a leaf there may exceed 16 entries: one
    // holds all 20.
    EXPECT_EQ(deepest(index.snapshot()), 8);
    EXPECT_EQ(largestLeaf(index.snapshot()), 20u);
}

TEST(SpatialIndex, RemovalCollapsesAtSixteenNotSeventeen)
{
    SpatialIndex index;
    for (int i = 0; i < 18; ++i)
        index.insert(id(i), spread(i));
    ASSERT_EQ(index.snapshot().children.size(), 4u);
    index.remove(id(0)); // 17 remain: the children stay
    EXPECT_EQ(index.snapshot().children.size(), 4u);
    index.remove(id(1)); // 16: the root is a leaf again with those 16
    const auto root = index.snapshot();
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.entryIds.size(), 16u);
    // Removing an unknown id is harmless and leaves the length at 16.
    index.remove("never inserted");
    EXPECT_EQ(index.length(), 16u);
}

TEST(SpatialIndex, ACollapseGathersAStraddlingEntryOnce)
{
    SpatialIndex index;
    index.insert("centre", QRectF(QPointF(0.4, 0.4), QPointF(0.6, 0.6))); // all four quadrants
    // The last of these inserts makes the split happen: centre plus 16 is 17.
    for (int i = 0; i < 16; ++i)
        index.insert(id(i), spread(i));
    ASSERT_EQ(index.snapshot().children.size(), 4u);
    // The children hold 4 + 16 entries; four removals bring them to 16 and the root collapses.
    for (int i = 0; i < 3; ++i)
        index.remove(id(i));
    // Only 14 ids are left here, but the children still hold 17 stored entries, 4 of centre and 13
    // others. The stored entries decide the collapse, not the ids.
    ASSERT_EQ(index.snapshot().children.size(), 4u);
    index.remove(id(3));
    const auto root = index.snapshot();
    ASSERT_TRUE(root.children.empty());
    EXPECT_EQ(std::count(root.entryIds.begin(), root.entryIds.end(), "centre"), 1);
    // 12 small ones plus centre. Gathering has to drop repeated ids, or the root would list 16.
    EXPECT_EQ(root.entryIds.size(), 13u);
    EXPECT_EQ(
        index.query(QRectF(0.45, 0.45, 0.1, 0.1)).elements(), std::vector<QString> { "centre" });
}

TEST(SpatialIndex, RemoveInsertCyclesDoNotGrowTheTree)
{
    SpatialIndex index;
    OrderedMap<QString, QRectF> rects;
    QRandomGenerator random(17);
    for (int i = 0; i < 60; ++i) {
        // No coordinate reaches 0.9 + 0.25 = 1.15, so the entries all lie within the root and the
        // scan below needs no check against its bounds.
        const double x = random.generateDouble() * 0.9;
        const double y = random.generateDouble() * 0.9;
        const double side = 0.05 + random.generateDouble() * 0.2; // many straddle borders
        rects.set(id(i), QRectF(x, y, side, side));
    }
    index.rebuild(rects);
    const std::size_t stored = index.storedEntryCount();
    // 1000 cycles over 60 ids remove and reinsert each id at least 16 times, so copies left behind
    // by a removal would pile up in the stored count.
    for (int cycle = 0; cycle < 1000; ++cycle) {
        const QString victim = id(cycle % 60);
        const QRectF rect = *rects.find(victim);
        index.remove(victim);
        index.insert(victim, rect);
    }
    EXPECT_EQ(index.length(), 60u);
    // The shape of the tree can depend on the order of insertion, so the count is held to a bound
    // and not to the exact figure after the rebuild.
    EXPECT_LE(index.storedEntryCount(), stored * 2);
    // The answers still match a plain scan.
    for (int q = 0; q < 50; ++q) {
        const QRectF query(random.generateDouble(), random.generateDouble(), 0.2, 0.2);
        std::vector<QString> expected;
        for (const auto& [key, rect] : rects)
            if (SpatialIndex::overlaps(rect, query))
                expected.push_back(key);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted(index.query(query)), expected);
    }
}

// Moving entries about (across quadrant borders, beyond the root, to unknown ids) leaves the
// index answering as one built afresh, and each id's own answer is the query's.
TEST(SpatialIndex, MovesAnswerAsARebuildAndReportsAgreeWithQueries)
{
    QRandomGenerator random(23);
    const auto anyRect = [&] {
        // Positions run from -0.4 to 1.4, so some rectangles stick out of the root and others miss
        // it altogether.
        const double x = random.generateDouble() * 1.8 - 0.4;
        const double y = random.generateDouble() * 1.8 - 0.4;
        return QRectF(x, y, 0.02 + random.generateDouble() * 0.3, random.generateDouble() * 0.2);
    };
    OrderedMap<QString, QRectF> rects;
    for (int i = 0; i < 120; ++i)
        rects.set(id(i), anyRect());
    SpatialIndex moved;
    moved.rebuild(rects);
    for (int step = 0; step < 600; ++step) {
        const QString victim = id(random.bounded(130)); // ids past 119 are new
        const QRectF rect = anyRect();
        // The map is updated along with the index, so that it can build the fresh one afterwards.
        // For an id not yet present, move acts as an insert.
        rects.set(victim, rect);
        moved.move(victim, rect);
    }
    SpatialIndex fresh;
    fresh.rebuild(rects);
    // Both sides count the ids lying beyond the root as well.
    EXPECT_EQ(moved.length(), rects.size());
    for (int q = 0; q < 100; ++q) {
        // Moves the right and bottom edges out by 0.3, so that even a very flat rectangle becomes
        // a query of some size.
        const QRectF query = anyRect().adjusted(0, 0, 0.3, 0.3);
        const std::vector<QString> expected = sorted(fresh.query(query));
        ASSERT_EQ(sorted(moved.query(query)), expected) << q;
        // Asks about each id on its own; together the answers have to give the same ids as the
        // query.
        std::vector<QString> reported;
        for (const auto& [key, rect] : rects)
            if (moved.reports(key, query))
                reported.push_back(key);
        std::sort(reported.begin(), reported.end());
        ASSERT_EQ(reported, expected) << q;
    }
    EXPECT_FALSE(moved.reports("never inserted", QRectF(-1, -1, 3, 3)));
}

TEST(SpatialIndex, QueriesMatchAScanAcrossQuadrantBordersAndBeyondTheRoot)
{
    QRandomGenerator random(5);
    // Edges on the quadrant lines of several levels, and rectangles reaching past the root.
    const double grid[] = { -0.6, -0.25, 0.125, 0.3125, 0.5, 0.6875, 0.875, 1.25, 1.6 };
    auto pick = [&] { return grid[random.bounded(9)] + (random.bounded(2) ? 0.0 : 0.01); };
    OrderedMap<QString, QRectF> rects;
    for (int i = 0; i < 400; ++i) {
        const double x = pick();
        const double y = pick();
        rects.set(id(i),
            QRectF(QPointF(x, y),
                QPointF(x + 0.05 + random.generateDouble() * 0.5,
                    y + 0.05 + random.generateDouble() * 0.5)));
    }
    SpatialIndex index;
    index.rebuild(rects);
    for (int q = 0; q < 300; ++q) {
        const double x = pick();
        const double y = pick();
        const QRectF query(
            QPointF(x, y), QPointF(x + random.generateDouble(), y + random.generateDouble()));
        // Upright rectangles that overlap pairwise also share a common area, so the three tests
        // together mean that entry and query meet inside the root. An overlap lying wholly beyond
        // the root is not expected in the answer.
        std::vector<QString> expected;
        for (const auto& [key, rect] : rects)
            if (SpatialIndex::overlaps(rect, query)
                && SpatialIndex::overlaps(rect, QRectF(QPointF(-0.25, -0.25), QPointF(1.25, 1.25)))
                && SpatialIndex::overlaps(
                    query, QRectF(QPointF(-0.25, -0.25), QPointF(1.25, 1.25))))
                expected.push_back(key);
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(sorted(index.query(query)), expected) << q;
    }
}

TEST(SpatialIndex, QueriesReuseOneSetAndRebuildReplacesEverything)
{
    SpatialIndex index;
    index.rebuild({ { "a", small(0.1, 0.1) }, { "b", small(0.8, 0.8) } });
    // Both calls return the same set object, so the second answer overwrites the first. A caller
    // that needs an answer for longer has to copy it.
    const OrderedSet<QString>* first = &index.query(QRectF(0, 0, 0.5, 0.5));
    const OrderedSet<QString>* second = &index.query(QRectF(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->elements(), std::vector<QString> { "b" });
    // Rebuilding from an empty map drops the ids as well as the tree, and the reused set comes
    // back empty too.
    index.rebuild({});
    EXPECT_EQ(index.length(), 0u);
    EXPECT_TRUE(index.query(QRectF(0, 0, 1, 1)).isEmpty());
}

} // namespace
} // namespace velmora
