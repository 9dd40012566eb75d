/*
 * Keeps unsynced changes in a persistent box and folds each new change into the one already
 * waiting for the same entity. An enqueue looks for that entry by entity id and type, merges
 * through coalesceOperations and writes the result back under the old key, so the key survives
 * merges. initialize must open the box first; calls that go through box() throw until then.
 */
#include "data/services/sync/offline_queue_service.h"

#include "data/models/box/sync_type_adapters.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/platform_errors.h"

#include <algorithm>

namespace velmora {

namespace {

using Op = SyncOperationType;

// The underscore is part of each test, so "strategygroup_7" does not pass the "strategy_" test. An
// id with another prefix gives none, and markCompleted then removes nothing.
std::optional<SyncEntityType> entityTypeOfId(const QString& id)
{
    // Longest prefixes first: "strategygroup_" also starts with "strategy".
    if (id.startsWith(QLatin1String("templategroup_")))
        return SyncEntityType::templateGroup;
    if (id.startsWith(QLatin1String("strategygroup_")))
        return SyncEntityType::strategyGroup;
    if (id.startsWith(QLatin1String("strategy_")))
        return SyncEntityType::strategy;
    if (id.startsWith(QLatin1String("template_")))
        return SyncEntityType::templateItem;
    return std::nullopt;
}

// Null when the entry holds something other than a SyncOperation; the scans below skip such
// entries.
const SyncOperation* operationOf(const box_store::BoxValue& value)
{
    return value.objectAs<SyncOperation>();
}

} // namespace

SyncOperation coalesceOperations(const SyncOperation& queued, const SyncOperation& next)
{
    // Takes everything from the new operation, retry count included, except the id, which stays
    // that of the queued one.
    const auto replaced = [&](Op type) {
        SyncOperation out = next;
        out.id = queued.id;
        out.type = type;
        return out;
    };
    // Keeps the queued type, retry count and last error and moves only version and time: a queued
    // create at version 1 followed by an update at version 2 stays a create, now at version 2.
    const auto refreshed = [&] {
        SyncOperation out = queued;
        out.version = next.version;
        out.queuedAt = next.queuedAt;
        return out;
    };
    switch (next.type) {
    case Op::create:
        // A create after a queued delete brings the row back: an update of the trashed row.
        return replaced(queued.type == Op::remove ? Op::update : Op::create);
    case Op::update:
        if (queued.type == Op::create)
            return refreshed();
        return replaced(Op::update);
    // A remove replaces even a queued create; the two do not cancel out.
    case Op::remove:
        return replaced(Op::remove);
    case Op::restore:
        if (queued.type == Op::create || queued.type == Op::update)
            return refreshed();
        // Over a queued remove a restore becomes an update; over a queued permanent delete it
        // stays a restore.
        return replaced(queued.type == Op::remove ? Op::update : Op::restore);
    case Op::permanentDelete:
        return replaced(Op::permanentDelete);
    }
    return replaced(next.type);
}

OfflineQueueService::OfflineQueueService(std::shared_ptr<const BoxOpener> opener)
    : m_opener([opener = std::move(opener)] { return opener; })
{
}

OfflineQueueService::OfflineQueueService(OpenerSource opener)
    : m_opener(std::move(opener))
{
}

OfflineQueueService::~OfflineQueueService() = default;

Task<void> OfflineQueueService::initialize()
{
    if (isInitialized())
        co_return;
    const std::shared_ptr<const BoxOpener> opener = m_opener ? m_opener() : nullptr;
    if (!opener)
        throw StateError(QStringLiteral("OfflineQueueService has no box opener."));
    SyncTypeAdapters::registerAdapters(opener->engine());
    m_box = opener->openBox(QString::fromLatin1(boxName));
    migrateQueueFormat();
    publishCount();
}

bool OfflineQueueService::isInitialized() const
{
    return m_box && m_box->isOpen();
}

box_store::Box& OfflineQueueService::box() const
{
    if (!m_box)
        throw StateError(
            QStringLiteral("OfflineQueueService not initialized. Call initialize() first."));
    return *m_box;
}

void OfflineQueueService::publishCount()
{
    // After dispose nothing more is added to the stream.
    if (!m_countClosed)
        m_countStream.add(m_box ? m_box->length() : 0);
}

// Gives entries with an empty entity id a made-up one, such as "unknown_1700000000000", and the
// type strategy; their keys stay the same.
void OfflineQueueService::migrateQueueFormat()
{
    for (const auto& [key, value] : m_box->toMap()) {
        const SyncOperation* op = operationOf(value);
        if (!op || !op->entityId.isEmpty())
            continue;
        try {
            SyncOperation fixed = *op;
            fixed.entityId = QStringLiteral("unknown_")
                + QString::number(DateTime::now().millisecondsSinceEpoch());
            fixed.entityType = SyncEntityType::strategy;
            m_box->put(key, box_store::BoxValue::object(fixed));
        } catch (...) {
            // One unreadable old entry must not keep the queue from opening.
        }
    }
}

// Scans the box entry by entry; the first match is enough because enqueue keeps one entry per
// entity.
std::optional<QString> OfflineQueueService::findKeyForEntity(
    const QString& entityId, SyncEntityType type) const
{
    for (const auto& [key, value] : box().toMap()) {
        const SyncOperation* op = operationOf(value);
        if (op && op->entityId == entityId && op->entityType == type && key.isString())
            return key.toString();
    }
    return std::nullopt;
}

Task<void> OfflineQueueService::enqueue(SyncOperation operation)
{
    // Called for its check alone: throws before waiting on the lock if the queue is not
    // initialized.
    box();
    // The lookup and the write must not interleave with another enqueue of the same entity,
    // or the queue would hold two entries for it.
    const AsyncMutex::Guard guard = co_await m_enqueueLock.lock();
    if (const auto key = findKeyForEntity(operation.entityId, operation.entityType)) {
        // The key came from an entry that holds an operation, and nothing suspends in between, so
        // the pointer is not null.
        const SyncOperation queued = *operationOf(box().get(*key));
        SyncOperation merged = coalesceOperations(queued, operation);
        merged.id = *key;
        box().put(*key, box_store::BoxValue::object(merged));
    } else {
        box().put(operation.id, box_store::BoxValue::object(operation));
    }
    publishCount();
}

std::vector<SyncOperation> OfflineQueueService::getPending() const
{
    std::vector<SyncOperation> pending;
    for (const auto& value : box().values())
        if (const SyncOperation* op = operationOf(value))
            pending.push_back(*op);
    // Operations with equal times keep the order in which the box gave them.
    std::stable_sort(pending.begin(), pending.end(),
        [](const auto& a, const auto& b) { return a.queuedAt.isBefore(b.queuedAt); });
    return pending;
}

Task<void> OfflineQueueService::markCompleted(QString key)
{
    if (box().containsKey(key)) {
        box().deleteKey(key);
        publishCount();
        co_return;
    }
    // "strategy_42_1700" is cut at its last underscore to "strategy_42", whose prefix gives the
    // type strategy. A key with no underscore, or only a leading one, names no entity and is
    // ignored.
    const qsizetype cut = key.lastIndexOf(u'_');
    if (cut <= 0)
        co_return;
    const QString entityId = key.left(cut);
    const auto type = entityTypeOfId(entityId);
    if (!type)
        co_return;
    if (const auto found = findKeyForEntity(entityId, *type)) {
        box().deleteKey(*found);
        publishCount();
    }
}

Task<std::optional<SyncOperation>> OfflineQueueService::incrementRetry(
    QString key, QString error, bool permanent)
{
    const SyncOperation* stored = operationOf(box().get(key));
    if (!stored)
        co_return std::nullopt;
    SyncOperation copy = *stored;
    copy.lastError = error;
    if (permanent) {
        // With a limit of 3, counts of 0 and 1 are stored as 1 and 2; a stored 2 gives 3 and
        // returns none. The entry then stays in the box unchanged, without the new error text,
        // until the caller removes it.
        const int64_t count = stored->retryCount + 1;
        if (count >= maxAttempts)
            co_return std::nullopt;
        copy.retryCount = count;
    }
    box().put(key, box_store::BoxValue::object(copy));
    co_return copy;
}

Task<void> OfflineQueueService::removeForEntity(QString entityId, SyncEntityType type)
{
    std::vector<box_store::BoxKey> keys;
    for (const auto& [key, value] : box().toMap()) {
        const SyncOperation* op = operationOf(value);
        if (op && op->entityId == entityId && op->entityType == type)
            keys.push_back(key);
    }
    for (const auto& key : keys)
        box().deleteKey(key);
    if (!keys.empty())
        publishCount();
    co_return;
}

int64_t OfflineQueueService::pendingCount() const
{
    return isInitialized() ? m_box->length() : 0;
}

bool OfflineQueueService::hasPending() const
{
    // Throws before initialize, where pendingCount gives 0.
    return box().length() > 0;
}

Task<void> OfflineQueueService::clear()
{
    box().clear();
    publishCount();
    co_return;
}

Task<void> OfflineQueueService::dispose()
{
    if (m_box && m_box->isOpen())
        m_box->close();
    m_box.reset();
    m_countClosed = true;
    co_return;
}

} // namespace velmora
