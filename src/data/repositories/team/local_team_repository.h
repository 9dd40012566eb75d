#pragma once

#include "data/models/team/team_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// The device's cache of the user's teams ("teams", by team id) and their members
// ("team_members", by member id), encrypted with the device key. The backend stays
// authoritative. Every operation but initialize, clearAll and close fails with StateError
// "LocalTeamRepository not initialized" until initialize; box errors pass through. UI thread.
class LocalTeamRepository {
public:
    // Null until storage has been set up, in which case initialize fails with StateError.
    explicit LocalTeamRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalTeamRepository();
    LocalTeamRepository(const LocalTeamRepository&) = delete;
    LocalTeamRepository& operator=(const LocalTeamRepository&) = delete;

    bool isInitialized() const { return m_initialized; }

    // Opens "teams", then "team_members"; nothing when already initialised.
    Task<void> initialize();
    Task<void> cacheTeam(Team team);
    Task<std::optional<Team>> getTeam(QString teamId);
    // In ascending id order.
    Task<std::vector<Team>> getUserTeams();
    // Nothing when no team is stored under the id.
    Task<void> updateTeam(QString teamId, bool leaderboardEnabled);
    // One write; members stored before and absent from the list stay.
    Task<void> cacheMembers(std::vector<TeamMember> members);
    // The team's members that are not removed, in key order.
    Task<std::vector<TeamMember>> getTeamMembers(QString teamId);
    // The team, then its members one key at a time.
    Task<void> clearTeamCache(QString teamId);
    // Initialises when needed, then empties both boxes.
    Task<void> clearAll();
    Task<void> close();

private:
    void ensureInitialized() const;

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_teams;
    std::shared_ptr<box_store::Box> m_members;
    bool m_initialized = false;
};

} // namespace velmora
