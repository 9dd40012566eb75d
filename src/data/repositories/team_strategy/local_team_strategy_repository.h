#pragma once

#include "data/models/team/team_strategy_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// The device's cache of the team play lists last seen online ("team_strategies_cache", by row
// id), encrypted with the device key. Every operation but initialize, clearAll and close fails
// with StateError "LocalTeamStrategyRepository not initialized. Call initialize() first." until
// initialize; box errors pass through. UI thread.
class LocalTeamStrategyRepository {
public:
    // Null until storage has been set up, in which case initialize fails with StateError.
    explicit LocalTeamStrategyRepository(std::shared_ptr<const BoxOpener> opener);
    ~LocalTeamStrategyRepository();
    LocalTeamStrategyRepository(const LocalTeamStrategyRepository&) = delete;
    LocalTeamStrategyRepository& operator=(const LocalTeamStrategyRepository&) = delete;

    bool isInitialized() const { return m_initialized; }

    Task<void> initialize();
    // The team's plays that are not deleted, newest shared first.
    Task<std::vector<TeamStrategy>> getTeamStrategies(QString teamId);
    // One batch; plays cached before and absent from the list stay.
    Task<void> cacheTeamStrategies(std::vector<TeamStrategy> strategies);
    // The team's plays one key at a time.
    Task<void> clearTeamCache(QString teamId);
    // Initialises when needed, then empties the box.
    Task<void> clearAll();
    Task<void> close();

private:
    void ensureInitialized() const;

    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_box;
    bool m_initialized = false;
};

} // namespace velmora
