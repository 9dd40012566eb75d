/*
 * Drives the quarantine store through its life: counting failures per id, quarantining at the
 * third, releasing, pruning, closing and wiping. The store and the tests' direct reads and writes
 * meet in one box, so a test can check stored fields or plant entries that the store did not write
 * itself. The fixture initializes the store before each test, because an uninitialized one records
 * nothing.
 */
#include "data/services/sync/sync_quarantine_store.h"

#include "../../repositories/storage_test_support.h"

#include "box_store/box_store_error.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using box_store::BoxMap;
using box_store::BoxValue;
using testing::await;

class QuarantineTest : public testing::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        store = std::make_unique<SyncQuarantineStore>(std::make_shared<const BoxOpener>(opener()));
        await(store->initialize());
    }
    // Varies only the id, keeping code and message fixed; the awaited result is the attempt count
    // after this failure.
    Task<int64_t> fail(const char* id)
    {
        return store->recordFailure(QStringLiteral("CLOUD_SYNC_DECODE_FAILED"),
            QString::fromLatin1(id), QStringLiteral("bad bytes"));
    }
    box_store::Box& box() { return *opener().openBox(QStringLiteral("sync_quarantine"), "map"); }
    // Reads one field straight from the box, bypassing the store; a field that is absent gives an
    // empty string.
    QString stored(const char* id, const char* key)
    {
        const BoxValue entry = box().get(QString::fromLatin1(id));
        const BoxValue* v = entry.toMap().find(BoxValue(QString::fromLatin1(key)));
        return v ? v->toString() : QString();
    }

    std::unique_ptr<SyncQuarantineStore> store;
};

TEST_F(QuarantineTest, ThreeFailuresQuarantineAPlay)
{
    EXPECT_EQ(await(fail("strategy_a")), 1);
    const QString firstAt = stored("strategy_a", "firstAt");
    EXPECT_TRUE(firstAt.endsWith(u'Z'));
    EXPECT_EQ(await(fail("strategy_a")), 2);
    EXPECT_TRUE(store->quarantinedIds().isEmpty());
    EXPECT_EQ(await(fail("strategy_a")), 3);
    // The count stops at three, so a fourth failure still reports 3.
    EXPECT_EQ(await(fail("strategy_a")), 3);
    // Later failures keep the time of the first one.
    EXPECT_EQ(stored("strategy_a", "firstAt"), firstAt);
    EXPECT_EQ(stored("strategy_a", "code"), QStringLiteral("CLOUD_SYNC_DECODE_FAILED"));
    EXPECT_EQ(store->quarantinedIds(), QStringList { QStringLiteral("strategy_a") });
    EXPECT_EQ(store->quarantinedCount(), 1);
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_a")), 3);
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_b")), 0);
    await(store->clearEntry(QStringLiteral("strategy_a")));
    await(store->clearEntry(QStringLiteral("strategy_b")));
    EXPECT_EQ(store->quarantinedCount(), 0);
}

TEST_F(QuarantineTest, OutdatedEntriesAreReleased)
{
    // Both planted entries count as outdated, one for its wire value and one for having none,
    // while the entry written by recordFailure stays. The first release therefore returns 2 and
    // the second 0.
    box().put(QStringLiteral("strategy_old"),
        BoxValue::map(
            BoxMap { { BoxValue("attempts"), BoxValue(3) }, { BoxValue("wire"), BoxValue(16) } }));
    box().put(QStringLiteral("strategy_nowire"),
        BoxValue::map(BoxMap { { BoxValue("attempts"), BoxValue(3) } }));
    await(fail("strategy_new"));
    EXPECT_EQ(await(store->releaseOutdated()), 2);
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_new")), 1);
    EXPECT_EQ(await(store->releaseOutdated()), 0);
}

TEST_F(QuarantineTest, PruneKeepsOnlyFetchedIds)
{
    await(fail("strategy_a"));
    await(fail("strategy_b"));
    await(fail("strategy_c"));
    // The argument lists the ids to keep: of three entries two go. An empty list is not a no-op,
    // it removes the last one.
    EXPECT_EQ(await(store->pruneMissing({ QStringLiteral("strategy_b") })), 2);
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_b")), 1);
    EXPECT_EQ(await(store->pruneMissing({})), 1);
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_b")), 0);
}

TEST_F(QuarantineTest, BeforeInitializeNothingHappensAfterCloseUseFails)
{
    SyncQuarantineStore fresh(std::make_shared<const BoxOpener>(opener()));
    EXPECT_EQ(await(fresh.recordFailure(
                  QStringLiteral("UNSUPPORTED_VERSION"), QStringLiteral("strategy_a"), "m")),
        0);
    EXPECT_TRUE(fresh.quarantinedIds().isEmpty());
    EXPECT_EQ(await(fresh.releaseOutdated()), 0);
    // Read through the initialized store, this shows that the earlier call on the uninitialized
    // one wrote nothing.
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_a")), 0);

    await(fail("strategy_a"));
    await(store->close());
    // A closed store throws, unlike one never initialized, which answers with empty results.
    // Initializing again brings the recorded attempt back, so closing loses no entries.
    EXPECT_THROW(store->attemptCount(QStringLiteral("strategy_a")), box_store::BoxStoreError);
    await(store->initialize());
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_a")), 1);
    // Wiping goes through the opener rather than the instance, yet the open store sees the entry
    // gone and stays usable.
    await(SyncQuarantineStore::wipe(opener()));
    EXPECT_EQ(store->attemptCount(QStringLiteral("strategy_a")), 0);
}

} // namespace
} // namespace velmora
