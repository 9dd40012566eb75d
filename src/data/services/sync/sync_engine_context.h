#pragma once

#include "data/models/sharing/received_share_models.h"
#include "data/models/sharing/share_models.h"
#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_template.h"
#include "data/models/sync_models.h"
#include "data/services/sync/sync_quarantine_store.h"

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
class CloudShareService;
class CryptoService;
class KeyManager;
class OfflineQueueService;
class RemoteOwnedShareRepository;
class RemoteReceivedShareRepository;
class RemoteStrategyGroupRepository;
class RemoteStrategyRepository;
class RemoteTemplateGroupRepository;
class RemoteTemplateRepository;

// The shared state of one sync engine, that is of one signed-in account on this device: the
// services the handlers call, the functions through which they read and write both role
// libraries (unfiltered: every owner stamp), the cursors in the box "sync_metadata", the
// quarantine and the open conflicts. UI thread.
class SyncEngineContext {
public:
    static constexpr const char* metadataBoxName = "sync_metadata";
    static constexpr const char* metadataKey = "timestamps";

    // The local library as the engine reaches it. Every function is asynchronous.
    struct Storage {
        std::function<Task<std::vector<Strategy>>()> getLocalStrategies {};
        std::function<Task<std::optional<Strategy>>(QString)> getLocalStrategy {};
        std::function<Task<void>(Strategy)> saveLocalStrategy {};
        std::function<Task<void>(QString)> deleteLocalStrategy {};
        // Templates in their stored form: plays under "template_" ids.
        std::function<Task<std::vector<Strategy>>()> getLocalTemplates {};
        std::function<Task<std::optional<Strategy>>(QString)> getLocalTemplate {};
        std::function<Task<void>(Strategy)> saveLocalTemplate {};
        std::function<Task<void>(QString)> deleteLocalTemplate {};
        std::function<Task<std::vector<StrategyGroup>>()> getLocalStrategyGroups {};
        std::function<Task<std::optional<StrategyGroup>>(QString)> getLocalStrategyGroup {};
        std::function<Task<void>(StrategyGroup)> saveLocalStrategyGroup {};
        std::function<Task<void>(QString)> deleteLocalStrategyGroup {};
        std::function<Task<std::vector<TemplateGroup>>()> getLocalTemplateGroups {};
        std::function<Task<std::optional<TemplateGroup>>(QString)> getLocalTemplateGroup {};
        std::function<Task<void>(TemplateGroup)> saveLocalTemplateGroup {};
        std::function<Task<void>(QString)> deleteLocalTemplateGroup {};
        // Share records, read from both libraries (the first record of an id wins).
        std::function<Task<std::vector<OwnedShare>>()> getLocalOwnedShares {};
        std::function<Task<void>(OwnedShare)> saveLocalOwnedShare {};
        std::function<Task<void>(QString)> deleteLocalOwnedShare {};
        std::function<Task<std::vector<ReceivedShare>>()> getLocalReceivedShares {};
        std::function<Task<void>(ReceivedShare)> saveLocalReceivedShare {};
        // Also moves the share's cached play to the trash.
        std::function<Task<void>(QString)> deleteLocalReceivedShare {};
        // After a play reached the cloud: refresh its share link; failures are ignored.
        std::function<Task<void>(Strategy)> onStrategyUploaded {};
    };

    struct Services {
        std::shared_ptr<const BoxOpener> opener {};
        std::shared_ptr<KeyManager> keyManager {};
        std::shared_ptr<RemoteStrategyRepository> strategies {};
        std::shared_ptr<RemoteTemplateRepository> templates {};
        std::shared_ptr<RemoteTemplateGroupRepository> templateGroups {};
        std::shared_ptr<RemoteStrategyGroupRepository> strategyGroups {};
        std::shared_ptr<OfflineQueueService> offlineQueue {};
        std::shared_ptr<RemoteReceivedShareRepository> receivedShares {};
        std::shared_ptr<RemoteOwnedShareRepository> ownedShares {};
        // The share service now: none until the sharing services install theirs, and a
        // received share's missing play cannot be rebuilt meanwhile.
        std::function<std::shared_ptr<CloudShareService>()> cloudShares {};
        // The signed-in account's id, none without a session.
        std::function<std::optional<QString>()> currentUserId {};
        // This device's id.
        std::function<Task<QString>()> deviceId {};
        // The backend client's online flag.
        std::function<bool()> isOnline {};
    };

    SyncEngineContext(Services services, Storage storage);
    SyncEngineContext(const SyncEngineContext&) = delete;
    SyncEngineContext& operator=(const SyncEngineContext&) = delete;
    ~SyncEngineContext();

    const Services& services() const { return m_services; }
    const Storage& storage() const { return m_storage; }
    SyncQuarantineStore& quarantine() { return m_quarantine; }

    std::optional<QString> currentUserId() const;
    bool isDekAvailable() const;
    // The key manager's crypto service; none without a key manager.
    std::shared_ptr<CryptoService> cryptoService() const;
    Task<QString> getDeviceId() const;

    // ---- cursors ----

    // Registers the sync adapters, opens the cursor box, migrates its schema, opens the
    // quarantine. Once, when the engine is built.
    Task<void> initializeSyncMetadata();
    // The stored record, or the default one (no cursors, no account, schema 1).
    SyncMetadata getSyncMetadata() const;
    // Does nothing before the box is open.
    void updateSyncMetadata(const SyncMetadata& metadata);
    std::optional<DateTime> getLastStrategySync() const;
    std::optional<DateTime> getLastTemplateSync() const;
    std::optional<DateTime> getLastStrategyGroupSync() const;
    std::optional<DateTime> getLastTemplateGroupSync() const;
    void setLastStrategySync(std::optional<DateTime> time);
    void setLastTemplateSync(std::optional<DateTime> time);
    void setLastStrategyGroupSync(std::optional<DateTime> time);
    void setLastTemplateGroupSync(std::optional<DateTime> time);
    void setLastReceivedShareSync(std::optional<DateTime> time);
    void setLastOwnedShareSync(std::optional<DateTime> time);
    void setStoredUserId(std::optional<QString> userId);
    // Drops every cursor, keeping the account: the next passes read everything.
    void resetSyncCursors();

    // ---- account changes ----

    // Another account than the cursors' one is signed in: the records the previous account saved
    // without a stamp are stamped with its id, and cursors and quarantine are wiped.
    Task<void> settleAccountChange(QString signedInUserId);
    Task<void> rehomeUnstamped(QString previousUserId);
    // Empties the cursor box and the quarantine without a context.
    static Task<void> wipeMetadata(const BoxOpener& opener);
    Task<void> closeMetadataBox();

    // ---- run state ----

    int64_t foreignCount = 0;
    std::function<void(const SyncItemEvent&)> onItemEvent {};
    std::vector<SyncConflict> activeConflicts {};
    EventStream<std::vector<SyncConflict>>& conflictsController() { return m_conflicts; }
    // Drops the open conflict of its play and adds this one at the end; publishes the list.
    void recordConflict(SyncConflict conflict);
    // Publishes the list when a conflict of the play was open.
    void removeConflict(const QString& strategyId);
    // A copy of the whole open list on the conflict stream, unless that is closed.
    void publishConflicts();
    // Nothing is published afterwards.
    void closeConflicts() { m_conflictsClosed = true; }

private:
    void changeMetadata(const std::function<void(SyncMetadata&)>& change);

    Services m_services;
    Storage m_storage;
    SyncQuarantineStore m_quarantine;
    std::shared_ptr<box_store::Box> m_metadataBox {};
    EventStream<std::vector<SyncConflict>> m_conflicts;
    bool m_conflictsClosed = false;
};

} // namespace velmora
