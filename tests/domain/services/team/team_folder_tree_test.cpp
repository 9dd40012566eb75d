/*
 * Tests the folder tree edits, which take a manifest and return a new one. Folders are a flat list
 * linked by parent id, so depth and nesting come from following the links upwards, and loops or
 * missing parents have to be coped with on the way. Refused edits throw a StateError, which the
 * tests turn into its message for comparison.
 */
#include "domain/services/team/team_folder_tree.h"

#include "core/platform_errors.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// With no name given the id doubles as the name, and so also decides between siblings whose order
// values are equal.
TeamFolder folder(const char* id, std::optional<const char*> parent, int64_t order = 0,
    const char* name = nullptr)
{
    return TeamFolder({ .id = QLatin1String(id),
        .name = QLatin1String(name ? name : id),
        .colorArgb = 0xFF112233,
        .parentId = parent ? std::optional<QString>(QLatin1String(*parent)) : std::nullopt,
        .order = order,
        .description = QStringLiteral("d") });
}

TeamFolderManifest manifest(std::vector<TeamFolder> folders)
{
    return TeamFolderManifest({ .folders = std::move(folders), .version = 7, .schema = 1 });
}

QStringList idsOf(const std::vector<TeamFolder>& folders)
{
    QStringList out;
    for (const TeamFolder& f : folders)
        out << f.id();
    return out;
}

// Catches StateError alone; an exception of another type escapes and fails the test. An edit that
// goes through gives "accepted".
QString refusal(const std::function<void()>& edit)
{
    try {
        edit();
    } catch (const StateError& e) {
        return e.message();
    }
    return QStringLiteral("accepted");
}

// A chain of depth 0..3, a loop and a broken chain.
const TeamFolderManifest tree = manifest(
    { folder("d0", std::nullopt), folder("d1", "d0"), folder("d2", "d1"), folder("d3", "d2"),
        folder("loopA", "loopB"), folder("loopB", "loopA"), folder("orphan", "missing") });

TEST(TeamFolderTree, DepthAndNestingFollowTheChainUp)
{
    // d3 climbs over d2 and d1 to d0 and so has depth 3. A loop, a missing ancestor and an unknown
    // id all give -1, which means that no path to the top exists.
    const struct {
        const char* id;
        int depth;
    } depths[] = { { "d0", 0 }, { "d3", 3 }, { "loopA", -1 }, { "orphan", -1 }, { "nope", -1 } };
    for (const auto& c : depths)
        EXPECT_EQ(TeamFolderTree::depthOf(tree, QLatin1String(c.id)), c.depth) << c.id;

    // d4 lands at depth 4, the fifth level counting from 0 and the last one allowed.
    const TeamFolderManifest deeper = TeamFolderTree::add(
        tree, QStringLiteral("d4"), QStringLiteral("Deep"), std::nullopt, QStringLiteral("d3"), {});
    EXPECT_EQ(TeamFolderTree::depthOf(deeper, QStringLiteral("d4")), 4);
    // Adding a folder leaves the version number as it was.
    EXPECT_EQ(deeper.version(), 7);
    // d4 is refused as a parent because it sits at the limit; the others have no valid depth and
    // get the same message.
    for (const char* parent : { "d4", "missing", "loopA", "orphan" }) {
        EXPECT_EQ(refusal([&] {
            TeamFolderTree::add(deeper, QStringLiteral("x"), QStringLiteral("X"), std::nullopt,
                QLatin1String(parent), {});
        }),
            QStringLiteral("Maximum folder depth (5) reached"))
            << parent;
    }
    EXPECT_EQ(refusal([&] {
        TeamFolderTree::add(
            tree, QStringLiteral("d0"), QStringLiteral("Again"), std::nullopt, std::nullopt, {});
    }),
        QStringLiteral("Folder d0 already exists"));
    EXPECT_TRUE(TeamFolderTree::canNestUnder(tree, std::nullopt));
}

TEST(TeamFolderTree, SiblingsSortByOrderThenNameAndNewOnesGoLast)
{
    // a and b share order 0 and are sorted by name, Alpha before beta; c follows with order 3.
    const TeamFolderManifest siblings = manifest({ folder("b", std::nullopt, 0, "beta"),
        folder("a", std::nullopt, 0, "Alpha"), folder("c", std::nullopt, 3, "c") });
    EXPECT_EQ(
        idsOf(TeamFolderTree::childrenOf(siblings, std::nullopt)), QStringList({ "a", "b", "c" }));
    const TeamFolderManifest added = TeamFolderTree::add(siblings, QStringLiteral("n"),
        QStringLiteral("  New  "), std::nullopt, std::nullopt, QStringLiteral(" why "));
    const TeamFolder made = *added.byId(QStringLiteral("n"));
    // One above the highest sibling order: 3 + 1 = 4. The number of siblings would give 3 and tie
    // with c.
    EXPECT_EQ(made.order(), 4);
    EXPECT_EQ(made.name(), QStringLiteral("New"));
    EXPECT_EQ(made.description(), QStringLiteral("why"));
    EXPECT_EQ(added.folders().back().id(), QStringLiteral("n"));
    // A blank name is stored empty, not refused.
    EXPECT_EQ(TeamFolderTree::add(siblings, QStringLiteral("e"), QStringLiteral("   "),
                  std::nullopt, std::nullopt, {})
                  .byId(QStringLiteral("e"))
                  ->name(),
        QString());
}

TEST(TeamFolderTree, RemovingMovesTheChildrenUpWithTheirSubtrees)
{
    const TeamFolderManifest before
        = manifest({ folder("top", std::nullopt), folder("k2", "top", 5), folder("k1", "top", 1),
            folder("grand", "k1"), folder("other", std::nullopt, 2) });
    // The moved ids come sorted by order, k1 (1) before k2 (5), while the folder list keeps its
    // stored order with k2 first.
    const auto [after, moved] = TeamFolderTree::remove(before, QStringLiteral("top"));
    EXPECT_EQ(moved, std::vector<QString>({ QStringLiteral("k1"), QStringLiteral("k2") }));
    EXPECT_EQ(idsOf(after.folders()), QStringList({ "k2", "k1", "grand", "other" }));
    EXPECT_EQ(after.byId(QStringLiteral("k1"))->parentId(), std::nullopt);
    // Moved folders keep their order values; they are not renumbered among their new siblings.
    EXPECT_EQ(after.byId(QStringLiteral("k2"))->order(), 5);
    // Only direct children get a new parent, so grand stays under k1.
    EXPECT_EQ(after.byId(QStringLiteral("grand"))->parentId(), QStringLiteral("k1"));

    const auto [nested, nestedMoved] = TeamFolderTree::remove(after, QStringLiteral("k1"));
    // k1 is at the top level by now, so its child takes over that place and has no parent.
    EXPECT_EQ(nested.byId(QStringLiteral("grand"))->parentId(), std::nullopt);
    EXPECT_EQ(nestedMoved, std::vector<QString>({ QStringLiteral("grand") }));

    // Unlike the field edits, removing an unknown id is no error: it gives an equal manifest and
    // an empty list.
    const auto [same, none] = TeamFolderTree::remove(before, QStringLiteral("absent"));
    EXPECT_EQ(same, before);
    EXPECT_TRUE(none.empty());
}

TEST(TeamFolderTree, FieldEditsTrimClearAndRefuseUnknownIds)
{
    const TeamFolderManifest base = manifest({ folder("a", std::nullopt), folder("b", "a") });
    const TeamFolderManifest renamed
        = TeamFolderTree::rename(base, QStringLiteral("b"), QStringLiteral("  Drills "));
    EXPECT_EQ(renamed.byId(QStringLiteral("b"))->name(), QStringLiteral("Drills"));
    // A renamed folder keeps its place in the list.
    EXPECT_EQ(idsOf(renamed.folders()), QStringList({ "a", "b" }));
    // nullopt clears the colour that the folder helper had set.
    EXPECT_EQ(TeamFolderTree::recolor(base, QStringLiteral("a"), std::nullopt)
                  .byId(QStringLiteral("a"))
                  ->colorArgb(),
        std::nullopt);
    EXPECT_EQ(TeamFolderTree::redescribe(base, QStringLiteral("a"), QStringLiteral(" x "))
                  .byId(QStringLiteral("a"))
                  ->description(),
        QStringLiteral("x"));
    EXPECT_EQ(refusal([&] { TeamFolderTree::rename(base, QStringLiteral("z"), {}); }),
        QStringLiteral("Folder z not found"));
}

} // namespace
} // namespace velmora
