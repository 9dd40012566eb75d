#pragma once

#include "data/models/team/team_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>

namespace velmora {

enum class TeamDepartureKind { removed, left, dissolved };

// Why the user parted from a team, kept for the team hub's one-time notice.
struct TeamDeparture {
    QString teamName;
    TeamDepartureKind kind = TeamDepartureKind::removed;

    friend bool operator==(const TeamDeparture&, const TeamDeparture&) = default;
};

// The signed-in user's one current team, its name decrypted: from the backend with the group
// key made available, or the local cache when keys are locked or the backend cannot be reached.
// Removal is concluded only from an answer of the backend, never from a failed request; parting
// from a team wipes its keys and caches from the device. Kept; UI thread.
class CurrentTeam : public state::AsyncNotifier<std::optional<Team>> {
public:
    Task<std::optional<Team>> build() override;

    Task<void> refreshTeam();
    // The error state on failure: StateError "Cannot create team: encryption keys not
    // available. Sign in with password." while the data key is locked; a team row made before
    // a later step failed is deleted again.
    virtual Task<void> createTeam(QString name);
    // StateError "No team to leave"; the backend's refusal passes unchanged.
    Task<void> leaveTeam();
    Task<void> dissolveTeam();
    virtual Task<void> claimTeam();
    Task<void> handleRemoval(QString teamId, QString teamName);
    // Steps 1 to 4 (keys, team cache, held key) raise; the content caches, the cloud copy of
    // the keys and the local team copies are cleared as far as they can be.
    Task<void> clearTeamState(QString teamId);
    std::optional<TeamDeparture> consumeDeparture();
    const std::optional<TeamDeparture>& pendingDeparture() const { return m_departure; }

protected:
    // Kept for the hub's notice until consumed.
    void noteDeparture(TeamDeparture departure) { m_departure = std::move(departure); }

private:
    Task<std::optional<Team>> loadUserTeam();
    Task<std::optional<Team>> loadCachedTeam();
    Task<Team> decryptTeamName(Team team);
    Task<void> detectAndHandleRemoval();
    // With a team the user left, takes it out of the cloud copy of the team keys.
    Task<void> backUpTeamKeys(std::optional<QString> leftTeam);
    Task<void> part(const char* noTeamMessage, bool dissolve);

    std::optional<TeamDeparture> m_departure;
};

extern const state::AsyncNotifierProvider<CurrentTeam> currentTeamProvider;

// The current team as last known, also while it reloads: the holders of the team's content
// watch it, so that a reload bringing back the same team does not load them all again (they
// are invalidated themselves where they must load anew). Disposed when unwatched.
extern const state::Provider<std::optional<Team>> currentTeamValueProvider;

} // namespace velmora
