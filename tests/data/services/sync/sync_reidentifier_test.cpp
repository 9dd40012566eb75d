/*
 * Checks that giving a play or folder a fresh id leaves the library consistent. The reidentifier
 * works on an in-memory library through the engine context, so the tests fill its vectors, await
 * one call and inspect the same vectors afterwards. For a play only the id may change; for a
 * folder the references held by its parent, child folders and plays must follow too.
 */
#include "data/services/sync/sync_reidentifier.h"

#include "data/models/id_utils.h"
#include "data/services/sync/sync_engine_context.h"

#include "memory_library.h"

#include "../../repositories/storage_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::await;

using Library = sync_fakes::MemoryLibrary;

// A null folder leaves the group unset. The checksum is derived from the id, so a test can tell
// after a move that the old value was carried over and not recomputed.
Strategy filed(const char* id, const char* folder, int64_t version)
{
    Strategy::Changes changes;
    changes.version = version;
    if (folder)
        changes.groupId = QString::fromLatin1(folder);
    changes.checksum = QStringLiteral("c-") + QString::fromLatin1(id);
    return testing::play(
        QString::fromLatin1(id), QStringLiteral("Play"), testing::at("2024-01-01T00:00:00Z"))
        .copyWith(changes);
}

StrategyGroup folder(const char* id, std::optional<QString> parent = {}, QStringList children = {})
{
    return StrategyGroup({ .id = QString::fromLatin1(id),
        .name = QString::fromLatin1(id),
        .childGroupIds = std::move(children),
        .parentGroupId = std::move(parent) });
}

// Declaration order matters: members are constructed top to bottom, the context from the library's
// storage and the reidentifier from the context.
class SyncReidentifierTest : public ::testing::Test {
protected:
    Library library;
    SyncEngineContext context { {}, library.storage() };
    SyncReidentifier reidentifier { context };
};

TEST_F(SyncReidentifierTest, APlayMovesToAFreshIdWithEverythingElseKept)
{
    library.plays = { filed("strategy_old", nullptr, 7) };
    const Strategy moved = await(reidentifier.strategy(library.plays.front()));
    ASSERT_EQ(library.plays.size(), 1u);
    EXPECT_EQ(library.plays.front(), moved);
    EXPECT_NE(moved.id(), QStringLiteral("strategy_old"));
    EXPECT_TRUE(IdUtils::isValidStrategyId(moved.id()));
    // Moving a play alone does not raise its version, unlike the plays of a moved folder.
    EXPECT_EQ(moved.version(), 7);
    EXPECT_EQ(moved.checksum(), QStringLiteral("c-strategy_old"));
    EXPECT_EQ(moved.name(), QStringLiteral("Play"));
}

TEST_F(SyncReidentifierTest, AFolderTakesItsChildrenPlaysAndParentAlong)
{
    // The parent lists the old folder twice on purpose, to show that both entries are rewritten.
    // The folder x and its play are bystanders that must stay untouched.
    library.folders = { folder("strategygroup_parent", std::nullopt,
                            { "strategygroup_old", "strategygroup_x", "strategygroup_old" }),
        folder(
            "strategygroup_old", QStringLiteral("strategygroup_parent"), { "strategygroup_child" }),
        folder("strategygroup_child", QStringLiteral("strategygroup_old")),
        folder("strategygroup_x", QStringLiteral("strategygroup_parent")) };
    library.plays = { filed("strategy_a", "strategygroup_old", 2),
        filed("strategy_b", "strategygroup_old", 5), filed("strategy_c", "strategygroup_x", 1) };
    const StrategyGroup moved = await(reidentifier.strategyGroup(library.folders[1]));
    const QString newId = moved.id();
    EXPECT_TRUE(IdUtils::isValidStrategyGroupId(newId));
    EXPECT_FALSE(Library::get(library.folders, QStringLiteral("strategygroup_old")));
    EXPECT_EQ(moved.parentGroupId(), QStringLiteral("strategygroup_parent"));
    EXPECT_EQ(moved.childGroupIds(), QStringList { "strategygroup_child" });
    EXPECT_EQ(Library::get(library.folders, QStringLiteral("strategygroup_child"))->parentGroupId(),
        newId);
    // The list {old, x, old} becomes {new, x, new}: positions and the duplicate are kept.
    EXPECT_EQ(
        Library::get(library.folders, QStringLiteral("strategygroup_parent"))->childGroupIds(),
        (QStringList { newId, "strategygroup_x", newId }));
    const auto a = Library::get(library.plays, QStringLiteral("strategy_a"));
    const auto b = Library::get(library.plays, QStringLiteral("strategy_b"));
    const auto c = Library::get(library.plays, QStringLiteral("strategy_c"));
    EXPECT_EQ(a->groupId(), newId);
    // A play whose folder reference was rewritten counts as edited: versions 2 and 5 become 3 and
    // 6, and a modification time is set. The play in folder x keeps version 1.
    EXPECT_EQ(a->version(), 3);
    EXPECT_EQ(b->version(), 6);
    EXPECT_TRUE(b->modifiedAt());
    EXPECT_EQ(c->groupId(), QStringLiteral("strategygroup_x"));
    EXPECT_EQ(c->version(), 1);
}

TEST_F(SyncReidentifierTest, ATopLevelFolderChangesNoOtherFolder)
{
    library.folders = { folder("strategygroup_top"), folder("strategygroup_other") };
    const StrategyGroup moved = await(reidentifier.strategyGroup(library.folders[0]));
    ASSERT_EQ(library.folders.size(), 2u);
    // The old record is gone and the new one sits at the end, so the untouched folder has moved up
    // to index 0.
    EXPECT_EQ(library.folders[0].id(), QStringLiteral("strategygroup_other"));
    EXPECT_EQ(library.folders[1], moved);
}

TEST(SyncReidentifierSwap, EveryOccurrenceIsReplacedInPlace)
{
    EXPECT_EQ(SyncReidentifier::swap(
                  { "a", "old", "b", "old" }, QStringLiteral("old"), QStringLiteral("new")),
        (QStringList { "a", "new", "b", "new" }));
    // An empty list stays empty; the new id is not added where the old one was absent.
    EXPECT_EQ(
        SyncReidentifier::swap({}, QStringLiteral("old"), QStringLiteral("new")), QStringList {});
}

} // namespace
} // namespace velmora
