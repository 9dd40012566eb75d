#pragma once

#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/sync_models.h"
#include "data/models/sync_remote_models.h"

#include "core/async/task.h"

#include <QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class SyncEncodingHelper;
class SyncEngineContext;
class SyncShareHandler;
class SyncTemplateHandler;
template<typename Group, typename Metadata> class GroupSyncPhase;
struct RemoteStrategyGroupMetadata;

// The result of a unified sync run, by phase: "receivedShares", "ownedShares", "templates",
// "strategies".
using SyncPhaseResults = std::map<QString, SyncResult>;
using SyncStatusPublisher = std::function<void(const SyncStatus&)>;

// The engine's handler of plays and play folders over the shared context: the transfer of one
// play (sealed upload with its version check, download and opening, the queued play
// operations), the play pass, the play-folder phase and its transfers, the repair of orphaned
// folders of both kinds, the manual sync's preparation and the clearing of conflicts. UI
// thread.
class SyncStrategyHandler {
public:
    // Without an encoding helper no play can be transferred.
    explicit SyncStrategyHandler(
        SyncEngineContext& context, std::shared_ptr<SyncEncodingHelper> encoding = {});
    SyncStrategyHandler(const SyncStrategyHandler&) = delete;
    SyncStrategyHandler& operator=(const SyncStrategyHandler&) = delete;
    virtual ~SyncStrategyHandler();

    // A queued play operation: create and update upload the local play (an update only when
    // no newer local version exists), delete and restore reach the row, a permanent delete is
    // done even when its call fails.
    virtual Task<void> processStrategySyncOperation(SyncOperation operation);
    // A queued play-folder operation: create and update upload the local folder (an update only
    // when no newer local version exists), delete and restore reach the row, a permanent delete
    // is done even when its call fails.
    virtual Task<void> processStrategyGroupSyncOperation(SyncOperation operation);
    // Moves every folder of either kind whose parent no longer exists here to the root, one
    // version up, and queues its update. Never fails: a failure ends the repair where it is.
    virtual Task<void> repairOrphanedGroups();
    // The play folders' phase before the plays; the number of folders that failed. Its foreign
    // folders add to the context's count.
    virtual Task<int64_t> syncStrategyGroups();
    // The play pass: every visible own play against the cloud rows changed since the play
    // cursor, each uploaded, downloaded, trashed, stamped or recorded as a conflict; the final
    // status through `publish`; the cursor moved only after a pass without failed items.
    virtual Task<SyncResult> performStartupSync(SyncStatusPublisher publish);
    // Uploads the play now, or queues its creation while offline.
    virtual Task<void> uploadStrategy(Strategy strategy);
    // The cloud play, opened; stored over the local one when `store`. "Cannot download:
    // offline" while offline.
    virtual Task<std::optional<Strategy>> downloadStrategy(QString strategyId, bool store);

    // Seals and writes the play under a version check and stamps the local copy with what the
    // cloud holds. A play whose id is not a valid play id moves to its migrated id first; a
    // folder that does not exist here is dropped from the play; an id another account holds is
    // exchanged for a fresh one and the play sent once more. `listedAbsent`: the pass's listing
    // shows no cloud row of this id, so the write inserts without reading the row first.
    Task<void> uploadStrategyInternal(Strategy strategy, bool listedAbsent = false);
    // None when the cloud has no such row; the added item event goes out either way.
    Task<std::optional<Strategy>> downloadStrategyInternal(QString strategyId, bool persist = true);
    // Plays a restore brought back under their backup id, met with the cloud's row of that id
    // for the first time: the same version is one play (stamped as synced); a row that moved on
    // or was deleted leaves the restored play under a fresh id of its own. `visible` follows.
    Task<void> settleRestoredPlays(std::vector<Strategy>& visible,
        const std::vector<RemoteStrategyMetadata>& remote, const QString& userId);

    // Resets every cursor, lets the next play pass retry quarantined downloads, repairs
    // orphaned folders, runs `cycle` and merges its play and template results.
    Task<SyncResult> performManualSync(std::function<Task<SyncPhaseResults>()> cycle);
    // Drops the play's open conflicts and publishes the list; the last one gone while `current`
    // is the conflict state publishes a synced status.
    void clearConflict(
        const QString& strategyId, const SyncStatus& current, const SyncStatusPublisher& publish);

    // Set by a manual sync; the next play pass reads and clears it.
    bool takeQuarantineBypass();

    // Starts sealing a play the pass uploads next, so that its sealing runs while the current
    // write waits for the backend; only a play that needs no preparation (a valid id, no
    // folder) is sealed ahead. An upload of exactly this play takes the result; one of the same
    // id with other content drops it. The last two seals made ahead are kept, so the pass can
    // start the next one before the current upload takes its own. Writes keep their order.
    void sealAhead(const Strategy& play);

    // Seals and writes the folder under a version check (an invalid id moves to its migrated id
    // first) and stamps the local copy with the cloud's checksum, this device and the user.
    Task<void> uploadStrategyGroup(StrategyGroup group);
    // The cloud folder by local or cloud id, opened and stored; nothing when there is no row.
    Task<void> downloadStrategyGroup(QString groupId);

protected:
    SyncEngineContext& context() const { return m_context; }

private:
    struct Sealed {
        EncryptedRowFields fields {};
        std::exception_ptr error {};
    };
    struct SealAhead {
        Strategy play;
        Task<Sealed> sealed;
    };

    // The play as it will be sent: under a valid id, filed only in a folder that exists here.
    Task<Strategy> prepareUpload(Strategy strategy);
    Task<void> writeUpload(Strategy strategy, bool listedAbsent);
    // The sealed payload of `strategy`: the one sealed ahead for this very play, else sealed now.
    Task<EncryptedRowFields> sealedPayload(Strategy strategy);
    // Holds the helper itself: a seal made ahead may outlive the handler.
    static Task<Sealed> seal(std::shared_ptr<SyncEncodingHelper> encoding, Strategy strategy);

    GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>& groupPhase();

    SyncEngineContext& m_context;
    std::shared_ptr<SyncEncodingHelper> m_encoding;
    std::unique_ptr<GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>> m_groupPhase;
    std::vector<SealAhead> m_sealsAhead;
    bool m_quarantineBypass = false;
};

// Merges a manual run's play and template results: the first unsuccessful one as it is, else
// the sums of their counts and the longer duration.
SyncResult mergeManualResults(const SyncPhaseResults& results);

} // namespace velmora
