/*
 * Checks the offline queue at two levels: the pure merge rule of coalesceOperations(), and the
 * service that applies it on top of stored boxes. The fixture opens a real queue on test storage
 * and records the counts it publishes, and start() can be called again to imitate a new launch
 * over the same data. The tests cover merging, ordering, retries, completion by key, count events,
 * use before initialization and the repair of old entries.
 */
#include "data/services/sync/offline_queue_service.h"

#include "data/models/box/sync_type_adapters.h"

#include "../../repositories/storage_test_support.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::at;
using testing::await;
using Op = SyncOperationType;

// The key is the entity id, an underscore and the version, so "strategy_a" at version 2 gets
// "strategy_a_2". Two operations of one entity therefore have different keys unless their versions
// are equal.
SyncOperation operation(const char* entityId, Op type, int64_t version, const char* queuedAt,
    SyncEntityType kind = SyncEntityType::strategy)
{
    SyncOperation op;
    op.entityId = QString::fromLatin1(entityId);
    op.id = op.entityId + QStringLiteral("_") + QString::number(version);
    op.type = type;
    op.version = version;
    op.queuedAt = at(queuedAt);
    op.entityType = kind;
    return op;
}

class OfflineQueueTest : public testing::StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        start();
    }
    void TearDown() override
    {
        // The listener goes before the queue it listens to, and both go before the base fixture
        // takes the storage down.
        m_counts.reset();
        queue.reset();
        StorageTest::TearDown();
    }
    // Listens before initialize(), so a count published while opening is recorded as well. Tests
    // that call it again release the old queue first.
    void start()
    {
        queue = std::make_unique<OfflineQueueService>(std::make_shared<const BoxOpener>(opener()));
        m_counts
            = queue->pendingCountStream().listen([this](const int64_t& n) { counts.push_back(n); });
        await(queue->initialize());
    }

    std::unique_ptr<OfflineQueueService> queue;
    std::vector<int64_t> counts;

private:
    Subscription m_counts;
};

TEST_F(OfflineQueueTest, EveryPairOfOperationsMergesAsTheTableSays)
{
    // queued × new: the stored type and whether the new operation replaced the queued one
    // (N: its retry count restarts) or the queued one absorbed it (Q: count and error kept).
    constexpr Op c = Op::create, u = Op::update, d = Op::remove, r = Op::restore,
                 p = Op::permanentDelete;
    // The type expected after the merge, and which of the two operations the retry state comes
    // from.
    struct Cell {
        Op type;
        char kind;
    };
    const Op order[] = { c, u, d, r, p };
    // The row is the queued operation and the column the new one. A queued create followed by an
    // update stays a create and keeps its retry count, while a queued delete followed by a create
    // becomes an update with a fresh count. A create followed by a delete is kept as a delete; the
    // pair does not cancel out.
    const Cell table[5][5] = {
        /* create */ { { c, 'N' }, { c, 'Q' }, { d, 'N' }, { c, 'Q' }, { p, 'N' } },
        /* update */ { { c, 'N' }, { u, 'N' }, { d, 'N' }, { u, 'Q' }, { p, 'N' } },
        /* delete */ { { u, 'N' }, { u, 'N' }, { d, 'N' }, { u, 'N' }, { p, 'N' } },
        /* restore */ { { c, 'N' }, { u, 'N' }, { d, 'N' }, { r, 'N' }, { p, 'N' } },
        /* permanentDelete */ { { c, 'N' }, { u, 'N' }, { d, 'N' }, { r, 'N' }, { p, 'N' } },
    };
    for (int q = 0; q < 5; ++q) {
        for (int n = 0; n < 5; ++n) {
            SyncOperation queued = operation("strategy_a", order[q], 1, "2024-01-01T00:00:00Z");
            // A count and an error that only the queued side has, so the merged entry reveals
            // which side its retry state came from.
            queued.retryCount = 2;
            queued.lastError = QStringLiteral("old");
            SyncOperation next = operation("strategy_a", order[n], 5, "2024-01-01T00:01:00Z");
            // A key unlike the queued one, so the check below proves that the merged entry keeps
            // the first key.
            next.id = QStringLiteral("strategy_a_999");
            const SyncOperation merged = coalesceOperations(queued, next);
            // Names the failing cell by its indexes: "0,2" is a queued create met by a delete.
            const auto where = ::testing::Message() << q << "," << n;
            EXPECT_EQ(merged.type, table[q][n].type) << where;
            EXPECT_EQ(merged.id, queued.id) << where;
            EXPECT_EQ(merged.version, 5) << where;
            EXPECT_EQ(merged.queuedAt, next.queuedAt) << where;
            // The queued side's count of 2 survives only in the cells marked Q; in the others it
            // starts again at 0, and the error is gone with it.
            EXPECT_EQ(merged.retryCount, table[q][n].kind == 'Q' ? 2 : 0) << where;
            EXPECT_EQ(merged.lastError.has_value(), table[q][n].kind == 'Q') << where;
        }
    }
}

TEST_F(OfflineQueueTest, OneEntryPerEntityUnderTheFirstKey)
{
    struct Case {
        const char* name;
        std::vector<SyncOperation> ops;
        Op type;
        int64_t version;
    };
    const std::vector<Case> cases = {
        { "update then delete",
            { operation("strategy_a", Op::update, 2, "2024-01-01T00:00:00Z"),
                operation("strategy_a", Op::remove, 3, "2024-01-01T00:00:01Z") },
            Op::remove, 3 },
        { "create then two updates",
            { operation("strategy_a", Op::create, 1, "2024-01-01T00:00:00Z"),
                operation("strategy_a", Op::update, 2, "2024-01-01T00:00:01Z"),
                operation("strategy_a", Op::update, 3, "2024-01-01T00:00:02Z") },
            Op::create, 3 },
        { "delete then restore",
            { operation("strategy_a", Op::remove, 4, "2024-01-01T00:00:00Z"),
                operation("strategy_a", Op::restore, 5, "2024-01-01T00:00:01Z") },
            Op::update, 5 },
    };
    for (const Case& c : cases) {
        // The cases share one queue, so leftovers would merge with the next case's operations on
        // the same entity.
        await(queue->clear());
        for (const auto& op : c.ops)
            await(queue->enqueue(op));
        const auto pending = queue->getPending();
        ASSERT_EQ(pending.size(), 1u) << c.name;
        EXPECT_EQ(pending[0].type, c.type) << c.name;
        EXPECT_EQ(pending[0].version, c.version) << c.name;
        // The key comes from the first operation, but version and queue time come from the last:
        // update 2 then delete 3 is stored under "strategy_a_2" with version 3.
        EXPECT_EQ(pending[0].id, c.ops.front().id) << c.name;
        EXPECT_EQ(pending[0].retryCount, 0) << c.name;
        EXPECT_EQ(pending[0].queuedAt, c.ops.back().queuedAt) << c.name;
    }
}

TEST_F(OfflineQueueTest, OverlappingEnqueuesOfOneEntityStillMerge)
{
    // Both calls are started before either is awaited. Their keys differ, so if the second did not
    // see the first one's entry, two entries would remain.
    auto first = queue->enqueue(operation("strategy_a", Op::update, 1, "2024-01-01T00:00:00Z"));
    auto second = queue->enqueue(operation("strategy_a", Op::remove, 2, "2024-01-01T00:00:01Z"));
    await(first);
    await(second);
    ASSERT_EQ(queue->pendingCount(), 1);
    EXPECT_EQ(queue->getPending()[0].type, Op::remove);
}

TEST_F(OfflineQueueTest, KindsWithTheSameIdStayApart)
{
    auto templ
        = operation("x", Op::update, 1, "2024-01-01T00:00:00Z", SyncEntityType::templateItem);
    auto folder
        = operation("x", Op::update, 1, "2024-01-01T00:00:01Z", SyncEntityType::templateGroup);
    // With equal id and version the helper gives both operations the key "x_1". A key of its own
    // makes sure the two are told apart by kind and do not meet on the key.
    folder.id = QStringLiteral("x_2");
    await(queue->enqueue(templ));
    await(queue->enqueue(folder));
    EXPECT_EQ(queue->pendingCount(), 2);
}

TEST_F(OfflineQueueTest, PendingIsOldestFirstAndSurvivesARestart)
{
    // Queued at seconds 5, 1 and 3, so the order of insertion differs from the expected order by
    // time: strategy_a, templategroup_c, strategy_b.
    await(queue->enqueue(operation("strategy_b", Op::update, 1, "2024-01-01T00:00:05Z")));
    await(queue->enqueue(operation("strategy_a", Op::create, 1, "2024-01-01T00:00:01Z")));
    await(queue->enqueue(operation(
        "templategroup_c", Op::remove, 1, "2024-01-01T00:00:03Z", SyncEntityType::templateGroup)));
    // The first service is gone before the restart, so the second can only get the entries from
    // storage.
    queue.reset();
    restart();
    start();
    QStringList ids;
    for (const auto& op : queue->getPending())
        ids << op.entityId;
    EXPECT_EQ(ids,
        QStringList({ QStringLiteral("strategy_a"), QStringLiteral("templategroup_c"),
            QStringLiteral("strategy_b") }));
}

TEST_F(OfflineQueueTest, PermanentRefusalsDropAtTheThirdTransientOnesNever)
{
    const auto op = operation("strategy_a", Op::update, 1, "2024-01-01T00:00:00Z");
    await(queue->enqueue(op));
    // Passing false marks the failure as transient: the error text is stored but the count stays
    // 0, even after more rounds than the three that end a permanent refusal.
    for (int i = 0; i < 5; ++i) {
        const auto kept = await(queue->incrementRetry(op.id, QStringLiteral("timed out"), false));
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->retryCount, 0);
        EXPECT_EQ(kept->lastError, QStringLiteral("timed out"));
    }
    const auto once = await(queue->incrementRetry(op.id, QStringLiteral("e1")));
    ASSERT_TRUE(once);
    EXPECT_EQ(once->retryCount, 1);
    EXPECT_EQ(await(queue->incrementRetry(op.id, QStringLiteral("e2")))->retryCount, 2);
    // An empty result means the limit is reached. Nothing is written at that point, which is why
    // the stored error below is still "e2".
    EXPECT_FALSE(await(queue->incrementRetry(op.id, QStringLiteral("e3"))));
    // The third refusal leaves the entry for the caller to remove.
    ASSERT_EQ(queue->pendingCount(), 1);
    EXPECT_EQ(queue->getPending()[0].lastError, QStringLiteral("e2"));
    // An unknown key gives the same empty result as a reached limit, so a caller cannot tell the
    // two apart by it.
    EXPECT_FALSE(await(queue->incrementRetry(QStringLiteral("gone"), QStringLiteral("e"))));
}

TEST_F(OfflineQueueTest, MarkCompletedFallsBackToTheEntityOfAStaleKey)
{
    await(queue->enqueue(operation("strategy_a", Op::update, 1, "2024-01-01T00:00:00Z")));
    await(queue->enqueue(operation(
        "strategygroup_f", Op::update, 1, "2024-01-01T00:00:00Z", SyncEntityType::strategyGroup)));
    struct Case {
        const char* key;
        int64_t left;
    };
    // None of these keys is stored, as the entries are "strategy_a_1" and "strategygroup_f_1". The
    // first three name no queued entity and remove nothing; "strategy_a_424242" leads to
    // strategy_a and the last key to strategygroup_f. The entries go down across the cases, so
    // their order matters.
    for (const Case& c :
        { Case { "nounderscore", 2 }, Case { "_123", 2 }, Case { "other_a_123", 2 },
            Case { "strategy_a_424242", 1 }, Case { "strategygroup_f_7", 0 } }) {
        await(queue->markCompleted(QString::fromLatin1(c.key)));
        EXPECT_EQ(queue->pendingCount(), c.left) << c.key;
    }
}

TEST_F(OfflineQueueTest, CountIsPublishedOnEveryChange)
{
    // Drops whatever was published while the fixture opened the queue.
    counts.clear();
    const auto op = operation("strategy_a", Op::update, 1, "2024-01-01T00:00:00Z");
    await(queue->enqueue(op));
    await(queue->enqueue(operation("strategy_b", Op::update, 1, "2024-01-01T00:00:00Z")));
    await(queue->markCompleted(op.id));
    await(queue->markCompleted(QStringLiteral("missing")));
    await(queue->removeForEntity(QStringLiteral("strategy_x"), SyncEntityType::strategy));
    await(queue->removeForEntity(QStringLiteral("strategy_b"), SyncEntityType::strategy));
    await(queue->enqueue(op));
    await(queue->clear());
    // Eight calls give six counts: completing a missing key and removing an entity that is not
    // queued change nothing and publish nothing.
    EXPECT_EQ(counts, (std::vector<int64_t> { 1, 2, 1, 0, 1, 0 }));
    await(queue->dispose());
    // The count can still be asked for after dispose() and does not throw.
    EXPECT_EQ(queue->pendingCount(), 0);
}

TEST_F(OfflineQueueTest, UseBeforeInitializeFails)
{
    OfflineQueueService fresh(std::make_shared<const BoxOpener>(opener()));
    // The count and the state flag can be read before initialize(), while reading, enqueuing and
    // clearing throw.
    EXPECT_EQ(fresh.pendingCount(), 0);
    EXPECT_FALSE(fresh.isInitialized());
    // Caught by hand because the message is checked too; the added failure covers the case that
    // nothing is thrown.
    try {
        fresh.getPending();
        ADD_FAILURE() << "no error";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("OfflineQueueService not initialized. Call initialize() first."));
    }
    EXPECT_THROW(
        await(fresh.enqueue(operation("strategy_a", Op::update, 1, "2024-01-01"))), StateError);
    EXPECT_THROW(await(fresh.clear()), StateError);
}

TEST_F(OfflineQueueTest, OldEntriesWithoutEntityIdAreRepairedOnOpening)
{
    auto old = operation("", Op::update, 1, "2024-01-01T00:00:00Z", SyncEntityType::templateItem);
    old.id = QStringLiteral("legacy");
    queue.reset();
    // Written straight into the box, past enqueue(), so the entry is stored with its empty entity
    // id just as it is.
    opener()
        .openBox(QString::fromLatin1(OfflineQueueService::boxName))
        ->put(QStringLiteral("legacy"), box_store::BoxValue::object(old));
    restart();
    start();
    const auto pending = queue->getPending();
    ASSERT_EQ(pending.size(), 1u);
    // Only the prefix of the made-up entity id is fixed. The kind turns from templateItem into
    // strategy, while the key stays, so the entry can still be completed by it.
    EXPECT_TRUE(pending[0].entityId.startsWith(QStringLiteral("unknown_")));
    EXPECT_EQ(pending[0].entityType, SyncEntityType::strategy);
    EXPECT_EQ(pending[0].id, QStringLiteral("legacy"));
}

} // namespace
} // namespace velmora
