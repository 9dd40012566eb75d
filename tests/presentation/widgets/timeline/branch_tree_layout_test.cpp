/*
 * Checks the geometry layoutTree gives a tree of branches: which rows appear and in what order,
 * where tiles, fork nodes and connectors sit, and which frames belong to the active line. A
 * TreeFixture gathers branches, their lines of frames, a preset and an active branch in its input,
 * and build() turns that into the layout the assertions read. Nothing is drawn, so positions are
 * plain numbers. Parents have to be forked before their children, since a child copies its
 * parent's frames at the moment it is added.
 */
#include "presentation/widgets/timeline/branch_tree_layout.h"
#include "timeline_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velmora {

using namespace branch_tree;

namespace {

using test::mainId;

// A tree built branch by branch: each child's line is its parent's line up to the fork, then
// frames of its own.
class TreeFixture {
public:
    TreeFixture(int mainFrames) { add(mainId, std::nullopt, 0, mainFrames, 0); }
    // A child of `parent` forking at position `at` that owns `own` frames after the fork.
    TreeFixture& fork(
        const QString& id, const QString& parent, int64_t at, int own, int64_t created)
    {
        add(id, parent, at, own, created);
        return *this;
    }
    TreeFixture& active(const QString& id)
    {
        input.activeBranchId = id;
        return *this;
    }
    TreeFixture& show(std::initializer_list<std::pair<const char*, bool>> entries)
    {
        // A fresh map each time, so a second call replaces the earlier preset. The tests count on
        // a branch left out of `entries` being hidden.
        input.visibility.emplace();
        for (const auto& [id, shown] : entries)
            input.visibility->set(QString::fromLatin1(id), shown);
        return *this;
    }
    // Null when the branch got no row. The pointer leads into layout.rows, so it does not outlast
    // the next build().
    const RowLayout* row(const QString& id) const
    {
        for (const RowLayout& row : layout.rows) {
            if (row.branchId == id)
                return &row;
        }
        return nullptr;
    }
    void build() { layout = layoutTree(input); }

    TreeInput input;
    TreeLayout layout;

private:
    void add(const QString& id, std::optional<QString> parent, int64_t at, int own, int64_t created)
    {
        input.branches.set(id,
            TimelineBranch({ .id = id,
                .name = id == mainId ? QStringLiteral("Main Timeline") : id.toUpper(),
                .parentBranchId = parent,
                .branchPoint = at,
                .createdAt = DateTime { created, true } }));
        // Forking at 2 with two own frames gives 0, 1 and 2 with the owners they have in the
        // parent, then 3 and 4 owned by `id`: a frame's number is its position in the line.
        std::vector<LineFrame> line;
        if (parent) {
            const std::vector<LineFrame>& above = input.lines[*parent];
            // The frame at the fork is shared, hence <=. The second bound ends the copy where the
            // parent's line is shorter than the fork, as in the cycle test, where a is added
            // before its parent b.
            for (int64_t i = 0; i <= at && i < int64_t(above.size()); ++i)
                line.push_back(above[size_t(i)]);
        }
        for (int i = 0; i < own; ++i)
            line.push_back({ int64_t(line.size()), id });
        input.lines[id] = line;
    }
};

std::vector<double> tileXs(const RowLayout& row)
{
    std::vector<double> xs;
    for (const TileLayout& tile : row.tiles)
        xs.push_back(tile.x);
    return xs;
}

std::vector<int64_t> tileNumbers(const RowLayout& row)
{
    std::vector<int64_t> numbers;
    for (const TileLayout& tile : row.tiles)
        numbers.push_back(tile.frame.number);
    return numbers;
}

TEST(BranchTreeLayoutTest, MainAloneHasTilesEveryHundredAndTheChipAfterASixteenGap)
{
    // Tiles 80 wide at a pitch of 100 end at 4 * 100 + 80 = 480, and the chip follows after
    // chipGap.
    TreeFixture tree(5);
    tree.build();
    ASSERT_EQ(tree.layout.rows.size(), 1u);
    const RowLayout& row = tree.layout.rows[0];
    EXPECT_EQ(tileXs(row), (std::vector<double> { 0, 100, 200, 300, 400 }));
    EXPECT_TRUE(row.nodes.empty());
    EXPECT_EQ(row.chipX, 480 + chipGap);
    EXPECT_FALSE(tree.layout.noFrames);
}

TEST(BranchTreeLayoutTest, AChildRowStartsUnderItsForkNodeAndKeepsTheColumns)
{
    struct Case {
        const char* name;
        int64_t forkAt;
        double nodeCentre;
        double childSpacing;
        std::vector<double> childTiles;
        std::vector<double> mainTiles;
    };
    // With a fork at 2 the tile there ends at 280, the node is centred at 312 and the next tile
    // moves from 300 to 344; columns up to the fork stay put. The child starts at the node's
    // centre and its first tile lands at 344, right under main's frame 3.
    const Case cases[] = {
        { "fork at 2", 2, 312, 312, { 344, 444 }, { 0, 100, 200, 344, 444 } },
        // A fork at 0 moves every later column 44 to the right.
        { "fork at 0", 0, 112, 112, { 144, 244, 344, 444 }, { 0, 144, 244, 344, 444 } },
    };
    for (const Case& c : cases) {
        TreeFixture tree(5);
        // Enough own frames to end at 4 like main: two for a fork at 2, four for a fork at 0.
        tree.fork(QStringLiteral("b"), mainId, c.forkAt, int(4 - c.forkAt), 1);
        tree.build();
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tree.layout.rows.size(), 2u);
        const RowLayout& main = tree.layout.rows[0];
        const RowLayout& child = tree.layout.rows[1];
        EXPECT_EQ(child.branchId, QStringLiteral("b"));
        EXPECT_EQ(tileXs(main), c.mainTiles);
        ASSERT_EQ(main.nodes.size(), 1u);
        EXPECT_EQ(main.nodes[0].frameNumber, c.forkAt);
        EXPECT_EQ(main.nodes[0].x + nodeSlotWidth / 2, c.nodeCentre);
        EXPECT_EQ(main.nodes[0].lineLength, 64) << "ends on the centre line of the child row";
        EXPECT_EQ(child.spacing, c.childSpacing);
        EXPECT_FALSE(child.startsAtZero);
        ASSERT_FALSE(child.connectors.empty());
        EXPECT_EQ(child.connectors[0].x, c.childSpacing);
        EXPECT_EQ(child.connectors[0].width, childConnectorWidth);
        EXPECT_EQ(tileXs(child), c.childTiles);
        EXPECT_EQ(child.y, rowPitch);
    }
}

TEST(BranchTreeLayoutTest, ChildrenAreOrderedByForkDescendingThenOlderFirst)
{
    // "two" is the older branch, yet "four" comes first: the fork position decides before age
    // does.
    TreeFixture later(5);
    later.fork(QStringLiteral("two"), mainId, 2, 2, 1)
        .fork(QStringLiteral("four"), mainId, 4, 1, 2);
    later.build();
    ASSERT_EQ(later.layout.rows.size(), 3u);
    EXPECT_EQ(later.layout.rows[1].branchId, QStringLiteral("four"));
    EXPECT_EQ(later.layout.rows[2].branchId, QStringLiteral("two"));

    // Two forks at the same frame: older first, and the node's line runs to the second row.
    TreeFixture same(5);
    same.fork(QStringLiteral("young"), mainId, 2, 2, 20)
        .fork(QStringLiteral("old"), mainId, 2, 2, 10);
    same.build();
    ASSERT_EQ(same.layout.rows.size(), 3u);
    EXPECT_EQ(same.layout.rows[1].branchId, QStringLiteral("old"));
    EXPECT_EQ(same.layout.rows[2].branchId, QStringLiteral("young"));
    // Both branches share the node at frame 2. Its line is 64 to the first child row plus 68 to
    // the second, 132 together.
    ASSERT_EQ(same.layout.rows[0].nodes.size(), 1u);
    EXPECT_EQ(same.layout.rows[0].nodes[0].lineLength, 132);
}

TEST(BranchTreeLayoutTest, APresetHidingTheParentShowsItsFramesWithLinkBadges)
{
    // main 0..4; P forks at 1 (owns 2, 3, 4); C forks at P's 3 (owns 4, 5).
    TreeFixture tree(5);
    tree.fork(QStringLiteral("p"), mainId, 1, 3, 1)
        .fork(QStringLiteral("c"), QStringLiteral("p"), 3, 2, 2);
    tree.show({ { "main", true }, { "c", true } }).active(QStringLiteral("c"));
    tree.build();
    EXPECT_EQ(tree.row(QStringLiteral("p")), nullptr) << "a hidden branch has no row";
    const RowLayout* c = tree.row(QStringLiteral("c"));
    ASSERT_NE(c, nullptr);
    // c's line is 0 and 1 from main, 2 and 3 from p, then its own 4 and 5. Main's two stay in
    // main's row, while p's two have no row of their own and turn up here.
    EXPECT_EQ(tileNumbers(*c), (std::vector<int64_t> { 2, 3, 4, 5 }));
    for (const TileLayout& tile : c->tiles) {
        const bool fromParent = tile.frame.number <= 3;
        EXPECT_EQ(tile.inherited, fromParent) << tile.frame.number;
        EXPECT_EQ(tile.frame.owner, fromParent ? QStringLiteral("p") : QStringLiteral("c"));
    }
    EXPECT_EQ(c->spacing, 0);
    EXPECT_FALSE(c->startsAtZero);
    ASSERT_FALSE(c->connectors.empty());
    EXPECT_EQ(c->connectors[0].x, 0);
    EXPECT_EQ(c->connectors[0].width, childConnectorWidth);
    EXPECT_EQ(c->tiles[0].x, childConnectorWidth);
}

TEST(BranchTreeLayoutTest, OnlyTheOlderOfTwoSiblingsShowsTheHiddenParentsFrames)
{
    // "young" is added first but created later (30 against 20), so creation time and not insertion
    // order has to pick the sibling that shows p's frames 2 and 3.
    TreeFixture tree(5);
    tree.fork(QStringLiteral("p"), mainId, 1, 3, 1)
        .fork(QStringLiteral("young"), QStringLiteral("p"), 3, 1, 30)
        .fork(QStringLiteral("old"), QStringLiteral("p"), 3, 1, 20);
    tree.show({ { "main", true }, { "young", true }, { "old", true } });
    tree.build();
    const RowLayout* old = tree.row(QStringLiteral("old"));
    const RowLayout* young = tree.row(QStringLiteral("young"));
    ASSERT_NE(old, nullptr);
    ASSERT_NE(young, nullptr);
    EXPECT_EQ(tileNumbers(*old), (std::vector<int64_t> { 2, 3, 4 }));
    EXPECT_EQ(tileNumbers(*young), (std::vector<int64_t> { 4 }));
}

TEST(BranchTreeLayoutTest, NodeLinesEndOnTheRowsAsShown)
{
    // main 0..5; "hidden" forks at 2 and is hidden, its child "deep" is shown; "side" forks
    // at 1 and is shown. Rows: main, side, then deep (the hidden branch's shown descendants
    // follow the shown siblings).
    TreeFixture tree(6);
    tree.fork(QStringLiteral("hidden"), mainId, 2, 2, 1)
        .fork(QStringLiteral("deep"), QStringLiteral("hidden"), 3, 1, 2)
        .fork(QStringLiteral("side"), mainId, 1, 2, 3);
    tree.show({ { "main", true }, { "deep", true }, { "side", true } });
    tree.build();
    ASSERT_EQ(tree.layout.rows.size(), 3u);
    EXPECT_EQ(tree.layout.rows[1].branchId, QStringLiteral("side"));
    EXPECT_EQ(tree.layout.rows[2].branchId, QStringLiteral("deep"));
    // The node at 1 ends on "side", one row down. The node at 2 marks the fork of "hidden", which
    // has no row, so its line runs on to "deep" two rows down.
    std::map<int64_t, double> lengths;
    for (const NodeLayout& node : tree.layout.rows[0].nodes)
        lengths[node.frameNumber] = node.lineLength;
    EXPECT_EQ(lengths, (std::map<int64_t, double> { { 1, 64 }, { 2, 132 } }));
}

TEST(BranchTreeLayoutTest, APresetHidingMainLeavesNoMainRow)
{
    TreeFixture tree(3);
    tree.fork(QStringLiteral("b"), mainId, 1, 1, 1).show({ { "b", true } });
    tree.build();
    ASSERT_EQ(tree.layout.rows.size(), 1u);
    EXPECT_EQ(tree.layout.rows[0].branchId, QStringLiteral("b"));
}

TEST(BranchTreeLayoutTest, TilesOffTheActiveLineAreLocked)
{
    TreeFixture tree(5);
    tree.fork(QStringLiteral("b"), mainId, 2, 2, 1).active(QStringLiteral("b"));
    tree.build();
    const RowLayout& main = tree.layout.rows[0];
    // The owner counts as well as the number: b has a 3 and a 4 too, but main's frames with those
    // numbers are different ones.
    std::vector<bool> inLine;
    for (const TileLayout& tile : main.tiles)
        inLine.push_back(tile.inActiveLine);
    // Frames 0 to 2 are shared with b; 3 and 4 belong to main alone.
    EXPECT_EQ(inLine, (std::vector<bool> { true, true, true, false, false }));
    for (const TileLayout& tile : tree.layout.rows[1].tiles)
        EXPECT_TRUE(tile.inActiveLine);
}

TEST(BranchTreeLayoutTest, EmptyBranchesShowThePlaceholder)
{
    TreeFixture tree(0);
    tree.build();
    EXPECT_TRUE(tree.layout.noFrames);
}

TEST(BranchTreeLayoutTest, ParentCyclesEndEveryWalk)
{
    // a and b name each other as parents, c names itself, d hangs off the cycle; main is
    // shown, so the layout walks up from each of them.
    TreeFixture tree(3);
    tree.fork(QStringLiteral("a"), QStringLiteral("b"), 1, 1, 1)
        .fork(QStringLiteral("b"), QStringLiteral("a"), 1, 1, 2)
        .fork(QStringLiteral("c"), QStringLiteral("c"), 0, 1, 3)
        .fork(QStringLiteral("d"), QStringLiteral("a"), 0, 1, 4)
        .fork(QStringLiteral("e"), mainId, 1, 1, 5)
        .active(QStringLiteral("a"));
    // The second pass adds a preset that leaves out b, so a hidden parent on the cycle is covered
    // too. Reaching the end of the loop is part of the check, because an endless walk would hang
    // the test.
    for (const bool withPreset : { false, true }) {
        if (withPreset)
            tree.show(
                { { "main", true }, { "a", true }, { "c", true }, { "d", true }, { "e", true } });
        tree.build();
        // Branches off the cycle are never reached from main.
        ASSERT_EQ(tree.layout.rows.size(), 2u) << withPreset;
        EXPECT_EQ(tree.layout.rows[1].branchId, QStringLiteral("e"));
        // Frame 7 is on no line here and the active branch a sits on the cycle, so the search
        // finds nothing and still has to stop.
        EXPECT_FALSE(isFrameInActiveLine(tree.input, 7, mainId));
    }
}

} // namespace

} // namespace velmora
