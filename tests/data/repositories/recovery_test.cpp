/*
 * Runs crash recovery and trash cleanup against a coach's storage and checks what is left
 * afterwards. Each test seeds plays or backup texts, runs a service, then reads back through the
 * repository, and at times straight from the engine's box. Recovery weighs a backup's version
 * against the stored play's; cleanup weighs deletion age first and then the number of trashed
 * entries. The cleanup test runs in phases over one store, so its later counts depend on what
 * earlier phases left behind.
 */
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/box/stored_values.h"
#include "data/repositories/recovery/crash_recovery_service.h"
#include "data/repositories/recovery/trash_cleanup_service.h"

#include "box_store/box/box.h"
#include "core/json.h"

#include "storage_test_support.h"

#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

using box_store::BoxKey;

class RecoveryTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        repository = storage(UserRole::coach);
    }
    BoxStrategyRepository& strategies() { return repository->strategies(); }
    // The version is taken as Json so that a backup can carry text where a number is usual, as in
    // "6" or "seven". The name tells later checks whether a play came from the backup or from the
    // library.
    QString backupOf(const QString& id, const Json& version, const QString& name)
    {
        Json map = play(id, name, at("2024-01-01")).toJson();
        if (version.is_null())
            map.erase("version");
        else
            map["version"] = version;
        return toQString(dumpJson(map));
    }

    std::unique_ptr<StorageRepository> repository;
};

TEST_F(RecoveryTest, BackupsNewerThanTheLibraryComeBack)
{
    EXPECT_EQ(await(CrashRecoveryService::scanAndRecover(strategies())), CrashRecoveryResult {});

    const auto stored = [&](const char* id, int64_t version) {
        // The version must survive the save as given: strategy_older is recovered only because 4
        // is still below its backup's 5.
        await(strategies().updateStrategy(
            play(QString::fromLatin1(id), QStringLiteral("Stored"), at("2024-01-01"))
                .copyWith({ .version = version }),
            true));
    };
    stored("strategy_same", 5);
    stored("strategy_older", 4);
    stored("strategy_text", 6);
    stored("strategy_words", 0);
    struct Case {
        const char* id;
        Json version;
        const char* text; // a raw backup text instead of a play, when set
    };
    const Case cases[] = {
        { "strategy_same", 5, nullptr }, // pruned: library is as new
        { "strategy_older", 5, nullptr }, // recovered
        { "strategy_gone", 1, nullptr }, // recovered: the library has no such play
        { "strategy_text", "6", nullptr }, // pruned: "6" counts as 6
        { "strategy_words", "seven", nullptr }, // pruned: counts as 0
        { "strategy_empty", nullptr, "" }, // skipped, stays
        { "strategy_junk", nullptr, "{not json" }, // pruned
        { "strategy_invalid", nullptr, "{\"version\":9}" }, // skipped: no valid play, stays
    };
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        // The test is on the pointer, not the content, so the empty text of strategy_empty is
        // written as an empty backup rather than replaced by a play.
        await(strategies().writeBackup(id,
            c.text ? QString::fromLatin1(c.text)
                   : backupOf(id, c.version, QStringLiteral("Backup"))));
    }
    // Eight backups go in, but only six are counted: two recovered, and four pruned (same, text,
    // words, junk). The two skipped ones appear in no count, not even as errors.
    const CrashRecoveryResult result = await(CrashRecoveryService::scanAndRecover(strategies()));
    EXPECT_EQ(
        result.toString(), QStringLiteral("CrashRecoveryResult(recovered=2, pruned=4, errors=0)"));

    EXPECT_EQ(await(strategies().getStrategy(QStringLiteral("strategy_same")))->name(),
        QStringLiteral("Stored"));
    for (const char* id : { "strategy_older", "strategy_gone" }) {
        const auto recovered = await(strategies().getStrategy(QString::fromLatin1(id)));
        ASSERT_TRUE(recovered) << id;
        EXPECT_EQ(recovered->name(), QStringLiteral("Backup")) << id;
    }
    EXPECT_EQ(await(strategies().getStrategy(QStringLiteral("strategy_text")))->name(),
        QStringLiteral("Stored"));
    // Recovered and pruned backups are both gone by now. The comparison is sensitive to order as
    // well as content.
    EXPECT_EQ(await(strategies().listBackupIds()),
        (QStringList { QStringLiteral("strategy_empty"), QStringLiteral("strategy_invalid") }));
    // A play recovered into a library that had no entry for it must also get its companion "_meta"
    // entry in the box.
    EXPECT_TRUE(engine()
                    .box(QStringLiteral("strategies_coach"))
                    ->containsKey(BoxKey(QStringLiteral("strategy_gone_meta"))));
}

TEST_F(RecoveryTest, ADamagedStoredPlayCountsAsAnError)
{
    // An empty map goes in under the play's key, past the repository, so an entry exists that
    // cannot be read as a play.
    engine()
        .box(QStringLiteral("strategies_coach"))
        ->put(BoxKey(QStringLiteral("strategy_bad")), box_store::BoxValue::map({}));
    await(strategies().writeBackup(QStringLiteral("strategy_bad"),
        backupOf(QStringLiteral("strategy_bad"), 3, QStringLiteral("B"))));
    EXPECT_EQ(await(CrashRecoveryService::scanAndRecover(strategies())).errors, 1);
    // The backup outlives the error, so the play's only good copy is not lost.
    EXPECT_EQ(await(strategies().listBackupIds()).size(), 1);
}

TEST_F(RecoveryTest, TrashCleanupByAgeAndCount)
{
    const DateTime now = DateTime::now();
    const int64_t day = int64_t { 86'400'000'000 };
    const auto trashed = [&](const QString& id, int64_t microsAgo) {
        await(strategies().updateStrategy(
            play(id, id, at("2024-01-01"))
                .copyWith({ .deletedAt = now.addMicroseconds(-microsAgo) }),
            true));
    };
    // One hour (3'600'000'000 microseconds) short of 30 days, so a slow run cannot push it over
    // the limit. The next entry is one minute past it.
    trashed(QStringLiteral("strategy_almost"), 30 * day - 3'600'000'000LL);
    trashed(QStringLiteral("strategy_expired"), 30 * day + 60'000'000);
    trashed(QStringLiteral("template_expired"), 31 * day);
    // At 40 days this play is well past the limit; the isTeamCopy flag alone sets it apart from
    // the expired ones.
    await(strategies().updateStrategy(
        play(QStringLiteral("strategy_teamcopy"), QStringLiteral("T"), at("2024-01-01"))
            .copyWith({ .metadata = JsonMap(Json { { "isTeamCopy", true } }),
                .deletedAt = now.addMicroseconds(-40 * day) }),
        true));
    await(TrashCleanupService::cleanup(*repository));
    EXPECT_TRUE(await(strategies().getStrategy(QStringLiteral("strategy_almost"))));
    EXPECT_FALSE(await(strategies().getStrategy(QStringLiteral("strategy_expired"))));
    EXPECT_FALSE(await(strategies().getStrategy(QStringLiteral("template_expired"))));
    EXPECT_TRUE(await(strategies().getStrategy(QStringLiteral("strategy_teamcopy"))));

    // 103 entries, all young: the three oldest go, plays and templates alike.
    for (int i = 0; i < 102; ++i) {
        const QString prefix = i % 2 ? QStringLiteral("template_") : QStringLiteral("strategy_");
        // Ages run in minutes, from 200 for strategy_0 down to 99 for template_101, so a lower
        // number means an older entry.
        trashed(prefix + QString::number(i), (200 - i) * 60'000'000LL);
    }
    // The 102 new entries and strategy_almost make 103. The team copy is still stored but is in
    // neither trash list.
    EXPECT_EQ(await(strategies().getTrashedStrategies()).size()
            + await(repository->templates().getTrashedTemplates()).size(),
        103u);
    await(TrashCleanupService::cleanup(*repository));
    EXPECT_EQ(await(strategies().getTrashedStrategies()).size()
            + await(repository->templates().getTrashedTemplates()).size(),
        100u);
    // Nearly 30 days old, it passed the age rule but is the oldest of the 103, so the count rule
    // takes it first. Then go the entries 200 and 199 minutes old, and strategy_2 at 198 stays.
    EXPECT_FALSE(await(strategies().getStrategy(QStringLiteral("strategy_almost"))));
    EXPECT_FALSE(await(strategies().getStrategy(QStringLiteral("strategy_0"))));
    EXPECT_FALSE(await(strategies().getStrategy(QStringLiteral("template_1"))));
    EXPECT_TRUE(await(strategies().getStrategy(QStringLiteral("strategy_2"))));

    // A closed box ends the run quietly.
    engine().box(QStringLiteral("strategies_coach"))->close();
    EXPECT_NO_THROW(await(TrashCleanupService::cleanup(*repository)));
}

} // namespace
} // namespace velmora::testing
