/*
 * Checks the one-time copy of libraries stored before roles existed into separate coach boxes.
 * Tests write raw entries through the box opener, build the repository and the migration service
 * over the same boxes, run the copies, and then read back both the boxes and the completion flags
 * in the metadata. Strategies and groups are copied independently, each with its own flag, and
 * they differ in how they treat a stored role and entries already in the target.
 */
#include "box_store/box/box.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage_test_support.h"
#include "data/services/init/role_migration_service.h"

using namespace velmora;
using namespace velmora::testing;
using namespace velmora::box_store;

namespace {

class RoleMigrationTest : public StorageTest {
protected:
    // An absent value stores a null under the key, which is not the same as leaving the key out.
    // The value type comes from the repository, so the box is opened here with the type it
    // expects.
    void put(const char* box, const char* key, std::optional<const char*> value)
    {
        opener()
            .openBox(
                QString::fromLatin1(box), StorageRepository::valueTypeOf(QString::fromLatin1(box)))
            ->put(BoxKey(QString::fromLatin1(key)),
                value ? BoxValue(QString::fromLatin1(*value)) : BoxValue());
    }
    // "key=value" per entry in key order.
    QStringList contents(const char* box)
    {
        const auto opened = opener().openBox(
            QString::fromLatin1(box), StorageRepository::valueTypeOf(QString::fromLatin1(box)));
        QStringList out;
        // Nulls are printed, not dropped, so a test can tell a null entry from a missing one.
        for (const BoxKey& key : opened->keys())
            out.append(key.toString() + QLatin1Char('=')
                + (opened->get(key).isNull() ? QStringLiteral("null")
                                             : opened->get(key).toString()));
        return out;
    }
    // An empty result means the flag was not written, which the role rows below distinguish from a
    // stored false.
    std::optional<bool> flag(StorageRepository& repository, const char* key)
    {
        return await(repository.metadata().getValue<bool>(QString::fromLatin1(key)));
    }
    bool stamped(StorageRepository& repository, const char* key)
    {
        const auto text = await(repository.metadata().getValue<QString>(QString::fromLatin1(key)));
        // Only checks that the text parses as a date, as the moment of the run is not known to the
        // test.
        return text && DateTime::tryParse(*text).has_value();
    }
};

// The two copies settle conflicts in opposite ways. For strategies the old entry wins, so a ends
// as pre-a over coach-a. For groups a coach entry that has a value wins, so g1 stays coach-g1,
// while g2, null in the target, is filled with pre-g2.
TEST_F(RoleMigrationTest, ACoachsPreRoleLibraryMovesIntoTheCoachBoxesOnce)
{
    put("strategies", "a", "pre-a");
    put("strategies", "b", "pre-b");
    put("strategies", "n", std::nullopt);
    put("strategies_coach", "a", "coach-a");
    put("template_groups", "g1", "pre-g1");
    put("template_groups", "g2", "pre-g2");
    put("template_groups_coach", "g1", "coach-g1");
    put("template_groups_coach", "g2", std::nullopt);
    put("strategy_groups", "f1", "pre-f1");
    const auto repository = storage();
    RoleMigrationService service(*repository, opener());

    EXPECT_EQ(await(service.migrateStrategiesToCoachBox()), 2) << "the null entry is skipped";
    // Covers two source boxes in one count: g1 is kept in the target and so not counted, leaving
    // one template group and one strategy group.
    EXPECT_EQ(await(service.migrateGroupsToCoachBox()), 2) << "g2 (null there) and f1";
    EXPECT_EQ(contents("strategies_coach"), QStringList({ "a=pre-a", "b=pre-b" }));
    EXPECT_EQ(contents("template_groups_coach"), QStringList({ "g1=coach-g1", "g2=pre-g2" }));
    EXPECT_EQ(contents("strategy_groups_coach"), QStringList({ "f1=pre-f1" }));
    EXPECT_EQ(contents("strategies"), QStringList({ "a=pre-a", "b=pre-b", "n=null" }))
        << "the source stays";
    for (const char* name : { "role_migration_completed", "groups_role_migration_completed" })
        EXPECT_EQ(flag(*repository, name), std::optional(true)) << name;
    EXPECT_TRUE(stamped(*repository, "role_migration_timestamp"));
    EXPECT_TRUE(stamped(*repository, "groups_role_migration_timestamp"));

    // Added after the flags are set, so a copy that ran again would bring the coach box to three
    // entries.
    put("strategies", "c", "late");
    EXPECT_EQ(await(service.migrateStrategiesToCoachBox()), 0);
    EXPECT_EQ(await(service.migrateGroupsToCoachBox()), 0);
    EXPECT_EQ(contents("strategies_coach").size(), 2);
}

// An empty role means none is stored, and an empty playsFlag means the flag must stay unwritten,
// not false.
struct RoleRow {
    std::optional<const char*> role;
    int64_t plays;
    std::optional<bool> playsFlag;
};

class RoleMigrationByRoleTest : public RoleMigrationTest,
                                public ::testing::WithParamInterface<RoleRow> { };

TEST_P(RoleMigrationByRoleTest, AStoredRoleDecidesOnlyThePlaysCopy)
{
    const RoleRow& row = GetParam();
    put("strategies", "a", "pre-a");
    put("strategy_groups", "f1", "pre-f1");
    const auto repository = storage();
    // Without a role the key is left out altogether, which is the state of a library that predates
    // roles.
    if (row.role)
        await(repository->metadata().setValue(
            QStringLiteral("user_role"), QString::fromLatin1(*row.role)));
    RoleMigrationService service(*repository, opener());
    // For a player this gives 0 and leaves no flag, unlike an empty source, where the copy also
    // gives 0 but is marked done.
    EXPECT_EQ(await(service.migrateStrategiesToCoachBox()), row.plays);
    EXPECT_EQ(flag(*repository, "role_migration_completed"), row.playsFlag);
    EXPECT_EQ(await(service.migrateGroupsToCoachBox()), 1) << "folders whatever the role";
    EXPECT_EQ(flag(*repository, "groups_role_migration_completed"), std::optional(true));
}

INSTANTIATE_TEST_SUITE_P(Roles, RoleMigrationByRoleTest,
    ::testing::Values(RoleRow { "player", 0, std::nullopt }, RoleRow { "coach", 1, true },
        RoleRow { std::nullopt, 1, true }));

// Having nothing to copy counts as finished, so completion cannot be judged from the returned
// number.
TEST_F(RoleMigrationTest, EmptySourcesStillMarkBothCopiesDone)
{
    const auto repository = storage();
    RoleMigrationService service(*repository, opener());
    // The operands of the sum may run in either order, which is fine because neither copy depends
    // on the other.
    EXPECT_EQ(
        await(service.migrateStrategiesToCoachBox()) + await(service.migrateGroupsToCoachBox()), 0);
    EXPECT_TRUE(await(service.isMigrationCompleted()));
    EXPECT_TRUE(await(service.isGroupsMigrationCompleted()));
}

TEST_F(RoleMigrationTest, AnUninitialisedRepositoryFailsEveryOperation)
{
    // Built directly and left uninitialised, while the opener itself works. The error therefore
    // comes from the repository's state, and the copies must report it instead of returning 0.
    StorageRepository closed(opener());
    RoleMigrationService service(closed, opener());
    EXPECT_EQ(awaitStorageError(service.isMigrationCompleted()).code(),
        std::optional(QStringLiteral("NOT_INITIALIZED")));
    EXPECT_EQ(awaitStorageError(service.migrateStrategiesToCoachBox()).code(),
        std::optional(QStringLiteral("NOT_INITIALIZED")));
    EXPECT_EQ(awaitStorageError(service.isGroupsMigrationCompleted()).code(),
        std::optional(QStringLiteral("NOT_INITIALIZED")));
    EXPECT_EQ(awaitStorageError(service.migrateGroupsToCoachBox()).code(),
        std::optional(QStringLiteral("NOT_INITIALIZED")));
}

} // namespace
