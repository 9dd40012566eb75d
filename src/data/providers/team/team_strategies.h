#pragma once

#include "data/models/team/team_models.h"
#include "data/models/team/team_strategy_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class StorageRepository;
class Strategy;

// The current team's shared plays, newest shared first, without deleted ones: from the backend,
// written to the local cache after each load, or the cached list when the backend cannot be
// reached; never an error. Each load moves to the trash the local copies whose row is gone or
// whose content changed. Empty without a current team. Kept; UI thread.
class TeamStrategies : public state::AsyncNotifier<std::vector<TeamStrategy>> {
public:
    Task<std::vector<TeamStrategy>> build() override;

    // TeamSharingException "No active team" (NO_TEAM), TeamReadOnlyException "Team is
    // read-only: its owner left", TeamSharingException "GSK not available" (NO_GSK), or
    // "Failed to share strategy: ..." (TEAM_SHARING_FAILED); the list reloads on success.
    Task<void> shareStrategy(Strategy strategy);
    // Writes the new content of the shared play `rowId` only when it changed; ends quietly
    // without a team, a key or a signed-in user.
    Task<void> updateSharedStrategy(Strategy strategy, QString rowId);
    // "No active team" (NO_TEAM), "GSK not available for decryption" (NO_GSK), or the sharing
    // service's failure.
    Task<Strategy> decryptStrategy(TeamStrategy record);
    // None without a team or a key of the record's version.
    Task<std::optional<QString>> decryptStrategyName(TeamStrategy record);
    // Shown at once; a refused write puts the list back as it was and passes the failure on.
    Task<void> moveToFolder(QString rowId, std::optional<QString> folderId);
    Task<void> archiveSharedStrategy(QString rowId);
    Task<void> unarchiveSharedStrategy(QString rowId);
    Task<void> deleteSharedStrategy(QString rowId);
    // A new play of the user's own library made from the shared one: fresh id, created and
    // modified now, without the team-copy metadata; queued for sync when sync is on.
    Task<Strategy> forkToPlaybook(TeamStrategy record);

    // "teamcopy_" followed by the play's id (or the row id) without its "strategy_" prefix.
    static QString localCopyIdFor(const TeamStrategy& record);

private:
    Task<std::vector<TeamStrategy>> loadTeamStrategies(Team team);
    // The user's own library, where the local copies of team plays live.
    Task<std::shared_ptr<StorageRepository>> library();
    Task<void> cleanupStaleTeamCopies(std::vector<TeamStrategy> listed);
    // The local copy `copyId` of row `rowId` (stored, and the open document when it is that
    // copy) holds `checksum`, so that the list's clean-up keeps the copy just pushed.
    Task<void> recordPushedChecksum(QString copyId, QString rowId, QString checksum);
    std::optional<Team> currentTeamNow() const;
    Task<void> reloadAfter(Task<void> write);
};

extern const state::AsyncNotifierProvider<TeamStrategies> teamStrategiesProvider;

} // namespace velmora
