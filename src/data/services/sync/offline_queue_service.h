#pragma once

#include "data/models/sync_models.h"

#include "core/async/async_mutex.h"
#include "core/async/event_stream.h"
#include "core/async/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// The persistent list of local changes still to reach the cloud, in the box
// "offline_sync_queue": at most one operation per entity (id and kind), a later change merged
// into the queued one. Entries survive restarts. UI thread.
class OfflineQueueService {
public:
    static constexpr const char* boxName = "offline_sync_queue";
    // An operation is dropped at this many permanent refusals.
    static constexpr int64_t maxAttempts = 3;

    // The opener of the boxes, asked for at initialize (the application's boxes open after the
    // queue is made); none means the queue cannot be initialised.
    using OpenerSource = std::function<std::shared_ptr<const BoxOpener>()>;

    // Without an opener the queue can never be initialised.
    explicit OfflineQueueService(std::shared_ptr<const BoxOpener> opener = {});
    explicit OfflineQueueService(OpenerSource opener);
    OfflineQueueService(const OfflineQueueService&) = delete;
    OfflineQueueService& operator=(const OfflineQueueService&) = delete;
    virtual ~OfflineQueueService();

    // Opens and migrates the box and publishes the count; does nothing when already open.
    Task<void> initialize();
    bool isInitialized() const;

    // Adds the operation, or merges it into the entity's queued one; publishes the count.
    Task<void> enqueue(SyncOperation operation);
    // Every queued operation, earliest `queuedAt` first.
    std::vector<SyncOperation> getPending() const;
    // Removes the operation under `key`; a key no longer stored names its entity by the text
    // before its last "_", whose queued entry is removed instead.
    Task<void> markCompleted(QString key);
    // Records a failed attempt. A permanent refusal counts: the copy with the new count, or none
    // at the last attempt (the caller then removes it). A transient failure (transport, time-out,
    // offline) records its text and keeps the count, so an operation is never dropped for a
    // network that was merely down. None when the key is not stored.
    Task<std::optional<SyncOperation>> incrementRetry(
        QString key, QString error, bool permanent = true);
    // Drops every queued operation of one entity.
    virtual Task<void> removeForEntity(QString entityId, SyncEntityType type);
    // 0 before initialize.
    int64_t pendingCount() const;
    bool hasPending() const;
    // The number of queued operations after each change; no initial value for a late listener.
    EventStream<int64_t>& pendingCountStream() { return m_countStream; }
    Task<void> clear();
    // Closes the box and closes the count stream.
    Task<void> dispose();

private:
    box_store::Box& box() const;
    void publishCount();
    std::optional<QString> findKeyForEntity(const QString& entityId, SyncEntityType type) const;
    void migrateQueueFormat();

    OpenerSource m_opener;
    std::shared_ptr<box_store::Box> m_box;
    EventStream<int64_t> m_countStream;
    bool m_countClosed = false;
    AsyncMutex m_enqueueLock;
};

// The merge of a new operation into the entity's queued one.
SyncOperation coalesceOperations(const SyncOperation& queued, const SyncOperation& next);

} // namespace velmora
