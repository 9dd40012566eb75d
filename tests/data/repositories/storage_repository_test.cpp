/*
 * Exercises the storage repository as a whole: its life cycle, the boxes it shares with other
 * repositories on one engine, failed opens and writes, and data kept across an engine restart.
 * Tests take a ready repository from the fixture's storage(), or build one from opener() when
 * initialize() itself is under test. Raw box contents are read through engine().box(), behind the
 * repository's back. restart() replaces the engine, so the tests that call it let their
 * repositories go out of scope first.
 */
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/stored_values.h"
#include "data/repositories/storage/storage_repository.h"

#include "storage_test_support.h"

#include "box_store/internal/box_store_internal.h"

namespace velmora::testing {
namespace {

using StorageRepositoryTest = StorageTest;

// Takes one instance through its three states: not yet initialized, initialized, and closed for
// good.
TEST_F(StorageRepositoryTest, GettersNeedInitialization)
{
    StorageRepository repository(opener());
    // Serves plain getters and tasks alike: a getter throws on the call, while a failed task
    // throws from await(), which ends in task.result().
    const auto expectNotInitialized = [](const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "no failure";
        } catch (const StorageException& e) {
            EXPECT_EQ(e.code(), QStringLiteral("NOT_INITIALIZED"));
            EXPECT_EQ(e.message(),
                QStringLiteral("Storage repository not initialized. Call initialize() first."));
            // The refusal comes from the repository's own state, so there is no inner failure to
            // carry as a cause.
            EXPECT_FALSE(e.cause());
        }
    };
    expectNotInitialized([&] { repository.strategies(); });
    expectNotInitialized([&] { repository.metadata(); });
    expectNotInitialized([&] { await(repository.flush()); });
    // Closing and resetting tolerate an uninitialized instance, and this early close() does not
    // count as final: initialize() still succeeds below, whereas after the later close() it fails.
    EXPECT_NO_THROW(await(repository.close()));
    EXPECT_NO_THROW(await(repository.resetAllData()));

    await(repository.initialize());
    EXPECT_TRUE(repository.isInitialized());
    for (const QString& name : StorageRepository::boxNames())
        EXPECT_TRUE(engine().isBoxOpen(name)) << name.toStdString();
    // Pins the number of boxes, so adding or removing a name in boxNames() means changing this
    // figure too.
    EXPECT_EQ(StorageRepository::boxNames().size(), 18);
    // The address serves twice: to show that a repeated initialize() keeps the same object, and to
    // go on using that object after close().
    BoxStrategyRepository* strategies = &repository.strategies();
    await(repository.initialize()); // a second call builds nothing new
    EXPECT_EQ(&repository.strategies(), strategies);

    await(repository.close());
    expectNotInitialized([&] { repository.templates(); });
    // The repository handed out keeps working on the boxes, which stay open in the engine.
    EXPECT_EQ(await(strategies->createStrategy(
                  play(QStringLiteral("strategy_a"), QStringLiteral("A"), at("2024-01-01")))),
        QStringLiteral("strategy_a"));
    EXPECT_TRUE(engine().isBoxOpen(QStringLiteral("strategies_coach")));
    // A closed instance is not opened again.
    EXPECT_EQ(
        awaitStorageError(repository.initialize()).code(), QStringLiteral("INITIALIZATION_FAILED"));
}

// The box follows the role, not the instance: two coach repositories see each other's plays at
// once, without a flush, while a player repository on the same engine sees none of them.
TEST_F(StorageRepositoryTest, InstancesShareTheEngineBoxesPerRole)
{
    auto coach = storage(UserRole::coach);
    auto otherCoach = storage(UserRole::coach);
    auto player = storage(UserRole::player);
    await(coach->strategies().createStrategy(
        play(QStringLiteral("strategy_1"), QStringLiteral("Lineout"), at("2024-01-01"))));
    EXPECT_EQ(await(otherCoach->strategies().getAllStrategies()).size(), 1u);
    EXPECT_TRUE(await(player->strategies().getAllStrategies()).empty());
    EXPECT_EQ(engine().box(QStringLiteral("strategies_coach"))->length(), 2); // play + entry
}

// Trashing and restoring change a play and its list entry together: one write of the box, so
// a write that fails leaves both as they were, never a trashed play listed as live.
TEST_F(StorageRepositoryTest, TrashAndRestoreWriteThePlayAndItsEntryInOneBatch)
{
    using box_store::BoxStoreInternal;
    auto coach = storage(UserRole::coach);
    BoxStrategyRepository& strategies = coach->strategies();
    await(strategies.createStrategy(
        play(QStringLiteral("strategy_a"), QStringLiteral("A"), at("2024-01-01"))));
    const auto box = engine().box(QStringLiteral("strategies_coach"));
    // Reads the two marks straight from the box, so a half-done change would show as an unequal
    // pair. It relies on the box holding a single play: "strategy_a" sets the first mark and
    // "strategy_a_meta" the second, and further plays would overwrite them. A missing "deletedAt"
    // and a null one both count as live.
    const auto trashedMarks = [&] {
        std::pair<bool, bool> marks;
        for (const auto& [key, value] : box->toMap()) {
            const bool trashed
                = !stored::toStringKeyedMap(value).value("deletedAt", Json()).is_null();
            (stored::keyText(key).endsWith(QStringLiteral("_meta")) ? marks.second : marks.first)
                = trashed;
        }
        return marks;
    };
    int writes = 0;
    bool failing = false;
    // The hook is asked at each write of this box's backend: an empty optional lets the write
    // pass, 0 makes it fail. It captures `writes` and `failing` by reference, so the loop below
    // can steer it without installing it again.
    BoxStoreInternal::setWriteFaultForTesting(
        BoxStoreInternal::backend(*box), [&](size_t) -> std::optional<size_t> {
            ++writes;
            return failing ? std::optional<size_t>(0) : std::nullopt;
        });
    struct Step {
        const char* name;
        bool trash;
        bool fails;
        std::pair<bool, bool> marks; // the play's deletedAt set, the entry's
    };
    // The order matters, as each step starts from the marks the one before left. "failed trash"
    // begins live and must stay live, "trash again" shows that the box still takes writes after a
    // failure, and "failed restore" begins trashed and must stay so.
    const Step steps[] = {
        { "trash", true, false, { true, true } },
        { "restore", false, false, { false, false } },
        { "failed trash", true, true, { false, false } },
        { "trash again", true, false, { true, true } },
        { "failed restore", false, true, { true, true } },
    };
    for (const Step& step : steps) {
        // Both are set before the task is created, so the hook is right whether the write happens
        // on the call or while the task is awaited.
        writes = 0;
        failing = step.fails;
        const QString id = QStringLiteral("strategy_a");
        Task<void> change
            = step.trash ? strategies.trashStrategy(id) : strategies.restoreStrategy(id);
        if (step.fails)
            EXPECT_EQ(awaitStorageError(std::move(change)).code(),
                step.trash ? QStringLiteral("STRATEGY_TRASH_FAILED")
                           : QStringLiteral("STRATEGY_RESTORE_FAILED"))
                << step.name;
        else
            await(std::move(change));
        // The hook counts an attempt before it decides, so a failing step also gives 1. Writing
        // the play and its entry separately would give 2 on a successful step.
        EXPECT_EQ(writes, 1) << step.name;
        EXPECT_EQ(trashedMarks(), step.marks) << step.name;
    }
    // The hook refers to locals of this test, while the box lives on until the engine goes in
    // TearDown(), so it has to be taken out here.
    BoxStoreInternal::setWriteFaultForTesting(BoxStoreInternal::backend(*box), {});
}

// Follows one failure through its layers: the inner BOX_OPEN_FAILED becomes the cause of
// INITIALIZATION_FAILED, and the outer message repeats the inner text, box name included.
TEST_F(StorageRepositoryTest, BoxOpenFailureNamesTheBox)
{
    // Someone holds "strategies" open for another kind of value, so it cannot be taken.
    opener().openBox(QStringLiteral("strategies"), QStringLiteral("StrategyGroup"));
    StorageRepository repository(opener());
    const StorageException error = awaitStorageError(repository.initialize());
    EXPECT_EQ(error.code(), QStringLiteral("INITIALIZATION_FAILED"));
    EXPECT_TRUE(error.message().startsWith(
        QStringLiteral("Failed to initialize storage repository: StorageException: Failed to "
                       "open box strategies: ")))
        << error.message().toStdString();
    // `cause` points into the exception that `keep` holds, so `keep` must live at least as long as
    // the pointer is used.
    std::exception_ptr keep;
    const StorageException* cause = causeOf(error, &keep);
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->code(), QStringLiteral("BOX_OPEN_FAILED"));
    EXPECT_FALSE(repository.isInitialized());
}

TEST_F(StorageRepositoryTest, ResetEmptiesEveryBoxAndDataSurvivesARestart)
{
    {
        auto coach = storage(UserRole::coach);
        auto player = storage(UserRole::player);
        await(coach->strategies().createStrategy(
            play(QStringLiteral("strategy_c"), QStringLiteral("C"), at("2024-01-01"))));
        await(player->strategies().createStrategy(
            play(QStringLiteral("strategy_p"), QStringLiteral("P"), at("2024-01-02"))));
        await(coach->metadata().setValue(
            QStringLiteral("selected_activity"), QStringLiteral("soccer")));
        // Only the coach's repository is flushed, yet the player's play is expected back after the
        // restart as well.
        await(coach->flush());
    }
    restart();
    {
        auto coach = storage(UserRole::coach);
        auto player = storage(UserRole::player);
        ASSERT_EQ(await(coach->strategies().getAllStrategies()).size(), 1u);
        EXPECT_EQ(
            await(player->strategies().getAllStrategies()).front().name(), QStringLiteral("P"));
        EXPECT_EQ(await(coach->metadata().getValue<QString>(QStringLiteral("selected_activity"))),
            QStringLiteral("soccer"));

        // The reset is not limited to the role of the instance it is called on: the coach's call
        // also empties the player's box and the metadata.
        await(coach->resetAllData());
        EXPECT_TRUE(await(coach->strategies().getAllStrategies()).empty());
        EXPECT_TRUE(await(player->strategies().getAllStrategies()).empty());
        EXPECT_FALSE(
            await(coach->metadata().getValue<QString>(QStringLiteral("selected_activity"))));
    }
}

// Looks at the sealing from both sides: the play's name must not appear as plain text in the file,
// and another key must not open the boxes.
TEST_F(StorageRepositoryTest, BoxesAreSealedWithTheKey)
{
    {
        auto coach = storage();
        await(coach->strategies().createStrategy(play(
            QStringLiteral("strategy_secret"), QStringLiteral("Secret move"), at("2024-01-01"))));
        await(coach->flush());
    }
    restart();
    QFile file(folder() + QStringLiteral("/strategies_coach.box"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Secret move"));
    // opener() passes on the cipher the fixture holds at that moment, so the key is changed before
    // the repository is built. The restart above matters too: in the new engine no box is open
    // yet, so the boxes must be opened with this key.
    useKey('\x08');
    StorageRepository wrongKey(opener());
    EXPECT_EQ(
        awaitStorageError(wrongKey.initialize()).code(), QStringLiteral("INITIALIZATION_FAILED"));
}

TEST_F(StorageRepositoryTest, MetadataEntries)
{
    auto repository = storage();
    BoxMetadataRepository& metadata = repository->metadata();
    const QString key = QStringLiteral("coach_tutorials_skipped");
    // A missing key is no error: each type gives an empty optional.
    EXPECT_FALSE(await(metadata.getValue<bool>(key)));
    EXPECT_FALSE(await(metadata.getValue<QString>(key)));
    EXPECT_FALSE(await(metadata.getValue<int64_t>(key)));
    await(metadata.setValue(key, true));
    // 1700000000000 does not fit in 32 bits, so the value also shows that the full 64-bit range
    // survives storing.
    await(
        metadata.setValue(QStringLiteral("app_messages_last_fetch_ms"), int64_t { 1700000000000 }));
    // Compared with true rather than tested for truth, since a filled optional is truthy even when
    // it holds false.
    EXPECT_EQ(await(metadata.getValue<bool>(key)), true);
    EXPECT_EQ(await(metadata.getValue<int64_t>(QStringLiteral("app_messages_last_fetch_ms"))),
        1700000000000);

    // The key holds a bool. Asking for another type fails, so a caller can tell a wrong type from
    // a missing entry, which comes back empty.
    const StorageException wrongKind = awaitStorageError(metadata.getValue<QString>(key));
    EXPECT_EQ(wrongKind.code(), QStringLiteral("METADATA_GET_FAILED"));
    EXPECT_TRUE(wrongKind.message().startsWith(
        QStringLiteral("Failed to get metadata value for key coach_tutorials_skipped: ")));

    await(metadata.removeValue(key));
    // Removing a key that is already gone succeeds.
    EXPECT_NO_THROW(await(metadata.removeValue(key)));
    EXPECT_FALSE(await(metadata.getValue<bool>(key)));

    // Closing the box underneath the repository makes the next accesses fail, which shows that
    // setting and removing report their own codes.
    engine().box(QStringLiteral("metadata"))->close();
    EXPECT_EQ(awaitStorageError(metadata.setValue(key, false)).code(),
        QStringLiteral("METADATA_SET_FAILED"));
    EXPECT_EQ(awaitStorageError(metadata.removeValue(key)).code(),
        QStringLiteral("METADATA_REMOVE_FAILED"));
}

} // namespace
} // namespace velmora::testing
